/*
 * Answers the library's UI callbacks from the command line. parseDuplicatePolicy turns the
 * --duplicates text into a DuplicatePolicy, and CliHost::duplicatePoint applies it to each
 * duplicate point dialog. The answer is a fixed choice or the dialog's preselected one, checked
 * with the dialog's own check, or an abort, or a question put through ask(). message() writes each
 * box to the error stream and reads y/n only on a terminal. runTransfer() polls a TransferMonitor
 * until it finishes, drawing a progress line and turning Ctrl+C into a cancel.
 */
#include "duplicate_host.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

namespace linvale::cli {

std::optional<DuplicatePolicy> parseDuplicatePolicy(const std::string& text) {
    using Kind = DuplicatePolicy::Kind;
    // The numbers are the dialog's 0-based choice indices. Index 1, the rename choice, is set only
    // through "rename:NAME".
    static const std::pair<const char*, int> kChoices[] = {
        {"replace", 0}, {"keep", 2}, {"replace-all", 3}, {"keep-all", 4}, {"raptor", 5}};
    DuplicatePolicy policy;
    for (const auto& [name, choice] : kChoices) {
        if (text == name) {
            policy.kind = Kind::Choice;
            policy.choice = choice;
            return policy;
        }
    }
    if (text.rfind("rename:", 0) == 0) {
        policy.kind = Kind::Choice;
        policy.choice = 1;
        // Everything after the 7 characters of "rename:" is the name, which may be empty. Whether
        // the name is acceptable is left to the dialog's check.
        policy.name = text.substr(7);
        return policy;
    }
    if (text == "abort") {
        policy.kind = Kind::Abort;
        return policy;
    }
    if (text == "ask") {
        policy.kind = Kind::Ask;
        return policy;
    }
    return std::nullopt;
}

// On a terminal, a Yes/No box reads one line: a first character of y or Y gives Yes, and any other
// non-empty line gives No. An empty line, end of input, no terminal or other buttons give the
// box's default answer.
ui::Answer CliHost::message(LvWindow*, const ui::MessageBox& box) {
    m_err << "linvale-cli: " << box.text << '\n';
    // Questions are asked only on a terminal; otherwise the default button.
    if (m_terminal && box.buttons == ui::Buttons::YesNo) {
        m_err << "(y/n) " << std::flush;
        std::string answer;
        if (std::getline(m_in, answer) && !answer.empty()) {
            return answer[0] == 'y' || answer[0] == 'Y' ? ui::Answer::Yes : ui::Answer::No;
        }
    }
    return box.defaultAnswer;
}

namespace {
// The handler only sets this flag; the transfer loop reads it.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void onInterrupt(int) {
    g_interrupted = 1;
}
}  // namespace

void CliHost::runTransfer(LvWindow*, std::string_view title, ui::TransferMonitor& monitor) {
    // Cleared so that a Ctrl+C from an earlier transfer does not cancel this one. The previous
    // action is saved and restored after the loop.
    g_interrupted = 0;
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previous);
    // Decided by the process's real standard error, not by m_err, so redirected output gets no
    // progress line.
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    const auto start = std::chrono::steady_clock::now();
    bool cancelled = false;
    while (!monitor.finished()) {
        // cancel() is called only once. The loop keeps polling until the monitor reports finished.
        if (g_interrupted != 0 && !cancelled) {
            monitor.cancel();
            cancelled = true;
        }
        if (progress) {
            const std::string echo = monitor.echoText();
            // Takes the last line of the echo, which is expected to end in CR LF; starting the
            // search at size-3 skips that final pair. For example, "AB\r\nCD\r\n" (8 bytes) finds
            // CR LF at 2, so lastStart is 4 and the text is the 2 bytes "CD". An echo shorter than
            // 2 bytes gives no text.
            std::size_t lastStart = echo.rfind("\r\n", echo.size() >= 2 ? echo.size() - 3 : 0);
            lastStart = lastStart == std::string::npos ? 0 : lastStart + 2;
            std::string last =
                echo.size() >= 2 ? echo.substr(lastStart, echo.size() - 2 - lastStart) : "";
            if (last.size() > 40) {
                last.resize(40);
            }
            // The time waited so far, also while nothing arrives.
            const long elapsed = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                                                       std::chrono::steady_clock::now() - start)
                                                       .count());
            // '\r' returns to the start of the line, and "\x1b[K" clears whatever remains of a
            // longer previous line, so each poll redraws one line in place.
            m_err << '\r' << title << " (" << elapsed << " s): " << monitor.statusText() << "  "
                  << last << "\x1b[K" << std::flush;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Ends the progress line so that later messages start on a fresh one; the old SIGINT action is
    // then put back.
    if (progress) {
        m_err << '\n';
    }
    ::sigaction(SIGINT, &previous, nullptr);
}

