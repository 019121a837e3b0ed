/*
 * Finds libcurl on the system at run time and hands the rest of the program a table of its
 * functions, or null when it cannot be used. The first call to libcurl() runs cargar, which opens
 * the first library name that loads, fills the table symbol by symbol, initialises the library and
 * then sets up the share handle. That handle calls back into cerrar and abrir around its shared
 * data, so the mutexes serve whichever threads run transfers. The outcome, null included, is kept
 * for the rest of the process.
 */
#include "Curl.h"

#include <juce_core/juce_core.h>
#include <dlfcn.h>
#include <mutex>

namespace gestor
{

namespace
{
    // One lock for each kind of data the transfers share; libcurl says which it needs.
    std::mutex cerrojos[CURL_LOCK_DATA_LAST];

    void cerrar (CURL*, curl_lock_data dato, curl_lock_access, void*)
    {
        // The kind of data is the index, so a DNS lookup does not wait for the connection cache.
        // The access mode is ignored: even two readers of one kind take turns.
        cerrojos[dato].lock();
    }

    void abrir (CURL*, curl_lock_data dato, void*)
    {
        cerrojos[dato].unlock();
    }

    // The names the library goes by: the OpenSSL build first, as curl itself uses it. A test build
    // takes others from QUORVEL_PRUEBA_LIBCURL, so that a test can start the program without any.
    juce::StringArray nombres()
    {
       #if QUORVEL_ENTORNO_DE_PRUEBA
        // Names are parted by colons: "a.so:b.so" tries a.so, then b.so.
        if (const auto* otros = std::getenv ("QUORVEL_PRUEBA_LIBCURL"))
            return juce::StringArray::fromTokens (otros, ":", "");
       #endif

        return { "libcurl.so.4", "libcurl-gnutls.so.4" };
    }

    // Funcion is deduced from the destination pointer, so the cast takes whatever signature is
    // declared there; dlsym checks only the name.
    template <typename Funcion>
    bool tomar (void* biblioteca, const char* nombre, Funcion& destino)
    {
        destino = reinterpret_cast<Funcion> (::dlsym (biblioteca, nombre));
        return destino != nullptr;
    }

    // The library stays loaded for the life of the process: transfers may run until it ends.
    const Libcurl* cargar()
    {
        void* biblioteca = nullptr;

        // RTLD_NOW makes a library with unresolved functions fail here, not in the middle of a
        // transfer.
        for (const auto& n : nombres())
            if ((biblioteca = ::dlopen (n.toRawUTF8(), RTLD_NOW | RTLD_LOCAL)) != nullptr)
                break;

        if (biblioteca == nullptr)
            return nullptr;

        // Static because callers keep its address; a table left half filled is never handed out,
        // as every failure below returns null.
        static Libcurl l {};
        CURLcode (*global_init) (long) = nullptr;
        CURLSH* (*share_init)() = nullptr;
        CURLSHcode (*share_setopt) (CURLSH*, CURLSHoption, ...) = nullptr;

        const auto completa = tomar (biblioteca, "curl_global_init", global_init)
                           && tomar (biblioteca, "curl_share_init", share_init)
                           && tomar (biblioteca, "curl_share_setopt", share_setopt)
                           && tomar (biblioteca, "curl_easy_init", l.easy_init)
                           && tomar (biblioteca, "curl_easy_setopt", l.easy_setopt)
                           && tomar (biblioteca, "curl_easy_getinfo", l.easy_getinfo)
                           && tomar (biblioteca, "curl_easy_cleanup", l.easy_cleanup)
                           && tomar (biblioteca, "curl_multi_init", l.multi_init)
                           && tomar (biblioteca, "curl_multi_setopt", l.multi_setopt)
                           && tomar (biblioteca, "curl_multi_add_handle", l.multi_add_handle)
                           && tomar (biblioteca, "curl_multi_remove_handle", l.multi_remove_handle)
                           && tomar (biblioteca, "curl_multi_perform", l.multi_perform)
                           && tomar (biblioteca, "curl_multi_poll", l.multi_poll)
                           && tomar (biblioteca, "curl_multi_wakeup", l.multi_wakeup)
                           && tomar (biblioteca, "curl_multi_info_read", l.multi_info_read)
                           && tomar (biblioteca, "curl_multi_cleanup", l.multi_cleanup)
                           && tomar (biblioteca, "curl_slist_append", l.slist_append)
                           && tomar (biblioteca, "curl_slist_free_all", l.slist_free_all);

        // completa must be tested first: global_init may still be null without it.
        if (! completa || global_init (CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return nullptr;

        l.compartido = share_init();

        // The lock callbacks go in before any data is shared.
        if (l.compartido == nullptr
            || share_setopt (l.compartido, CURLSHOPT_LOCKFUNC, cerrar) != CURLSHE_OK
            || share_setopt (l.compartido, CURLSHOPT_UNLOCKFUNC, abrir) != CURLSHE_OK
            || share_setopt (l.compartido, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK
            || share_setopt (l.compartido, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK)
            return nullptr;

        return &l;
    }
}

const Libcurl* libcurl()
{
    // C++ runs this initialiser once, and other threads calling meanwhile wait for it.
    static const Libcurl* const cargada = cargar();
    return cargada;
}

} // namespace gestor
