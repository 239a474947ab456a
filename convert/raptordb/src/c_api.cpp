// The C API: each export checks its arguments, runs the engine and turns
// every failure, an exception included, into its code.
#include <new>

#include "database.h"
#include "raptordb/raptordb.h"

using raptordb::Database;
using raptordb::Status;

extern "C" {

void GetRecordCount(const char* base, int* count) {
    if (count == nullptr) {
        return;
    }
    *count = 0;
    if (base == nullptr || *base == '\0') {
        return;
    }
    try {
        std::unique_ptr<Database> db;
        if (Database::open(base, db) == raptordb::kOk) {
            *count = db->counter(0);
            db->close();
        }
    } catch (...) {
        *count = 0;
    }
}

int RaptorA7SetDescription(const char* base, const char* description, const char* client,
                           const char* comments) {
    if (base == nullptr || *base == '\0') {
        return RDB_ERR_OPEN;
    }
    try {
        std::unique_ptr<Database> db;
        const Status opened = Database::open(base, db);
        if (opened != raptordb::kOk) {
            return opened == raptordb::kNoMemory ? RDB_ERR_MEMORY : RDB_ERR_OPEN;
        }
        Status status = db->setHeaderTexts(description != nullptr ? description : "",
                                           client != nullptr ? client : "",
                                           comments != nullptr ? comments : "");
        const Status closed = db->close();
        if (status == raptordb::kOk) {
            status = closed;
        }
        return status == raptordb::kOk ? RDB_OK : RDB_ERR_STORAGE_WRITE;
    } catch (const std::bad_alloc&) {
        return RDB_ERR_MEMORY;
    } catch (...) {
        return RDB_ERR_STORAGE_WRITE;
    }
}

}  // extern "C"
