// The desktop program with a large job: the core's own open and
// calculation, the program's Open Job of the same file (its window and list
// included), scrolling the list to the end and back (Ctrl+End), and Save.
// The program's open should cost no more than the core's own work plus a
// second, and the list a few bytes per record at most.
//
//   program_bench [--records N]     (default 1,000,000; run headless with
//                                    QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <string>

#include "linvale/frontend/app_settings.h"
#include "linvale/platform/ui_host.h"
#include "main_window.h"
#include "report.h"
#include "report_printer.h"
#include "texts.h"
#include "traverse.h"

using namespace linvale;
using namespace linvale::app;

namespace {

// Dialogs that answer at once: the bench's file for Open Job and Save As.
class BenchDialogs : public ProgramDialogs {
  public:
    // The path that chooseFile hands back for every request, so both Open Job and Save Job land on
    // the bench's own job file; main sets it before the window is built.
    std::string file;
    // Answers at once without showing a dialog; the title is the text after the last '/', e.g.
    // "/tmp/d/big.lvj" gives "big.lvj", and a path with no '/' makes rfind return npos, which
    // wraps to 0 when 1 is added, so the whole path becomes the title.
    std::optional<FileChoice> chooseFile(const FileRequest&) override {
        FileChoice choice;
        choice.path = file;
        choice.title = file.substr(file.rfind('/') + 1);
        return choice;
    }
    // Accepts the settings unchanged, so no units question holds up an open.
    bool units(JobSettings&) override { return true; }
    bool commSettings(std::string&, std::string&) override { return false; }
    void firstRunSetup(const std::function<void()>&, const std::function<void()>&,
                       const std::function<void()>&, const std::function<void()>&) override {}
    StartupAnswer startupChoice(const QStringList&, const std::function<void()>&, bool) override {
        return {};
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    bool compatibilityWarning(const std::vector<std::string>&) override { return true; }
    void jobSummary(const JobSlot&) override {}
    // Runs the operation at once on the calling thread, so the timers around window.trigger
    // include all of its work; the context has no window, drops status text and never reports a
    // cancel.
    int runOperation(const QString&, bool,
                     const std::function<int(OperationContext&)>& operation) override {
        struct Context : OperationContext {
            LvWindow* window() override { return nullptr; }
            void setStatus(const QString&) override {}
            bool cancelled() const override { return false; }
        } context;
        return operation(context);
    }
    // Also runs straight away and passes the operation's result back.
    int runPleaseWait(const QString&, const QString&,
                      const std::function<int()>& operation) override {
        return operation();
    }
    bool openTextFile(const std::string&) override { return true; }
    void enterRecords(frontend::InsertMode, int, const ValueFormatSource*,
                      const RecordInserter&) override {}
    bool jobSettings(const QString&, JobSettings&, int&, int&) override { return false; }
    bool exportOptions(frontend::ExportOptions&) override { return false; }
    bool fieldFormat(frontend::FieldMode, frontend::Profile&, frontend::ExportOptions&,
                     int) override {
        return false;
    }
    bool dxfOptions(frontend::ExportOptions&) override { return false; }
    bool civilsoftOptions(frontend::ExportOptions&) override { return false; }
    bool fbkOptions(frontend::ExportOptions&) override { return false; }
    bool pageSetup(frontend::Profile&, frontend::PrintSetup&) override { return false; }
    // The report dialogs live as a member, so the reference stays valid as long as this
    // BenchDialogs object does.
    ReportDialogs& reportDialogs() override { return m_reports; }

  private:
    QtReportDialogs m_reports;
};

// Every message box is printed to stderr and answered with its own default, so a headless run
// never waits for input.
struct Silent : ui::Host {
    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        std::fprintf(stderr, "message: %s\n", box.text.c_str());
        return box.defaultAnswer;
    }
    // Answers a duplicate point with false and the dialog's preselected choice, without asking.
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*, const ui::DuplicatePointDialog& d) override {
        return {false, d.preselected, ""};
    }
};

// The memory the process holds now, in bytes.
double residentBytes() {
    // Reads the second field of /proc/self/statm, the resident page count, and counts each page as
    // 4096 bytes, e.g. 25,600 pages give 104,857,600 bytes (100 MiB); if the file can't be read or
    // parsed, it returns 0.
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * 4096.0;
}

