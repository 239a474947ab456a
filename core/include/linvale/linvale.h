/*
 * The core library's C API: the job container, the library switches, the
 * raw data text format (which is also the job file format) and the units.
 *
 * A job lives in one of four slots (0 to 3). Records are exchanged as
 * copies: the library owns the records of a job, callers own the records
 * they pass in and get back. Positions are zero-based. Every function that
 * takes a record index checks it against the job: an index outside the job
 * changes nothing and answers LV_ERR_INDEX where the function has a code.
 *
 * Every function with an `err` out-parameter sets it to 0 on success or to
 * one of the negative codes below.
 */
#ifndef LINVALE_LINVALE_H
#define LINVALE_LINVALE_H

#include "linvale/export.h"
#include "linvale/records.h"

LINVALE_EXTERN_C_BEGIN

/* Result codes. */
enum {
    LV_OK = 0,
    LV_ERR_JOB_NUMBER = -1, /* job number greater than 3 */
    LV_ERR_SLOT_BUSY = -2,  /* CreateJob: the slot already holds a job */
    LV_ERR_CREATE = -2,     /* writers: the file cannot be created */
    LV_ERR_NO_JOB = -3,     /* DeleteTheJob: no such job */
    LV_ERR_WRITE = -3,      /* writers: a write failed; the target is untouched */
    LV_ERR_CANCELLED = -7,
    LV_ERR_READ = -8,        /* read error, or a job file in decimal degrees */
    LV_ERR_MEMORY = -9,      /* the download buffer cannot be enlarged */
    LV_ERR_LOG = -12,        /* the calculation log cannot be written */
    LV_ERR_OPEN_INPUT = -18, /* OpenDataFile: the input file cannot be opened */
    LV_ERR_FILE_TYPE = -19,  /* OpenDataFile, StoreRawData: no reader for the file type */
    LV_ERR_INDEX = -20,      /* a record index or insertion position outside the job */
    LV_ERR_INTERNAL = -21,   /* a fault of the library itself; see LinvaleDll_LastErrorText */
    LV_ERR_NOTHING = -30     /* exports: nothing to export */
};

/* The header comment of every job file. */
#define LV_RAW_TITLE "Quarn RAW data format V2.00"

/* ---- Job container ---------------------------------------------------- */

/* Creates an empty job in slot `job`. err: 0; -1 job > 3; -2 slot busy. */
LINVALE_API void CreateJob(int job, int* err);
/* Frees every record of the slot and empties it. err: 0; -3 no such job. */
LINVALE_API void DeleteTheJob(int job, int* err);
/* Stores a copy of `rec` before position `pos` (0 to the count; the count
 * appends). err: 0; -3 no such job; -20 position outside 0..count. */
LINVALE_API void InsertRecIntoCont(const SurveyRecord* rec, int job, int pos, int* err);
/* Removes record `pos`; the records behind it move down by one, so that an
 * insertion is taken back by removing at the same position (the program's
 * undo). An addition of this library to the container's functions.
 * err: 0; -3 no such job; -20 no such record. */
LINVALE_API void RemoveRecFromCont(int job, int pos, int* err);
/* Copies record `index` into `out`; `out` is left as it was for an index
 * outside the job or an empty slot. */
LINVALE_API void GetDataFromCont(int job, int index, SurveyRecord* out);
/* Bits of LinvaleDll_RecordKinds' flags: the coordinate of the record holds
 * a value (is not LV_NO_VALUE). */
#define LV_KIND_NORTHING 1
#define LV_KIND_EASTING 2
#define LV_KIND_ELEV 4
/* What a walk over a job looks at first, without copying whole records:
 * for the records `first` to `first` + `count` - 1 of job `job`, sc[i] the
 * record type, status[i] the status and flags[i] the LV_KIND_ bits (any of
 * the three arrays may be null). Returns the number of records described,
 * fewer than `count` at the end of the job; 0 for an empty slot or a range
 * outside the job. An addition of this library, so that a program copies
 * only the records it needs (GetDataFromCont). */
