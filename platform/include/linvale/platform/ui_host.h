// The user-interface host: the message boxes and dialogs that the libraries
// show, and the progress they report. The desktop program installs a Qt
// host, linvale-cli a terminal host, tests a scripted host. With none
// installed, a non-interactive host answers every box with its default
// button and writes the text to standard error.
//
// There is one host per process: the platform layer is one shared library
// that every Linvale library and program links, so a host installed once
// serves the core, the converters and a loaded plug-in alike.
//
// Threads. A transfer runs its protocol on a worker thread while the
// caller's thread runs the transfer window (runTransfer). These calls may
// come from that worker, while the caller's thread is inside runTransfer:
//   - message(): the download's time-out prompt "Timeout occurred. Continue
//     Waiting?" and the reply reader's "WHAT IS THIS? ...";
//   - duplicatePoint(): the calculation a download runs when it stores the
//     received job, if the caller has not set the defer flag.
// Every other call (runTransfer, calculationProgress, and the messages of
// loading, calculating and exporting) comes from the thread that called the
// library. A host whose windows live on one thread (Qt) hands the worker's
// calls to that thread and waits for the answer. The installed host is read
// and replaced atomically; a host must stay alive while it is installed.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

struct LvWindow;  // a window of the caller, opaque to the libraries

namespace linvale::ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No };

// A message box: its text, caption (the program's is "Linvale"), buttons,
// icon and the button that is the default.
struct MessageBox {
    std::string text;
    std::string caption = "Linvale";
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Answer defaultAnswer = Answer::Ok;
};

// What a transfer window shows and does while a worker thread transfers: the
// host polls it every 100 ms until the worker has ended.
class TransferMonitor {
  public:
    virtual ~TransferMonitor() = default;
    virtual bool finished() const = 0;
    // The Cancel button.
    virtual void cancel() = 0;
    // The echo box: the last lines received (at most 11).
    virtual std::string echoText() const = 0;
    // The countdown or progress text.
    virtual std::string statusText() const = 0;
};

// The duplicate-point dialog, as the library fills it.
struct DuplicatePointDialog {
    struct Row {
        std::string label;     // "Old:" or "New:"
        std::string typeCode;  // "SS", "MP", ... ("IN" invalid, "??" unknown)
        std::string name;
        std::array<std::string, 3> values;  // "%11.4lf", in the column order
    };
    std::string windowTitle;
    std::string heading;
    std::array<std::string, 2> staticHeads;  // "Rec. Type", "Pt. Name"
    std::array<std::string, 3> columns;      // "N", "E", "Z" or "E", "N", "Z"
    Row oldRow;
    Row newRow;
    std::array<std::string, 6> choices;
    int preselected = 0;   // index into choices
    int renameChoice = 1;  // the choice that takes a new point name
    int maxNameLength = 12;
    // What OK says of a choice and name: empty when accepted, otherwise the
    // message to show (caption "Linvale Error"); the name field is then
    // emptied and the dialog stays open.
    std::function<std::string(int choice, const std::string& name)> check;
};

struct DuplicatePointAnswer {
    bool abort = false;
    int choice = 0;
    std::string name;
};

class Host {
  public:
    virtual ~Host() = default;
    virtual Answer message(LvWindow* owner, const MessageBox& box) = 0;
    // Shows the dialog until OK with an answer that `check` accepts, or
    // Abort.
    virtual DuplicatePointAnswer duplicatePoint(LvWindow* parent,
                                                const DuplicatePointDialog& dialog) = 0;
    // Runs the transfer window titled `title` until the monitor's worker has
    // ended. The default waits without a window, in steps of 100 ms.
    virtual void runTransfer(LvWindow* owner, std::string_view title, TransferMonitor& monitor);
    // The calculation is about to process record `index` of `count`.
    virtual void calculationProgress(LvWindow* window, int index, int count) {
        (void)window;
        (void)index;
        (void)count;
    }
    // An open-file window titled `title` with the file-type filter `filter`
    // ("Quarn Files (*.raw *.lvj);;All Files (*)"): the chosen file, or an
    // empty path when none was chosen. The default chooses none.
    virtual std::string openFileName(LvWindow* owner, std::string_view title,
                                     std::string_view filter) {
        (void)owner;
        (void)title;
        (void)filter;
        return {};
    }
};

// Answers without asking: each box's default button, the dialog's
// preselected choice confirmed with OK (Abort when OK refuses it); every
// text goes to standard error.
class NonInteractiveHost : public Host {
  public:
    Answer message(LvWindow* owner, const MessageBox& box) override;
    DuplicatePointAnswer duplicatePoint(LvWindow* parent,
                                        const DuplicatePointDialog& dialog) override;
};

// The host in use; never null.
Host& host();
// Installs a host (the caller keeps it alive); null restores the
// non-interactive one. Returns the host that was installed before.
Host* setHost(Host* host);

// Installs a host for the life of the guard and then puts back the host
// that was installed before it.
class InstalledHost {
  public:
    explicit InstalledHost(Host& installed) : m_previous(setHost(&installed)) {}
    ~InstalledHost() { setHost(m_previous); }
    InstalledHost(const InstalledHost&) = delete;
    InstalledHost& operator=(const InstalledHost&) = delete;

  private:
    Host* m_previous;
};

}  // namespace linvale::ui
