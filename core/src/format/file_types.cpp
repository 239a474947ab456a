#include "format/file_types.h"

#include "linvale/records.h"

namespace linvale {

namespace {

constexpr std::string_view kCharacter26 = "\x1a";

constexpr DownloadFamily kRc1{"EOF\r\n", {}, LV_LINE_PLAIN};
// VX-A, VX-B, VX-C: character 26 on a plain line.
constexpr DownloadFamily kOlderStations{kCharacter26, {}, LV_LINE_PLAIN};
// Raw data and coordinates of VX-D to VX-H and PX-M: character 26 under
// XON/XOFF.
constexpr DownloadFamily kStations{kCharacter26, {}, LV_LINE_XONXOFF};
constexpr DownloadFamily kInternalData{"EOF :\r\n", {"EO T\r\r\n", "EO T\r\n"}, LV_LINE_PLAIN};

constexpr FileType kFileTypes[] = {
    {0, Reader::Rc1, false, false, false, &kRc1},
    {1, Reader::Vxa, false, false, false, &kOlderStations},
    {2, Reader::CoordinateList, false, false, false, &kStations},
    {3, Reader::Raw, true, true, false, &kStations},  // VX-G raw data
    {4, Reader::Raw, true, false, true, nullptr},     // a job file
    {5, Reader::Raw, true, true, false, nullptr},
    {6, Reader::Raw, true, false, false, nullptr},  // a raw text file chosen for import
    {7, Reader::VxbVxc, false, false, false, &kOlderStations},
    {9, Reader::VxbVxc, false, false, false, &kOlderStations},
    {11, Reader::InternalData, false, false, false, &kInternalData},
    {12, Reader::Raw, true, true, false, &kStations},  // VX-H and PX-M raw data
    {14, Reader::InternalData, false, false, false, &kInternalData},
    {15, Reader::Raw, true, false, false, nullptr},    // from a pre-installed file set
    {16, Reader::Raw, true, true, false, &kStations},  // VX-D, VX-E, VX-F raw data
};

}  // namespace

const FileType* fileTypeOf(int number) {
    for (const FileType& type : kFileTypes) {
        if (type.number == number) {
            return &type;
        }
    }
    return nullptr;
}

}  // namespace linvale