LINVALE_API int LinvaleDll_RecordKinds(int job, int first, int count, int* sc, int* status,
                                       int* flags);
/* Overwrites every field of record `index` with `rec`. err: 0; -3 no such
 * job; -20 no such record. */
LINVALE_API void UpdateRecordInCont(const SurveyRecord* rec, int job, int index, int* err);
/* action 1 marks the record deleted (Status 2), action 2 active (Status 0);
 * any other action changes nothing. err: 0; -3 no such job; -20 no such
 * record. */
LINVALE_API void MarkEntry(int job, int index, int action, int* err);

/*
 * The cause of the last failure of a function on the calling thread, in
 * words ("cannot create '/data/job.lvj': Permission denied"), or "" when
 * its last call that reports a code succeeded. The text belongs to the
 * library and stays valid until the thread's next call into it. Every
 * function with a code reports through it.
 */
LINVALE_API const char* LinvaleDll_LastErrorText(void);

/* ---- Switches (process-wide, never reset) ----------------------------- */

/* With the defer flag set, loading never calculates coordinates itself. */
LINVALE_API void SetDeferReprocess(int on);
/* Pegline mode: settings root "Software\Quarn\Pegline\"; loading never
 * calculates. */
LINVALE_API void SetPeglineMode(int on);
/* The window that receives the calculation's progress; NULL clears it. */
LINVALE_API void SetProgressDlg(LvWindow* window);
/* Switches the diagnostic log ($XDG_STATE_HOME/linvale/Quarn.Log). */
LINVALE_API void LinvaleDll_EnableLog(int on);
/* The point-name check criteria: numeric-only flag and maximum length. */
LINVALE_API void SetPointNameCheckCriteria(int check, int maxLength);

/* ---- Loading ---------------------------------------------------------- */

/* The file types: the number that selects the reader of OpenDataFile and
 * StoreRawData and the instrument family of a download. 8, 10 and 13 name
 * nothing. */
enum {
    LV_FILE_RC1 = 0,               /* RC-1 data recorder */
    LV_FILE_VXA = 1,               /* VX-A data */
    LV_FILE_COORDINATES = 2,       /* coordinate list: name, N, E, Z, code */
    LV_FILE_VXG_RAW = 3,           /* raw text from a VX-G */
    LV_FILE_JOB = 4,               /* a job file: its settings replace the caller's */
    LV_FILE_RAW_TRANSFER = 5,      /* raw text of a transfer */
    LV_FILE_RAW = 6,               /* a raw text file chosen for import */
    LV_FILE_VXC = 7,               /* VX-C data */
    LV_FILE_VXB = 9,               /* VX-B data */
    LV_FILE_VXG_INTERNAL = 11,     /* VX-G internal data */
    LV_FILE_VXH_RAW = 12,          /* raw text from a VX-H or PX-M */
    LV_FILE_VXH_INTERNAL = 14,     /* VX-H and PX-M internal data */
    LV_FILE_PREINSTALLED_RAW = 15, /* raw text of a pre-installed file set */
    LV_FILE_VXD_RAW = 16           /* raw text from a VX-D, VX-E or VX-F */
};

/*
 * Reads `inPath` with the reader of `fileType` and appends the records to
 * slot `job`, which must have been created empty. File types: 0 RC-1 data
 * recorder, 1 VX-A, 2 coordinate list, 7 VX-C, 9 VX-B, 11 and 14 VX-G and
 * VX-H internal data (one record per line, units named by the lines), and
 * the raw text types. For the raw text types
 * (3, 5, 6, 12, 15, 16) the file's settings lines describe its units and the
 * values are converted to those of `settings`; for a job file (4) the file's
 * settings replace `settings` and no file is written. Otherwise the whole job
 * is then written to `jobPath` as a job file (a NULL or empty `jobPath`
 * writes nothing).
 *
 * err: 0; -8 read error, or a job file in decimal degrees; -18 the input
 * file cannot be opened; -19 no reader for the file type; -2/-3 the job file
 * cannot be created/written. recCount: the number of records appended.
 */
