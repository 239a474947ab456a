/*
 * Maps library error codes to short messages that name the quoted path. isInputFault is true only
 * for the open, read, memory and file-type codes, which concern the input file.
 */
#include "linvale/frontend/file_errors.h"

#include "linvale/linvale.h"

namespace linvale::frontend {

std::string fileErrorText(int code, std::string_view path) {
    const std::string quoted = "'" + std::string(path) + "'";
    switch (code) {
        case LV_ERR_OPEN_INPUT:
            return "cannot open input file " + quoted;
        case LV_ERR_READ:
            return "cannot read " + quoted + " (read error, or a job file in decimal degrees)";
        case LV_ERR_MEMORY:
            return "out of memory reading " + quoted;
        case LV_ERR_FILE_TYPE:
            return "no reader for the format of " + quoted;
        case LV_ERR_CREATE:
            return "cannot create " + quoted;
        case LV_ERR_WRITE:
            return "error writing " + quoted;
        default:
            // Every other code, zero included, gets this general text.
            return "operation failed on " + quoted;
    }
}

bool isInputFault(int code) {
    return code == LV_ERR_OPEN_INPUT || code == LV_ERR_READ || code == LV_ERR_MEMORY ||
           code == LV_ERR_FILE_TYPE;
}

}  // namespace linvale::frontend
