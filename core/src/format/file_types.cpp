/*
 * Holds one static table that maps each file-type number to its reader, its raw-text,
 * settings-in-download and job-file flags, and the download family that ends its transfer. Three
 * families share the character-26 end marker or name their own end texts, and raw types read only
 * from files have no family. fileTypeOf scans the table and returns a pointer into it, or null for
 * an unknown number.
 */
#include "format/file_types.h"

#include "linvale/linvale.h"

namespace linvale {

namespace {

constexpr std::string_view kCharacter26 = "\x1a";

constexpr DownloadFamily kRc1{"EOF\r\n", {}, LV_LINE_PLAIN};
// VX-A, VX-B, VX-C: character 26 on a plain line.
constexpr DownloadFamily kOlderStations{kCharacter26, {}, LV_LINE_PLAIN};
// Raw data and coordinates of VX-D to VX-H and PX-M: character 26 under
// XON/XOFF.
constexpr DownloadFamily kStations{kCharacter26, {}, LV_LINE_XONXOFF};
// The transfer dialog accepts two further end texts, one of them with a doubled carriage return.
constexpr DownloadFamily kInternalData{"EOF :\r\n", {"EO T\r\r\n", "EO T\r\n"}, LV_LINE_PLAIN};

// The columns are number, reader, rawText, settingsInDownload, jobFile and family. Only
// LV_FILE_JOB sets jobFile.
constexpr FileType kFileTypes[] = {
    {LV_FILE_RC1, Reader::Rc1, false, false, false, &kRc1},
    {LV_FILE_VXA, Reader::Vxa, false, false, false, &kOlderStations},
    {LV_FILE_COORDINATES, Reader::CoordinateList, false, false, false, &kStations},
    {LV_FILE_VXG_RAW, Reader::Raw, true, true, false, &kStations},
    {LV_FILE_JOB, Reader::Raw, true, false, true, nullptr},
    {LV_FILE_RAW_TRANSFER, Reader::Raw, true, true, false, nullptr},
    {LV_FILE_RAW, Reader::Raw, true, false, false, nullptr},
    {LV_FILE_VXC, Reader::VxbVxc, false, false, false, &kOlderStations},
    {LV_FILE_VXB, Reader::VxbVxc, false, false, false, &kOlderStations},
    {LV_FILE_VXG_INTERNAL, Reader::InternalData, false, false, false, &kInternalData},
    {LV_FILE_VXH_RAW, Reader::Raw, true, true, false, &kStations},
    {LV_FILE_VXH_INTERNAL, Reader::InternalData, false, false, false, &kInternalData},
    {LV_FILE_PREINSTALLED_RAW, Reader::Raw, true, false, false, nullptr},
    {LV_FILE_VXD_RAW, Reader::Raw, true, true, false, &kStations},
};
}  // namespace

const FileType* fileTypeOf(int number) {
    // This is a linear search where the first matching number wins. The pointer stays valid for
    // the whole program because the table is static.
    for (const FileType& type : kFileTypes) {
        if (type.number == number) {
            return &type;
        }
    }
    return nullptr;
}

}  // namespace linvale
