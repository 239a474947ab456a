/*
 * The code list library: feature-code lists for the instruments (a tree of
 * folders and codes stored as a ".clt" file in the code list directory),
 * the default Chartix symbol and line kept in the settings store, and the
 * code list window.
 *
 * Texts are zero-terminated 8-bit strings. Nothing is allocated for the
 * caller: every record is the caller's. The library is not re-entrant: the
 * codes kept by Tsm_GetFirstCode and the registry base are library-wide, so
 * one thread at a time may call it.
 */
#ifndef TAGSMITH_TAGSMITH_H
#define TAGSMITH_TAGSMITH_H

#include <stdint.h>

#include "tagsmith/export.h"

TAGSMITH_EXTERN_C_BEGIN

/* A window of the caller, opaque to the library (also declared by the core's
 * records header). */
typedef struct LvWindow LvWindow;

/* The length of the list-name buffer of Tsm_RunTagsmith. */
enum { TSM_LIST_NAME_SIZE = 260 };

/* The length of the selected-code buffer of Tsm_RunTagsmith: a stored code
 * as long as the Code field of a TsmCodeRecord. */
enum { TSM_SELECTED_CODE_SIZE = 162 };

/* Results of Tsm_RunDefaultCode. */
enum { TSM_DEFAULT_OK = 1, TSM_DEFAULT_CANCEL = 2 };

/*
 * One code as the library hands it out. A text longer than its field is cut
 * so that the field still ends with its zero byte. A function fills only the
 * fields it names; the others keep what the caller put there.
 */
typedef struct TsmCodeRecord {
    char Kind;          /* 'P' point (Chartix symbol), 'S' string (line or none) */
    char Code[162];     /* the code stored in the field data */
    char MapRef[1029];  /* name of the Chartix symbol or line */
    double Size;        /* symbol size or line width in the units of SizeType */
    char SizeType;      /* 'P' paper units, 'G' ground units, 'S' scale factor */
    int32_t IgnoreCode; /* 1: the mapping package ignores the code text */
    char Layer[1025];   /* Chartix layer */
    char LineStyle;     /* 'C' custom line, 'S' simple line */
    char PlineDim;      /* polyline dimension, '2' or '3' */
    int32_t Smooth;     /* 1: the string is drawn smoothed */
} TsmCodeRecord;

/*
 * Shows the code list window modally over `parent` (null: no parent; a Qt
 * host passes its QWidget) and returns when it closes: 1 when a list was
 * opened, or a modified list saved, while it was open, else 0.
 * `directory` is the code list directory (made on the first save),
 * `registryBase` the key path (ending with a backslash) of the defaults and
 * serial settings; `menu` non-zero gives the window a menu bar; a non-null
 * `chartix` adds the Chartix page to the item pages.
 *
 * `listName` (TSM_LIST_NAME_SIZE bytes, in and out, may be null): a
 * non-empty name opens that list of the directory at start; on return it
 * holds the name of the list shown last ("NO_NAME" when none was opened or
 * saved), cut to the buffer.
 *
 * `selectedCode` (TSM_SELECTED_CODE_SIZE bytes, may be null): when given,
 * the window runs in selection mode (no in-place editing, no dragging, no
 * file or export commands) and on return the buffer holds the stored code
 * of the item last chosen in the item list (its display code when it has no
 * stored code; empty for a folder) when the window closed with Ok or a
 * double click in the tree, and an empty text after Close.
 *
 * Without a Qt application one is made for the time of the window; a host
 * with no message boxes of its own gets Qt message boxes for that time.
 */
TAGSMITH_API int Tsm_RunTagsmith(LvWindow* parent, const char* directory, const char* registryBase,
                                 int menu, void* chartix, char* listName, char* selectedCode);

/*
 * Reads the list `listName` (without extension) of `directory` and keeps its
 * codes (the items of type 0) in file order, replacing the codes kept
 * before. Returns the number of codes and fills `record` with the first;
 * returns 0 and leaves `record` as it was when the file cannot be read, is
 * refused (a wrong signature or a too new version also show their message
 * through the user-interface host) or holds no code.
 */
TAGSMITH_API int Tsm_GetFirstCode(const char* directory, const char* listName,
                                  TsmCodeRecord* record);

/* Fills `record` with the next kept code and returns 1; returns 0 and leaves
 * `record` as it was when every code has been handed out. */
TAGSMITH_API int Tsm_GetNextCode(TsmCodeRecord* record);

/*
 * Shows the "Default" window of the default symbol and line of
 * `registryBase` modally over `parent` (null: no parent; a Qt host passes
 * its QWidget) and returns TSM_DEFAULT_OK after OK, which wrote the values,
 * or TSM_DEFAULT_CANCEL. OK checks the values in order and tells the first
 * one it refuses, keeping the window open; the values checked before it
 * stay written. Without a Qt application one is made for the time of the
 * window.
 */
TAGSMITH_API int Tsm_RunDefaultCode(LvWindow* parent, const char* registryBase);

/*
 * Fills `symbol` and `line` with the default Chartix symbol and line kept
 * under "CodeList\Default\Symbol" and "CodeList\Default\Line" below
 * `registryBase`; a value that is missing or of the wrong type takes its
 * default. Always returns 0.
 */
TAGSMITH_API int Tsm_GetDefaultCode(const char* registryBase, TsmCodeRecord* symbol,
                                    TsmCodeRecord* line);

TAGSMITH_EXTERN_C_END

#endif