LINVALE_API void OpenDataFile(const char* inPath, const char* jobPath, int fileType, int job,
                              int* err, int* recCount, JobSettings* settings, LvWindow* parent);

/*
 * The settings a raw text file of `fileType` states in its settings lines
 * (the first lines, read as OpenDataFile reads them): `declared` gets the
 * stated settings, and `settings` for whatever the file does not state.
 * Returns 1 when the file was read; 0 when it cannot be opened or read, or
 * when files of that type state no settings (`declared` is then `settings`).
 */
LINVALE_API int LinvaleDll_FileSettings(const char* path, int fileType, const JobSettings* settings,
                                        JobSettings* declared);

/* ---- Raw data text format --------------------------------------------- */

/* The size of one line slot: a line of at most 253 characters, without
 * its line end, zero-terminated. */
#define LV_LINE_SLOT 256
#define LV_MAX_LINE 253

/*
 * Parses `n` line slots (`lines` points to n * LV_LINE_SLOT bytes) read in
 * the units of `fileSettings` into records in the units of `jobSettings`.
 * recIndex < 0 appends every record to `job`; recIndex >= 0 overwrites
 * record recIndex with the first one. Settings lines produce no record.
 * Returns the number of records produced; err 0, -3 no such job, -20
 * recIndex beyond the job (nothing is read).
 */
LINVALE_API int QuarnRawToInt(const char* lines, int n, int job, int* err,
                              const JobSettings* jobSettings, const JobSettings* fileSettings,
                              int recIndex);

/*
 * Reads `n` VX-B or VX-C line slots into records in the units of `settings`
 * (each line names its own units). recIndex < 0 appends to `job`, otherwise
 * the first record replaces record recIndex. `recordsBefore` is the number of
 * records the job held before these lines: station coordinates that follow a
 * station setup are placed before it, also when the setup is the job's last
 * record. Returns the number of records produced; err 0, -3 no such job, -20
 * recIndex beyond the job (nothing is read).
 */
LINVALE_API int VXCToInt(const char* lines, int n, int recordsBefore, int job, int* err,
                         const JobSettings* settings, int recIndex);

/* Parses one edited line with `settings` as both job and file settings and
 * overwrites record recIndex with the result, valid or invalid. Returns 1;
 * 0 when the job or the record does not exist (nothing changes). */
LINVALE_API int ReParseSingleRecord(int job, const JobSettings* settings, const char* line,
                                    int recIndex);

/*
 * Writes the header and the selected records among the first `count`
 * records of `job` to `path` (selection[i] 0 leaves record i out). The file
 * is written beside the target and renamed over it only when every write
 * succeeded. err: 0; -2 the file cannot be created; -3 a write failed (an
 * existing file at `path` is left as it was).
 */
LINVALE_API void ExportQuarnRaw(const char* path, const JobSettings* settings, int count, int job,
                                const int* selection, int* err);

/* A placeholder of the export table: returns 0 and does nothing. */
LINVALE_API int NExportToQuarnRaw(void);

/* The line of the job file that `record` is written as with `settings`,
 * without its line end, into `line` (`size` bytes, cut to fit and always
 * terminated). Returns the length of the whole line, or 0 when the job file
 * holds no line for the record (a status its type does not admit). An
 * addition of this library, for programs that show records as job-file
 * lines. */
LINVALE_API int LinvaleDll_RecordLine(const SurveyRecord* record, const JobSettings* settings,
                                      char* line, int size);

