/* C++'s static library comes from a system whose C library has arc4random, which glibc gained only
   in 2.36: std::random_device calls it. This one reads the kernel's generator through getrandom
   (glibc 2.25), so that the release executable asks nothing of glibc newer than 2.35. */

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/random.h>

uint32_t arc4random (void)
{
    uint32_t valor = 0;
    size_t leidos = 0;

    while (leidos < sizeof valor)
    {
        const ssize_t n = getrandom ((char*) &valor + leidos, sizeof valor - leidos, 0);

        if (n > 0)
            leidos += (size_t) n;
        else if (errno != EINTR)
            abort(); /* like glibc's own, it never returns a value that is not random */
    }

    return valor;
}
