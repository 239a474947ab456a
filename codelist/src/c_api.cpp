// The exported functions: thin wrappers that check their arguments, call
// the model and never let an exception out.
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <new>

#include "clt_file.h"
#include "code_records.h"
#include "default_window.h"
#include "defaults.h"
#include "linvale/platform/ui_host.h"
#include "qt_session.h"
#include "tagsmith/tagsmith.h"
#include "tagsmith_window.h"

using namespace tagsmith;

namespace {

// A null registryBase keeps the base stored by an earlier call, so later calls may pass null and
// still use it.
void rememberRegistryBase(const char* registryBase) {
    if (registryBase != nullptr) {
        libraryState().registryBase = registryBase;
    }
}

void showMessage(const std::string& text) {
    linvale::ui::MessageBox box;
    box.text = text;
    box.caption = std::string(kToolCaption);
    box.icon = linvale::ui::Icon::Warning;
    // Sent to the installed host with no owner window; Tsm_GetFirstCode opens no QtSession before
    // calling this.
    linvale::ui::host().message(nullptr, box);
}

// Copies `text` into a caller's buffer of `size` bytes, cut so that the
// buffer ends with its zero byte.
void copyOut(char* buffer, std::size_t size, const std::string& text) {
    // Example: a 6-byte buffer and the text "fences" keep "fence" followed by the zero byte.
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

}  // namespace

extern "C" {

int Tsm_RunTagsmith(LvWindow* parent, const char* directory, const char* registryBase, int menu,
                    void* chartix, char* listName, char* selectedCode) {
    rememberRegistryBase(registryBase);
    try {
        // Declared before the window, so the QApplication and message host it may set up outlive
        // the window and are undone only after it is destroyed.
        qt::QtSession session;
        qt::EditorOptions options;
        options.directory = directory != nullptr ? directory : "";
        options.registryBase = libraryState().registryBase;
        options.menu = menu != 0;
        options.chartix = chartix;
        // A caller that passes a code buffer asks for selection mode, which adds the Ok button to
        // the window.
        options.selectionMode = selectedCode != nullptr;
        // The handle of a Qt host's window is its widget.
        qt::TagsmithWindow window(options, reinterpret_cast<QWidget*>(parent));
        window.setWindowModality(Qt::ApplicationModal);
        if (listName != nullptr) {
            // strnlen caps the read at the buffer size, so a name that fills the buffer without a
            // zero byte is still read within bounds.
            const std::string name(listName, strnlen(listName, TSM_LIST_NAME_SIZE));
            window.editor()->openStartupList(name);
        }
        window.exec();
        if (listName != nullptr) {
            // The buffer gets the name of the list open when the window closed, which may differ
            // from the name passed in.
            copyOut(listName, TSM_LIST_NAME_SIZE, window.editor()->list().name);
        }
        if (selectedCode != nullptr) {
            copyOut(selectedCode, TSM_SELECTED_CODE_SIZE, window.selection());
        }
        return window.editor()->changedResult();
    } catch (...) {
        // On failure the code buffer is emptied, while listName keeps whatever it held.
        if (selectedCode != nullptr) {
            selectedCode[0] = '\0';
        }
        return 0;
    }
}

int Tsm_GetFirstCode(const char* directory, const char* listName, TsmCodeRecord* record) {
    LibraryState& state = libraryState();
    // The iteration state is cleared first, so after any failed call Tsm_GetNextCode returns 0.
    state.codes.clear();
    state.next = 0;
    if (directory == nullptr || listName == nullptr) {
        return 0;
    }
    try {
        const auto path = listPath(directory, listName);
        LoadResult loaded = loadCodeList(path);
        // Only a foreign or too new file is reported to the user; a file that cannot be opened or
        // is malformed just returns 0.
        if (loaded.status == LoadStatus::NotCodeList || loaded.status == LoadStatus::TooNew) {
            showMessage(loadMessage(loaded, path));
        }
        if (loaded.status != LoadStatus::Ok) {
            return 0;
        }
        for (const CodeListItem* item : codesInOrder(loaded.list.root)) {
            state.codes.push_back(*item);
        }
        if (state.codes.empty()) {
            return 0;
        }
        if (record != nullptr) {
            fillCodeRecord(state.codes.front(), *record);
        }
        // next becomes 1 even when record is null, so the first code counts as handed out.
        state.next = 1;
        // Returns the number of codes; Tsm_GetNextCode then hands out the rest, one per call.
        return static_cast<int>(state.codes.size());
    } catch (...) {
        state.codes.clear();
        state.next = 0;
        return 0;
    }
}

int Tsm_GetNextCode(TsmCodeRecord* record) {
    LibraryState& state = libraryState();
    // Past the last code, or without a successful Tsm_GetFirstCode, it returns 0 and leaves record
    // untouched.
    if (state.next >= state.codes.size()) {
        return 0;
    }
    if (record != nullptr) {
        fillCodeRecord(state.codes[state.next], *record);
    }
    ++state.next;
    return 1;
}

int Tsm_RunDefaultCode(LvWindow* parent, const char* registryBase) {
    rememberRegistryBase(registryBase);
    try {
        const tagsmith::qt::QtSession session;
        return tagsmith::qt::runDefaultWindow(reinterpret_cast<QWidget*>(parent),
                                              libraryState().registryBase);
    } catch (...) {
        return TSM_DEFAULT_CANCEL;  // nothing was written after the failure
    }
}

int Tsm_GetDefaultCode(const char* registryBase, TsmCodeRecord* symbol, TsmCodeRecord* line) {
    rememberRegistryBase(registryBase);
    try {
        const DefaultCodes codes = readDefaultCodes(defaultsStore(), libraryState().registryBase);
        if (symbol != nullptr) {
            fillDefaultSymbol(codes.symbol, *symbol);
        }
        if (line != nullptr) {
            fillDefaultLine(codes.line, *line);
        }
    } catch (...) {
        // The records keep what they held: there is no code to report.
    }
    // Returns 0 whether or not the defaults could be read.
    return 0;
}

}  // extern "C"