// Ask returns at once because ask() checks each answer itself; Choice and Preselected answers are
// checked below. A refused answer is kept for refusal() and turned into an abort, so the command
// can fail with the dialog's message.
ui::DuplicatePointAnswer CliHost::duplicatePoint(LvWindow*,
                                                 const ui::DuplicatePointDialog& dialog) {
    using Kind = DuplicatePolicy::Kind;
    ui::DuplicatePointAnswer answer;
    switch (m_policy.kind) {
        case Kind::Ask:
            return ask(dialog);
        case Kind::Abort:
            answer.abort = true;
            return answer;
        case Kind::Choice:
            answer.choice = m_policy.choice;
            answer.name = m_policy.name;
            break;
        case Kind::Preselected:
            answer.choice = dialog.preselected;
            break;
    }
    const std::string refused = dialog.check(answer.choice, answer.name);
    if (!refused.empty()) {
        m_refusal = refused;
        answer.abort = true;
    }
    return answer;
}

// Prints the two rows under column heads right-aligned to 10 characters. The choices follow,
// numbered from 1, with " *" marking the preselected one.
ui::DuplicatePointAnswer CliHost::ask(const ui::DuplicatePointDialog& dialog) {
    m_err << dialog.windowTitle << "\n" << dialog.heading << "\n\n";
    m_err << "      " << dialog.staticHeads[0] << "  " << dialog.staticHeads[1];
    for (const std::string& column : dialog.columns) {
        m_err << "  " << std::string(10 - column.size(), ' ') << column;
    }
    m_err << '\n';
    for (const auto* row : {&dialog.oldRow, &dialog.newRow}) {
        m_err << row->label << "  " << row->typeCode << "         " << row->name;
        for (const std::string& value : row->values) {
            m_err << ' ' << value;
        }
        m_err << '\n';
    }
    m_err << '\n';
    for (std::size_t i = 0; i < dialog.choices.size(); ++i) {
        m_err << (static_cast<int>(i) == dialog.preselected ? " *" : "  ") << i + 1 << ". "
              << dialog.choices[i] << '\n';
    }
    int preselected = dialog.preselected;
    // Repeats until an answer passes the dialog's check. End of input or "a" aborts. An empty line
    // takes the shown default, and "2 NEW" gives choice 1 with the name NEW. When "2 1" is
    // refused, its choice 1 becomes the default offered for Enter.
    for (;;) {
        m_err << "Choice 1-6 (with 2: the new point name), Enter for " << preselected + 1
              << ", a to abort: " << std::flush;
        std::string line;
        ui::DuplicatePointAnswer answer;
        if (!std::getline(m_in, line) || line == "a" || line == "A") {
            answer.abort = true;
            return answer;
        }
        std::istringstream words(line);
        int number = 0;
        answer.choice = preselected;
        if (words >> number) {
            answer.choice = number - 1;
            words >> answer.name;
        }
        const std::string refused = dialog.check(answer.choice, answer.name);
        if (refused.empty()) {
            return answer;
        }
        m_err << "Linvale Error: " << refused << '\n';
        // Only a choice from 0 to 5 becomes the new default; any other number keeps the previous
        // one.
        preselected = answer.choice >= 0 && answer.choice < 6 ? answer.choice : preselected;
    }
}

}  // namespace linvale::cli
