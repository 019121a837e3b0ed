#pragma once

#include <juce_core/juce_core.h>

// The order in which a program's files reach the disk, as strace records a run of it: which calls
// sync data and folders, and which put a file or a folder at a name.
namespace escrituras
{

// What is missing for a record, or empty when one can be made: strace, and a system that lets it
// follow a process.
juce::String falta();

// The command line that runs orden under strace, recording into registro the calls that the rules
// below read, in every thread and process the program starts.
juce::StringArray bajoStrace (const juce::StringArray& orden, const juce::File& registro);

// The replacements of a recorded run that would not survive a power cut, one text each, for every
// name under raiz (outside the folders of fuera) that a rename or a link made visible:
// - what took the name must be the program's hidden sibling of it (".NAME.quorvel-nuevo"), or a
//   copy the program set aside, and never a file written some other way;
// - that sibling's data must have been forced to disk after it was made and before it took the name
//   (fsync of it, or syncfs of its file system);
// - the folder must have been forced to disk after the name changed.
// nombresVistos receives every name made visible, so that a test can tell that a site was reached.
juce::StringArray reemplazosSinOrden (const juce::File& registro, const juce::File& raiz, const juce::Array<juce::File>& fuera,
                                      juce::StringArray& nombresVistos);

} // namespace escrituras
