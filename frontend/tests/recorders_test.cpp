/*
 * Tests the recorder tables behind the download and upload dialogs, and the refusal text shown
 * before an export. downloadRecorders and uploadTargets are checked entry by entry in dialog
 * order, and the find functions must return pointers into those same vectors. Each download
 * format's file type is also handed to LinvaleDll_StartFamilyDownload, with parameters from
 * downloadParams, to show the library accepts it. exportRefusal is checked against
 * test::metreDegrees settings with the vertical-angle zero and the angle unit changed.
 */
#include "linvale/frontend/recorders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "linvale/frontend/export_refusals.h"
#include "linvale/test/job_settings.h"

namespace linvale::frontend {
namespace {

// The Data Recorder To PC dialog: recorders in its order, each with its
// data formats (the first is preselected) and the file type that reads them.
TEST(Recorders, DownloadFormatsOfEachRecorder) {
    struct Expected {
        const char* recorder;
        std::vector<std::pair<std::string, int>> formats;
    };
    // Three recorders offer this same pair of formats and file types.
    const std::vector<std::pair<std::string, int>> stations = {{"Quarn Raw", 16},
                                                               {"Quarn Coordinate", 2}};
    const Expected expected[] = {
        {"RC-1", {{"RC-1 All", 0}}},
        {"VX-A", {{"VX-A Format", 1}}},
        {"VX-B", {{"VX-B Format", 9}}},
        {"VX-E", stations},
        {"VX-F", stations},
        {"VX-C", {{"VX-C Format", 7}}},
        {"VX-D", stations},
        {"VX-G", {{"Quarn Raw", 3}, {"Quarn Coordinate", 2}, {"Internal Data", 11}}},
        {"VX-H", {{"Quarn Raw", 12}, {"Quarn Coordinate", 2}, {"Internal Data", 14}}},
        {"PX-M", {{"Quarn Raw", 12}, {"Quarn Coordinate", 2}, {"Internal Data", 14}}},
    };
    const std::vector<Recorder>& recorders = downloadRecorders();
    // The size is asserted first so that indexing expected by i stays in range.
    ASSERT_EQ(recorders.size(), std::size(expected));
    for (std::size_t i = 0; i < recorders.size(); ++i) {
        SCOPED_TRACE(expected[i].recorder);
        EXPECT_EQ(recorders[i].name, expected[i].recorder);
        std::vector<std::pair<std::string, int>> formats;
        for (const DownloadFormat& format : recorders[i].formats) {
            formats.emplace_back(format.name, format.fileType);
        }
        EXPECT_EQ(formats, expected[i].formats);
        // The lookup must return the address of the table element itself, and it matches names
        // exactly, so an unknown or lowercased name gives nullptr.
        EXPECT_EQ(findDownloadRecorder(expected[i].recorder), &recorders[i]);
    }
    EXPECT_EQ(findDownloadRecorder("VX-Z"), nullptr);
    EXPECT_EQ(findDownloadRecorder("vx-a"), nullptr) << "names as the dialog spells them";
}

// Every format the dialog offers is one the library knows how to receive:
// the family download reaches the port (which does not exist here) instead
// of refusing the file type.
TEST(Recorders, EveryFormatHasItsFamilyInTheLibrary) {
    PortSettings port;
    // The settings are zeroed first, so the copied strings stay terminated and every unset field
    // is zero.
    std::memset(&port, 0, sizeof port);
    std::strcpy(port.port, "COM99");
    std::strcpy(port.baud, "9600");
    JobSettings settings = test::metreDegrees();
    for (const Recorder& recorder : downloadRecorders()) {
        for (const DownloadFormat& format : recorder.formats) {
            SCOPED_TRACE(recorder.name + " " + format.name);
            auto params =
                downloadParams("/nonexistent/capture.raw", "/nonexistent/job.lvj", 1.0, 0);
            ASSERT_TRUE(params);
            // Any result other than LV_ERR_FILE_TYPE shows the library accepted the format's file
            // type, and -6 is the failure to open the capture file.
            EXPECT_EQ(LinvaleDll_StartFamilyDownload("t", &port, format.fileType, &settings,
                                                     &*params, nullptr),
                      -6)
                << "the capture file is the first thing the download opens";
        }
    }
    auto params = downloadParams("/nonexistent/capture.raw", "/nonexistent/job.lvj", 1.0, 0);
    // File type 6 is used by no format in the dialog, and the library refuses it before opening
    // anything.
    EXPECT_EQ(LinvaleDll_StartFamilyDownload("t", &port, 6, &settings, &*params, nullptr),
              LV_ERR_FILE_TYPE);
}

TEST(Recorders, DownloadParamsRefuseWhatDoesNotFit) {
    const auto params = downloadParams("/data/day.raw", "/data/day.lvj", 50.0, 2);
    ASSERT_TRUE(params);
    EXPECT_STREQ(params->captureFile, "/data/day.raw");
    EXPECT_STREQ(params->jobFile, "/data/day.lvj");
    // The terminator is always CR LF and the record count starts at zero, while the timeout is
    // kept as a float.
    EXPECT_STREQ(params->lineTerminator, "\r\n");
    EXPECT_EQ(params->timeout, 50.0f);
    EXPECT_EQ(params->job, 2);
    EXPECT_EQ(params->recordCount, 0);
    // Paths of up to 128 characters fit, and one character more in either path makes
    // downloadParams return nothing.
    const std::string longest(128, 'a');
    EXPECT_TRUE(downloadParams(longest, "j", 50.0, 0));
    EXPECT_FALSE(downloadParams(longest + "a", "j", 50.0, 0));
    EXPECT_FALSE(downloadParams("c", longest + "a", 50.0, 0));
}

// The PC To Data Recorder dialog: entries in its order with their transfer
// type, line mode, plain-line layout and end mode, and the point-name check.
TEST(Recorders, UploadTargets) {
    struct Expected {
        const char* name;
        int transferType, lineMode;
        bool plainLines, raptorLayout;
        int endMode, numericOnly, maxLength;
    };
    // Each entry gives transfer type, line mode, plain-line and layout flags, end mode and the
    // point-name rule of numeric-only and maximum length. One recorder can appear as two entries
    // with different settings.
    const Expected expected[] = {
        {"RC-1", 0, 2, false, false, 0, 1, 9},
        {"VX-A", 1, 2, false, false, 0, 1, 12},
        {"VX-B", 9, 2, false, false, 0, 1, 9},
        {"VX-E", 17, 0, true, false, 0, 0, 12},
        {"VX-F", 17, 0, true, false, 0, 0, 12},
        {"VX-C", 7, 2, false, false, 0, 1, 9},
        {"VX-D", 17, 0, true, false, 0, 0, 12},
        {"VX-G", 8, 0, true, false, 2, 1, 9},
        {"VX-H (Pre-Installed)", 18, 0, true, false, 1, 0, 16},
        {"VX-H (RaptorB)", 13, 0, true, true, 2, 1, 9},
        {"PX-M (Pre-Installed)", 18, 0, true, false, 1, 0, 16},
        {"PX-M (RaptorB)", 13, 0, true, true, 2, 1, 9},
    };
    const std::vector<UploadTarget>& targets = uploadTargets();
    ASSERT_EQ(targets.size(), std::size(expected));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Expected& e = expected[i];
        const UploadTarget& t = targets[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(t.name, e.name);
        EXPECT_EQ(t.transferType, e.transferType);
        EXPECT_EQ(t.lineMode, e.lineMode);
        EXPECT_EQ(t.plainLines, e.plainLines);
        EXPECT_EQ(t.raptorLayout, e.raptorLayout);
        EXPECT_EQ(t.endMode, e.endMode);
        EXPECT_EQ(t.numericOnly, e.numericOnly);
        EXPECT_EQ(t.maxLength, e.maxLength);
        // Lookups use the full entry name, so a recorder's bare name matches neither of its two
        // entries.
        EXPECT_EQ(findUploadTarget(e.name), &t);
    }
    EXPECT_EQ(findUploadTarget("VX-H"), nullptr) << "the VX-H is sent to as one of its two kinds";
}

TEST(ExportRefusals, TdsAndFbkRefuseWhatTheyCannotWrite) {
    struct Case {
        const char* format;
        int zeroVa;
        char angle;
        // The refusal is matched by its start only, leaving the rest of the message free.
        const char* refusalStart;  // "" when the export may run
    };
    const Case cases[] = {
        {"TDS Format", 1, 'D',
         "The TDS Export cannot be performed.\n\nThe vertical angle is "
         "currently set to Nadir"},
        {"TDS Format", 0, 'L', "The TDS Export cannot be performed.\n\nThe angle units"},
        {"TDS Format", 0, 'M', "The TDS Export cannot be performed.\n\nThe angle units"},
        {"TDS Format", 3, 'G', ""},
        {"TDS Format", 0, 'D', ""},
        {"SoftDesk Field Book", 3, 'D',
         "The FBK Export cannot be performed.\n\nThe vertical "
         "angle is currently set to COMPASS"},
        {"SoftDesk Field Book", 0, 'L', "The FBK Export cannot be performed.\n\nThe angle units"},
        {"SoftDesk Field Book", 1, 'M', ""},
        {"SDR2x Format", 1, 'L', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.zeroVa) + " " + c.angle);
        JobSettings settings = test::metreDegrees();
        // Only the vertical-angle zero and the angle unit are changed from the base settings.
        settings.zero_va = c.zeroVa;
        settings.angle_unit = c.angle;
        const std::string refusal = exportRefusal(c.format, settings);
        if (*c.refusalStart == '\0') {
            EXPECT_EQ(refusal, "");
        } else {
            // rfind from position 0 can only match at the start, so a result of 0 means the
            // refusal begins with the expected text.
            EXPECT_EQ(refusal.rfind(c.refusalStart, 0), 0u) << refusal;
        }
    }
}

}  // namespace
}  // namespace linvale::frontend
