/*
 * Covers a long grid with few cards. colocar fixes the columns; mostrar then turns the visible
 * strip into a range of plugin indexes and moves, refills or makes cards to fill it. Card k in
 * tarjetas shows plugin primera + k, and the look-ups by index or component rest on that. colocar
 * must come first, since cells have no width before it.
 */
#include "ListaTarjetas.h"
#include "Medidas.h"

ListaTarjetas::ListaTarjetas (const juce::Array<gestor::Plugin>& p) : plugins (p) {}

void ListaTarjetas::colocar (int ancho)
{
    // 700 pixels give 2 columns of 350. Below 330 there is still one, so the divisions by columnas
    // hold.
    columnas = juce::jmax (1, ancho / medida::anchoMinimoColumna);
    anchoColumna = ancho / columnas;

    // Rounds up: 7 plugins in 3 columns take 9 / 3 = 3 rows.
    const auto filas = (plugins.size() + columnas - 1) / columnas;
    setSize (ancho, filas * medida::altoTarjeta + 1);
}

void ListaTarjetas::mostrar (juce::Rectangle<int> vista, bool inactivos, const juce::String& enCurso, bool rellenar)
{
    const auto n = plugins.size();
    // Whole rows, the last rounded up: with 2 columns, a view from 400 to 1000 gives rows 1 and 2,
    // so plugins 2 to 5.
    const auto desde = juce::jmin (n, juce::jmax (0, vista.getY()) / medida::altoTarjeta * columnas);
    const auto hasta = juce::jmin (n, (vista.getBottom() + medida::altoTarjeta - 1) / medida::altoTarjeta * columnas);

    // The cards that stay go to their new places; the others are free for the plugins that come in,
    // the one nearest the start of the list taken first.
    std::vector<std::unique_ptr<Tarjeta>> quedan ((size_t) juce::jmax (0, hasta - desde));
    std::vector<std::unique_ptr<Tarjeta>> libres;

    // Backwards, so that libres.back() is the earliest of the freed cards.
    for (auto k = (int) tarjetas.size(); --k >= 0;)
    {
        const auto i = primera + k;
        auto& t = tarjetas[(size_t) k];

        if (i >= desde && i < hasta)
            quedan[(size_t) (i - desde)] = std::move (t);
        else
            libres.push_back (std::move (t));
    }

    // Set only now: the loop above needs the old start to know each card's plugin.
    primera = desde;

    for (int i = desde; i < hasta; ++i)
    {
        auto& t = quedan[(size_t) (i - desde)];
        const auto llega = t == nullptr;

        if (llega && libres.empty())
        {
            t = nuevaTarjeta();
        }
        else if (llega)
        {
            t = std::move (libres.back());
            libres.pop_back();
        }

        t->setBounds (celda (i));

        if (llega || rellenar)
        {
            const auto& plugin = plugins.getReference (i);
            t->poner (plugin, inactivos, enCurso.isNotEmpty() && plugin.id == enCurso);
        }
    }

    // Cards still in libres are destroyed on return, which also takes them off the list.
    tarjetas = std::move (quedan);
}

juce::Rectangle<int> ListaTarjetas::celda (int i) const
{
    return { (i % columnas) * anchoColumna, (i / columnas) * medida::altoTarjeta, anchoColumna, medida::altoTarjeta };
}

juce::Button* ListaTarjetas::botonDe (int i, bool delMenu) const
{
    const auto k = i - primera;

    if (k < 0 || k >= (int) tarjetas.size())
        return nullptr;

    auto& tarjeta = *tarjetas[(size_t) k];
    return delMenu ? &tarjeta.botonDelMenu() : &tarjeta.botonDeAccion();
}

int ListaTarjetas::indiceDe (const juce::Component* c) const
{
    for (size_t k = 0; k < tarjetas.size(); ++k)
        if (c != nullptr && (c == tarjetas[k].get() || tarjetas[k]->isParentOf (c)))
            return primera + (int) k;

    return -1;
}

std::unique_ptr<Tarjeta> ListaTarjetas::nuevaTarjeta()
{
    auto tarjeta = std::make_unique<Tarjeta>();
    addAndMakeVisible (tarjeta.get());
    tarjeta->alPulsar = [this] (const gestor::Plugin& plugin)
    {
        if (alPulsar)
            alPulsar (plugin);
    };
    tarjeta->alElegir = [this] (const gestor::Plugin& plugin, Eleccion eleccion)
    {
        if (alElegir)
            alElegir (plugin, eleccion);
    };
    return tarjeta;
}
