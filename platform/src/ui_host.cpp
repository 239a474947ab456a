#include "linvale/platform/ui_host.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace linvale::ui {

namespace {

Host* g_host = nullptr;

void toStandardError(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace

Answer NonInteractiveHost::message(LvWindow* /*owner*/, const MessageBox& box) {
    toStandardError(box.text);
    return box.defaultAnswer;
}

void Host::runTransfer(LvWindow* /*owner*/, std::string_view /*title*/, TransferMonitor& monitor) {
    while (!monitor.finished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

DuplicatePointAnswer NonInteractiveHost::duplicatePoint(LvWindow* /*parent*/,
                                                        const DuplicatePointDialog& dialog) {
    DuplicatePointAnswer answer;
    answer.choice = dialog.preselected;
    if (dialog.check) {
        const std::string refusal = dialog.check(answer.choice, answer.name);
        if (!refusal.empty()) {
            toStandardError(refusal);
            answer.abort = true;
        }
    }
    return answer;
}

Host& host() {
    static NonInteractiveHost fallback;
    return g_host != nullptr ? *g_host : fallback;
}

Host* setHost(Host* newHost) {
    Host* previous = g_host;
    g_host = newHost;
    return previous;
}

}  // namespace linvale::ui
