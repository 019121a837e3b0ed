#pragma once

#include <Estilo.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The application: reads the command line, opens the one window and closes it in order.
class App : public juce::JUCEApplication
{
public:
    App() = default;
    ~App() override = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& lineaDeComandos) override;
    void shutdown() override;

private:
    // Puts the program in its per-user folder and starts it from there; true when that copy started.
    bool autoinstalar();

    std::unique_ptr<juce::DocumentWindow> marco;
    std::unique_ptr<juce::Timer> asentamiento;   // puts the new window's frame where it was to go
    Aspecto aspecto;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (App)
};
