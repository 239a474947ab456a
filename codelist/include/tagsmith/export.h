/* Symbol visibility for the code list library's C API. */
#ifndef TAGSMITH_EXPORT_H
#define TAGSMITH_EXPORT_H

#if defined(TAGSMITH_BUILDING_LIBRARY)
#define TAGSMITH_API __attribute__((visibility("default")))
#else
#define TAGSMITH_API
#endif

#ifdef __cplusplus
#define TAGSMITH_EXTERN_C_BEGIN extern "C" {
#define TAGSMITH_EXTERN_C_END }
#else
#define TAGSMITH_EXTERN_C_BEGIN
#define TAGSMITH_EXTERN_C_END
#endif

#endif
