#pragma once

// Which sanitizer a test build carries, for the bounds that must allow for its shadow memory and its
// slower code: gcc tells it with __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang with
// __has_feature.
#if defined (__SANITIZE_ADDRESS__)
 #define QUORVEL_CON_ASAN 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define QUORVEL_CON_ASAN 1
 #endif
#endif

#if defined (__SANITIZE_THREAD__)
 #define QUORVEL_CON_TSAN 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define QUORVEL_CON_TSAN 1
 #endif
#endif
