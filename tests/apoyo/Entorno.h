#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <string>

// An environment variable set, or unset with nullptr, for as long as the object lives, and then put
// back as it was: the programs and windows a test starts in the meantime see it.
class VariableEntorno
{
public:
    VariableEntorno (const char* nombre, const char* valor);
    ~VariableEntorno();

private:
    std::string nombre;
    std::optional<std::string> antes;

    JUCE_DECLARE_NON_COPYABLE (VariableEntorno)
};
