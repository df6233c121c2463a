#pragma once

// Included once by the main file of the test programs that show windows: the sanitizer runtime
// reads these options before main(), and the ones in ASAN_OPTIONS still come after them.
//
// The runtime of the compiler CI builds with records each thread-local block that a library
// loaded at run time (the media back end and the libraries it brings, the image format plug-ins,
// the web view module) hands a thread, and takes a block that starts 16 bytes into a page for the
// layout of a C library years older than ours: it reads the 16 bytes before it as the block's
// place and size. The leak check at the process's exit then walks that made-up range and its
// tracer dies ("Tracer caught signal 11"), however the tests went; where such a block lands
// depends on everything allocated before it, so it came and went with unrelated changes. Without
// the recording, those few blocks are not searched for pointers: what only they hold would be
// reported, never missed. The core tests, where the crash was never seen, go without it: in their
// private-network cases the check, without the recording, reported a network manager as lost.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANTIS_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CORVANTIS_TEST_ASAN 1
#endif

#ifdef CORVANTIS_TEST_ASAN
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
