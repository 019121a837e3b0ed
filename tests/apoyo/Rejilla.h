#pragma once

#include <Medidas.h>
#include <juce_graphics/juce_graphics.h>

// Where the cards lie in the window of a running program at its first size, at scale 1: the list
// starts below the header and the row of buttons, and its 1,100 pixels wide make three columns of 350.
namespace rejilla
{
constexpr int columnas = 3;
constexpr int anchoColumna = 350;

// Card i of the catalog, with the list scrolled to its top.
inline juce::Rectangle<int> tarjeta (int i)
{
    return { medida::margenVentana + (i % columnas) * anchoColumna,
             medida::altoCabecera + medida::altoFilaBotones + (i / columnas) * medida::altoTarjeta,
             anchoColumna,
             medida::altoTarjeta };
}

// A point of card i's picture, above the rows that fade out.
inline juce::Point<int> enFoto (int i)
{
    return { tarjeta (i).getCentreX(), tarjeta (i).getY() + medida::altoFilaVersion + 40 };
}

// The button of card i, which keeps the card's margin from its sides and its foot.
inline juce::Rectangle<int> boton (int i)
{
    return tarjeta (i).reduced (medida::margenTarjeta, 0).withTrimmedBottom (medida::margenTarjeta).removeFromBottom (medida::altoBoton);
}

// A point of card i's button away from its text, which shows whether the button is filled.
inline juce::Point<int> rellenoDeBoton (int i)
{
    return boton (i).getTopLeft() + juce::Point<int> (4, 4);
}
} // namespace rejilla
