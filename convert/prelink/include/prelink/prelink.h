/*
 * The pre-installed set library: the job files that the pre-installed field
 * software of the VX-J, VX-K and VX-L instruments keeps, five files sharing
 * one base path (a path without extension):
 *
 *   BASE.QJB  the job header (702 bytes)
 *   BASE.QRW  raw text lines of 106 bytes
 *   BASE.QCD  the coordinate records (a 16-byte header, records of 70 bytes)
 *   BASE.QCP  the point-name index over BASE.QCD
 *   BASE.QCC  the feature-code index over BASE.QCD
 *
 * The member files are named by the base's folder as given and its file
 * name and extension in capitals ("/data/road" names /data/ROAD.QJB ...).
 * A reader that does not find a member under that name looks it up in the
 * folder without regard to case (cards written on other systems show either
 * case). Every file is little-endian with the layout the instrument uses.
 *
 * Every function opens what it needs and closes it before it returns;
 * nothing stays open between calls. The library is not re-entrant: one call
 * at a time in a process. Everything read from a set is checked before it is
 * used: a short, damaged or hostile set gives a code, never a crash.
 */
#ifndef PRELINK_PRELINK_H
#define PRELINK_PRELINK_H

#include <stdint.h>

#include "prelink/export.h"

PRELINK_EXTERN_C_BEGIN

/* The settings block of a conversion. */
typedef struct PreSettings {
    char dist_unit;       /* 'M' metres, 'N' international feet, 'F' US survey feet */
    char angle_unit;      /* 'D' packed degrees, 'G' gons, 'M' mils 6400 */
    int32_t value_a;      /* settings value A of the job header, carried only */
    int32_t value_b;      /* settings value B, carried only */
    int32_t zero_va;      /* vertical angle zero: 0 Zenith, 2 Horizon, 3 Compass */
    int16_t scale_adjust; /* map projection correction: 0 off, 1 on */
    float scale_factor;   /* map projection factor */
    int16_t cr_adjust;    /* curvature and refraction: 0 off, 1 on */
    float cr_coefficient; /* 0.132 or 0.200 */
    int32_t value_c;      /* settings value C, carried only */
    int32_t coord_order;  /* 0 NEZ, 1 ENZ */
    int32_t coords_only;  /* the writers leave the raw lines out */
    int32_t zero_azimuth; /* 0 North, 1 South */
} PreSettings;

/* Result codes. */
enum {
    PRE_OK = 0,
    PRE_ERR_SOURCE_OPEN = -1, /* the coordinate or raw source cannot be opened */
    PRE_ERR_RAW_WRITE = -2,   /* a write to the raw output failed */
    PRE_ERR_RAW_CREATE = -4,  /* the raw output cannot be created */
    PRE_ERR_SOURCE_READ = -5, /* a read error in a source */
    PRE_ERR_VERSION = -7,     /* the job header's version is not "2." */
    PRE_ERR_OPEN = -8,   /* a file of the set cannot be opened or created, or has a wrong magic */
    PRE_ERR_CREATE = -9, /* the raw file or the database cannot be created */
    PRE_ERR_READ = -10,  /* a file of the set is short or unreadable */
    PRE_ERR_WRITE = -11, /* writing the set failed, or the set refuses the points */
    PRE_ERR_SLOTS = -12, /* the memory target has too few line slots */
    PRE_ERR_SCALE = -14, /* scale correction on with a factor outside 0.9 to 1.1 */
    PRE_ERR_VERTICAL = -15,     /* a vertical angle zero other than Zenith or Horizon */
    PRE_ERR_DISTANCE = -16,     /* the existing set is in another distance unit */
    PRE_ERR_CR = -17,           /* C&R correction on with a coefficient other than 0.132 or 0.200 */
    PRE_ERR_ANGLE = -18,        /* an angle unit the job header cannot hold (mils 6000) */
    PRE_COORDINATES_ONLY = 1000 /* the export was done with the coordinates only */
};

/* ---- Set to raw text ---------------------------------------------------- */

/*
 * The readers fill `out` from BASE.QJB and write the set as raw text: the
 * leading comment lines of BASE.QRW, then one line per coordinate record of
 * BASE.QCD that is UP or UC and not deleted ("UP,NAME,,N,E,Z,CODE" with four
 * decimals, easting first when the header says ENZ, an absent value as
 * 0.0000), then the other lines of BASE.QRW, each without its trailing
 * blanks. Codes: 0; -8 a member cannot be opened; -10 a member is short or
 * damaged (a .QRW that is not whole lines of 106 bytes, a .QCD ending in a
 * part of a record, an unknown distance or angle unit in the header); -7
 * the version is not "2.".
 */
/* Into the text file rawPath, CR LF line ends: -4 it cannot be created
 * (nothing is made for a set that cannot be read); -2 a write failed. */
PRELINK_API int PreToIntByFile(PreSettings* out, const char* base, const char* rawPath);
/* Into `slots` line slots of 256 bytes (zero-filled first), each line with
 * CR LF and cut to 253 characters; -12 more lines than slots (the first
 * `slots` lines are there). */
PRELINK_API int PreToIntByPtr(PreSettings* out, const char* base, int slots, char* lines);

/* ---- Coordinates and raw text into a set ---------------------------------- */

/*
 * The writers build the set at `base`, or extend it when its .QJB, .QCD,
 * .QCP and .QCC exist. The coordinate lines are "CODE,NAME,ID,N,E,Z,FEATURE"
 * (the plan coordinates easting first with coord_order 1); an empty field
 * or -999999 is an absent value. A new name becomes the next record of
 * .QCD and a key of both indexes; a known name updates its record in place
 * unless the record is protected. The raw lines (other than the leading
 * comment lines and UP and UC records) follow fourteen header comments in
 * .QRW, behind the lines of an existing .QRW that are neither its leading
 * comments nor UP or UC records. The new files are built beside the set and
 * take its place only when all of them are written: a failed call leaves an
 * existing set as it was and a new set without any file.
 *
 * Codes: 0; 1000 with coords_only (no raw lines); -14, -15, -16, -17, -18
 * settings refused; -1 a source cannot be opened; -5 a source cannot be
 * read; -7 the existing header is of another version; -8 a member cannot
 * be opened or created or has a wrong magic; -9 the raw file or the
 * database cannot be created; -10 the set's state cannot be determined or a
 * member is short; -11 writing failed, a name is empty or names a deleted
 * record, the index directory is full, or an index is damaged.
 */
/* From a coordinate text file and a raw text file (rawPath may be null). */
PRELINK_API int IntToPreByFile(const PreSettings* s, const char* coordPath, const char* rawPath,
                               const char* base, int pointField);
/* From line slots of 256 bytes, each line up to its line end or zero byte
 * (rawLines may be null). */
PRELINK_API int IntToPreByPtr(const PreSettings* s, char* coordLines, char* rawLines,
                              int coordCount, int rawCount, const char* base, int pointField);

/* ---- Counting ----------------------------------------------------------- */

/* count = the lines of .QRW + the UP and UC records of .QCD (deleted ones
 * included): what PreToIntByPtr needs at most. Codes as the readers. */
PRELINK_API int GetRecCount(const char* base, int* count);
/* value = the point field value of the .QJB. Codes -8, -10, -7. */
PRELINK_API int GetPointField(const char* base, int* value);

PRELINK_EXTERN_C_END

#endif
