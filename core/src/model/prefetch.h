// Asking the processor to fetch memory before a walk reaches it.
#pragma once

namespace linvale {

// Fetches the cache line holding `address` into the caches, without waiting
// for it. Written as an instruction of its own on x86-64: the compiler's
// built-in may be dropped where it cannot see a later use of the memory.
inline void prefetch(const void* address) {
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

}  // namespace linvale
