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
#else
#define LINVALE_EXTERN_C_BEGIN
#define LINVALE_EXTERN_C_END
#endif

#endif
