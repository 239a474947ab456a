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

/* count receives header counter 0 (every main record ever appended, the
 * header record included), or 0 when the database cannot be opened. */
RAPTORDB_API void GetRecordCount(const char* base, int* count);

/* Overwrites the description, client and comments texts of the header
 * record in place, each cut to 32 characters. 0; -8 the database cannot be
 * opened; -5 the write was refused; -11 a storage failure; -13. */
RAPTORDB_API int RaptorA7SetDescription(const char* base, const char* description,
                                        const char* client, const char* comments);

RAPTORDB_EXTERN_C_END

#endif
