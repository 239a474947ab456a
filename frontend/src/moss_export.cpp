/*
 * Exports the selected records of a job to MOSS through a plug-in library named in the program
 * profile. exportMoss loads the library, asks its entry point for a method table and writes the
 * records to a temporary raw job file with ExportQuarnRaw. It then has the plug-in convert that
 * file to the requested path, and any step that fails ends the export with its own message.
 * LoadedPlugin and TemporaryJobFile unload the library and delete the file when the export
 * returns.
 */
#include "linvale/frontend/moss_export.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <system_error>

#include "gridferry/gridferry.h"
#include "linvale/frontend/profile.h"

namespace linvale::frontend {

namespace {

ExportOutcome failed(std::string message, int code = 0) {
    ExportOutcome o;
    o.result = ExportResult::Failed;
    o.code = code;
    o.message = std::move(message);
    return o;
}

// The plug-in library, loaded for one export.
class LoadedPlugin {
  public:
    // RTLD_NOW resolves all symbols at load time, so a library with missing symbols fails here and
    // not during the conversion. A failed load leaves the handle null.
    explicit LoadedPlugin(const std::string& path)
        : m_handle(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedPlugin() {
        if (m_handle != nullptr) {
            ::dlclose(m_handle);
        }
    }
    // Not copyable, so the handle is closed exactly once.
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    // The object's methods, or null when the library is no MOSS plug-in.
    const GridferryMethods* methods() const {
        if (m_handle == nullptr) {
            return nullptr;
        }
        using Entry = const GridferryMethods* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(m_handle, GRIDFERRY_ENTRY_POINT));
        const GridferryMethods* methods = entry != nullptr ? entry() : nullptr;
        // A table without the conversion method is treated the same as no plug-in.
        return methods != nullptr && methods->ConvertSpecificRaptortoMOSS != nullptr ? methods
                                                                                     : nullptr;
    }

  private:
    void* m_handle;
};

// A temporary job file of the system's temporary folder, removed with it.
class TemporaryJobFile {
  public:
    TemporaryJobFile() {
        std::error_code error;
        std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        if (error) {
            // Falls back to /tmp when the system gives no temporary folder.
            folder = "/tmp";
        }
        std::string pattern = (folder / "lvmoss-XXXXXX.raw").string();
        // The 4 keeps the ".raw" suffix while the six X's are replaced. The file is created and
        // closed at once, so only its name is used later. On failure the path stays empty.
        const int fd = ::mkstemps(pattern.data(), 4);
        if (fd >= 0) {
            ::close(fd);
            m_path = pattern;
        }
    }
    ~TemporaryJobFile() {
        if (!m_path.empty()) {
            std::error_code error;
            std::filesystem::remove(m_path, error);
        }
    }
    TemporaryJobFile(const TemporaryJobFile&) = delete;
    TemporaryJobFile& operator=(const TemporaryJobFile&) = delete;
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

}  // namespace

std::string pluginLibrary(std::string_view progId) {
    // Empty when the profile names no library for this id.
    return Profile::forProgram().getString(kPluginsSection, progId, "");
}

std::string mossStatusMessage(int status, const std::filesystem::path& mossPath,
                              const std::filesystem::path& jobPath) {
    switch (status) {
        case 0:
            // Status 0 means success and gives no message.
            return {};
        case GRIDFERRY_UNSUPPORTED:
            return std::string(kMossInvalidSettings);
        case GRIDFERRY_CANNOT_CREATE_OUTPUT:
            return "Error. Can't create output file \"" + mossPath.string() + "\"";
        case GRIDFERRY_CANNOT_OPEN_INPUT:
            return "Error. Can't open input file \"" + jobPath.string() + "\"";
        default:
            return "MOSS export warning/error " + std::to_string(status);
    }
}

ExportOutcome exportMoss(const ExportRequest& request, const int* selection) {
    const std::string library = pluginLibrary(kMossProgId);
    if (library.empty()) {
        return failed(std::string(kClsidFromProgIdFailed));
    }
    const LoadedPlugin plugin(library);
    const GridferryMethods* methods = plugin.methods();
    if (methods == nullptr) {
        return failed(std::string(kCreateDispatchFailed));
    }
    // The plug-in reads a job file: one of the records as they are now, and
    // of the selected ones only, not the file last saved.
    const TemporaryJobFile job;
    // The job file is declared after the plug-in, so it is removed before the library is unloaded.
    if (job.path().empty()) {
        return failed(std::string(kErrorSavingFile));
    }
    JobSettings settings = request.settings;
    int written = 0;
    ExportQuarnRaw(job.path().c_str(), &settings, request.recordCount, request.job, selection,
                   &written);
    // A negative written count is a failure, and it is passed on as the outcome's code.
    if (written < 0) {
        return failed(std::string(kErrorSavingFile), written);
    }
    int32_t status = 0;
    methods->ConvertSpecificRaptortoMOSS(job.path().c_str(), request.path.c_str(), &status);
    if (status != 0) {
        return failed(mossStatusMessage(status, request.path, request.jobPath), status);
    }
    ExportOutcome done;
    done.result = ExportResult::Done;
    done.message = std::string(kExportComplete);
    return done;
}

}  // namespace linvale::frontend
