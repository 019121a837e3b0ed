#include "Ajustes.h"
#include <base/Texto.h>
#include <disco/Disco.h>

namespace gestor
{

namespace
{
    // The names JUCE's settings files use.
    const juce::Identifier raiz ("PROPERTIES"), valor ("VALUE"), nombre ("name"), dato ("val");

    // A settings file holds a few lines; anything far larger is no settings file.
    constexpr size_t tamanoMaximo = 1 << 20;
}

Ajustes::Ajustes (const juce::File& a, bool g) : archivo (a), guardar (g)
{
    // The settings folder and its file may be links of the user's.
    const auto bytes = leerEntero (archivo, tamanoMaximo, Carpeta::SiEsEnlace::seguir);
    const auto documento = juce::parseXMLIfTagMatches (bytes.isEmpty() ? juce::String() : textoSano (bytes.getData(), bytes.getSize()), raiz);

    if (documento == nullptr)
        return;

    for (auto* e : documento->getChildWithTagNameIterator (valor.toString()))
    {
        const auto clave = e->getStringAttribute (nombre);

        // A value that is itself XML is kept as its element, as JUCE keeps it.
        if (clave.isNotEmpty())
            getAllProperties().set (clave, e->getFirstChildElement() != nullptr
                                               ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                               : e->getStringAttribute (dato));
    }
}

void Ajustes::propertyChanged()
{
    if (! guardar)
        return;

    juce::XmlElement documento (raiz);
    const auto& todos = getAllProperties();

    for (int i = 0; i < todos.size(); ++i)
    {
        auto* e = documento.createNewChildElement (valor);
        e->setAttribute (nombre, todos.getAllKeys()[i]);

        if (auto elemento = juce::parseXML (todos.getAllValues()[i]))
            e->addChildElement (elemento.release());
        else
            e->setAttribute (dato, todos.getAllValues()[i]);
    }

    const auto texto = documento.toString();
    archivo.getParentDirectory().createDirectory();
    ultimoGuardado = reemplazarArchivo (archivo, juce::MemoryBlock (texto.toRawUTF8(), texto.getNumBytesAsUTF8()), 0644);
}

} // namespace gestor
