/*
 * The C API as a C program sees it: compiled as C11 against the installed
 * headers alone and linked with the shipped liblinvale.so. A job goes
 * through the container, a load, the calculation and two exports; failures
 * answer with their codes and the words of LinvaleDll_LastErrorText.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "linvale/linvale.h"

/* Counts every failed CHECK in both test functions, so a failure does not stop the later checks;
   main turns a nonzero count into exit status 1. */
static int failures = 0;

/* Wrapped in do/while(0) so the macro acts as one statement, even after an if without braces; it
   prints the file, the line and the text of the failed expression. */
#define CHECK(condition)                                                       \
    do {                                                                       \
        if (!(condition)) {                                                    \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                    #condition);                                               \
            ++failures;                                                        \
        }                                                                      \
    } while (0)

static int contains(const char* text, const char* part) {
    return strstr(text, part) != NULL;
}

/* All measurement fields are set to LV_NO_VALUE, so only the coordinates carry data. The memset
   zeroes the rest, and snprintf cuts a name that is too long for PtNum and still ends it with a
   NUL. */
static SurveyRecord point(const char* name, double n, double e, double z) {
    SurveyRecord r;
    memset(&r, 0, sizeof r);
    r.SC = LV_SC_MP;
    snprintf(r.PtNum, sizeof r.PtNum, "%s", name);
    r.HA = r.VA = r.SD = r.HI = r.HT = r.Razim = r.TrueAz = LV_NO_VALUE;
    r.Northing = n;
    r.Easting = e;
    r.Elev = z;
    return r;
}

/* Metre distances, degree angles, scale factor 1 and coefficient 0.132; every other setting stays
   zero. */
static JobSettings metres(void) {
    JobSettings s;
    memset(&s, 0, sizeof s);
    s.dist_unit = 'M';
    s.angle_unit = 'D';
    s.scale_factor = 1.0;
    s.cr_coefficient = 0.132;
    return s;
}

static void container(void) {
    /* Starts at 99 so that a call which never writes err fails the next check. */
    int err = 99;
    SurveyRecord a = point("1", 1000.0, 2000.0, 100.0);
    SurveyRecord b = point("2", 1100.0, 2000.0, 101.0);
    SurveyRecord out;

    CreateJob(1, &err);
    CHECK(err == 0);
    CreateJob(1, &err);
    CHECK(err == LV_ERR_SLOT_BUSY);
    CHECK(contains(LinvaleDll_LastErrorText(), "in use"));
    InsertRecIntoCont(&a, 1, 0, &err);
    CHECK(err == 0);
    CHECK(strcmp(LinvaleDll_LastErrorText(), "") == 0);
    /* Inserting b at position 0 puts it ahead of a, so index 0 then reads "2" and the job holds
       two records, which makes position 3 out of range. */
    InsertRecIntoCont(&b, 1, 0, &err);
    GetDataFromCont(1, 0, &out);
    CHECK(strcmp(out.PtNum, "2") == 0);
    InsertRecIntoCont(&b, 1, 3, &err);
    CHECK(err == LV_ERR_INDEX);
    CHECK(contains(LinvaleDll_LastErrorText(), "position 3"));
    /* After the insert at 0 the order is [b, a], so index 1 is point "1"; removing index 0 next
       leaves "1" as the only record, and that is why the update at index 1 fails. */
    MarkEntry(1, 1, 1, &err);
    GetDataFromCont(1, 1, &out);
    CHECK(err == 0 && out.Status == LV_STATUS_DELETED);
    RemoveRecFromCont(1, 0, &err);
    GetDataFromCont(1, 0, &out);
    CHECK(err == 0 && strcmp(out.PtNum, "1") == 0);
    UpdateRecordInCont(&b, 1, 1, &err);
    CHECK(err == LV_ERR_INDEX);
    CHECK(ReParseSingleRecord(1, NULL, "CO,x", 100000000) == 0);
    DeleteTheJob(1, &err);
    CHECK(err == 0);
    /* Deleting the same slot a second time reports LV_ERR_NO_JOB. */
    DeleteTheJob(1, &err);
    CHECK(err == LV_ERR_NO_JOB);
}

/* Every path lies inside folder; nowhere names a file in a folder that does not exist, for the
   error cases. */
