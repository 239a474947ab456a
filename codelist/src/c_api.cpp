// The exported functions: thin wrappers that check their arguments, call
// the model and never let an exception out.
#include <QWidget>
#include <new>

#include "clt_file.h"
#include "code_records.h"
#include "default_window.h"
#include "defaults.h"
#include "linvale/platform/ui_host.h"
#include "qt_session.h"
#include "tagsmith/tagsmith.h"

using namespace tagsmith;

namespace {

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
    linvale::ui::host().message(nullptr, box);
}

}  // namespace

extern "C" {

// Awaits the code list window: nothing is shown, nothing opened or saved.
int Tsm_RunTagsmith(LvWindow* /*parent*/, const char* /*directory*/, const char* registryBase,
                    int /*menu*/, void* /*chartix*/, char* /*listName*/, char* /*selectedCode*/) {
    rememberRegistryBase(registryBase);
    return 0;
}

int Tsm_GetFirstCode(const char* directory, const char* listName, TsmCodeRecord* record) {
    LibraryState& state = libraryState();
    state.codes.clear();
    state.next = 0;
    if (directory == nullptr || listName == nullptr) {
        return 0;
    }
    try {
        const auto path = listPath(directory, listName);
        LoadResult loaded = loadCodeList(path);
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
        state.next = 1;
        return static_cast<int>(state.codes.size());
    } catch (...) {
        state.codes.clear();
        state.next = 0;
        return 0;
    }
}

int Tsm_GetNextCode(TsmCodeRecord* record) {
    LibraryState& state = libraryState();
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
    return 0;
}

}  // extern "C"
