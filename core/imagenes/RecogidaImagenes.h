#pragma once

#include <red/Red.h>
#include <functional>
#include <mutex>

namespace gestor
{

// How many pictures are fetched at once.
constexpr int imagenesALaVez = 6;

// Fetches pictures (addresses, each once) into the cache in the background, up to imagenesALaVez at once, each on a thread
// of its own, so that a silent server holds up only its own picture. Each picture is told to llegada
// once its fetch has ended, whether it arrived or not, and fin is called after the last (at once,
// on the calling thread, when there is none); both on a fetching thread. Destroying it cuts every
// transfer still running and waits for the threads, which end at once; nothing is told after that.
class RecogidaImagenes
{
public:
    RecogidaImagenes (juce::StringArray direcciones, std::function<void (const juce::String&)> llegada,
                      std::function<void()> fin);
    ~RecogidaImagenes();

private:
    class Hilo;

    // The next picture to fetch, or an empty text when none is left.
    juce::String siguiente();
    void acabado (bool cortado);

    std::mutex cerrojo;
    juce::StringArray pendientes;
    int proxima = 0;
    int hilosVivos = 0;
    const std::function<void (const juce::String&)> llegada;
    const std::function<void()> fin;
    std::vector<std::unique_ptr<Hilo>> hilos;

    JUCE_DECLARE_NON_COPYABLE (RecogidaImagenes)
};

} // namespace gestor
