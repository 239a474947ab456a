/*
 * Dispatches the linvale-setup commands to CopyRegprime, RegSvr32 and ExecCommandLine and turns
 * their results into exit statuses: 0 for success, 1 when an entry point reports a failure (the
 * message and the code go to err), and 2 for a wrong command line (the message plus the usage
 * text). "--help" and "-h" print the usage text to out. copy-ini passes its file by setting
 * LINVALE_INI in the process environment, so the setting remains after the call.
 */
#include "setup_tool.h"

#include <cstdlib>
#include <cstring>

#include "regprime/regprime.h"

namespace regprime {

namespace {

constexpr const char* kUsage =
    "usage: linvale-setup copy-ini [--ini FILE]\n"
    "       linvale-setup regsvr [--unregister] FILE\n"
    "       linvale-setup exec \"COMMAND LINE\"\n";

// Status 2 separates a wrong command line from an operation that failed.
int usage(std::ostream& err, const std::string& why) {
    err << "linvale-setup: error: " << why << "\n" << kUsage;
    return 2;
}

int failed(std::ostream& err, const std::string& why, int code) {
    err << "linvale-setup: error: " << why << " (code " << code << ")\n";
    return 1;
}

// entry names the entry point that was asked for, so the same code reads correctly for registering
// and for unregistering; unknown codes get a general text.
std::string regsvrText(int code, const char* entry) {
    switch (code) {
        case REGPRIME_REGSVR_NOT_LOADED:
            return "the file cannot be loaded";
        case REGPRIME_REGSVR_NO_ENTRY:
        case REGPRIME_REGSVR_LIBRARY_NO_ENTRY:
            return std::string("the file has no ") + entry;
        case REGPRIME_REGSVR_ENTRY_FAILED:
            return std::string(entry) + " reported a failure";
        default:
            return "the file cannot be registered";
    }
}

}  // namespace

int runSetupTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        return usage(err, "no command");
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        out << kUsage;
        return 0;
    }
    if (command == "copy-ini") {
        // Only a bare "copy-ini" or exactly "copy-ini --ini FILE" is accepted; overwrite 1
        // replaces any LINVALE_INI already set.
        if (args.size() == 3 && args[1] == "--ini") {
            ::setenv("LINVALE_INI", args[2].c_str(), 1);
        } else if (args.size() != 1) {
            return usage(err, "copy-ini takes only --ini FILE");
        }
        const int32_t result = CopyRegprime(nullptr, nullptr, nullptr);
        // Only a negative result is a failure; 0 to 3 are printed as the outcome of the copy.
        if (result < 0) {
            return failed(err, "the settings cannot be written to the machine hive", result);
        }
        out << result << "\n";
        return 0;
    }
    if (command == "regsvr") {
        // "regsvr --unregister" alone has two words and so registers a file named "--unregister".
        const bool unregister = args.size() == 3 && args[1] == "--unregister";
        if (args.size() != 2 && !unregister) {
            return usage(err, "regsvr takes [--unregister] FILE");
        }
        // The file is copied because RegSvr32 takes a writable char buffer.
        std::string file = args.back();
        int32_t reg = unregister ? 0 : 1;
        const int32_t result = RegSvr32(nullptr, &reg, file.data());
        if (result != 0) {
            return failed(
                err, regsvrText(result, unregister ? "DllUnregisterServer" : "DllRegisterServer"),
                result);
        }
        return 0;
    }
    if (command == "exec") {
        if (args.size() != 2) {
            return usage(err, "exec takes one command line");
        }
        std::string line = args[1];
        const int32_t result = ExecCommandLine(nullptr, nullptr, line.data());
        if (result != 0) {
            // The negated result is read as an errno value, so -2 prints "No such file or
            // directory".
            return failed(err, "cannot start the program: " + std::string(std::strerror(-result)),
                          result);
        }
        return 0;
    }
    return usage(err, "unknown command '" + command + "'");
}

}  // namespace regprime
