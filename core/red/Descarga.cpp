#include "Descarga.h"
#include <base/Resultado.h>
#include <disco/Carpeta.h>

namespace gestor
{

namespace
{
    constexpr int tamanoBloque = 65536;

    constexpr juce::uint32 intervaloAvanceMs = 250;

    Resultado fallo (const juce::String& mensaje)
    {
        return Resultado::fallo (mensaje);
    }

    // Where a web body goes: destino, made anew when the body begins (whatever stood at its name, a
    // link too, is removed first), with every byte counted.
    class HaciaArchivo : public Receptor
    {
    public:
        HaciaArchivo (const Descarga& d, const Corte& c, const juce::String& t)
            : destino (d.destino), corte (c), limite (d.limite), texto (t), avance (d.avance), suma (d.suma) {}

        Resultado empezar (const Respuesta& respuesta) override
        {
            validadores = respuesta.validadores;

            if ((sinCambios = respuesta.estado == 304))
                return Resultado::ok();

            anunciados = respuesta.anunciados;
            const auto* nombre = destino.getFileName().toRawUTF8();
            const Carpeta carpeta (destino.getParentDirectory(), Carpeta::SiEsEnlace::seguir);
            carpeta.borrarArchivo (nombre);
            salida = carpeta.crearArchivo (nombre, 0644);

            if (! salida.valido())
                return fallo ("No se puede escribir " + destino.getFullPathName());

            return Resultado::ok();
        }

        Resultado recibir (const void* datos, size_t bytes) override
        {
            if (corte.cortado())
                return cancelado();

            if (limite != sinLimite && escritos + (juce::int64) bytes > limite)
                return fallo ("Descarga demasiado grande: " + texto);

            if (! salida.escribir (datos, bytes))
                return discoLleno (destino);

            escritos += (juce::int64) bytes;

            if (suma != nullptr)
                suma->anadir (datos, bytes);

            if (avance && juce::Time::getMillisecondCounter() >= proximoAvance)
            {
                avance (escritos, anunciados);
                proximoAvance = juce::Time::getMillisecondCounter() + intervaloAvanceMs;
            }

            return Resultado::ok();
        }

        // Closes the file and says how much was written to it; -1 when the system reports that a
        // write did not complete.
        juce::int64 cerrar()
        {
            return ! salida.valido() || salida.cerrar() ? escritos : -1;
        }

        juce::int64 anunciados = -1;
        bool sinCambios = false;
        Validadores validadores;

    private:
        const juce::File& destino;
        const Corte& corte;
        const juce::int64 limite;
        const juce::String& texto;
        const Avance& avance;
        Suma* suma;
        Descriptor salida;
        juce::int64 escritos = 0;
        juce::uint32 proximoAvance = juce::Time::getMillisecondCounter();
    };

    // The file is not forced to disk here, which would cost a quarter of the transfer time; what
    // stands on the disk is compared with what was written all the same, as some file systems take
    // a write and lose it.
    Resultado comprobarEscrito (const juce::File& destino, juce::int64 escritos, juce::int64 anunciado, const juce::String& texto)
    {
        const auto tamano = destino.getSize();

        if (tamano != escritos)
            return discoLleno (destino);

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

        Respuesta respuesta;
        respuesta.anunciados = respuesta.total = entrada.getTotalLength();

        if (auto r = receptor.empezar (respuesta); r.failed())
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

Resultado descargar (const Descarga& descarga, Corte& corte, Descargada* hecha)
{
    const auto& direccion = descarga.direccion;
    const auto texto = direccion.toString (false);

    HaciaArchivo receptor (descarga, corte, texto);
    Pedido pedido { direccion };
    pedido.siCambio = descarga.siCambio;

    if (auto r = direccion.isLocalFile() ? copiarArchivo (direccion.getLocalFile(), receptor) : traer (pedido, receptor, corte);
        r.failed())
        return r;

    if (hecha != nullptr)
        *hecha = { receptor.sinCambios, receptor.validadores };

    return receptor.sinCambios ? Resultado::ok() : comprobarEscrito (descarga.destino, receptor.cerrar(), receptor.anunciados, texto);
}

} // namespace gestor
