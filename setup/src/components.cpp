/*
 * Backs the setup helper's RegSvr32 and ExecCommandLine calls. registerServer loads a shared
 * library with dlopen, calls its register or unregister entry point and closes it again, using
 * isLibraryName only to choose between the two missing-entry codes. startProgram splits a command
 * line with commandWords and starts the first word through posix_spawnp with the current
 * environment, without waiting for the child.
 */
#include "components.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>

extern char** environ;

namespace regprime {

bool isLibraryName(std::string_view path) {
    std::string name(path.substr(
        path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // Strip the version ".N" parts, then the name must end in ".so".
    while (true) {
        const std::size_t dot = name.find_last_of('.');
        // Stops at the first suffix that is not all digits, and at a trailing dot; for example
        // "libFoo.SO.1.2" lowercases to "libfoo.so.1.2", loses ".2" and then ".1", and stops at
        // "libfoo.so".
        if (dot == std::string::npos || dot + 1 == name.size() ||
            name.find_first_not_of("0123456789", dot + 1) != std::string::npos) {
            break;
        }
        name.resize(dot);
    }
    // Requiring more than three characters rejects a bare ".so".
    return name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
}

int registerServer(const std::string& path, bool reg) {
    if (path.empty()) {
        return -3;
    }
    // A bare name is looked for in its own (the current) folder, not on the
    // library search path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return -3;
    }
    using Entry = std::int32_t (*)();
    const auto entry = reinterpret_cast<Entry>(
        ::dlsym(library, reg ? "DllRegisterServer" : "DllUnregisterServer"));
    int result = 0;
    if (entry == nullptr) {
        result = isLibraryName(path) ? -5 : -4;
    } else if (entry() < 0) {
        result = -6;
    }
    ::dlclose(library);
    return result;
}

std::vector<std::string> commandWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts a word even with nothing inside it, so "" yields an empty word, and
            // a"b c"d yields "ab cd".
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

int startProgram(std::string_view commandLine) {
    std::vector<std::string> words = commandWords(commandLine);
    if (words.empty() || words.front().empty()) {
        return -ENOENT;
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        // These pointers refer to the buffers of `words`, which must stay unchanged until
        // posix_spawnp returns.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number instead of setting errno.
    return error == 0 ? 0 : -error;
}

}  // namespace regprime
