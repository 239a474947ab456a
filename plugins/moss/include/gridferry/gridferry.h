/*
 * Gridferry: the MOSS export plug-in. It turns a job file (raw data text)
 * into a MOSS survey input file.
 *
 * The plug-in is a shared library that the program loads with dlopen once
 * it has found the library's path in the settings store under
 * "Software\Quarn\Linvale\Plugins", value "Gridferry.clsGridferry" (names
 * compare without regard to case). DllRegisterServer writes that value and
 * DllUnregisterServer removes it. The object's three methods come from
 * Gridferry_clsGridferry; the conversion keeps its settings for one call
 * only, so the methods may be called as often as wanted while the library
 * is loaded.
 */
#ifndef GRIDFERRY_GRIDFERRY_H
#define GRIDFERRY_GRIDFERRY_H

#include <stdint.h>

#if defined(GRIDFERRY_BUILDING_LIBRARY)
#define GRIDFERRY_API __attribute__((visibility("default")))
#else
#define GRIDFERRY_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The ProgID of the class, as registered, and the name of the entry point
 * that hands out its methods. */
#define GRIDFERRY_PROGID "Gridferry.clsGridferry"
#define GRIDFERRY_ENTRY_POINT "Gridferry_clsGridferry"

/* Status of a conversion. */
enum {
    GRIDFERRY_OK = 0,
    GRIDFERRY_CANNOT_OPEN_INPUT = -2,    /* nothing written */
    GRIDFERRY_CANNOT_CREATE_OUTPUT = -3, /* or the output could not be written: none is left */
    GRIDFERRY_OUT_OF_MEMORY = -9,        /* nothing written */
    GRIDFERRY_UNSUPPORTED = -31          /* written, with warning lines in its header */
};

typedef struct GridferryMethods {
    /* Converts the job file RaptorFileName into the MOSS file MossFileName
     * and sets *lStatus. An existing MOSS file is replaced only by a
     * complete one. */
    void (*ConvertSpecificRaptortoMOSS)(const char* RaptorFileName, const char* MossFileName,
                                        int32_t* lStatus);
    /* Asks for the job file in an open-file window titled "Select Quarn
     * File" and converts it as above; does nothing when none is chosen. */
    void (*ConvertRaptortoMOSS)(const char* MossFileName, int32_t* lStatus);
    /* Shows "Hello There". */
    void (*Hello)(void);
} GridferryMethods;

/* The methods of clsGridferry; never null. */
GRIDFERRY_API const GridferryMethods* Gridferry_clsGridferry(void);

/* Registers the library's absolute path under its ProgID, in the machine
 * hive when that can be written, else in the user hive: 0, or -1 when the
 * hive cannot be written. */
GRIDFERRY_API int32_t DllRegisterServer(void);
/* Removes the registration from the same hive: 0 (also when there was
 * none), or -1 when the hive cannot be written. */
GRIDFERRY_API int32_t DllUnregisterServer(void);

#ifdef __cplusplus
}
#endif

#endif
