/* Symbol visibility for the field-database library's C API. */
#ifndef RAPTORDB_EXPORT_H
#define RAPTORDB_EXPORT_H

#if defined(RAPTORDB_BUILDING_LIBRARY)
#define RAPTORDB_API __attribute__((visibility("default")))
#else
#define RAPTORDB_API
#endif

#ifdef __cplusplus
#define RAPTORDB_EXTERN_C_BEGIN extern "C" {
#define RAPTORDB_EXTERN_C_END }
#else
#define RAPTORDB_EXTERN_C_BEGIN
#define RAPTORDB_EXTERN_C_END
#endif

#endif
