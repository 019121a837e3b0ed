#include "App.h"
#include "Autoinstalacion.h"
#include "Opciones.h"
#include <Paleta.h>
#include <Programa.h>
#include <Ventana.h>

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
        ventana->capturarEn (juce::File::getCurrentWorkingDirectory().getChildFile (opciones.archivoCaptura));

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
    return colocarEnCarpetaDeUsuario (juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                                      juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                      juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
}
