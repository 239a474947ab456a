/*
 * The field-database library: the databases of the instrument maker's field
 * software, in the models RaptorA and RaptorB.
 *
 * A database is six files sharing one base path (a path without
 * extension): base.DBM (main records) and base.DBC (text records), and the
 * index files base.DPI, base.DII, base.DTI and base.DCI. Every function
 * takes the base path and appends the extensions to it as they are. Every
 * function opens the database at its start and closes it before it
 * returns; nothing stays open between calls. The library is not
 * re-entrant: one call at a time in a process.
 *
 * Everything read from a database is checked before it is used; a damaged
 * or hostile database gives a code, never a crash or a hang.
 */
#ifndef RAPTORDB_RAPTORDB_H
#define RAPTORDB_RAPTORDB_H

#include "linvale/records.h"
#include "raptordb/export.h"

RAPTORDB_EXTERN_C_BEGIN

/* The model argument of the writers: a new database is created as RaptorA
 * for RDB_MODEL_RAPTORA and as RaptorB for any other value. */
enum { RDB_MODEL_RAPTORA = 1, RDB_MODEL_RAPTORB = 2 };

/* Result codes. */
enum {
    RDB_OK = 0,
    RDB_ERR_INPUT_OPEN = -1,     /* the coordinate text file cannot be opened */
    RDB_ERR_LINE_WRITE = -2,     /* writing a line or the flush failed */
    RDB_ERR_CLOSE = -3,          /* closing the text file failed */
    RDB_ERR_OUTPUT_OPEN = -4,    /* the output text file cannot be created */
    RDB_ERR_INPUT_READ = -5,     /* reading the input failed, or a slot has no line feed */
    RDB_ERR_OPEN = -8,           /* the database cannot be opened */
    RDB_ERR_CREATE = -9,         /* the database cannot be opened nor created */
    RDB_ERR_STORAGE_READ = -10,  /* a storage failure while reading records */
    RDB_ERR_STORAGE_WRITE = -11, /* a storage failure while writing records */
    RDB_ERR_TOO_SMALL = -12,     /* the slots or the buffer are too small */
    RDB_ERR_MEMORY = -13         /* memory ran out */
};

/* ---- Database to raw text --------------------------------------------- */

/*
 * The readers write the database as raw text lines: "CO,Quarn RAW data
 * format V2.00", the base path, the description, client and comments, the
 * time of the conversion (now, or $SOURCE_DATE_EPOCH), nine lines with the
 * settings, then every record of the chain (deleted ones with "*" before
 * their record code), distances and angles in the units of `settings`
 * (read only). Codes: 0; -8 the database cannot be opened; -10 a storage
 * failure while reading records (the lines so far are written); -13; and
 * those of each reader. A damaged database never reads out of bounds.
 */

/* The lines into a text file with CR LF line ends. -4 the file cannot be
 * created; -8 (the new file is removed); -2 writing or flushing failed; -3
 * closing failed. */
RAPTORDB_API int RaptorA7ToIntByFile(const JobSettings* settings, const char* base,
                                     const char* textPath);
/* The lines into n slots of 256 bytes (zero-filled first), each cut to 255
 * characters and ended by a line feed. -12 more lines than slots (the first
 * n are in the slots). */
RAPTORDB_API int RaptorA7ToIntByPtr(const JobSettings* settings, const char* base, int n,
                                    char* slots);
/* The lines into one text of bufSize bytes, each ended by CR LF, the whole
 * zero-terminated. -12 a line does not fit (the text so far stays). A null
 * buf takes every line without writing it. */
RAPTORDB_API int RaptorA7ToQR2Text(const JobSettings* settings, const char* base, int bufSize,
                                   char* buf);
/* What RaptorA7ToQR2Text would write: the bytes it needs, its terminating
 * zero included, and its number of lines; both 0 on any failure. */
RAPTORDB_API int RaptorA7ToQR2Count(const JobSettings* settings, const char* base, int* size,
                                    int* count);

/* count receives header counter 0 (every main record ever appended, the
 * header record included), or 0 when the database cannot be opened. */
RAPTORDB_API void GetRecordCount(const char* base, int* count);

/* Overwrites the description, client and comments texts of the header
 * record in place, each cut to 32 characters. 0; -8 the database cannot be
 * opened; -5 the write was refused; -11 a storage failure; -13. */
RAPTORDB_API int RaptorA7SetDescription(const char* base, const char* description,
                                        const char* client, const char* comments);

/* ---- Coordinate lines into a database -------------------------------- */

/*
 * The writers add coordinate lines to the database at `base`, creating it
 * with `model` when it cannot be opened (never over an existing file of the
 * set). A line holds the point number, with the Ex variants the point ID,
 * the two plan coordinates (northing first for coord_order 0, easting first
 * for 1), the elevation and the code, separated by blanks, tabs or commas;
 * distances in the dist_unit of `settings`. A usable line becomes a UP
 * record; an unusable one (no point number, a negative one or one beyond
 * 4294967295, a coordinate that is no number, one plan coordinate without
 * the other, nothing at all) a comment record holding the line. A line with
 * a coordinate of 100,000,000 metres or more is dropped, and so is a line of
 * a point whose existing coordinate record other records refer to; an
 * unreferenced existing record is marked replaced and deleted.
 * Codes: 0; -5 reading failed or a slot has no line feed; -9 the database
 * can neither be opened nor created; -11 a storage failure while writing,
 * also a limit of the format (the records before it stay); -13.
 */
/* The lines of a text file: -1 it cannot be opened; -3 closing it failed. */
RAPTORDB_API int IntToRaptorA7ByFile(const JobSettings* settings, const char* textPath,
                                     const char* base, int model);
RAPTORDB_API int IntToRaptorA7ByFileEx(const JobSettings* settings, const char* textPath,
                                       const char* base, int model);
/* The lines of n slots of 256 bytes, each up to its line feed. */
RAPTORDB_API int IntToRaptorA7ByPtr(const JobSettings* settings, const char* slots, int n,
                                    const char* base, int model);
RAPTORDB_API int IntToRaptorA7ByPtrEx(const JobSettings* settings, const char* slots, int n,
                                      const char* base, int model);

RAPTORDB_EXTERN_C_END

#endif