/* The line work that the shots' feature codes name, as the SoftDesk field
 * book export reads them (figures begun, continued, ended and closed by shot
 * codes and comments), for the first `count` records of job `job`:
 * figures[i] is 0, or the number (from 1, one per figure name) of the figure
 * that record i's point is drawn in; flags[i] is 1 when the point begins a
 * line of its figure, 2 when the line ends after it, 4 when it closes onto
 * the line's first point (or 0). Both arrays hold `count` entries. Returns
 * the number of figures. An addition of this library, for programs that
 * draw the job. */
LINVALE_API int LinvaleDll_ShotFigures(int job, int count, int* figures, int* flags);

/* ---- Coordinate calculation ----------------------------------------- */

/* One point of the coordinate table: every distinct point name with known
 * coordinates, in order of first appearance. */
typedef struct CoordTbl {
    char name[17]; /* point name */
    char id[15];   /* point name ID */
    double N;      /* job distance unit */
    double E;
    double Z;      /* LV_NO_VALUE when the elevation is unknown */
    int32_t type;  /* SC of the record the point came from */
    char code[36]; /* feature code */
} CoordTbl;

#ifdef LINVALE_CHECK_LAYOUT
LINVALE_LAYOUT(sizeof(CoordTbl) == 96 && offsetof(CoordTbl, id) == 17 &&
                   offsetof(CoordTbl, N) == 32 && offsetof(CoordTbl, Z) == 48 &&
                   offsetof(CoordTbl, type) == 56 && offsetof(CoordTbl, code) == 60,
               "CoordTbl layout");
#endif

/*
 * Calculates the coordinates of the job: walks the records in order, sets up
 * stations, computes every measured point with the job's corrections, writes
 * the results into the records, handles duplicate point names (asking through
 * the user-interface host) and writes the calculation log. Returns a new
 * coordinate table of *count entries, owned by the caller and released with
 * FreeCoordTbl (NULL when it has no entry). Reports each record to the
 * progress window set by SetProgressDlg. err: 0; 1 the table cannot be
 * built; -12 the calculation log cannot be written.
 */
LINVALE_API CoordTbl* ReprocessEx(int job, const JobSettings* settings, LvWindow* parent,
                                  int* count, int* err);
/* The same calculation without progress; the table is released at once. */
LINVALE_API void Reprocess(int job, const JobSettings* settings, LvWindow* parent, int* err);
/* Releases a table returned by ReprocessEx (NULL is fine). */
LINVALE_API void FreeCoordTbl(CoordTbl* table);

/* Where the calculation log goes: a file path, or NULL/"" for "reproc.txt"
 * in the folder of the "Dir"/"App" setting (the temporary folder when that
 * is empty). */
LINVALE_API void LinvaleDll_SetCalcLogPath(const char* path);

/* ---- Exports to other survey and CAD packages ------------------------- */

/*
 * Every export reads the records of one job slot and writes one file with
 * CR LF line ends. selection[i] 0 leaves record i out (NULL selects every
 * record). The file is written beside the target and renamed over it only
 * when every write succeeded, so an existing file is never left half-written.
 * status: 0 written; -2 the file cannot be created; -3 a write failed (the
 * target is left as it was); -30 no record qualified (ASCII and Civilsoft:
 * nothing is written, an existing file stays, and the message "No valid
 * coordinate data to export. File not created." is shown).
 *
 * The coordinate exports take the active, selected coordinate records (SS,
 * CP, SO with a calculated coordinate; RE, CC, UP, MP, MC, UC) and, except
 * DXF, pass each name through the point-name check set by
 * SetPointNameCheckCriteria: a failing name leaves the record out, a name
 * that is only too long is written cut to its last characters.
 */

/* Options of the ASCII and Civilsoft coordinate lists. */
typedef struct CoordExportOptions {
    int16_t decimals;      /* decimals of every coordinate (0 to 15 are used) */
    int32_t withElevation; /* 0: northing and easting only */
} CoordExportOptions;

/* Options of the DXF drawing. */
typedef struct DxfExportOptions {
    char fileName[130];   /* path of the DXF file */
    int16_t withCodes;    /* not 0: a code label under each point that has a code */
    double textHeight;    /* height of every text, in drawing units */
    int16_t withStakeout; /* 1: stakeout records (SO) are exported too */
} DxfExportOptions;

