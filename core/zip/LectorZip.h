#pragma once

#include <juce_core/juce_core.h>
#include <memory>

struct archive;

namespace gestor
{

class VistaZip;

// A libarchive reader of a zip archive's central directory, so that the sizes and CRCs it gives are
// the declared ones. It reads the archive's bytes through callbacks, a block at a time, so a file is
// never read whole however large it is. The reader looks for the end-of-directory record only near
// the end, so a long archive comment or data appended after the archive would hide it: the bytes it
// sees end right after that record.
class LectorZip
{
public:
    // The archive in a file, read from one descriptor opened here.
    explicit LectorZip (const juce::File& archivo);

    // The archive in a block of memory, which must outlive the reader.
    explicit LectorZip (const juce::MemoryBlock& datos);

    LectorZip (LectorZip&&) noexcept;
    ~LectorZip();

    // The open reader, or nullptr when the bytes cannot be read or are not a zip.
    archive* get() const { return lector.get(); }

private:
    void abrir();

    // The reader's callbacks point at the view, which therefore lives apart and moves with it.
    std::unique_ptr<VistaZip> vista;
    std::unique_ptr<archive, int (*) (archive*)> lector;

    JUCE_DECLARE_NON_COPYABLE (LectorZip)
};

} // namespace gestor
