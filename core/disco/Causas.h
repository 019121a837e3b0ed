#pragma once

#include <base/Resultado.h>
#include <juce_core/juce_core.h>

namespace gestor
{

// Why the system refused to write at donde (a file or a folder), in the user's words and of the
// kind Resultado::Tipo::sinEscritura, or discoLleno for a full disk: error is the errno value of the
// refusal. An entry of another account says whose it is and how to mend it ("…/Bruma.vst3 es de
// root: bórralo con sudo o cambia su dueño"); otherwise "Sin permiso para escribir en …", "… es de
// solo lectura", "Disco lleno: …", "… apunta a un disco que no está montado" (a link, donde or a
// folder above it, to nothing), "… no es una carpeta". An error that tells none of these gives
// sinCausa, the writer's own failure.
Resultado falloAlEscribir (const juce::File& donde, int error, const Resultado& sinCausa);

// The folder carpeta, made when missing (not its parents), ready to take new entries; otherwise the
// failure says why, as falloAlEscribir does, naming carpeta. A link of the user's is followed.
Resultado carpetaParaEscribir (const juce::File& carpeta);

// The first folder of the tree at entrada (entrada itself included, a link never followed) whose
// entries this process could not remove, with its cause; ok when there is none.
Resultado arbolBorrable (const juce::File& entrada);

} // namespace gestor
