#include "App.h"
#include "Autoinstalacion.h"
#include "Escala.h"
#include "Opciones.h"
#include "ResolucionX.h"
#include <Paleta.h>
#include <Ventana.h>
#include <base/Programa.h>
#include <disco/CarpetasUsuario.h>

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // A folder where this user may make a file: the screenshot goes there.
    bool carpetaEscribible (const juce::File& carpeta)
    {
        struct stat st {};
        const auto* ruta = carpeta.getFullPathName().toRawUTF8();
        return ::stat (ruta, &st) == 0 && S_ISDIR (st.st_mode) && ::access (ruta, W_OK | X_OK) == 0;
    }

    // JUCE scales its windows only where GNOME's settings or the screen's own resolution say so;
    // other desktops say it in the environment or in the text resolution they give X clients. The
    // whole window is then drawn at that scale, so its texts and lines stay sharp.
    void seguirEscalaDelEscritorio()
    {
        auto& escritorio = juce::Desktop::getInstance();

        for (const auto& pantalla : escritorio.getDisplays().displays)
            if (! juce::approximatelyEqual (pantalla.scale, 1.0))
                return;

        escritorio.setGlobalScaleFactor ((float) escalaPedida (juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}),
                                                               juce::SystemStats::getEnvironmentVariable ("QT_SCALE_FACTOR", {}),
                                                               resolucionDelEscritorio()));
    }
}

const juce::String App::getApplicationName()
{
    return "Quorvel";
}

const juce::String App::getApplicationVersion()
{
    return gestor::versionPrograma;
}

bool App::moreThanOneInstanceAllowed()
{
    return true;
}

void App::initialise (const juce::String& lineaDeComandos)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);

    const auto opciones = leerOpciones (lineaDeComandos);

    if (! opciones.hayCatalogo && ! opciones.hayCaptura && autoinstalar())
    {
        quit();
        return;
    }

    const auto captura = juce::File::getCurrentWorkingDirectory().getChildFile (opciones.archivoCaptura);

    // A screenshot that could never be written is said at once, instead of after a check.
    if (opciones.hayCaptura && ! carpetaEscribible (captura.getParentDirectory()))
    {
        std::cerr << "No se puede escribir " << captura.getFullPathName() << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // A screenshot follows the first check, and without a home folder no check runs.
    if (opciones.hayCaptura && gestor::carpetaPersonal() == juce::File())
    {
        std::cerr << "No hay carpeta personal" << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    seguirEscalaDelEscritorio();

    struct Marco : public juce::DocumentWindow
    {
        Marco() : juce::DocumentWindow ("Quorvel", col::fondo, juce::DocumentWindow::allButtons, true) {}
        ~Marco() override = default;

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }

        // A window manager holds the window to its limits; without one, a size asked for from
        // outside reaches the window unchecked. JUCE does not pass a size back to the X server while
        // it handles the server's own notice of a new size, so the correction waits for the next turn.
        void resized() override
        {
            juce::DocumentWindow::resized();
            auto* limites = getConstrainer();

            if (limites != nullptr && (getWidth() < limites->getMinimumWidth() || getWidth() > limites->getMaximumWidth()
                                       || getHeight() < limites->getMinimumHeight() || getHeight() > limites->getMaximumHeight()))
                juce::MessageManager::callAsync ([ventana = juce::Component::SafePointer<Marco> (this)]
                {
                    if (ventana != nullptr)
                        ventana->setBoundsConstrained (ventana->getBounds());
                });
        }
    };

    marco = std::make_unique<Marco>();
    marco->setUsingNativeTitleBar (true);

    auto ventana = std::make_unique<Ventana> (opciones.rutaCatalogo);

    if (opciones.hayCaptura)
        ventana->capturarEn (captura);

    marco->setContentOwned (ventana.release(), true);
    marco->setResizable (true, true);
    marco->setResizeLimits (380, 480, 4000, 3000);
    marco->centreWithSize (marco->getWidth(), marco->getHeight());
    marco->setVisible (true);
}

void App::shutdown()
{
    marco = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

bool App::autoinstalar()
{
    // Without a home folder there is no place of the user's to put the program in; the window says so.
    const auto hogar = gestor::carpetaPersonal();

    if (hogar == juce::File())
        return false;

    return colocarEnCarpetaDeUsuario (juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                                      gestor::carpetaDatos (hogar), gestor::carpetaEscritorio (hogar));
}
