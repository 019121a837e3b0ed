#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's look: dark window colours and flat, square text buttons drawn from their style marks.
class Aspecto : public juce::LookAndFeel_V4
{
public:
    Aspecto();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& fondoPedido,
                               bool resaltado, bool pulsado) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool resaltado, bool pulsado) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Aspecto)
};
