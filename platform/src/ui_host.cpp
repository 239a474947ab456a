/*
 * Holds the process-wide Host that host() returns, falling back to a NonInteractiveHost when none
 * is installed. The fallback never asks: messages go to standard error and return their default
 * answer.
 */
#include "linvale/platform/ui_host.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace linvale::ui {

namespace {

// Read by a transfer's worker while the caller's thread may install another.
std::atomic<Host*> g_host{nullptr};

void toStandardError(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace

Answer NonInteractiveHost::message(LvWindow* /*owner*/, const MessageBox& box) {
    toStandardError(box.text);
    return box.defaultAnswer;
}

// Shows nothing: it blocks the caller, polling the monitor every 100 ms until it reports finished.
void Host::runTransfer(LvWindow* /*owner*/, std::string_view /*title*/, TransferMonitor& monitor) {
    while (!monitor.finished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Takes the preselected choice; a refusal from the dialog's check is printed and aborts.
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
    Host* installed = g_host.load();
    return installed != nullptr ? *installed : fallback;
}

// Returns the previous host, null if none, so the caller can put it back.
Host* setHost(Host* newHost) {
    return g_host.exchange(newHost);
}

}  // namespace linvale::ui
