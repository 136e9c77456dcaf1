// Fences for the chunk buffer in AddressSanitizer builds; no code otherwise.
#pragma once

// Under AddressSanitizer the buffer's bytes past the loaded chunk are marked
// unreadable, so that a read beyond the chunk is caught although the buffer,
// grown in whole steps, is larger than the chunk.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_FENCE_CHUNKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_FENCE_CHUNKS 1
#endif
#endif
#ifdef VORN_FENCE_CHUNKS
#include <sanitizer/asan_interface.h>

#define FENCE_BYTES(at, n) ASAN_POISON_MEMORY_REGION(at, n)
#define OPEN_BYTES(at, n) ASAN_UNPOISON_MEMORY_REGION(at, n)
#else
#define FENCE_BYTES(at, n) ((void)(at), (void)(n))
#define OPEN_BYTES(at, n) ((void)(at), (void)(n))
#endif