/* Delimiter kinds of ExportToASCII; any other kind writes commas. */
enum { LV_ASCII_COMMA = 1, LV_ASCII_SPACE = 2 };

/* "name,N,E[,Z],[code]" lines (E before N for coordinate order ENZ). */
LINVALE_API void ExportToASCII(const JobSettings* settings, const char* path, int job,
                               int delimiter, const CoordExportOptions* options,
                               const int* selection, int* status);
/* "STORE name N E [Z] [*code]" lines. */
LINVALE_API void ExportToCivilsoft(const JobSettings* settings, const char* path, int job,
                                   const CoordExportOptions* options, const int* selection,
                                   int* status);
/* A DXF ENTITIES section: per point a POINT on layer PT and texts with the
 * name (PN), the elevation (EL) and optionally the code (DE). Names are
 * written without the point-name check; no record qualifying still writes
 * the file (status 0). */
LINVALE_API void ExportToDXF(const DxfExportOptions* options, int job, const int* selection,
                             int* status);
/* The LandSoft field book: one 129-character line per station setup and
 * per side shot, control point and stakeout. `ignored` is not read. */
LINVALE_API void ExportToLandSoft(const JobSettings* ignored, const char* path, int job,
                                  const int* selection, int* status);
/* An SDR20 field book (also the TRPS format). The header's date is the
 * local time, or $SOURCE_DATE_EPOCH when it is set. The job record names
 * the file when its name is a short 8.3 name (in capitals), else holds 16
 * spaces: Linux file systems keep no separate short name. */
LINVALE_API void ExportToSDR2x(const JobSettings* settings, const char* path, int job,
                               const int* selection, int* status);

/* The TDS raw data file (RW5): the job line (the file name as passed, the
 * local date and time or $SOURCE_DATE_EPOCH), the mode line, then per record
 * OC/BK (station setups), LS/SS/SK (observations), SP (coordinates) or a
 * "--" comment. Every name goes through the point-name check; deleted
 * records are written as "--" lines and change neither the station nor the
 * target height the following lines rely on. With the vertical angle zero
 * Nadir the vertical angle follows a bare "," (TDS has no key for it); an
 * angle unit other than degrees and gons is written as AU2. */
LINVALE_API void ExportToTDS(const JobSettings* settings, const char* path, int job,
                             const int* selection, int* status);
/* The SoftDesk field book: a header, then STN/BS (with MOD EL and AZ where
 * needed), PRISM and FC1 VA lines, NEZ (or NE when options->withElevation is
 * 0) lines, and the figure commands that the shots' codes and the comments
 * name. `table` (count entries, the job's coordinate table) tells which
 * backsight points have coordinates. Every command and every observation
 * stands on its own line. */
LINVALE_API void ExportToSoftFBK(const JobSettings* settings, const char* path, int job,
                                 const CoordExportOptions* options, const int* selection,
                                 const CoordTbl* table, int count, int* status);

/* Placeholders of the export table: return 0 and do nothing. */
LINVALE_API int NExportToASCII(void);
LINVALE_API int NExportToDXF(void);
LINVALE_API int NExportToLandSoft(void);
LINVALE_API int NExportToSDR2X(void);
LINVALE_API int NExportToTRPS(void);

/* ---- Download ---------------------------------------------------------- */

/* The parameters of a download, filled by the caller. */
typedef struct DownloadParams {
    char captureFile[129];   /* receives every line as it arrives */
    char jobFile[129];       /* written when the download ends */
    char endMarker[13];      /* text that ends the download; never empty */
    char altEndMarkers[13];  /* further end texts separated by a backslash */
    char lineTerminator[12]; /* CR LF, the text that ends a line */
    float timeout;           /* seconds without progress before the user is asked */
    int32_t recordCount;     /* out: records stored in the job */
    int32_t job;             /* the job slot that receives the records */
    int32_t lineMode;        /* LV_LINE_XONXOFF, LV_LINE_PLAIN or other: keep */
} DownloadParams;

