#pragma once

#include <curl/curl.h>

namespace gestor
{

// The few functions of libcurl the program calls, looked up in the library found on the system at
// run time (libcurl.so.4, or the GnuTLS build libcurl-gnutls.so.4), so that the program starts, and
// reads local catalogs, where neither is installed. compartido holds the connections and the
// name lookups of every transfer, from whichever thread: a later transfer to the same server reuses
// the connection of an earlier one.
struct Libcurl
{
    CURL* (*easy_init)();
    CURLcode (*easy_setopt) (CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo) (CURL*, CURLINFO, ...);
    void (*easy_cleanup) (CURL*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_setopt) (CURLM*, CURLMoption, ...);
    CURLMcode (*multi_add_handle) (CURLM*, CURL*);
    CURLMcode (*multi_remove_handle) (CURLM*, CURL*);
    CURLMcode (*multi_perform) (CURLM*, int*);
    CURLMcode (*multi_poll) (CURLM*, struct curl_waitfd*, unsigned int, int, int*);
    CURLMcode (*multi_wakeup) (CURLM*);
    CURLMsg* (*multi_info_read) (CURLM*, int*);
    CURLMcode (*multi_cleanup) (CURLM*);
    curl_slist* (*slist_append) (curl_slist*, const char*);
    void (*slist_free_all) (curl_slist*);

    CURLSH* compartido;
};

// libcurl, looked for the first time this is called (from any thread, once); null when the system
// has no usable libcurl.
const Libcurl* libcurl();

} // namespace gestor