// Reads the elapsed time without stopping the timer, so each step calls restart before its work.
double seconds(QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const long records = bench::recordsOption(argc, argv);
    QTemporaryDir dir;
    // HOME and both hive variables point into the temporary folder, so the program's and the
    // library's settings are read and written there and not in the user's own.
    qputenv("HOME", dir.path().toUtf8());
    qputenv("LINVALE_MACHINE_HIVE", (dir.path() + "/machine.reg").toUtf8());
    qputenv("LINVALE_USER_HIVE", (dir.path() + "/user.reg").toUtf8());
    Silent host;
    const ui::InstalledHost installed(host);
    // Loading then only loads and does not calculate; the core step below calls ReprocessEx itself
    // so that calculation is in its time.
    SetDeferReprocess(1);

    // The job file.
    const std::string file = (dir.path() + "/big.lvj").toStdString();
    // The traverse is built in job slot 3, written to the job file and then deleted, so slot 0 and
    // the window start empty and the file is the only way in.
    const long setups = bench::buildTraverse(3, records);
    JobSettings settings = bench::traverseSettings();
    int err = 0;
    ExportQuarnRaw(file.c_str(), &settings, static_cast<int>(records) + 2, 3, nullptr, &err);
    DeleteTheJob(3, &err);
    std::printf("program_bench: %ld records, %ld setups\n", records, setups);
    std::printf("%-36s %9s %14s %12s\n", "step", "wall s", "records/s", "peak MiB");
    // The rate is records divided by seconds for every step, including steps such as scrolling
    // that do not touch each record.
    auto row = [&](const char* step, double s) {
        std::printf("%-36s %9.3f %14.0f %12.1f\n", step, s, static_cast<double>(records) / s,
                    static_cast<double>(bench::peakKiB()) / 1024.0);
        bench::tableRow(step, records, s);
    };

    // The core's own work: load the job file, calculate.
    QElapsedTimer timer;
    timer.start();
    CreateJob(0, &err);
    int count = 0;
    OpenDataFile(file.c_str(), "", LV_FILE_JOB, 0, &err, &count, &settings, nullptr);
    int entries = 0;
    CoordTbl* table = ReprocessEx(0, &settings, nullptr, &entries, &err);
    FreeCoordTbl(table);
    DeleteTheJob(0, &err);
    const double core = seconds(timer);
    row("core open + calculate", core);

    frontend::Profile profile = frontend::Profile::forProgram();
    frontend::ApplicationSettings appSettings = frontend::loadApplicationSettings(profile);
    appSettings.applicationDirectory = dir.path().toStdString();
    BenchDialogs dialogs;
    dialogs.file = file;
    // The window is shown and its events are handled before the baseline is read, so the later
    // per-record memory leaves out the empty window's own cost.
    MainWindow window(appSettings, profile, dialogs);
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    const double before = residentBytes();

    timer.restart();
    // Open Job takes its path from BenchDialogs::chooseFile; processEvents lets queued list and
    // view updates run before the timer is read.
    window.trigger(command::kOpenJob);
    QApplication::processEvents();
    const double open = seconds(timer);
    row("program Open Job (window shown)", open);
    std::printf("  over the core's own work: %.3f s (at most 1 s)\n", open - core);

    // Null when the open failed and no job window became active; without this check the steps
    // below would dereference it.
    JobWindow* job = window.window(window.jobs().active());
    if (job == nullptr) {
        std::fprintf(stderr, "program_bench: the job did not open\n");
        return 1;
    }
    timer.restart();
    // Each key press is followed by processEvents, so every jump to the end and back is drawn
    // before the next one.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(&job->view(), Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        QTest::keyClick(&job->view(), Qt::Key_Home, Qt::ControlModifier);
        QApplication::processEvents();
    }
    row("Ctrl+End and Ctrl+Home, 20 times", seconds(timer));
    timer.restart();
    for (int i = 1; i <= 20; ++i) {
        // Spreads 20 picks evenly through the list: the product is computed in long before the
        // cast, so with 1,000,000 records i=1 gives row 47,619 and i=20 gives row 952,380.
        job->view().selectRecord(static_cast<int>(records * i / 21));  // any row
        QApplication::processEvents();
    }
    row("select a row anywhere, 20 times", seconds(timer));
    // The job's records and coordinate table are the core's; what the
    // program adds per record is the rest.
    const double perRecord = (residentBytes() - before) / static_cast<double>(records);
    std::printf(
        "  memory of the open job: %.1f bytes per record (the record itself %zu,\n"
        "  its coordinate table entry %zu)\n",
        perRecord, sizeof(SurveyRecord), sizeof(CoordTbl));

    timer.restart();
    job->view().selectAll();
    QApplication::processEvents();
    row("select all rows", seconds(timer));

    // Delete Record on 100,000 selected rows, then Undo.
    const int deleted = static_cast<int>(std::min<long>(records, 100000));
    const int first = static_cast<int>(records) - deleted;
    job->view().selectionModel()->select(
        QItemSelection(job->model().index(first, 0), job->model().index(first + deleted - 1, 3)),
        QItemSelectionModel::ClearAndSelect);
    QApplication::processEvents();
    timer.restart();
    window.trigger(command::kDeleteRecord);
    QApplication::processEvents();
    const double deleting = seconds(timer);
    // Only the first and last selected rows are checked; if either is not marked deleted, the
    // bench stops with exit code 1 before timing Undo.
    if (job->model().record(first).Status != LV_STATUS_DELETED ||
        job->model().record(first + deleted - 1).Status != LV_STATUS_DELETED) {
        std::fprintf(stderr, "program_bench: the rows were not deleted\n");
        return 1;
    }
    // Printed directly rather than through row, so this step adds no table row and its rate is
    // deleted rows per second.
    std::printf("%-36s %9.3f %14.0f\n", "Delete Record, 100,000 rows", deleting,
                deleted / deleting);
    timer.restart();
    window.undoAction()->trigger();
    QApplication::processEvents();
    const double undoing = seconds(timer);
    std::printf("%-36s %9.3f %14.0f\n", "Undo of that", undoing, deleted / undoing);

    // Calculate Coordinates refills the list with one reset.
    window.jobs()[window.jobs().active()].needsRecalculation = true;
    timer.restart();
    window.trigger(command::kCalculate);
    QApplication::processEvents();
    row("program Calculate Coordinates", seconds(timer));

    timer.restart();
    // No processEvents follows Save, so its time ends when trigger returns.
    window.jobs()[window.jobs().active()].modified = true;
    window.trigger(command::kSaveJob);
    row("program Save Job", seconds(timer));
    // Closes the job without a prompt, so the modified flag set above does not bring up a dialog
    // at exit.
    job->closeWithoutAsking();
    return 0;
}