#ifdef LINVALE_CHECK_LAYOUT
LINVALE_LAYOUT(sizeof(DownloadParams) == 312 && offsetof(DownloadParams, altEndMarkers) == 271 &&
                   offsetof(DownloadParams, lineTerminator) == 284 &&
                   offsetof(DownloadParams, timeout) == 296 &&
                   offsetof(DownloadParams, lineMode) == 308,
               "DownloadParams layout");
#endif

/* Download result codes (with -1, -3, -7 of the link). */
enum {
    LV_DL_CAPTURE_FAILED = -6, /* the capture file cannot be created or written */
    LV_DL_TIMEOUTS_FAILED = -14,
    LV_DL_NO_NAMES = -15,   /* DownloadQuarnData: neither file name given */
    LV_DL_TIMED_OUT = -16,  /* DownloadQuarnData: the deadline passed */
    LV_DL_NOT_STARTED = -17 /* DownloadQuarnData: the user cancelled the start */
};

/*
 * Receives a transfer over the serial port into a capture file and a job:
 * lines until the end marker, each kept in the capture file and read at the
 * end by the reader of `fileType` into job slot params->job (created anew),
 * which also writes the job file. The transfer window (of the user-interface
 * host) shows the lines and the countdown and offers Cancel; lines received
 * before a cancel or a time-out are kept. Returns 0, -1 (read, port or
 * storage failure, hang-up), -3 (port cannot be opened), -4 (time-out
 * refused), -6, -7 (cancelled), -14. params->recordCount takes the records
 * stored.
 */
LINVALE_API int StartDownload(const char* title, const PortSettings* port, int fileType,
                              JobSettings* settings, DownloadParams* params, LvWindow* owner);

/*
 * StartDownload with the end markers, the line terminator and the line mode
 * of the instrument family that sends `fileType`, as the program's transfer
 * dialog uses them: for VX-G and VX-H internal data (11, 14) the alternative
 * end markers "EO T\r\r\n" and "EO T\r\n", which do not fit the 13
 * characters of DownloadParams.altEndMarkers. The end marker, alternative
 * markers, line terminator and line mode of `params` are not read. Returns
 * what StartDownload returns, or -19 for a file type no instrument family
 * sends (nothing is received).
 */
LINVALE_API int LinvaleDll_StartFamilyDownload(const char* title, const PortSettings* port,
                                               int fileType, JobSettings* settings,
                                               DownloadParams* params, LvWindow* owner);

/* A self-contained download into slot 0 for host programs: end markers and
 * line mode from the file type, time-out 20000 s, the user asked to prepare
 * the instrument; slot 0 is emptied again. Empty names use "tmplvj~~.lvj"
 * and "tmpraw~~.raw", deleted afterwards. Returns the download's code with
 * -4 as -16, or -15 (no names), -17 (start cancelled), -14 (nothing stored). */
LINVALE_API int DownloadQuarnData(int fileType, char* jobFile, char* captureFile,
                                  JobSettings* settings, PortSettings* port, LvWindow* owner,
                                  int* recordCount);

/* Sets the cancel request of the transfer running (the Cancel button). */
LINVALE_API void LinvaleDll_CancelTransfer(void);

/* ---- Upload ------------------------------------------------------------ */

/* Status of the upload line builders. */
enum {
    LV_UP_NO_NUMBER = -10, /* the number formatting produced no text */
    LV_UP_NO_LINE = -11    /* the record gives no line */
};

/* The data-recorder line of record `index`: name, N, E, Z ("%.4f") and the
 * code or a single space; `line` needs 256 bytes. */
