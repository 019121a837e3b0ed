/*
 * Starts the helper with the limit ahead of the operation's words and collects its standard output
 * until it closes.
 */
#include "ConLimite.h"

juce::String enProcesoConLimite (juce::int64 limite, const juce::StringArray& operacion)
{
    juce::StringArray linea { QUORVEL_AYUDANTE, "--con-limite", juce::String (limite) };
    linea.addArray (operacion);
    juce::ChildProcess hijo;
    hijo.start (linea, juce::ChildProcess::wantStdOut);
    return hijo.readAllProcessOutput();
}
