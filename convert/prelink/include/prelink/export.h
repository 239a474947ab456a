/* Symbol visibility for the pre-installed set library's C API. */
#ifndef PRELINK_EXPORT_H
#define PRELINK_EXPORT_H

#if defined(PRELINK_BUILDING_LIBRARY)
#define PRELINK_API __attribute__((visibility("default")))
#else
#define PRELINK_API
#endif

#ifdef __cplusplus
#define PRELINK_EXTERN_C_BEGIN extern "C" {
#define PRELINK_EXTERN_C_END }
#else
#define PRELINK_EXTERN_C_BEGIN
#define PRELINK_EXTERN_C_END
#endif

#endif
