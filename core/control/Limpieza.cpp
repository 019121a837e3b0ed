#include "Limpieza.h"
#include <disco/Carpeta.h>
#include <disco/CarpetaTrabajo.h>
#include <disco/Cerrojo.h>
#include <disco/Colocacion.h>
#include <disco/Disco.h>
#include <disco/Lugares.h>
#include <instalacion/Retirada.h>
#include <red/DescargaGuardada.h>

#include <sys/stat.h>
#include <unistd.h>

namespace gestor
{

void limpiarRestosDeTrabajos (const juce::File& ejecutable)
{
    Cerrojo cerrojo;

    if (! cerrojo.tomarSiLibre (archivoCerrojo()))
        return;

    // A VST3 folder that is a link (plugins kept on another disk) is the user's: it is followed.
    if (const auto vst3 = carpetaVst3(); vst3.isDirectory())
    {
        // An uninstall or a going back that died is finished first, as its record says.
        acabarRetiradas ({});
        limpiarRestos (vst3.getLinkedTarget());
        limpiarRestos (carpetaAnteriores (vst3.getLinkedTarget()));
    }

    CarpetaTrabajo::quitarRestos (carpetaTrabajoInstalacion());
    CarpetaTrabajo::quitarRestos (carpetaTrabajoTemporal());
    CarpetaTrabajo::quitarRestos (carpetaTrabajoAutoactualizacion());

    // The downloads kept to be resumed stay; only what cannot be one goes.
    podarDescargasGuardadas (carpetaDescargasGuardadas(), maximoDescargasGuardadas);

    const Carpeta delPrograma (ejecutable.getParentDirectory(), Carpeta::SiEsEnlace::seguir);
    const auto oculto = hermanoNuevo (ejecutable).getFileName();
    struct stat st {};

    if (delPrograma.estado (oculto.toRawUTF8(), st) && S_ISREG (st.st_mode) && st.st_uid == ::geteuid())
        delPrograma.borrarArchivo (oculto.toRawUTF8());
}

} // namespace gestor