static void loadCalculateExport(const char* folder) {
    char input[512];
    char job[512];
    char ascii[512];
    char nowhere[512];
    char log[512];
    FILE* f;
    JobSettings settings = metres();
    int err = 99;
    int count = -1;
    int entries = -1;
    int* selection;
    CoordTbl* table;

    snprintf(input, sizeof input, "%s/c-api-input.raw", folder);
    snprintf(job, sizeof job, "%s/c-api-job.lvj", folder);
    snprintf(ascii, sizeof ascii, "%s/c-api-points.txt", folder);
    snprintf(nowhere, sizeof nowhere, "%s/no-such-folder/points.txt", folder);
    snprintf(log, sizeof log, "%s/c-api-reproc.txt", folder);
    f = fopen(input, "wb");
    CHECK(f != NULL);
    if (f == NULL) {
        return;
    }
    fputs("CO,Dist Units: Metres\r\nMP,1,,1000.0,1000.0,100.0,\r\nMP,2,,1100.0,1000.0,100.0,\r\n"
          "ST,1,,2,,1.5,0.00000,0.00000\r\nSS,3,1.5,100.0,90.00000,90.00000,,TOPO\r\n",
          f);
    fclose(f);

    /* With deferral on, the load does not calculate, so ReprocessEx below does it; deferral is
       switched off again at the end. */
    SetDeferReprocess(1);
    CreateJob(2, &err);
    OpenDataFile(input, job, 6, 2, &err, &count, &settings, NULL);
    CHECK(err == 0 && count == 4);
    /* The calculation log is set only around this one ReprocessEx call and then cleared with NULL. */
    LinvaleDll_SetCalcLogPath(log);
    table = ReprocessEx(2, &settings, NULL, &entries, &err);
    LinvaleDll_SetCalcLogPath(NULL);
    CHECK(err == 0);
    CHECK(entries == 3 && table != NULL);
    /* Station 1 at (1000, 1000) backsights 2, which lies due north; the shot has HA 90, VA 90 and
       SD 100, so the azimuth is 90 and hd is 100, which gives point 3 at N 1000, E 1100. */
    if (table != NULL && entries == 3) {
        CHECK(strcmp(table[2].name, "3") == 0);
        CHECK(table[2].N > 999.99 && table[2].N < 1000.01);
        CHECK(table[2].E > 1099.99 && table[2].E < 1100.01);
    }
    FreeCoordTbl(table);

    /* One flag per loaded record; calloc zeroes them all, so the first export selects nothing and
       answers LV_ERR_NOTHING. Setting selection[3] then selects the side shot. */
    selection = calloc(4, sizeof *selection);
    CHECK(selection != NULL);
    if (selection == NULL) {
        return;
    }
    ExportToASCII(&settings, ascii, 2, LV_ASCII_COMMA, NULL, selection, &err);
    CHECK(err == LV_ERR_NOTHING);
    CHECK(contains(LinvaleDll_LastErrorText(), "No valid coordinate data to export"));
    selection[3] = 1;
    ExportToASCII(&settings, ascii, 2, LV_ASCII_COMMA, NULL, selection, &err);
    CHECK(err == 0);
    ExportToASCII(&settings, nowhere, 2, LV_ASCII_COMMA, NULL, selection, &err);
    CHECK(err == LV_ERR_CREATE);
    CHECK(contains(LinvaleDll_LastErrorText(), "no-such-folder"));
    CHECK(contains(LinvaleDll_LastErrorText(), "No such file or directory"));
    free(selection);

    /* Input that cannot be opened gives LV_ERR_OPEN_INPUT, and the same raw file read as type 8
       gives LV_ERR_FILE_TYPE. */
    OpenDataFile(nowhere, NULL, 6, 2, &err, &count, &settings, NULL);
    CHECK(err == LV_ERR_OPEN_INPUT);
    OpenDataFile(input, NULL, 8, 2, &err, &count, &settings, NULL);
    CHECK(err == LV_ERR_FILE_TYPE);
    DeleteTheJob(2, &err);
    SetDeferReprocess(0);
}

int main(int argc, char** argv) {
    /* The scratch folder is argv[1], or the current directory when no argument is given. */
    const char* folder = argc > 1 ? argv[1] : ".";
    container();
    loadCalculateExport(folder);
    if (failures == 0) {
        printf("C API: every check passed\n");
    }
    return failures == 0 ? 0 : 1;
}
