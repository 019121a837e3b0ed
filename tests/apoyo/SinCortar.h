#pragma once

#include <base/Corte.h>

// The stop of work that nothing is ever to cut, for a test that does not cut it.
inline const gestor::Corte& sinCortar()
{
    static const gestor::Corte nunca;
    return nunca;
}