LINVALE_API void GetRC1UploadString(int job, int index, char* line, int* status);
/* The total-station line of record `index`: number format 10 gives "%.3f"
 * values cut to their last 10 characters in N E Z order; 3, 12 and 16
 * "%.4f" cut to 12 in the coordinate order (1 = ENZ); then "," and the
 * code. `line` needs 256 bytes. */
LINVALE_API void GetUploadString(int job, int index, char* line, int coordOrder, int* status,
                                 int numberFormat);
/* What the plain-line upload sends: the field layout ("PtName,N,E,Z,Code"),
 * the caller's coordinate table (kept alive until the upload has ended), its
 * entry count and the end mode (0 nothing, 1 "EOF" and CR LF, 2 character 26). */
LINVALE_API void SetMultiUploadFormat(const char* layout, const CoordTbl* table, int count,
                                      int endMode);
/*
 * Sends the coordinates of a job to an instrument: transfer type 0 the RC-1
 * (each line asked for with "A"), 1, 7, 9 the VX-A, VX-C, VX-B total
 * stations (acknowledged frames), 8, 13, 17, 18 plain lines from the table
 * set by SetMultiUploadFormat. The host's transfer window shows the progress
 * and offers Cancel. Returns 0, -1, -3, -4 (deadline), -7 (cancelled).
 */
LINVALE_API int StartUpload(const char* title, const PortSettings* port,
                            const JobSettings* settings, int transferType, int job, float timeout,
                            int recordCount, int lineMode, LvWindow* owner);
/* Loads a coordinate list file and uploads it (slot 0, emptied again).
 * Returns 0, -1, -2, -4, -6 (cancelled or capture failure), -17 (start
 * cancelled). */
LINVALE_API int UploadToQuarn(int transferType, const char* file, PortSettings* port,
                              JobSettings* settings, LvWindow* owner);

/* ---- Point-name checks ---------------------------------------------- */

/* Check bits of a point name: bits 0-27 of a job's result word are the
 * record index. */
#define LV_NAME_BACKSIGHT 0x10000000u    /* the record's backsight name */
#define LV_NAME_OUT_OF_RANGE 0x20000000u /* not a whole number 1..4294967295 */
#define LV_NAME_TOO_LONG 0x40000000u     /* longer than the allowed length */
#define LV_NAME_NOT_NUMERIC 0x80000000u  /* a character that is not a digit */

/* The check bits of one name (0: compatible), as an int: bit 31 makes it
 * negative. With numericOnly, a name of digits only is also checked as a
 * number, after being cut to its last maxLength characters. */
LINVALE_API int CheckPointNameCompatibility(const char* name, int numericOnly, int maxLength);

/*
 * Checks the names of the job's active records (only where selection[i] is
 * non-zero when a selection is given): measured points with coordinates and
 * coordinate records by point name, station setups by point and backsight
 * name. Returns the number of incompatible names and hands the caller, in
 * *result, a new array of that many result words (index | bits) in record
 * order, or NULL when there are none. The caller owns the array and releases
 * it with FreePointNameCheckResult.
 */
LINVALE_API int CheckJobPointNameCompatibility(int job, int numericOnly, int maxLength,
                                               const int* selection, uint32_t** result);
/* Releases a result array of CheckJobPointNameCompatibility (NULL is fine). */
LINVALE_API void FreePointNameCheckResult(uint32_t* result);

/* ---- Field-software databases ---------------------------------------- */

/*
 * The databases of the maker's field software (RaptorA, RaptorB), through
 * the field-database library (raptordb/raptordb.h). A database is named by
 * its base path; the temporary files go to the folder of the "Dir"/"App"
 * setting (the temporary folder when it is empty) and are removed again.
 */

/* Converts the database named by `dbPath` (its .DBM file or its base path:
 * the extension of the file name is dropped) into the raw text file
 * "LVJ~~TMP.TMP" of the "Dir"/"App" folder, whose path goes to `outPath`
 * (200 bytes; the temporary folder when the setting is empty), for the
 * caller to read as file type 6 and remove. Returns 1; 0 failed; -13 the
 * database cannot be opened or is damaged. A failed conversion leaves no
 * raw file. */
