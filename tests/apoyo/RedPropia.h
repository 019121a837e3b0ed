#pragma once

// A network of the test's own, as scripts/sin-red.sh makes it: the loopback alone, with no route to
// any other address, and a name server that says names under "no-existe.prueba" do not exist, cannot
// resolve those under "sin-servicio.prueba", and never answers for any other. A test that needs it
// starts with
//
//     if (! enRedPropia())
//         return repetirEnRedPropia();
//
// and so runs again, alone, in a child process of its test program inside such a network (network
// and mount namespaces of its own), whatever network the machine has; it passes or fails as the
// child does. Where no such namespaces can be made (without root), it is skipped, saying why.

// Whether this process is the child that runs the test inside its own network.
bool enRedPropia();

// Runs the current test in its own network and reports the child's result as this test's.
void repetirEnRedPropia();
