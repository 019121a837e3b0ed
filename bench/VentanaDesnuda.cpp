// The reference of the start-up measurement: a bare JUCE window of the program's size, built with the
// same JUCE libraries, that writes the same 2200 x 1520 snapshot, the same way, after the same 800 ms
// and quits. `ventana_desnuda FILE`.

#include <fotos/FotoPng.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    struct Contenido : juce::Component
    {
        Contenido() { setSize (1100, 760); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF0F0E0C)); }
    };

    struct Desnuda : juce::JUCEApplication
    {
        const juce::String getApplicationName() override { return "VentanaDesnuda"; }
        const juce::String getApplicationVersion() override { return "1.0"; }

        void initialise (const juce::String& linea) override
        {
            ventana = std::make_unique<juce::DocumentWindow> ("Desnuda", juce::Colours::black, juce::DocumentWindow::allButtons, true);
            ventana->setUsingNativeTitleBar (true);
            ventana->setContentOwned (new Contenido(), true);
            ventana->centreWithSize (ventana->getWidth(), ventana->getHeight());
            ventana->setVisible (true);

            const auto archivo = juce::File::getCurrentWorkingDirectory().getChildFile (linea.unquoted());
            juce::Timer::callAfterDelay (800, [this, archivo]
            {
                const auto imagen = ventana->getContentComponent()->createComponentSnapshot ({ 0, 0, 1100, 760 }, true, 2.0f);
                archivo.deleteFile();
                juce::FileOutputStream salida (archivo, 16384);

                if (salida.openedOk())
                    foto::escribirPng (imagen, salida);

                systemRequestedQuit();
            });
        }

        void shutdown() override { ventana = nullptr; }

        std::unique_ptr<juce::DocumentWindow> ventana;
    };
}

START_JUCE_APPLICATION (Desnuda)
