#include "App.h"
#include "Opciones.h"
#include "Pantalla.h"
#include "Terminal.h"
#include <base/Idioma.h>
#include <disco/Ajustes.h>
#include <disco/CarpetasUsuario.h>
#include <disco/Lugares.h>
#include <cstdio>
#include <cstdlib>

JUCE_CREATE_APPLICATION_DEFINE (App)

int main (int argc, char* argv[])
{
    juce::StringArray argumentos;

    for (int i = 1; i < argc; ++i)
        argumentos.add (juce::CharPointer_UTF8 (argv[i]));

    // The language the window would speak; the settings are only read.
    ingles = idiomaElegido (gestor::Ajustes (gestor::archivoAjustes(), false)) == "en";

    // Help and version are answered before JUCE starts: no display, no writes, no placement.
    const auto opciones = leerOpciones (argumentos);

    if (auto respuesta = respuestaInmediata (opciones, ! ingles); respuesta.isNotEmpty())
    {
        if (opciones.ayuda)
            respuesta << "\n" << ayudaTerminal();

        return std::fputs (respuesta.toRawUTF8(), stdout) >= 0 && std::fflush (stdout) == 0 ? 0 : 1;
    }

    // A command from a terminal needs no display, and places nothing: it may be run over ssh on a
    // machine without a desktop, from wherever the program lies.
    if (const auto pedido = leerPedido (argumentos); pedido.orden != nullptr)
        return ejecutarEnTerminal (pedido);

    // Without a display the program has no way to tell anything, nor anything to do: it says so
    // before it places or writes anything.
    if (const auto falta = pantallaQueFalta(); falta.isNotEmpty())
    {
        std::fputs ((falta + "\n").toRawUTF8(), stderr);
        return 1;
    }

    // Without a home folder nothing of the user's is written. JUCE asks the desktop's settings for its
    // scale, and their store would make the missing folder for its cache; there are no settings of
    // the user's to read then anyway.
    if (gestor::carpetaPersonal() == juce::File())
        ::setenv ("GSETTINGS_BACKEND", "memory", 1);

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
