/*
 * Regprime: the setup helper that the installation runs. It copies the
 * settings of an older installation from its INI file into the machine
 * hive of the settings store, starts programs, and registers plug-ins.
 *
 * Every function takes the three arguments the installation hands to each
 * library function it calls: a window (ignored), a pointer to an integer
 * and a text; each uses only those its comment names.
 */
#ifndef REGPRIME_REGPRIME_H
#define REGPRIME_REGPRIME_H

#include <stdint.h>

#if defined(REGPRIME_BUILDING_LIBRARY)
#define REGPRIME_API __attribute__((visibility("default")))
#else
#define REGPRIME_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A window of the caller, opaque to the library. */
typedef struct LvWindow LvWindow;

/* Results of CopyRegprime. */
enum {
    REGPRIME_NOTHING_TO_COPY = 0,
    REGPRIME_COPIED = 1,           /* and the INI file deleted */
    REGPRIME_COPIED_INI_KEPT = 2,  /* the INI file not found or not deleted */
    REGPRIME_COPIED_NO_ACCESS = 3, /* the INI file could not be deleted for lack of access */
    REGPRIME_WRITE_FAILED = -1     /* nothing was written */
};

/* Results of RegSvr32. */
enum {
    REGPRIME_REGSVR_OK = 0,
    REGPRIME_REGSVR_NOT_LOADED = -3,
    REGPRIME_REGSVR_NO_ENTRY = -4,         /* and the name does not end in ".so" / ".so.N" */
    REGPRIME_REGSVR_LIBRARY_NO_ENTRY = -5, /* a ".so" without the entry point */
    REGPRIME_REGSVR_ENTRY_FAILED = -6
};

/*
 * Copies the settings of "linvale.ini" into the machine hive
 * (Software\Quarn\Linvale\...) when its "Setup" "Done" is not empty, then
 * deletes the INI file. The INI file is $LINVALE_INI, else
 * /etc/linvale/linvale.ini; the second place tried for the deletion is
 * /usr/share/linvale/linvale.ini. Uses no argument.
 */
REGPRIME_API int32_t CopyRegprime(LvWindow* window, int32_t* number, char* text);

/*
 * Starts the command line `text` (words separated by blanks, double quotes
 * grouping, no shell) as a new process without waiting for it: 0, or the
 * negated error number (-2 when the program is not found).
 */
REGPRIME_API int32_t ExecCommandLine(LvWindow* window, int32_t* number, char* text);

/*
 * Loads the library `text` and calls its DllRegisterServer (*number
 * non-zero, or no number) or DllUnregisterServer (*number 0): one of the
 * REGPRIME_REGSVR_ results.
 */
REGPRIME_API int32_t RegSvr32(LvWindow* window, int32_t* number, char* text);

#ifdef __cplusplus
}
#endif

#endif
