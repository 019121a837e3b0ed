#pragma once

// The window's measures in pixels at scale 1, each written once: the window places its bands and
// its grid of cards with them, a card cuts its bands with them, the pictures are kept at the size
// they make, and the tests find what they look at through them.
namespace medida
{

// The window, from the top: the header with the title and the language button, the row of the
// check and update-all buttons, the card list, and the notice line at the foot. Everything below
// the header keeps a margin from the window's sides.
constexpr int altoCabecera = 56;
constexpr int altoFilaBotones = 60;
constexpr int altoPie = 34;
constexpr int margenVentana = 20;

// The least room between two things side by side in the header and the button row: text that does
// not fit beside a button is left out rather than drawn under it.
constexpr int separacion = 8;

// The grid of cards: as many columns as fit at the narrowest width, and rows of one card's height.
// A column is at its widest one pixel short of the width at which two fit.
constexpr int anchoMinimoColumna = 330;
constexpr int anchoMaximoColumna = 2 * anchoMinimoColumna - 1;
constexpr int altoTarjeta = 364;

// A card, from its top: the row of the version line and the price tag, the picture, a gap, the
// name row and the description row; the badge and the release notes follow, each this far below
// the description. The button keeps the card's margin from its sides and its foot.
constexpr int margenTarjeta = 16;
constexpr int altoFilaVersion = 32;
constexpr int altoFoto = 150;
constexpr int separacionNombre = 10;
constexpr int altoNombre = 28;
constexpr int altoDescripcion = 22;
constexpr int bajadaInsignia = 6;
constexpr int altoInsignia = 22;
constexpr int bajadaNovedades = 34;
constexpr int altoNovedades = 34;
constexpr int altoBoton = 34;

// The card's "⋯" button is as wide as it is tall, at the right of the card's button, this far from it.
constexpr int separacionMenu = 6;

} // namespace medida
