#include "AccesoVentana.h"
#include <Plazos.h>

bool AccesoVentana::esperarReposo (int ms) const
{
    // Closures arrive in the order they were posted: once the job has ended, one posted after it
    // arrives after everything the job posted.
    if (! esperarConMensajes ([this] { return ! ocupada(); }, ms))
        return false;

    auto llegado = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([llegado] { *llegado = true; });
    return esperarConMensajes ([llegado] { return *llegado; }) && comprobar().isEnabled();
}
