/*
 * Saves a variable's value when built and writes it back when destroyed, so objects for the same
 * variable must end in reverse order.
 */
#include "Entorno.h"
#include <cstdlib>

VariableEntorno::VariableEntorno (const char* n, const char* valor) : nombre (n)
{
    if (const auto* actual = std::getenv (n))
        antes = actual;

    valor != nullptr ? ::setenv (n, valor, 1) : ::unsetenv (n);
}

VariableEntorno::~VariableEntorno()
{
    antes.has_value() ? ::setenv (nombre.c_str(), antes->c_str(), 1) : ::unsetenv (nombre.c_str());
}