LINVALE_API int ConvRaptorAToQRFByFile(JobSettings* settings, const char* dbPath, char* outPath);
/* Imports a database into the job file `jobPath` through job slot 0, which
 * must be free and is released again. fileType 3 or 12. Returns 0; -15 a
 * path is empty; -18 the slot, the file type or reading the raw text
 * failed; -13 the database is unreadable; or OpenDataFile's code. On
 * failure no job file and no raw file are left. */
LINVALE_API int ImportRaptorAData(int fileType, const char* jobPath, const char* dbPath,
                                  JobSettings* settings);
/* Exports the selected coordinates of `job` into the database at `base`
 * (created with `model`, RDB_MODEL_RAPTORA or RDB_MODEL_RAPTORB, when it
 * cannot be opened) through an ASCII coordinate file (ExportToASCII, comma,
 * 9 decimals). An unknown elevation is no coordinate of the database.
 * Returns 1 done, 0 failed (nothing to export included). */
LINVALE_API int RaptorAConv(JobSettings* settings, const char* base, int job, const int* selection,
                            int model);
/* The same through line slots, without the point-name check. */
LINVALE_API int RaptorAConv2(JobSettings* settings, const char* base, int job, const int* selection,
                             int model);
/* A coordinate list file (file type 2) into a database through job slot 0:
 * fileType 2 creates a RaptorA database, 7 a RaptorB one. Returns 0; -15 an
 * empty path; -6, -4, -2 reading the file; -19 anything else. */
LINVALE_API int NExportToRaptorADB(int fileType, const char* coordPath, const char* base,
                                   JobSettings* settings);

/* ---- Pre-installed sets --------------------------------------------------- */

/*
 * The job sets of the VX-J, VX-K and VX-L pre-installed software, through
 * the pre-installed set library (prelink/prelink.h). A set is named by its
 * base path; the temporary file "LVJ~~TMP.TMP" lives in the "Dir"/"App"
 * folder (made when missing; the temporary folder when the setting is
 * empty) and is removed again.
 */

/* Converts the set named by `setPath` (any of its files or its base path:
 * the extension of the file name is dropped) into the raw text file
 * "LVJ~~TMP.TMP", whose path goes to `rawPath` (257 bytes), for the caller
 * to read as file type 15 and remove; the set's units, vertical angle zero,
 * scale and C&R corrections, coordinate order and zero azimuth replace
 * those of `settings`. Returns 1; -13 a member is missing, short or
 * damaged; -7 another version; 0 any other failure. A failed conversion
 * leaves no raw file and `settings` as they were. */
LINVALE_API int ConvPreInstToQRFByFile(JobSettings* settings, const char* setPath, char* rawPath);
/* The same conversion into memory, for its status only: 1, -13 or 0. */
LINVALE_API int ConvPreInstToQRFByPtr(JobSettings* settings, const char* setPath);
/* Exports the coordinates of `job` (active, selected records of the types
 * SS, CP, SO, RE, CC, UP, MP, MC and UC that have coordinates) into the set
 * at `base` (extended when it exists) through a coordinate file. Returns 1;
 * otherwise the library's code (-14, -15, -16, -17, -18, -7, -8 ... -11),
 * or 0 when the temporary file cannot be written. */
LINVALE_API int ConvQRFToPreInstByFile(JobSettings* settings, const char* base, int job,
                                       const int* selection);
/* The same through line slots: 1 done, 0 failed. */
LINVALE_API int ConvQRFToPreInstByPtr(JobSettings* settings, int job, const char* base,
                                      const int* selection);

/* ---- Units ------------------------------------------------------------- */

/* A value in the angle unit 'D' (packed degrees), 'G', 'L' or 'M' in
 * radians; any other letter gives 0.0. */
LINVALE_API double InternalToRadian(char angleUnit, double value);

LINVALE_EXTERN_C_END

#endif
