#include "Descarga.h"
#include <base/Resultado.h>

namespace gestor
{

namespace
{
    constexpr int tamanoBloque = 65536;
    constexpr int tamanoBufferSalida = 16384;

    constexpr juce::uint32 intervaloAvanceMs = 250;

    Resultado fallo (const juce::String& mensaje)
    {
        return Resultado::fallo (mensaje);
    }

    // Where a web body goes: destino, emptied when the body begins, with every byte counted.
    class HaciaArchivo : public Receptor
    {
    public:
        HaciaArchivo (const Descarga& d, const Corte& c, const juce::String& t)
            : destino (d.destino), corte (c), limite (d.limite), texto (t), avance (d.avance), suma (d.suma) {}

        Resultado empezar (juce::int64 anunciadosAhora) override
        {
            anunciados = anunciadosAhora;
            destino.deleteFile();
            salida = std::make_unique<juce::FileOutputStream> (destino, tamanoBufferSalida);

            if (salida->failedToOpen())
                return fallo ("No se puede escribir " + destino.getFullPathName());

            return Resultado::ok();
        }

        Resultado recibir (const void* datos, size_t bytes) override
        {
            if (corte.cortado())
                return cancelado();

            if (limite != sinLimite && salida->getPosition() + (juce::int64) bytes > limite)
                return fallo ("Descarga demasiado grande: " + texto);

            if (! salida->write (datos, bytes))
                return fallo ("Disco lleno: " + destino.getFullPathName());

            if (suma != nullptr)
                suma->anadir (datos, bytes);

            if (avance && juce::Time::getMillisecondCounter() >= proximoAvance)
            {
                avance (salida->getPosition(), anunciados);
                proximoAvance = juce::Time::getMillisecondCounter() + intervaloAvanceMs;
            }

            return Resultado::ok();
        }

        // Closes the file and says how much was written to it.
        juce::int64 cerrar()
        {
            const auto escritos = salida->getPosition();
            salida.reset();
            return escritos;
        }

        juce::int64 anunciados = -1;

    private:
        const juce::File& destino;
        const Corte& corte;
        const juce::int64 limite;
        const juce::String& texto;
        const Avance& avance;
        Suma* suma;
        std::unique_ptr<juce::FileOutputStream> salida;
        juce::uint32 proximoAvance = juce::Time::getMillisecondCounter();
    };

    // Closing the stream wrote its buffered tail without forcing the file to disk, which would cost a
    // quarter of the transfer time. A full disk can stop that last write too, silently: the file is
    // then shorter than what was written.
    Resultado comprobarEscrito (const juce::File& destino, juce::int64 escritos, juce::int64 anunciado, const juce::String& texto)
    {
        const auto tamano = destino.getSize();

        if (tamano != escritos)
            return fallo ("Disco lleno: " + destino.getFullPathName());

        if (tamano <= 0)
            return fallo (juce::String::fromUTF8 ("Descarga vacía: ") + texto);

        if (anunciado >= 0 && tamano != anunciado)
            return fallo ("Descarga incompleta: " + texto);

        return Resultado::ok();
    }

    // A local file is handed over as a web body is, in blocks.
    Resultado copiarArchivo (const juce::File& origen, Receptor& receptor)
    {
        juce::FileInputStream entrada (origen);

        if (entrada.failedToOpen())
            return fallo ("No se puede leer " + origen.getFullPathName());

        if (auto r = receptor.empezar (entrada.getTotalLength()); r.failed())
            return r;

        juce::HeapBlock<char> bloque (tamanoBloque);

        for (;;)
        {
            const auto leidos = entrada.read (bloque.get(), tamanoBloque);

            if (leidos <= 0)
                return entrada.getStatus().wasOk() ? Resultado::ok() : fallo ("No se puede leer " + origen.getFullPathName());

            if (auto r = receptor.recibir (bloque.get(), (size_t) leidos); r.failed())
                return r;
        }
    }
}

Resultado descargar (const Descarga& descarga, Corte& corte)
{
    const auto& direccion = descarga.direccion;
    const auto texto = direccion.toString (false);

    HaciaArchivo receptor (descarga, corte, texto);

    if (auto r = direccion.isLocalFile() ? copiarArchivo (direccion.getLocalFile(), receptor) : traer (direccion, receptor, corte);
        r.failed())
        return r;

    return comprobarEscrito (descarga.destino, receptor.cerrar(), receptor.anunciados, texto);
}

} // namespace gestor
