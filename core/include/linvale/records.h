/*
 * The survey record, the job settings and the constants shared by every
 * client of the core library.
 *
 * Values are held in the job's units, never converted behind the caller's
 * back: angles in the job angle unit (degrees packed as DDD.MMSSs, gons, or
 * mils of 6000 or 6400), distances and coordinates in the job distance unit
 * (metres, US survey feet or international feet). A double that holds no
 * value holds LV_NO_VALUE.
 */
#ifndef LINVALE_RECORDS_H
#define LINVALE_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "linvale/export.h"

LINVALE_EXTERN_C_BEGIN

/* The value of an empty measurement or coordinate. */
#define LV_NO_VALUE (-999999.0)

/* Record type codes (SurveyRecord.SC). */
enum {
    LV_SC_CO = 0,       /* comment */
    LV_SC_ST = 1,       /* station setup */
    LV_SC_SS = 2,       /* side shot */
    LV_SC_CP = 3,       /* control point */
    LV_SC_SO = 4,       /* stakeout point */
    LV_SC_RE = 5,       /* resection coordinates */
    LV_SC_CC = 6,       /* calculated coordinates */
    LV_SC_UP = 7,       /* uploaded coordinates */
    LV_SC_MP = 8,       /* manual input coordinates */
    LV_SC_F1 = 9,       /* face 1 observation */
    LV_SC_F2 = 10,      /* face 2 observation */
    LV_SC_INVALID = 11, /* unreadable line; Notes holds its text */
    LV_SC_MC = 12,      /* manual control point */
    LV_SC_UC = 13       /* upload control point */
};

/* Record status (SurveyRecord.Status). The container stores any value. */
enum {
    LV_STATUS_ACTIVE = 0,
    LV_STATUS_INVALID = 1,
    LV_STATUS_DELETED = 2,
    LV_STATUS_INCOMPLETE = 3,        /* set by the desktop program only */
    LV_STATUS_DELETED_INCOMPLETE = 4 /* set by the desktop program only */
};

/* One record of a job. Texts are zero-terminated and cut to their field. */
typedef struct SurveyRecord {
    int32_t SC;         /* record type code */
    char PtNum[17];     /* point name */
    char PtNumId[13];   /* point name ID */
    char OrigPtNum[17]; /* design point of a stakeout */
    double HA;          /* horizontal angle, job angle unit */
    double VA;          /* vertical angle, job angle unit */
    double SD;          /* slope distance, job distance unit */
    double Northing;    /* job distance unit */
    double Easting;     /* job distance unit */
    double Elev;        /* job distance unit */
    double HI;          /* instrument height, job distance unit */
    double HT;          /* target height, job distance unit */
    char BSN[17];       /* backsight point name */
    char BSNID[16];     /* backsight point name ID */
    double Razim;       /* circle reading on the backsight, job angle unit */
    double TrueAz;      /* true azimuth to the backsight, job angle unit */
    char Code[34];      /* feature code */
    char Notes[128];    /* comment, or the text of an invalid line */
    int32_t Status;     /* LV_STATUS_* */
    char Time[16];      /* time stamp as the instrument gave it */
} SurveyRecord;

/* The settings of one job. Blocks start zero-filled. */
typedef struct JobSettings {
    char dist_unit;           /* 'M' metres, 'F' US survey feet, 'N' international feet */
    char angle_unit;          /* 'D' packed degrees, 'G' gons, 'L' mils 6000, 'M' mils 6400 */
    int32_t temperature;      /* whole degrees; carried only */
    int32_t temperature_unit; /* 0 Centigrade, 1 Fahrenheit */
    int32_t pressure;         /* whole units; carried only */
    int32_t pressure_unit;    /* 0 hPa, 1 mmHg, 2 inHg */
    int32_t zero_va;          /* 0 Zenith, 1 Nadir, 2 Horizon, 3 Compass */
    int32_t scale_adjust;     /* map projection correction: 0 off, 1 on */
    double scale_factor;
    int32_t cr_adjust;        /* curvature and refraction: 0 off, 1 on */
    double cr_coefficient;    /* 0.132 or 0.200 */
    int32_t sea_level_adjust; /* 0 off, 1 on */
    int32_t coord_order;      /* 0 NEZ, 1 ENZ */
    int32_t ha_raw_data;      /* 0 azimuth, 1 HA zero to backsight */
    int32_t zero_azimuth;     /* 0 North, 1 South */
} JobSettings;

/* The serial port of a transfer: five zero-terminated texts of at most 6
 * characters. Only the port name ("COM1", "USB0", "ACM0" or a device path
 * short enough) and the baud rate are used; parity, data and stop bits are
 * carried, the line format being fixed by the line mode. */
typedef struct PortSettings {
    char port[7];
    char baud[7];
    char parity[7];
    char dataBits[7];
    char stopBits[7];
} PortSettings;

/* Line modes of a transfer. */
enum {
    LV_LINE_XONXOFF = 0, /* software flow control both ways, 8N1 */
    LV_LINE_PLAIN = 2    /* no flow control, 8N1; any other value keeps the port as it is */
};

/* A window of the caller, handed through to the user-interface host. */
typedef struct LvWindow LvWindow;

#ifdef LINVALE_CHECK_LAYOUT
LINVALE_LAYOUT(sizeof(SurveyRecord) == 360, "SurveyRecord layout");
LINVALE_LAYOUT(offsetof(SurveyRecord, PtNum) == 4 && offsetof(SurveyRecord, PtNumId) == 21 &&
                   offsetof(SurveyRecord, OrigPtNum) == 34 && offsetof(SurveyRecord, HA) == 56 &&
                   offsetof(SurveyRecord, HT) == 112 && offsetof(SurveyRecord, BSN) == 120 &&
                   offsetof(SurveyRecord, BSNID) == 137 && offsetof(SurveyRecord, Razim) == 160 &&
                   offsetof(SurveyRecord, TrueAz) == 168 && offsetof(SurveyRecord, Code) == 176 &&
                   offsetof(SurveyRecord, Notes) == 210 && offsetof(SurveyRecord, Status) == 340 &&
                   offsetof(SurveyRecord, Time) == 344,
               "SurveyRecord field offsets");
LINVALE_LAYOUT(sizeof(JobSettings) == 72, "JobSettings layout");
LINVALE_LAYOUT(offsetof(JobSettings, temperature) == 4 && offsetof(JobSettings, zero_va) == 20 &&
                   offsetof(JobSettings, scale_factor) == 32 &&
                   offsetof(JobSettings, cr_coefficient) == 48 &&
                   offsetof(JobSettings, sea_level_adjust) == 56 &&
                   offsetof(JobSettings, zero_azimuth) == 68,
               "JobSettings field offsets");
LINVALE_LAYOUT(sizeof(PortSettings) == 35, "PortSettings layout");
#endif

LINVALE_EXTERN_C_END

#endif
