/*
 * Wakes the registered wait while holding the lock, so that after soltar returns its function is
 * no longer running.
 */
#include "Corte.h"

namespace gestor
{

void Corte::cortar()
{
    std::lock_guard<std::mutex> l (cerrojo);
    hecho = true;

    if (despertarVigilado)
        despertarVigilado();
}

bool Corte::vigilar (std::function<void()> despertar)
{
    // Under the lock, a cut is either seen here or finds the function registered.
    std::lock_guard<std::mutex> l (cerrojo);
    despertarVigilado = std::move (despertar);
    return ! hecho;
}

void Corte::soltar()
{
    std::lock_guard<std::mutex> l (cerrojo);
    despertarVigilado = nullptr;
}

} // namespace gestor
