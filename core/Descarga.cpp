#include "Descarga.h"
#include "Cancelado.h"

namespace gestor
{

namespace
{
    constexpr int tamanoBloque = 65536;
    constexpr int tamanoBufferSalida = 16384;

    constexpr juce::uint32 intervaloAvanceMs = 250;

    juce::Result fallo (const juce::String& mensaje)
    {
        return juce::Result::fail (mensaje);
    }

    juce::Result copiar (juce::InputStream& entrada, juce::OutputStream& salida, const juce::File& destino,
                         const std::function<bool()>& seguir, juce::int64 limite, const juce::String& texto, const Avance& avance,
                         Suma* suma)
    {
        juce::HeapBlock<char> bloque (tamanoBloque);
        const auto anunciados = entrada.getTotalLength();
        auto proximoAvance = juce::Time::getMillisecondCounter();

        while (! entrada.isExhausted())
        {
            if (seguir && ! seguir())
                return cancelado();

            const auto leidos = entrada.read (bloque.get(), tamanoBloque);

            if (leidos <= 0)
                break;

            if (limite != sinLimite && salida.getPosition() + leidos > limite)
                return fallo ("Descarga demasiado grande: " + texto);

            if (! salida.write (bloque.get(), (size_t) leidos))
                return fallo ("Disco lleno: " + destino.getFullPathName());

            if (suma != nullptr)
                suma->anadir (bloque.get(), (size_t) leidos);

            if (avance && juce::Time::getMillisecondCounter() >= proximoAvance)
            {
                avance (salida.getPosition(), anunciados);
                proximoAvance = juce::Time::getMillisecondCounter() + intervaloAvanceMs;
            }
        }

        // A body cut by a stall reads as ended without being exhausted.
        if (! entrada.isExhausted())
            return fallo ("Descarga incompleta: " + texto);

        return juce::Result::ok();
    }
}

juce::Result descargar (const juce::URL& direccion, const juce::File& destino, std::function<bool()> seguir, Corte* corte,
                        juce::int64 limite, const Avance& avance, Suma* suma)
{
    const auto texto = direccion.toString (false);
    auto [entrada, estado] = abrir (direccion, corte);

    if (corte != nullptr && corte->cortado())
        return cancelado();

    // A 200 whose body could not be read at all is no success, whatever its status says.
    if (entrada == nullptr && estado == 200)
        return fallo ("Descarga incompleta: " + texto);

    if (entrada == nullptr || (estado != 0 && estado != 200))
        return fallo ("HTTP " + juce::String (estado) + ": " + texto);

    destino.deleteFile();
    juce::int64 escritos = 0;

    {
        juce::FileOutputStream salida (destino, tamanoBufferSalida);

        if (salida.failedToOpen())
            return fallo ("No se puede escribir " + destino.getFullPathName());

        const auto copia = copiar (*entrada, salida, destino, seguir, limite, texto, avance, suma);

        if (copia.failed())
            return copia;

        // A cut stream reads as ended.
        if (corte != nullptr && corte->cortado())
            return cancelado();

        escritos = salida.getPosition();
    }

    // Closing the stream wrote its buffered tail without forcing the file to disk, which would cost a
    // quarter of the transfer time. A full disk can stop that last write too, silently: the file is
    // then shorter than what was written.
    const auto tamano = destino.getSize();

    if (tamano != escritos)
        return fallo ("Disco lleno: " + destino.getFullPathName());

    if (tamano <= 0)
        return fallo (juce::String::fromUTF8 ("Descarga vacía: ") + texto);

    const auto anunciado = entrada->getTotalLength();

    if (anunciado >= 0 && tamano != anunciado)
        return fallo ("Descarga incompleta: " + texto);

    return juce::Result::ok();
}

} // namespace gestor
