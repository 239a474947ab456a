#include "linvale/frontend/recorders.h"

namespace linvale::frontend {

namespace {

const std::string kEnd26(1, '\x1a');

DownloadFormat format(const char* name, int fileType, int lineMode) {
    return {name, fileType, kEnd26, "", lineMode};
}

DownloadFormat internalData(int fileType) {
    return {"Internal Data", fileType, "EOF :\r\n", "EO T\r\r\n\\EO T\r\n", 2};
}

}  // namespace

const std::vector<Recorder>& downloadRecorders() {
    static const std::vector<Recorder> recorders = [] {
        std::vector<Recorder> list;
        list.push_back({"RC-1", {{"RC-1 All", 0, "EOF\r\n", "", 2}}});
        list.push_back({"VX-A", {format("VX-A Format", 1, 2)}});
        list.push_back({"VX-B", {format("VX-B Format", 9, 2)}});
        for (const char* name : {"VX-E", "VX-F"}) {
            list.push_back({name, {format("Quarn Raw", 16, 0), format("Quarn Coordinate", 2, 0)}});
        }
        list.push_back({"VX-C", {format("VX-C Format", 7, 2)}});
        list.push_back({"VX-D", {format("Quarn Raw", 16, 0), format("Quarn Coordinate", 2, 0)}});
        list.push_back(
            {"VX-G",
             {format("Quarn Raw", 3, 0), format("Quarn Coordinate", 2, 0), internalData(11)}});
        for (const char* name : {"VX-H", "PX-M"}) {
            list.push_back(
                {name,
                 {format("Quarn Raw", 12, 0), format("Quarn Coordinate", 2, 0), internalData(14)}});
        }
        return list;
    }();
    return recorders;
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

const UploadTarget* findUploadTarget(std::string_view name) {
    for (const UploadTarget& target : uploadTargets()) {
        if (target.name == name) {
            return &target;
        }
    }
    return nullptr;
}

const Recorder* findDownloadRecorder(std::string_view name) {
    for (const Recorder& recorder : downloadRecorders()) {
        if (recorder.name == name) {
            return &recorder;
        }
    }
    return nullptr;
}

}  // namespace linvale::frontend
