#include "Descarga.h"
#include <base/Resultado.h>
#include <disco/Carpeta.h>
#include <disco/Causas.h>

#include <sys/stat.h>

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

    // Where a body goes: destino, made anew when a whole body begins (whatever stood at its name, a
    // link too, is removed first), or the file destino already is, for the rest of a body; with every
    // byte counted.
    class HaciaArchivo : public Receptor
    {
    public:
        HaciaArchivo (const Descarga& d, const Corte& c, const juce::String& t) : descarga (d), corte (c), texto (t) {}

        Resultado empezar (const Respuesta& respuesta) override
        {
            validadores = respuesta.validadores;

            if ((sinCambios = respuesta.estado == 304))
                return Resultado::ok();

            if (auto r = respuesta.estado == 206 ? seguir (respuesta) : crear (respuesta); r.failed())
                return r;

            return descarga.empezada ? descarga.empezada (respuesta) : Resultado::ok();
        }

        Resultado recibir (const void* datos, size_t bytes) override
        {
            if (corte.cortado())
                return cancelado();

            if (descarga.limite != sinLimite && escritos + (juce::int64) bytes > descarga.limite)
                return fallo ("Descarga demasiado grande: " + texto);

            if (! salida.escribir (datos, bytes))
                return discoLleno (descarga.destino);

            escritos += (juce::int64) bytes;

            if (descarga.suma != nullptr)
                descarga.suma->anadir (datos, bytes);

            if (descarga.avance && juce::Time::getMillisecondCounter() >= proximoAvance)
            {
                descarga.avance (escritos, entero);
                proximoAvance = juce::Time::getMillisecondCounter() + intervaloAvanceMs;
            }

            return Resultado::ok();
        }

        // Closes the file and says how much it holds; -1 when the system reports that a write did
        // not complete.
        juce::int64 cerrar()
        {
            return ! salida.valido() || salida.cerrar() ? escritos : -1;
        }

        juce::int64 entero = -1;   // the whole body's size, when the server said it
        bool sinCambios = false;
        Validadores validadores;

    private:
        Carpeta carpeta() const { return Carpeta (descarga.destino.getParentDirectory(), Carpeta::SiEsEnlace::seguir); }
        Resultado noSePuede() const { return fallo ("No se puede escribir " + descarga.destino.getFullPathName()); }

        Resultado crear (const Respuesta& respuesta)
        {
            const auto dentro = carpeta();

            if (! dentro.abierta())
                return falloAlEscribir (descarga.destino, errno, noSePuede());

            dentro.borrarArchivo (nombre.toRawUTF8());
            salida = dentro.crearArchivo (nombre.toRawUTF8(), 0644);
            entero = respuesta.anunciados;

            if (descarga.suma != nullptr)
                descarga.suma->reiniciar();

            return salida.valido() ? Resultado::ok() : falloAlEscribir (descarga.destino.getParentDirectory(), errno, noSePuede());
        }

        // The server gives the body from the byte asked for on: destino must still be the file of
        // that many bytes that it was.
        Resultado seguir (const Respuesta& respuesta)
        {
            salida = carpeta().abrirAlFinal (nombre.toRawUTF8());
            struct stat st {};

            if (! salida.valido() || ::fstat (salida.fd, &st) != 0 || ! S_ISREG (st.st_mode) || st.st_size != respuesta.desde)
                return noSePuede();

            escritos = respuesta.desde;
            entero = respuesta.total >= 0 ? respuesta.total : respuesta.anunciados >= 0 ? respuesta.desde + respuesta.anunciados : -1;
            return Resultado::ok();
        }

        const Descarga& descarga;
        const Corte& corte;
        const juce::String& texto;
        const juce::String nombre = descarga.destino.getFileName();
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
            return interrumpido ("Descarga incompleta: " + texto);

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
    Pedido pedido { direccion, descarga.desde, descarga.siIgual, descarga.siCambio };

    if (auto r = direccion.isLocalFile() ? copiarArchivo (direccion.getLocalFile(), receptor) : traer (pedido, receptor, corte);
        r.failed())
        return r;

    if (hecha != nullptr)
        *hecha = { receptor.sinCambios, receptor.validadores };

    return receptor.sinCambios ? Resultado::ok() : comprobarEscrito (descarga.destino, receptor.cerrar(), receptor.entero, texto);
}

} // namespace gestor
