#pragma once

#include <catalogo/Catalogo.h>
#include <control/Controlador.h>
#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

// The whole job from a terminal, without a window and without a display: the same controller the
// window drives, its notices on standard error and its outcome in the exit code.

// One job a command starts on the controller; the command's jobs run one after another.
using TrabajoTerminal = std::function<void (gestor::Controlador&)>;

// A command of the terminal: its word, whether ids of the catalog's plugins follow it, whether it
// takes "--json", its line of the help, and the jobs it runs on the plugins named (none: it prints
// the catalog's plugins instead).
struct OrdenTerminal
{
    const char* nombre;
    bool conIds;
    bool conJson;
    const char* uso;
    const char* ayudaEn;
    const char* ayudaEs;
    std::function<juce::Array<TrabajoTerminal> (const juce::Array<gestor::Plugin>&)> trabajos;
};

// Every command, in the order the help lists them.
const std::vector<OrdenTerminal>& ordenesTerminal();

// What the command line asks of a run from a terminal. orden is null when it names no command: the
// window starts. errorDeUso, when not empty, says what is wrong with the line.
struct PedidoTerminal
{
    const OrdenTerminal* orden = nullptr;
    juce::StringArray ids;
    bool json = false;
    juce::String rutaCatalogo;
    juce::String errorDeUso;
};

// Reads the arguments that follow the program's name, each whole, in the current language.
PedidoTerminal leerPedido (const juce::StringArray& argumentos);

// The help's lines of the terminal's commands and exit codes, in the current language.
juce::String ayudaTerminal();

// Runs the command on this thread, which becomes the message thread, and gives the exit code: 0
// when everything asked was done, 1 when something failed (the rest done), 2 for a usage error.
// Progress goes to standard error when that is a terminal; failures always, in the window's words.
int ejecutarEnTerminal (const PedidoTerminal& pedido);
