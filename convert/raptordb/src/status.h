// The engine's results, as the library's exports report them.
#pragma once

namespace raptordb {

enum Status : int {
    kOk = 0,
    kNotOpened = -8,     // a file of the set is missing, unreadable or not of a known model
    kNotCreated = -9,    // the set cannot be created (a file exists, the name does not fit)
    kReadFailed = -10,   // a storage failure while reading records
    kWriteFailed = -11,  // a storage failure while writing records, or a limit of the format
    kNoMemory = -13,
};

}  // namespace raptordb
