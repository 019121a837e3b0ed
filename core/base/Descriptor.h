#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace gestor
{

// An open file descriptor, closed with its owner.
struct Descriptor
{
    explicit Descriptor (int f = -1) : fd (f) {}
    ~Descriptor() { if (fd >= 0) ::close (fd); }

    Descriptor (Descriptor&& otro) noexcept : fd (std::exchange (otro.fd, -1)) {}
    Descriptor& operator= (Descriptor&& otro) noexcept { std::swap (fd, otro.fd); return *this; }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    bool valido() const { return fd >= 0; }

    // Closes now; false when the system reports that a write did not complete.
    bool cerrar() { return ::close (std::exchange (fd, -1)) == 0; }

    // Reads up to n bytes from where the file stands, again when a signal interrupts: how many were
    // read, 0 at its end, -1 on failure.
    ssize_t leer (void* datos, size_t n) const
    {
        for (;;)
        {
            const auto leidos = ::read (fd, datos, n);

            if (leidos >= 0 || errno != EINTR)
                return leidos;
        }
    }

    // Reads n bytes from the place desde, or as many as there are before the end: how many, or -1
    // on failure.
    ssize_t leerEn (off_t desde, void* datos, size_t n) const
    {
        auto* p = static_cast<char*> (datos);
        size_t hechos = 0;

        while (hechos < n)
        {
            const auto leidos = ::pread (fd, p + hechos, n - hechos, desde + (off_t) hechos);

            if (leidos < 0 && errno == EINTR)
                continue;

            if (leidos <= 0)
                return leidos < 0 ? -1 : (ssize_t) hechos;

            hechos += (size_t) leidos;
        }

        return (ssize_t) hechos;
    }

    // Forces what was written to it to the disk.
    bool sincronizar() const { return ::fsync (fd) == 0; }

    // Writes all n bytes, whatever the system takes at a time; false on any failure.
    bool escribir (const void* datos, size_t n) const
    {
        auto* p = static_cast<const char*> (datos);

        while (n > 0)
        {
            const auto escritos = ::write (fd, p, n);

            if (escritos < 0 && errno == EINTR)
                continue;

            if (escritos <= 0)
                return false;

            p += escritos;
            n -= (size_t) escritos;
        }

        return true;
    }

    int fd;
};

} // namespace gestor
