/* Symbol visibility for the core library's C API. */
#ifndef LINVALE_EXPORT_H
#define LINVALE_EXPORT_H

#if defined(LINVALE_BUILDING_LIBRARY)
#define LINVALE_API __attribute__((visibility("default")))
#else
#define LINVALE_API
#endif

#ifdef __cplusplus
#define LINVALE_EXTERN_C_BEGIN extern "C" {
#define LINVALE_EXTERN_C_END }
#define LINVALE_LAYOUT(condition, text) static_assert(condition, text)
#else
#define LINVALE_EXTERN_C_BEGIN
#define LINVALE_EXTERN_C_END
#define LINVALE_LAYOUT(condition, text) _Static_assert(condition, text)
#endif

/* The shared structures have one layout on every 64-bit Linux target of the
 * libraries (x86-64, AArch64): the headers check it, so that a library, a
 * converter or a plug-in built against a changed structure fails to compile
 * instead of exchanging garbled records. */
#if defined(__x86_64__) || defined(__aarch64__)
#define LINVALE_CHECK_LAYOUT 1
#endif

#endif
