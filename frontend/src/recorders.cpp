/*
 * Holds the fixed tables of recorder models the front end can download from and upload to, and
 * builds the zeroed parameter block for a download. Both tables are built once on first use and
 * live for the whole program, so the pointers returned by the find functions stay valid. Download
 * recorders and upload targets are looked up separately by exact, case-sensitive name. The upload
 * table splits some models into "(Pre-Installed)" and "(RaptorB)" entries, so "VX-H" is found only
 * among the download recorders.
 */
#include "linvale/frontend/recorders.h"

#include <cstring>

#include "linvale/platform/text.h"

namespace linvale::frontend {

const std::vector<Recorder>& downloadRecorders() {
    static const std::vector<Recorder> recorders = [] {
        using T = FileType;
        // Shared formats: VX-D, VX-E and VX-F each offer this same raw and coordinate pair, and
        // VX-G, VX-H and PX-M reuse the coordinate format.
        const DownloadFormat coordinates{"Quarn Coordinate", LV_FILE_COORDINATES, T::Ascii};
        const DownloadFormat vxdRaw{"Quarn Raw", LV_FILE_VXD_RAW, T::QuarnRaw};
        std::vector<Recorder> list;
        list.push_back({"RC-1", {{"RC-1 All", LV_FILE_RC1, T::Rc1}}});
        list.push_back({"VX-A", {{"VX-A Format", LV_FILE_VXA, T::VxA}}});
        list.push_back({"VX-B", {{"VX-B Format", LV_FILE_VXB, T::VxB}}});
        for (const char* name : {"VX-E", "VX-F"}) {
            list.push_back({name, {vxdRaw, coordinates}});
        }
        list.push_back({"VX-C", {{"VX-C Format", LV_FILE_VXC, T::VxC}}});
        list.push_back({"VX-D", {vxdRaw, coordinates}});
        list.push_back({"VX-G",
                        {{"Quarn Raw", LV_FILE_VXG_RAW, T::QuarnRaw},
                         coordinates,
                         {"Internal Data", LV_FILE_VXG_INTERNAL, T::VxGInternalJob}}});
        // VX-H and PX-M get identical lists, and both use the VX-H file constants.
        for (const char* name : {"VX-H", "PX-M"}) {
            list.push_back({name,
                            {{"Quarn Raw", LV_FILE_VXH_RAW, T::QuarnRaw},
                             coordinates,
                             {"Internal Data", LV_FILE_VXH_INTERNAL, T::VxHInternalJob}}});
        }
        return list;
    }();
    return recorders;
}

std::optional<DownloadParams> downloadParams(std::string_view captureFile, std::string_view jobFile,
                                             double timeoutSeconds, int slot) {
    DownloadParams params;
    // The block is cleared first, so every field not set below, and the tail of each copied text,
    // is zero.
    std::memset(&params, 0, sizeof params);
    // If copyWhole refuses either path, no parameters are returned at all.
    if (!platform::copyWhole(params.captureFile, captureFile) ||
        !platform::copyWhole(params.jobFile, jobFile)) {
        return std::nullopt;
    }
    platform::copyField(params.lineTerminator, "\r\n");
    // Seconds are narrowed to float here.
    params.timeout = static_cast<float>(timeoutSeconds);
    params.job = slot;
    return params;
}

const std::vector<UploadTarget>& uploadTargets() {
    static const std::vector<UploadTarget> targets = {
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
    return targets;
}

// Linear search in table order with an exact match, so "VX-H" finds nothing here while "VX-H
// (RaptorB)" does.
const UploadTarget* findUploadTarget(std::string_view name) {
    for (const UploadTarget& target : uploadTargets()) {
        if (target.name == name) {
            return &target;
        }
    }
    return nullptr;
}

// Same search over the download table, where the plain model names such as "VX-H" are the entries.
const Recorder* findDownloadRecorder(std::string_view name) {
    for (const Recorder& recorder : downloadRecorders()) {
        if (recorder.name == name) {
            return &recorder;
        }
    }
    return nullptr;
}

}  // namespace linvale::frontend
