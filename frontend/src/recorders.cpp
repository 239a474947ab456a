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

const Recorder* findDownloadRecorder(std::string_view name) {
    for (const Recorder& recorder : downloadRecorders()) {
        if (recorder.name == name) {
            return &recorder;
        }
    }
    return nullptr;
}

}  // namespace linvale::frontend
