// The file types: the number that selects the reader of a file or of a
// download, and everything that follows from it, in one table.
#pragma once

#include <array>
#include <string_view>

namespace linvale {

// The reader that turns the lines of a file type into records.
enum class Reader {
    Rc1,             // RC-1 data recorder
    Vxa,             // VX-A
    CoordinateList,  // name, two plan coordinates, elevation, code
    VxbVxc,          // VX-B and VX-C
    InternalData,    // VX-G and VX-H internal data
    Raw              // the raw data text format
};

// How an instrument family ends a download and how its line is set up.
struct DownloadFamily {
    std::string_view endMarker;
    // The further end texts the transfer dialog gives (empty: none). The
    // self-contained download of host programs does without them.
    std::array<std::string_view, 2> programEndMarkers;
    int lineMode;  // LV_LINE_XONXOFF or LV_LINE_PLAIN
};

struct FileType {
    int number;
    Reader reader;
    // Raw text: its settings lines tell the file's units, and the values are
    // converted to the job's.
    bool rawText;
    // A download of this type looks for the settings lines among all the
    // received lines.
    bool settingsInDownload;
    // A job file of this program: its settings replace the caller's, and no
    // job file is written from it.
    bool jobFile;
    // The instrument family that sends this type, or none.
    const DownloadFamily* family;
};

// The file type of a number, or null for a number no reader serves (8, 10,
// 13 and every number outside the table).
const FileType* fileTypeOf(int number);

}  // namespace linvale
