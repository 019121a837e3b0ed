#include "App.h"
#include "Opciones.h"
#include "Pantalla.h"
#include <base/Idioma.h>
#include <disco/CarpetasUsuario.h>
#include <cstdio>
#include <cstdlib>

JUCE_CREATE_APPLICATION_DEFINE (App)

int main (int argc, char* argv[])
{
    juce::StringArray argumentos;

    for (int i = 1; i < argc; ++i)
        argumentos.add (juce::CharPointer_UTF8 (argv[i]));

    // Help and version are answered before JUCE starts: no display, no settings, no placement.
    const auto enEspanol = idiomaDelSistema() == "es";

    if (const auto respuesta = respuestaInmediata (leerOpciones (argumentos), enEspanol); respuesta.isNotEmpty())
        return std::fputs (respuesta.toRawUTF8(), stdout) >= 0 && std::fflush (stdout) == 0 ? 0 : 1;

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
