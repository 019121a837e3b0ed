#pragma once

#include <dlfcn.h>

// libX11, opened at run time as the window system opens it, so that the program asks for no X
// library; a function of it is looked up by its name, typed as its declaration.
struct LibX11
{
    LibX11() : biblioteca (::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL)) {}
    ~LibX11() { if (biblioteca != nullptr) ::dlclose (biblioteca); }

    LibX11 (const LibX11&) = delete;
    LibX11& operator= (const LibX11&) = delete;

    template <typename Funcion>
    Funcion* buscar (Funcion*, const char* nombre) const
    {
        return biblioteca != nullptr ? reinterpret_cast<Funcion*> (::dlsym (biblioteca, nombre)) : nullptr;
    }

    void* biblioteca;
};
