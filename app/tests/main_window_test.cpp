// The job commands of the main window, driven as a user would through the
// menu's actions, with the dialogs and message boxes answered from a script.
#include <QMdiSubWindow>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "application.h"
#include "artefacts.h"
#include "cli.h"
#include "cogo_dialogs.h"
#include "linvale/frontend/app_settings.h"
#include "linvale/frontend/database_routing.h"
#include "linvale/frontend/preinst_routing.h"
#include "linvale/platform/text.h"
#include "main_window.h"
#include "plan_window.h"
#include "program_fixture.h"
#include "record_edits.h"
#include "record_insertion.h"
#include "texts.h"
#include "transfer/simulated_instrument.h"

using namespace linvale;
using namespace linvale::app;
using namespace linvale::app::test;
namespace fs = std::filesystem;

namespace {

// Seven CRLF lines in the raw text format: three CO header lines, control points 1 and 2, a
// station on 1 sighting 2, and a side shot to point 3 coded TREE. Later tests rely on it opening
// as five records, with the side shot at index 4 and control points whose coordinates are
// 1000-valued.
const char* const kJobFile =
    "CO,Quarn RAW data format V2.00\r\nCO,Dist Units: Metres\r\nCO,Angle Units: Degrees\r\n"
    "MP,1,,1000.0000,1000.0000,100.0000,CTRL\r\nMP,2,,1100.0000,1000.0000,100.0000,CTRL\r\n"
    "ST,1,,2,,1.5400,0.00000,0.00000\r\nSS,3,1.5000,100.0000,90.00000,90.00000,,TREE\r\n";

// Whether the core library's job slot is empty.
bool coreSlotEmpty(int slot) {
    int err = 0;
    // Probes by creating a job in the slot. The core reports a nonzero error when the slot is
    // already held, so success means the slot was empty.
    CreateJob(slot, &err);
    if (err != 0) {
        return false;
    }
    // The probe's own job is deleted at once, so a true result leaves the slot empty as it was
    // found. Without this delete, the probe would hold the slot and a second call would report it
    // taken.
    DeleteTheJob(slot, &err);
    return true;
}

}  // namespace

// Each private slot is one Qt Test case, and QTEST_MAIN runs them in declaration order. Every case
// builds its own Program fixture, with scripted dialogs and host answers, and drives the window
// through its commands.
class MainWindowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void commandsOfLaterPartsArePresentAndDisabled();
    void newJobsAreNamedInTheDataFolder();
    void aStaleCoreJobIsReplaced();
    void startupFolders();
    void tooManyJobs();
    void codeListToolSharesThePort();
    void downloadOpensTheReceivedJob();
    void failedDownloadsLeaveNoJob();
    void uploadSendsTheJobsOwnOrder();
    void planFollowsTheJob();
    void cogoToolsOnePerProgram();
    void openJobAndTheRecentList();
    void failedAndEmptyLoadsReleaseTheSlot();
    void importTargetCheck();
    void preInstalledSetsBothWays();
    void fieldDatabasesBothWays();
    void asciiImportCountsInvalidLines();
    void failedSaveKeepsTheJobOpen();
    void saveAsTakesTheNameAfterTheSave();
    void exportOntoOpenJobs();
    void exportRecalculatesFirstAndStopsOnFailure();
    void exportRefusalsAndCompatibilityWarning();
    void calculateAndTheLog();
    void jobSettingsCommand();
    void exportSettingsCommands();
    void findAndPrintCommands();
    void closeAsksAboutChanges();
    // A data-driven pair: this slot fills the table of rows, and QTest feeds them one at a time to
    // the slot of the same name without the suffix.
    void programAndCommandLineAgree_data();
    void programAndCommandLineAgree();
};

void MainWindowTest::commandsOfLaterPartsArePresentAndDisabled() {
    Program p;
    // These four commands are in the menu, but disabled from the start.
    for (const int id : {command::kDeleteRecord, command::kInsertRecord, command::kPcToRecorder,
                         command::kPointToPointInverse}) {
        QVERIFY2(p.window->action(id) != nullptr, qPrintable(QString::number(id)));
        QVERIFY(!p.window->action(id)->isEnabled());
    }
    // Each of these needs an open job, and at start-up there is none.
    for (const int id : {command::kSaveJob, command::kExportJob, command::kProperties,
                         command::kCalculate, command::kViewExportLog}) {
        QVERIFY2(!p.window->action(id)->isEnabled(), "no job is open");
    }
    // These commands work without a job, so every one of them, Exit included, is enabled from the
    // start.
    for (const int id :
         {command::kNewJob, command::kOpenJob, command::kImportJob, command::kCommSettings,
          command::kCodeListTool, command::kRecorderToPc, command::kExit}) {
        QVERIFY(p.window->action(id)->isEnabled());
    }
    // Shortcuts are compared as QKeySequence values, so the check does not depend on how the
    // platform spells the keys.
    QCOMPARE(p.window->action(command::kNewJob)->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+N")));
    QCOMPARE(p.window->action(command::kInsertRecord)->shortcut(),
             QKeySequence(QStringLiteral("Shift+Ins")));
    QVERIFY2(p.window->action(command::kPageSetup)->shortcut().isEmpty(),
             "Ctrl+G is shown in the menu only");
}

void MainWindowTest::newJobsAreNamedInTheDataFolder() {
    Program p;
    // The scripted Units dialog answers a distance unit and an angle unit. The job's settings take
    // these characters as they are, and so does the program's default job.
    p.dialogs.unitsAnswer = {'N', 'G'};
    p.window->trigger(command::kNewJob);
    QCOMPARE(p.openJobs(), 1);
    JobSlot& job = p.active();
    // The folder keeps its capitals: a lower-cased path names another folder.
    QCOMPARE(job.path, p.settings.dataDirectory + "/job00.lvj");
    QCOMPARE(job.title, std::string("job00.lvj"));
    QCOMPARE(job.kind, kSaveAsKind);
    QVERIFY(job.modified);
    QVERIFY(!job.needsRecalculation);
    // A new job starts with one record, the CO note that is read back below at index 0.
    QCOMPARE(job.recordCount, 1);
    QCOMPARE(job.settings.dist_unit, 'N');
    QCOMPARE(job.settings.angle_unit, 'G');
    QCOMPARE(p.settings.defaultJob.dist_unit, 'N');  // the units become the default
    SurveyRecord created{};
    // The record is read from the core library by the active slot number, not through the window's
    // model.
    GetDataFromCont(p.window->jobs().active(), 0, &created);
    QCOMPARE(created.SC, LV_SC_CO);
    const QDate today = QDate::currentDate();
    // QString::arg with plain integers adds no zero padding, so month, day and year are joined by
    // hyphens as bare numbers. Building the text from today's date lets the check hold on any day.
    QCOMPARE(QString::fromLatin1(created.Notes), QStringLiteral("Created on %1-%2-%3")
                                                     .arg(today.month())
                                                     .arg(today.day())
                                                     .arg(today.year()));
    QCOMPARE(p.window->window(p.window->jobs().active())->windowTitle(),
             QStringLiteral("Browser - job00.lvj"));
    QVERIFY(p.window->editor() != nullptr);
    QCOMPARE(p.window->editor()->windowTitle(), QStringLiteral("Editor - job00.lvj"));
    QCOMPARE(p.window->windowTitle(), QStringLiteral("Linvale - job00.lvj"));

    p.dialogs.unitsAnswer.reset();  // Cancel in the Units dialog
    p.window->trigger(command::kNewJob);
    QCOMPARE(p.openJobs(), 1);
    p.dialogs.unitsAnswer = {'M', 'D'};
    // The cancelled attempt added no job, and the next accepted New Job is named job01 while job00
    // is still open.
    p.window->trigger(command::kNewJob);
    QCOMPARE(p.active().title, std::string("job01.lvj"));
}

// A job the core library still holds in the slot (a load that failed
// without cleaning up) is deleted and the slot created again, once.
void MainWindowTest::aStaleCoreJobIsReplaced() {
    Program p;
    int err = 0;
    // The slot is filled directly in the core, behind the window's back.
    CreateJob(0, &err);
    SurveyRecord stale{};
    stale.SC = LV_SC_CO;
    // Two records are inserted so that a stale job can be told apart from a fresh one, which holds
    // only one.
    InsertRecIntoCont(&stale, 0, 0, &err);
    InsertRecIntoCont(&stale, 0, 0, &err);
    // New Job must still take slot 0, the first slot, and end up with its own single record.
    p.window->trigger(command::kNewJob);
    QCOMPARE(p.openJobs(), 1);
    QCOMPARE(p.window->jobs().active(), 0);
    QCOMPARE(p.window->window(0)->model().rowCount(), 1);
    SurveyRecord second{};
    // The check relies on SC keeping this preset when index 1 holds no record, so a -1 after the
    // read shows the job has one row.
    second.SC = -1;
    GetDataFromCont(0, 1, &second);
    QCOMPARE(second.SC, -1);  // no second record: the stale job is gone
}

void MainWindowTest::startupFolders() {
    Program p;
    // Missing folders of the user's own: each is said and asked for; without
    // an answer the program's default folder is made and used.
    p.settings.dialog(frontend::DialogPurpose::Open).directory = p.path("gone/data");
    p.settings.dialog(frontend::DialogPurpose::Import).directory = p.path("gone/import");
    p.settings.dialog(frontend::DialogPurpose::DataRecorderToPc).directory = p.path("gone/dl");
    fs::create_directories(p.path("chosen"));
    // Answers are used in the order the questions come. The first missing folder gets the chosen
    // folder; the other two get no answer and fall back.
    p.dialogs.folders = {p.path("chosen"), std::nullopt, std::nullopt};
    QVERIFY(checkStartupFolders(p.settings, p.dialogs));
    // One message for each of the three missing folders.
    QCOMPARE(p.host.messages.size(), std::size_t{3});
    QVERIFY(p.said("Linvale data directory \"" + p.path("gone/data") + "\" doesn't exist."));
    QCOMPARE(p.settings.dialog(frontend::DialogPurpose::Open).directory, p.path("chosen"));
    // The fallback is taken from a default-constructed settings object, the program's own Import
    // default. The check below also confirms that the folder was created on disk.
    const std::string fallback =
        frontend::ApplicationSettings().dialog(frontend::DialogPurpose::Import).directory;
    QCOMPARE(p.settings.dialog(frontend::DialogPurpose::Import).directory, fallback);
    QVERIFY(fs::is_directory(fallback));
    // Once the folders are there, nothing is asked again.
    p.host.messages.clear();
    // A second run, over folders that now all exist, neither asks nor reports anything.
    QVERIFY(checkStartupFolders(p.settings, p.dialogs));
    QVERIFY(p.host.messages.empty());
}

// The tool reads the program's port and rate from the settings and may
// store others with its upload; the program takes them back afterwards.
void MainWindowTest::codeListToolSharesThePort() {
    Program p;
    platform::copyField(p.settings.port.port, "COM3");
    platform::copyField(p.settings.port.baud, "9600");
    p.settings.codeListDirectory = p.path("lists");
    fs::create_directories(p.path("chosen"));
    p.dialogs.folders = {p.path("chosen")};
    std::string portSeen;
    // The scripted tool run records the Comms values it finds in the profile, then writes other
    // ones there.
    p.dialogs.codeListToolRun = [&](const std::string&) {
        portSeen = p.profile->getString("Comms", "Port", "") + " " +
                   p.profile->getString("Comms", "Baud", "");
        p.profile->writeString("Comms", "Port", "COM2");
        p.profile->writeString("Comms", "Baud", "38400");
    };
    // The code list folder does not exist, so the command says so and asks for one. The tool then
    // runs with the scripted folder, and the settings keep it.
    p.window->trigger(command::kCodeListTool);
    QCOMPARE(portSeen, std::string("COM3 9600"));
    QVERIFY(p.said("Linvale CodeList directory \"" + p.path("lists") + "\" doesn't exist."));
    QCOMPARE(p.dialogs.codeListRuns, std::vector<std::string>{p.path("chosen")});
    QCOMPARE(p.settings.codeListDirectory, p.path("chosen"));
    // COM3 at 9600 went out through the profile; COM2 at 38400 came back into the program's own
    // settings.
    QCOMPARE(std::string(p.settings.port.port), std::string("COM2"));
    QCOMPARE(std::string(p.settings.port.baud), std::string("38400"));
}

// Data Recorder To PC end to end: a VX-D on a pseudo-terminal sends a raw
// text; the received job opens in a window with its coordinates.
void MainWindowTest::downloadOpensTheReceivedJob() {
    Program p;
    linvale::test::SimulatedInstrument instrument;
    ::setenv("LINVALE_PORT_COM1", instrument.path().c_str(), 1);
    platform::copyField(p.settings.port.port, "COM1");
    platform::copyField(p.settings.port.baud, "9600");
    fs::create_directories(p.path("dl"));
    // The capture file goes in the dl folder. The job is expected in the data folder under the
    // same base name.
    FileChoice choice = chosen(p.path("dl/day.raw"), 1);  // "Quarn Raw"
    choice.recorderIndex = 6;                             // "VX-D"
    p.dialogs.files = {choice};
    // The instrument plays two MP lines and ends with the Ctrl-Z byte. The two points become the
    // job's two records.
    instrument.play({{300,
                      "MP,1,,1000.0000,2000.0000,100.0000,CTRL\r\n"
                      "MP,2,,1100.0000,2000.0000,101.0000,CTRL\r\n\x1a"}});
    p.window->trigger(command::kRecorderToPc);
    // join waits until the instrument has finished, so the checks see the whole transfer.
    instrument.join();
    ::unsetenv("LINVALE_PORT_COM1");
    QCOMPARE(p.dialogs.fileRequests.size(), std::size_t{1});
    const FileRequest& request = p.dialogs.fileRequests.front();
    QCOMPARE(request.caption, QStringLiteral("Transfer From Data Recorder To PC"));
    // The dialog offers ten recorders. Index 6 is the VX-D picked above, and index 7 is the VX-G
    // with its three formats.
    QCOMPARE(request.recorders.size(), std::size_t{10});
    QCOMPARE(request.recorders[7].formats.size(),
             std::size_t{3});  // VX-G: raw, coordinates, internal
    QVERIFY(p.said("Prepare the Quarn Total Station for the transfer."));
    QVERIFY(p.said("Transfer complete."));
    QCOMPARE(p.openJobs(), 1);
    // The job takes the capture file's base name in the data folder: day.raw in dl becomes day.lvj
    // there, and both files remain.
    const std::string job = p.settings.dataDirectory + "/day.lvj";
    QCOMPARE(p.active().path, job);
    QCOMPARE(p.active().recordCount, 2);
    QCOMPARE(p.active().tableCount, 2);
    QVERIFY(fs::exists(job));
    QVERIFY(fs::exists(p.path("dl/day.raw")));
    // The instrument and format chosen in the dialog are kept in its state for the next download.
    const frontend::FileDialogState& state =
        p.settings.dialog(frontend::DialogPurpose::DataRecorderToPc);
    QCOMPARE(state.instrument, std::string("VX-D"));
    QCOMPARE(state.format, std::string("Quarn Raw"));
}

// A port that cannot be opened, and a capture file that is the job file
// itself: no job is left behind, nothing is overwritten.
void MainWindowTest::failedDownloadsLeaveNoJob() {
    Program p;
    ::setenv("LINVALE_PORT_COM1", p.path("no-such-port").c_str(), 1);
    platform::copyField(p.settings.port.port, "COM1");
    fs::create_directories(p.settings.dataDirectory);
    // This first choice would capture onto a .lvj file in the data folder. It is refused and the
    // dialog is asked again, which is why two file requests are recorded.
    FileChoice onJob = chosen(p.settings.dataDirectory + "/same.lvj", 1);
    onJob.recorderIndex = 6;
    FileChoice fresh = chosen(p.path("fresh.raw"), 1);
    fresh.recorderIndex = 6;
    p.dialogs.files = {onJob, fresh};
    p.window->trigger(command::kRecorderToPc);
    ::unsetenv("LINVALE_PORT_COM1");
    QVERIFY(p.said("The received data and the job cannot be the same file."));
    QCOMPARE(p.dialogs.fileRequests.size(), std::size_t{2});
    QVERIFY(p.said("Error opening com port. Make sure the correct port is selected."));
    QCOMPARE(p.openJobs(), 0);
    // The failed download releases slot 0 in the core as well as in the window.
    QVERIFY(coreSlotEmpty(0));
    QVERIFY(!fs::exists(p.settings.dataDirectory + "/fresh.lvj"));
    QVERIFY(!p.said("The data received is kept in"));
}

// PC To Data Recorder with an ENZ job: a VX-A takes framed northing and
// easting; a VX-D takes plain lines in the job's own order, easting first.
void MainWindowTest::uploadSendsTheJobsOwnOrder() {
    Program p;
    const std::string file = p.path("enz.lvj");
    writeFile(file,
              "CO,Quarn RAW data format V2.00\r\nCO,Dist Units: Metres\r\n"
              "CO,Coord Order: ENZ\r\nMP,7,,2000.0000,1000.0000,5.0000,PEG\r\n");
    p.window->openRecentJob(file);
    QCOMPARE(p.openJobs(), 1);
    // The ENZ order (coord_order 1) belongs to the job. The program's default stays 0, so opening
    // the job does not change the default.
    QCOMPARE(p.active().settings.coord_order, 1);
    QCOMPARE(p.settings.defaultJob.coord_order, 0);
    platform::copyField(p.settings.port.port, "COM1");
    {
        linvale::test::SimulatedInstrument instrument;
        ::setenv("LINVALE_PORT_COM1", instrument.path().c_str(), 1);
        p.dialogs.uploadEntry = "VX-A";
        // Three acknowledgement lines answer the three frames that the VX-A upload sends.
        instrument.answerLines({"\x06\r\n", "\x06\r\n", "\x06\r\n"});
        p.window->trigger(command::kPcToRecorder);
        instrument.join();
        const std::vector<std::string> frames = instrument.received();
        QCOMPARE(frames.size(), std::size_t{3});
        // The second frame carries point 7 with northing 1000 ahead of easting 2000, at three
        // decimals, whatever order the job uses.
        QVERIFY2(frames[1].rfind("G,7,1000.000,2000.000,5.000,PEG,", 0) == 0, frames[1].c_str());
    }
    QVERIFY(p.said("Prepare the Quarn Total Station for the transfer. Make sure"));
    QVERIFY(p.said("Transfer complete."));
    QCOMPARE(p.dialogs.uploadOptionsFor,
             (std::vector<std::string>{"VX-H (RaptorB)", "PX-M (RaptorB)"}));
    // The chosen instrument is kept in the PC To Data Recorder dialog state. The last check shows
    // it is offered again next time.
    QCOMPARE(p.settings.dialog(frontend::DialogPurpose::PcToDataRecorder).instrument,
             std::string("VX-A"));
    {
        linvale::test::SimulatedInstrument instrument;
        ::setenv("LINVALE_PORT_COM1", instrument.path().c_str(), 1);
        p.dialogs.uploadEntry = "VX-D";
        // collect makes the instrument gather the incoming text. QTRY_COMPARE then polls it until
        // the expected line has arrived.
        instrument.collect();
        p.window->trigger(command::kPcToRecorder);
        // Here easting 2000 comes first, in the job's ENZ order, with four decimals and a CRLF
        // ending.
        QTRY_COMPARE(instrument.collected(), std::string("7,2000.0000,1000.0000,5.0000,PEG\r\n"));
        instrument.stop();
    }
    ::unsetenv("LINVALE_PORT_COM1");
    // The second upload was offered VX-A, the entry stored after the first upload.
    QCOMPARE(p.dialogs.uploadOffers.back().second, std::string("VX-A"));
}

// View > Plan: the calculated points and the station's lines; a click on a
// point selects its record, selected records are marked, an appended point
// appears, and the plan goes to PDF and SVG at a scale.
void MainWindowTest::planFollowsTheJob() {
    Program p;
    const std::string file = p.path("site.lvj");
    writeFile(file, kJobFile);
    p.window->openRecentJob(file);
    QCOMPARE(p.openJobs(), 1);
    p.window->trigger(command::kPlanView);
    auto* plan = p.window->findChild<PlanWindow*>();
    QVERIFY(plan != nullptr);
    const frontend::plan::Plan& shown = plan->view().plan();
    QCOMPARE(shown.points.size(), std::size_t{3});  // 1, 2 and the shot 3
    // The one station record yields two segments, and the first point, 1, is flagged as the
    // station.
    QCOMPARE(shown.segments.size(), std::size_t{2});
    QVERIFY(shown.points[0].station);
    // A second Plan View brings back the same window instead of opening another plan.
    p.window->trigger(command::kPlanView);
    QCOMPARE(p.window->findChildren<PlanWindow*>().size(), qsizetype{1});

    JobWindow* job = p.window->window(0);
    // The view's signal is emitted directly, carrying the record of point 3. The job view's
    // current row follows to that record.
    Q_EMIT plan->view().pointClicked(shown.points[2].record);
    QCOMPARE(job->view().currentRow(), shown.points[2].record);

    // A new MP point 9 is inserted through the same routine as a user's insertion. The plan
    // updates on its own, so QTRY_COMPARE waits for the fourth point.
    SurveyRecord extra = frontend::newRecord(LV_SC_MP);
    platform::copyField(extra.PtNum, "9");
    extra.Northing = 1050;
    extra.Easting = 1080;
    extra.Elev = 100;
    InsertRun run;
    QVERIFY(insertNewRecord(job->document(), job->view(), extra, LV_SC_MP, run) >= 0);
    QTRY_COMPARE(plan->view().plan().points.size(), std::size_t{4});

    // A fixed size and a zoom to extents give the grab and the exports a known framing.
    plan->parentWidget()->resize(640, 480);
    plan->view().zoomToExtents();
    // The PNG grab is saved among the test's artefacts; it is not compared with anything.
    QVERIFY(QDir().mkpath(artefactFolder()));
    QVERIFY(plan->grab().save(artefactFolder() + QStringLiteral("/plan.png")));
    QVERIFY(plan->exportPdf(QString::fromStdString(p.path("plan.pdf")), 500));
    QVERIFY(plan->exportSvg(QString::fromStdString(p.path("plan.svg")), 500));
    const std::string pdf = readFile(p.path("plan.pdf"));
    QVERIFY(pdf.rfind("%PDF", 0) == 0);
    const std::string svg = readFile(p.path("plan.svg"));
    std::size_t circles = 0;
    // Each "<circle" in the SVG is one drawn point. Four are expected, points 1, 2, 3 and the new
    // 9, and the label of 9 is checked as well.
    for (std::size_t at = svg.find("<circle"); at != std::string::npos;
         at = svg.find("<circle", at + 1)) {
        ++circles;
    }
    QCOMPARE(circles, std::size_t{4});
    QVERIFY(svg.find(">9</text>") != std::string::npos);
    // No .part file is left beside the PDF once the export has succeeded.
    QVERIFY(!fs::exists(p.path("plan.pdf.part")));
    // The plan closes with its job.
    job->closeWithoutAsking();
    QTRY_VERIFY(p.window->findChildren<PlanWindow*>().isEmpty());
}

// Tools > COGO: enabled with a job, one dialog per tool titled with the
// job, shown again by its command, renamed with the job, closed with it.
void MainWindowTest::cogoToolsOnePerProgram() {
    Program p;
    QVERIFY(!p.window->action(command::kIntersection)->isEnabled());
    const std::string file = p.path("site.lvj");
    writeFile(file, kJobFile);
    p.window->openRecentJob(file);
    // Intersection is triggered twice. The second time shows the existing dialog, so four triggers
    // leave three dialogs.
    for (const int id : {command::kPointDirectionDistance, command::kPointToPointInverse,
                         command::kIntersection, command::kIntersection}) {
        p.window->trigger(id);
    }
    const auto tools = p.window->findChildren<CogoToolDialog*>();
    QCOMPARE(tools.size(), qsizetype{3});
    auto* inverse = p.window->findChild<InverseDialog*>();
    QVERIFY(inverse != nullptr && inverse->isVisible());
    QCOMPARE(inverse->windowTitle(), QStringLiteral("Point to Point Inverse [site.lvj]"));
    // Save As to a new name retitles the tool dialog that is already open.
    p.dialogs.files = {app::test::chosen(p.path("renamed.lvj"), 1)};
    p.window->trigger(command::kSaveJobAs);
    QCOMPARE(inverse->windowTitle(), QStringLiteral("Point to Point Inverse [renamed.lvj]"));
    // Closing the job window without the save question also closes its tools. The check polls
    // until they are gone.
    p.window->window(0)->closeWithoutAsking();
    QTRY_VERIFY(p.window->findChildren<CogoToolDialog*>().isEmpty());
}

void MainWindowTest::tooManyJobs() {
    // The fixture is built with 1. After the first New Job, the refusals that follow show that no
    // slot is left.
    Program p(1);
    p.window->trigger(command::kNewJob);
    QCOMPARE(p.openJobs(), 1);
    p.host.messages.clear();
    // Each command that would take a slot answers with exactly one too-many-jobs message and opens
    // nothing.
    for (const int id : {command::kNewJob, command::kOpenJob, command::kImportJob}) {
        p.window->trigger(id);
        QCOMPARE(p.host.messages.size(), std::size_t{1});
        QCOMPARE(p.host.messages.back(), std::string(text::kTooManyJobs.text));
        p.host.messages.clear();
    }
    QVERIFY2(p.dialogs.fileRequests.empty(), "no dialog opens without a free slot");
    QCOMPARE(p.openJobs(), 1);
}

void MainWindowTest::openJobAndTheRecentList() {
    Program p;
    // The name contains a space, so the path must be passed whole for the job to open.
    const std::string file = p.path("Site A.lvj");
    writeFile(file, kJobFile);
    p.open(file);
    QCOMPARE(p.openJobs(), 1);
    // The seven lines of kJobFile open as five records.
    QCOMPARE(p.active().recordCount, 5);
    // A job opened from its own file has kind 1; a new job has the Save As kind until it is saved.
    QCOMPARE(p.active().kind, 1);
    QVERIFY(!p.active().modified);
    QVERIFY2(p.active().table != nullptr, "the job is calculated as it opens");
    // The file heads the recent list, and the status bar shows its full path.
    QCOMPARE(p.settings.recentJobs.entries[0], file);
    QCOMPARE(p.window->statusText(), QString::fromStdString(file));
    JobWindow* w = p.window->window(p.window->jobs().active());
    QCOMPARE(w->model().rowCount(), 5);
    // Row 4 shows the side shot to point 3 with its code. The third cell is the display text the
    // model makes from the record.
    const frontend::RowCells shot{"Side Shot", "3", "1' 6\"", "TREE"};
    QCOMPARE(w->model().cells(4), shot);

    // Opening it again shows its window; it is not loaded twice.
    p.open(file);
    QCOMPARE(p.openJobs(), 1);

    // A recent job whose file is gone.
    p.window->openRecentJob(p.path("gone.lvj"));
    // A missing recent file is reported by its full path, and the open jobs stay as they were.
    QVERIFY(p.said("File \"" + p.path("gone.lvj") + "\" does not exist."));
    QCOMPARE(p.openJobs(), 1);
    // The list is kept in the store at once.
    QCOMPARE(frontend::loadRecentJobs(*p.profile).entries[0], file);
}

void MainWindowTest::failedAndEmptyLoadsReleaseTheSlot() {
    Program p;
    // A single CO line: the file reads, but holds no data.
    writeFile(p.path("empty.lvj"), "CO,Dist Units: Metres\r\n");
    // A job in decimal degrees fails to load with the opening error.
    writeFile(p.path("decimal.lvj"), "CO,Angle Units: Dec. Deg.\r\nMP,1,,1,2,3,\r\n");
    struct Case {
        std::string file;
        const char* message;
    };
    // Each case pairs a file with the message it must produce. missing.lvj is never written, so
    // that file does not exist at all.
    const Case cases[] = {
        {p.path("empty.lvj"), text::kNoData.text},
        {p.path("decimal.lvj"), text::kErrorOpening.text},
        {p.path("missing.lvj"), text::kErrorOpening.text},
    };
    // All cases run in the same program, so each one also shows that the failure before it left
    // nothing behind.
    for (const Case& c : cases) {
        p.host.messages.clear();
        p.open(c.file);
        QVERIFY2(p.said(c.message), c.file.c_str());
        QCOMPARE(p.openJobs(), 0);
        QVERIFY2(coreSlotEmpty(0), "a failed load deletes the core job");
        QVERIFY2(p.settings.recentJobs.entries[0].empty(), "only a job that opened is recent");
    }
}

void MainWindowTest::importTargetCheck() {
    Program p;
    // The target name is cut at the first dot: a.b.raw imports as a.lvj in the data folder.
    const std::string source = p.path("a.b.raw");
    writeFile(source, "CO,Dist Units: Metres\r\nMP,7,,1,2,3,X\r\n");
    const int rawType = frontend::filterTypeIndex(frontend::DialogFilter::ImportJob, "Quarn Raw");
    p.dialogs.files.push_back(app::test::chosen(source, rawType));
    p.window->trigger(command::kImportJob);
    const std::string target = p.settings.dataDirectory + "/a.lvj";
    QCOMPARE(p.active().path, target);
    QVERIFY(fs::exists(target));
    // The job file is written, yet the job is not marked as opened from a job file.
    QVERIFY(!p.active().openedAsJob);
    QCOMPARE(p.settings.recentJobs.entries[0], target);

    // The target exists and is open: No gives a "noname" job.
    p.host.answers = {ui::Answer::No};
    // The same import meets its target already open. The scripted No keeps that job and imports
    // under a noname name, so two jobs are open.
    p.dialogs.files.push_back(app::test::chosen(source, rawType));
    p.window->trigger(command::kImportJob);
    QVERIFY(p.said(text::kTargetOpen.text));
    QCOMPARE(p.active().title, std::string("noname00.lvj"));
    QCOMPARE(p.openJobs(), 2);

    // Cancel returns to the dialog; Yes closes the open job and imports again.
    p.host.messages.clear();
    // Answers are used in order. Cancel returns to the file dialog, which takes the second pushed
    // choice; Yes then closes the job at the target and imports again.
    p.host.answers = {ui::Answer::Cancel, ui::Answer::Yes};
    p.dialogs.files.push_back(app::test::chosen(source, rawType));
    p.dialogs.files.push_back(app::test::chosen(source, rawType));
    const std::size_t asked = p.dialogs.fileRequests.size();
    p.window->trigger(command::kImportJob);
    // One command makes two file requests: one before the Cancel and one after it.
    QCOMPARE(p.dialogs.fileRequests.size(), asked + 2);
    QCOMPARE(p.openJobs(), 2);
    QCOMPARE(p.active().path, target);
    // A non-negative result from holding shows that the noname job is still open.
    QVERIFY2(p.window->jobs().holding(p.settings.dataDirectory + "/noname00.lvj") >= 0,
             "only the job of the target was closed");
}

void MainWindowTest::preInstalledSetsBothWays() {
    Program p;
    // For this test the data folder is placed under the fixture's home.
    p.settings.dataDirectory = p.home + "/linvale/data";
    fs::create_directories(p.settings.dataDirectory);
    const int importType =
        frontend::filterTypeIndex(frontend::DialogFilter::ImportJob, "VX-H Pre-Installed Software");
    QVERIFY(importType > 0);

    // A file that is no set: the program's message, no job.
    writeFile(p.path("field.qjb"), "x");
    // A one-byte file is not a complete set. The import stops with the program's message, and the
    // core slot is empty again.
    p.dialogs.files.push_back(app::test::chosen(p.path("field.qjb"), importType));
    p.window->trigger(command::kImportJob);
    QVERIFY(p.said(std::string(frontend::kIncompletePreInstalled)));
    QCOMPARE(p.openJobs(), 0);
    QVERIFY(coreSlotEmpty(0));

    // The job's coordinates into a new set named up to the file name's dot.
    writeFile(p.path("a.lvj"), kJobFile);
    p.open(p.path("a.lvj"));
    // Calculate first, so the side shot at index 4 has coordinates to compare after the round
    // trip.
    p.window->trigger(command::kCalculate);
    SurveyRecord shot{};
    GetDataFromCont(p.window->jobs().active(), 4, &shot);
    p.host.messages.clear();
    // site.card.qcd names the set SITE, the name up to its first dot in capitals. The set is made
    // of five files with different extensions.
    p.dialogs.files = {app::test::chosen(
        p.path("site.card.qcd"),
        frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "VX-H Pre-Installed DB"))};
    p.window->trigger(command::kExportJob);
    QVERIFY(p.said(text::kExportComplete.text));
    for (const char* extension : {".QJB", ".QRW", ".QCD", ".QCP", ".QCC"}) {
        QVERIFY2(fs::exists(p.path("SITE") + extension), extension);
    }

    // And back as a job: the points come back, the raw text goes with the
    // downloads.
    p.host.messages.clear();
    // Importing the set back from its QCP file opens a second job.
    p.dialogs.files = {app::test::chosen(p.path("SITE.QCP"), importType)};
    p.window->trigger(command::kImportJob);
    QCOMPARE(p.openJobs(), 2);
    const int slot = p.window->jobs().active();
    bool found = false;
    for (int i = 0; i < p.active().recordCount; ++i) {
        SurveyRecord r{};
        GetDataFromCont(slot, i, &r);
        if (r.SC == LV_SC_UP && std::string(r.PtNum) == shot.PtNum) {
            found = true;
            // The tolerance is half a unit in the fourth decimal, so the coordinates must agree to
            // four decimals.
            QVERIFY(std::abs(r.Northing - shot.Northing) < 0.00005);
            QVERIFY(std::abs(r.Easting - shot.Easting) < 0.00005);
        }
    }
    QVERIFY(found);
    // The raw text made by the import lies at the path downloadRawPath gives for the job's path.
    const fs::path raw = frontend::downloadRawPath(p.active().path);
    QVERIFY(fs::exists(raw));

    // An export the set refuses shows the set's text and changes nothing.
    const auto before = fs::last_write_time(p.path("SITE.QCD"));
    JobSettings& settings = p.window->jobs()[slot].settings;
    // With this zero_va value, the set refuses the export.
    settings.zero_va = 3;
    p.host.messages.clear();
    p.dialogs.files = {app::test::chosen(
        p.path("SITE.QCD"),
        frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "VX-H Pre-Installed DB"))};
    p.window->trigger(command::kExportJob);
    QVERIFY(p.said("Conversion failed. The Pre-Inslalled Export cannot be performed."));
    // The file's write time is unchanged, so the refused export did not touch the set.
    QCOMPARE(fs::last_write_time(p.path("SITE.QCD")), before);
}

void MainWindowTest::fieldDatabasesBothWays() {
    Program p;
    p.settings.dataDirectory = p.home + "/linvale/data";
    fs::create_directories(p.settings.dataDirectory);
    writeFile(p.path("a.lvj"), kJobFile);
    p.open(p.path("a.lvj"));
    // After the calculation, record 4 is the side shot to point 3, with coordinates.
    p.window->trigger(command::kCalculate);
    SurveyRecord shot{};
    GetDataFromCont(p.window->jobs().active(), 4, &shot);
    QCOMPARE(std::string(shot.PtNum), std::string("3"));

    // The job's coordinates into a new RaptorB database.
    const std::string base = p.path("SITE");
    // Exporting to SITE.DBM writes a database of six files that share the base name.
    p.dialogs.files = {app::test::chosen(
        base + ".DBM",
        frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "RaptorB Database"))};
    p.window->trigger(command::kExportJob);
    QVERIFY(p.said(text::kExportComplete.text));
    for (const char* extension : {".DBM", ".DBC", ".DPI", ".DII", ".DTI", ".DCI"}) {
        QVERIFY2(fs::exists(base + extension), extension);
    }

    // And back as a job in the same units: the points come back, the raw
    // text goes with the downloads.
    p.settings.defaultJob.dist_unit = 'M';
    p.host.messages.clear();
    // The default units are set to metres, the units of the exported job, so the coordinates come
    // back exactly equal.
    p.dialogs.files = {app::test::chosen(
        base + ".DBM",
        frontend::filterTypeIndex(frontend::DialogFilter::ImportJob, "RaptorB Database"))};
    p.window->trigger(command::kImportJob);
    QCOMPARE(p.openJobs(), 2);
    const int slot = p.window->jobs().active();
    bool found = false;
    for (int i = 0; i < p.active().recordCount; ++i) {
        SurveyRecord r{};
        GetDataFromCont(slot, i, &r);
        if (std::string(r.PtNum) == "3") {
            found = true;
            QCOMPARE(r.Northing, shot.Northing);
            QCOMPARE(r.Easting, shot.Easting);
        }
    }
    QVERIFY(found);
    const fs::path raw = frontend::downloadRawPath(p.active().path);
    // The raw text goes to the download folder beside the data folder. No .raw file appears next
    // to the job.
    QCOMPARE(raw.parent_path(), fs::path(p.home + "/linvale/download"));
    QVERIFY(fs::exists(raw));
    QVERIFY(!fs::exists(fs::path(p.active().path).replace_extension(".raw")));

    // A damaged database: the program's message, no job, no file.
    p.host.messages.clear();
    // Plain text in a .DBM file is a damaged database for the RaptorA entry, and the import ends
    // with the program's message.
    writeFile(p.path("BAD.DBM"), "not a database");
    p.dialogs.files = {app::test::chosen(
        p.path("BAD.DBM"),
        frontend::filterTypeIndex(frontend::DialogFilter::ImportJob, "RaptorA Database"))};
    p.window->trigger(command::kImportJob);
    QVERIFY(p.said(std::string(frontend::kIncompleteDatabase)));
    QCOMPARE(p.openJobs(), 2);
    // Neither spelling of the name exists, so no job file was made for the damaged database.
    QVERIFY(!fs::exists(p.settings.dataDirectory + "/BAD.lvj"));
    QVERIFY(!fs::exists(p.settings.dataDirectory + "/bad.lvj"));
}

void MainWindowTest::asciiImportCountsInvalidLines() {
    Program p;
    // The first line has five fields. The second has only two and is the one counted invalid.
    writeFile(p.path("points.asc"), "101,500.5,300.25,12.5,TREE\r\n102,600.0\r\n");
    const int ascii =
        frontend::filterTypeIndex(frontend::DialogFilter::ImportJob, "ASCII Coordinate");
    p.dialogs.files.push_back(app::test::chosen(p.path("points.asc"), ascii));
    p.window->trigger(command::kImportJob);
    QVERIFY(p.said("Found 1 invalid record(s) in the ASCII file."));
    // Despite the invalid line, the job opens with two records.
    QCOMPARE(p.active().recordCount, 2);
}

void MainWindowTest::failedSaveKeepsTheJobOpen() {
    Program p;
    p.window->trigger(command::kNewJob);
    const int slot = p.window->jobs().active();
    // A folder that is a file: the job cannot be written there.
    writeFile(p.path("not-a-folder"), "x");
    // A path whose parent is a plain file cannot be created, so every save to it fails.
    const std::string nowhere = p.path("not-a-folder/job.lvj");
    p.dialogs.files.push_back(app::test::chosen(nowhere, 1));
    p.window->trigger(command::kSaveJob);  // a new job is saved through Save As
    QVERIFY(p.said(text::kErrorSaving.text));
    // The failed save leaves the job modified, so its changes are not lost.
    QVERIFY(p.active().modified);
    QCOMPARE(p.active().title, std::string("job00.lvj"));  // the name changes only after a save
    QCOMPARE(p.active().kind, kSaveAsKind);

    // Closing: Yes to saving, the save fails again, the window stays.
    p.host.answers = {ui::Answer::Yes};
    // Closing asks about saving. Yes leads to the Save As dialog with the same bad path, the save
    // fails, and the window stays open.
    p.dialogs.files.push_back(app::test::chosen(nowhere, 1));
    p.window->window(slot)->close();
    QCOMPARE(p.openJobs(), 1);
    QVERIFY(p.window->window(slot) != nullptr);
    // And the program does not close either.
    p.host.answers = {ui::Answer::Yes};
    p.dialogs.files.push_back(app::test::chosen(nowhere, 1));
    // QWidget::close returns false when the close is refused, here because the job's save failed.
    QVERIFY(!p.window->close());
    QCOMPARE(p.openJobs(), 1);
}

void MainWindowTest::saveAsTakesTheNameAfterTheSave() {
    Program p;
    p.window->trigger(command::kNewJob);
    const std::string file = p.path("Road 7.lvj");
    p.dialogs.files.push_back(app::test::chosen(file, 1));
    p.window->trigger(command::kSaveJobAs);
    QCOMPARE(p.active().path, file);
    QCOMPARE(p.active().title, std::string("Road 7.lvj"));
    // After a successful Save As the job has kind 1 and is no longer modified.
    QCOMPARE(p.active().kind, 1);
    QVERIFY(!p.active().modified);
    // The written file holds the CO note that New Job created.
    QVERIFY(readFile(file).find("CO,Created on ") != std::string::npos);
    QCOMPARE(p.window->window(p.window->jobs().active())->windowTitle(),
             QStringLiteral("Browser - Road 7.lvj"));
    QCOMPARE(p.window->statusText(), QString::fromStdString(file));
    // Save writes in place now.
    p.dialogs.fileRequests.clear();
    p.window->trigger(command::kSaveJob);
    // No file dialog appears, because the job now has its own path.
    QVERIFY(p.dialogs.fileRequests.empty());
}

void MainWindowTest::exportOntoOpenJobs() {
    Program p;
    const std::string a = p.path("a.lvj");
    const std::string b = p.path("b.lvj");
    writeFile(a, kJobFile);
    writeFile(b, kJobFile);
    // b is opened first and a last, so a is the active job that the commands below work on.
    p.open(b);
    p.open(a);
    const int rawType = frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "Quarn Raw");
    const int sdrType =
        frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "SDR2x Format");

    // Onto the other open job's file, or the own file in another format: refused.
    p.dialogs.files = {app::test::chosen(b, rawType), app::test::chosen(a, sdrType), std::nullopt};
    p.window->trigger(command::kExportJob);
    QCOMPARE(p.host.messages.size(), std::size_t{2});
    // Each refusal message is the path followed by the already-open text.
    QCOMPARE(p.host.messages[0], b + text::kAlreadyOpen.text);
    QCOMPARE(p.host.messages[1], a + text::kAlreadyOpen.text);
    QCOMPARE(readFile(b), std::string(kJobFile));  // nothing was written

    // The job's own raw text, whole, onto its own file: allowed.
    p.host.messages.clear();
    // Exporting in the job's own format onto its own file is accepted.
    p.dialogs.files = {app::test::chosen(a, rawType)};
    p.window->trigger(command::kExportJob);
    QVERIFY(p.said(text::kExportComplete.text));

    // Save As onto the other job's file is refused the same way.
    p.host.messages.clear();
    // The refused Save As leaves the job on its old path, and the empty choice cancels the
    // repeated dialog.
    p.dialogs.files = {app::test::chosen(b, 1), std::nullopt};
    p.window->trigger(command::kSaveJobAs);
    QCOMPARE(p.host.messages.at(0), b + text::kAlreadyOpen.text);
    QCOMPARE(p.active().path, a);
}

void MainWindowTest::exportRecalculatesFirstAndStopsOnFailure() {
    Program p;
    const std::string a = p.path("a.lvj");
    writeFile(a, kJobFile);
    p.open(a);
    const int slot = p.window->jobs().active();
    SurveyRecord shot{};
    GetDataFromCont(slot, 4, &shot);
    // The side shot gets a new slope distance of 50. updateRecord marks the job as needing a
    // calculation and enables Calculate.
    shot.SD = 50.0;
    edits::updateRecord({p.window->jobs(), slot, &p.window->window(slot)->model()}, 4, shot);
    QVERIFY(p.active().needsRecalculation);
    QVERIFY(p.window->action(command::kCalculate)->isEnabled());

    // The calculation log cannot be written: the export stops, the flag stays.
    LinvaleDll_SetCalcLogPath(p.path("not-a-folder/reproc.txt").c_str());
    // The log path now runs through a plain file, so the calculation cannot write its log.
    writeFile(p.path("not-a-folder"), "x");
    const int sdrType =
        frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "SDR2x Format");
    const std::string out = p.path("out.sdr");
    p.dialogs.files = {app::test::chosen(out, sdrType)};
    p.window->trigger(command::kExportJob);
    // First the user is told a calculation must come first; then the calculation error ends the
    // command without an output file.
    QVERIFY(p.said(text::kRecalculateBeforeExport.text));
    QVERIFY(p.said(text::kErrorCalculating.text));
    QVERIFY(!fs::exists(out));
    QVERIFY(p.active().needsRecalculation);

    // The log path is set back to the window's own reprocess log, so the second attempt can
    // calculate.
    LinvaleDll_SetCalcLogPath(p.window->reprocessLog().c_str());
    p.host.messages.clear();
    p.dialogs.files = {app::test::chosen(out, sdrType)};
    p.window->trigger(command::kExportJob);
    QVERIFY(p.said(text::kExportComplete.text));
    QVERIFY(!p.active().needsRecalculation);
    QVERIFY(fs::exists(out));
    SurveyRecord calculated{};
    GetDataFromCont(slot, 4, &calculated);
    // The expected 1050 is the station's 1000 plus the new distance of 50, the shot lying level
    // and due east of the station.
    QVERIFY2(std::abs(calculated.Easting - 1050.0) < 1e-6, "exported from new coordinates");
}

void MainWindowTest::exportRefusalsAndCompatibilityWarning() {
    Program p;
    std::string job = kJobFile;
    // 23 is the length of "CO,Angle Units: Degrees", so the whole line becomes the Mils 6000 line.
    job.replace(job.find("CO,Angle Units: Degrees"), 23, "CO,Angle Units: Mils 6000");
    // A point named A7, which is not a number, is appended for the compatibility list.
    job += "MP,A7,,5.0000,5.0000,5.0000,\r\n";
    writeFile(p.path("mils.lvj"), job);
    p.open(p.path("mils.lvj"));
    const int tds = frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "TDS Format");
    p.dialogs.files = {app::test::chosen(p.path("out.rw5"), tds)};
    p.window->trigger(command::kExportJob);
    // The TDS export is refused with its message and writes no file.
    QVERIFY(p.said("The TDS Export cannot be performed."));
    QVERIFY(!fs::exists(p.path("out.rw5")));
    // TDS takes numbers only: A7 is listed, and Cancel abandons the export.
    QCOMPARE(p.dialogs.warnings.size(), std::size_t{1});
    QVERIFY(p.window->action(command::kViewExportLog)->isEnabled());
    // With Cancel answering the warning, the Land Soft export stops without a message or a file.
    // The compatibility list is still written to compchk.txt in the application folder.
    p.dialogs.continueAfterWarning = false;
    const int landSoft =
        frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "Land Soft - Topocomp");
    p.host.messages.clear();
    p.dialogs.files = {app::test::chosen(p.path("out.lds"), landSoft)};
    p.window->trigger(command::kExportJob);
    QVERIFY(p.host.messages.empty());
    QVERIFY(!fs::exists(p.path("out.lds")));
    QVERIFY(fs::exists(fs::path(p.settings.applicationDirectory) / "compchk.txt"));
    // View Upload/Export Log shows the list again.
    p.window->trigger(command::kViewExportLog);
    // The third showing is the list the Land Soft export produced, shown again unchanged.
    QCOMPARE(p.dialogs.warnings.size(), std::size_t{3});
    QCOMPARE(p.dialogs.warnings[2], p.dialogs.warnings[1]);
}

void MainWindowTest::calculateAndTheLog() {
    Program p;
    writeFile(p.path("a.lvj"), kJobFile);
    p.open(p.path("a.lvj"));
    const int slot = p.window->jobs().active();
    // A copy of the side shot is inserted after it, at row 5.
    edits::insertRecord({p.window->jobs(), slot, &p.window->window(slot)->model()}, 5,
                        p.window->window(slot)->model().record(4));
    QCOMPARE(p.window->window(slot)->model().rowCount(), 6);
    QVERIFY(p.active().needsRecalculation);
    p.window->trigger(command::kCalculate);
    QVERIFY(!p.active().needsRecalculation);
    // Calculating clears the flag and disables Calculate, but the job stays modified.
    QVERIFY(p.active().modified);
    QVERIFY(!p.window->action(command::kCalculate)->isEnabled());
    // The log View Reprocess Log opens is the one the calculation wrote.
    p.window->trigger(command::kViewReprocessLog);
    // The scripted dialogs record each file opened for viewing. The single file holds the
    // calculation log's heading.
    QCOMPARE(p.dialogs.opened.size(), std::size_t{1});
    QVERIFY(readFile(p.dialogs.opened[0]).find("Coordinate Calculation Log") != std::string::npos);
    p.window->trigger(command::kProperties);
    // Properties shows a summary for the job, recorded under its title.
    QCOMPARE(p.dialogs.summaries, std::vector<std::string>{"a.lvj"});
}

void MainWindowTest::jobSettingsCommand() {
    using Answer = std::function<void(JobSettings&, int&, int&)>;
    // Each case scripts the settings sheet and the recalculate question, and states the flags and
    // coordinate order expected afterwards.
    struct Case {
        const char* name;
        std::optional<Answer> sheet;               // none: cancelled
        std::optional<ui::Answer> recalculateNow;  // the question, when asked
        bool modified;
        bool needsRecalculation;
        int coordOrder;
    };
    // unchanged confirms the sheet as it is; enz switches the coordinate order to 1.
    const Answer unchanged = [](JobSettings&, int&, int&) {};
    const Answer enz = [](JobSettings& s, int&, int&) { s.coord_order = 1; };
    // A confirmed sheet with no change still leaves the job needing a calculation, without marking
    // it modified.
    const Case cases[] = {
        {"cancelled", std::nullopt, std::nullopt, false, false, 0},
        {"confirmed unchanged", unchanged, std::nullopt, false, true, 0},
        {"changed, calculated later", enz, ui::Answer::No, true, true, 1},
        {"changed, calculated now", enz, ui::Answer::Yes, true, false, 1},
    };
    // Each case gets a fresh program, so answers and flags cannot carry over from one case to the
    // next.
    for (const Case& c : cases) {
        Program p;
        writeFile(p.path("a.lvj"), kJobFile);
        p.open(p.path("a.lvj"));
        p.window->trigger(command::kCalculate);
        const int slot = p.window->jobs().active();
        // Calculate leaves the job modified. Marking the document saved gives every case the same
        // clean start.
        p.window->window(slot)->document().saved();
        QVERIFY(!p.active().needsRecalculation);
        if (c.sheet) {
            p.dialogs.sheetAnswers.push_back(*c.sheet);
        }
        if (c.recalculateNow) {
            p.host.answers = {*c.recalculateNow};
        }
        p.window->trigger(command::kJobSettings);
        QCOMPARE(p.dialogs.settingsRuns, std::vector<std::string>{"sheet Settings for a.lvj"});
        // The question is asked in exactly the cases that script an answer to it.
        QVERIFY2(p.said("Settings for the job have changed") == c.recalculateNow.has_value(),
                 c.name);
        QVERIFY2(p.active().modified == c.modified, c.name);
        QVERIFY2(p.active().needsRecalculation == c.needsRecalculation, c.name);
        QVERIFY2(p.window->action(command::kCalculate)->isEnabled() == c.needsRecalculation,
                 c.name);
        QCOMPARE(p.active().settings.coord_order, c.coordOrder);
        if (c.modified) {
            // The new settings reach the job file with the save.
            p.window->trigger(command::kSaveJob);
            // A second program opens the saved file, showing the order reached the file and not
            // only memory.
            Program again;
            again.open(p.path("a.lvj"));
            QCOMPARE(again.active().settings.coord_order, c.coordOrder);
        }
    }

    // The display choices are the program's: written at once, and every
    // list shows its values again.
    Program p;
    writeFile(p.path("a.lvj"), kJobFile);
    p.open(p.path("a.lvj"));
    const int slot = p.window->jobs().active();
    JobModel& model = p.window->window(slot)->model();
    QCOMPARE(model.valueFormat().distanceMode, 0);
    // The sheet's two integer outputs are the display modes for distance and angle.
    p.dialogs.sheetAnswers.push_back([](JobSettings&, int& distance, int& angle) {
        distance = 1;
        angle = 1;
    });
    p.window->trigger(command::kJobSettings);
    // Both are written to the profile's Input/Display section at once.
    QCOMPARE(p.profile->getInt("Input/Display", "Dist", 0), 1);
    QCOMPARE(p.profile->getInt("Input/Display", "Angle", 0), 1);
    QCOMPARE(model.valueFormat().distanceMode, 1);
    QCOMPARE(model.valueFormat().angleNotation, 1);
    QVERIFY(!p.active().modified);  // not a setting of the job
}

void MainWindowTest::exportSettingsCommands() {
    Program p;
    // The export settings commands and Job Settings all need an open job.
    for (const int id :
         {command::kAsciiSettings, command::kDxfSettings, command::kCivilSoftSettings,
          command::kFbkSettings, command::kJobSettings}) {
        QVERIFY(!p.window->action(id)->isEnabled());
    }
    writeFile(p.path("a.lvj"), kJobFile);
    p.open(p.path("a.lvj"));
    // The option answers are used in the order of the commands that take them: DXF, CivilSoft,
    // FBK.
    p.dialogs.optionAnswers = {
        [](frontend::ExportOptions& o) { o.textHeight = 2.5; },
        [](frontend::ExportOptions& o) { o.civilsoftDecimals = 7; },
        [](frontend::ExportOptions& o) { o.fbk3D = 0; },
    };
    // The ASCII settings take a field list and a precision from this answer.
    p.dialogs.fieldAnswers = {{"PtName|E|N", 3}};
    for (const int id : {command::kAsciiSettings, command::kDxfSettings,
                         command::kCivilSoftSettings, command::kFbkSettings}) {
        p.window->trigger(id);
    }
    // Each command ran once, in trigger order.
    QCOMPARE(p.dialogs.settingsRuns,
             (std::vector<std::string>{"field format 1", "dxf", "civilsoft", "fbk"}));
    QCOMPARE(p.settings.exportOptions.textHeight, 2.5);
    QCOMPARE(p.settings.exportOptions.civilsoftDecimals, 7);
    QCOMPARE(p.settings.exportOptions.fbk3D, 0);
    // The precision of 3 came from the ASCII field answer.
    QCOMPARE(p.settings.exportOptions.precision, 3);
    QCOMPARE(p.profile->getString("ASCII", "Export", ""), std::string("PtName|E|N"));

    // The exports write with them: seven decimals in the CivilSoft file.
    p.window->trigger(command::kCalculate);
    const std::string cin = p.path("a.cin");
    p.dialogs.files = {app::test::chosen(
        cin, frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "Civilsoft Format"))};
    p.window->trigger(command::kExportJob);
    QVERIFY(p.said(text::kExportComplete.text));
    // A control coordinate of 1000 written with seven decimals shows that the CivilSoft option
    // reached the export.
    QVERIFY2(readFile(cin).find("1000.0000000") != std::string::npos, readFile(cin).c_str());
}

void MainWindowTest::findAndPrintCommands() {
    Program p;
    const int ids[] = {command::kFindReplace, command::kPageSetup, command::kPrintPreview,
                       command::kPrintReport, command::kExportReportPdf};
    for (const int id : ids) {
        QVERIFY2(!p.window->action(id)->isEnabled(), "no job is open");
    }
    writeFile(p.path("a.lvj"), kJobFile);
    p.open(p.path("a.lvj"));
    for (const int id : ids) {
        QVERIFY(p.window->action(id)->isEnabled());
    }

    // Find / Replace: one window, working on the active job.
    p.window->trigger(command::kFindReplace);
    FindReplaceDialog* find = p.window->findDialog();
    QVERIFY(find != nullptr && find->isVisible());
    // Searching for the name 3 selects row 4, the side shot to point 3.
    find->nameEdit().setText(QStringLiteral("3"));
    find->find();
    const int slot = p.window->jobs().active();
    QCOMPARE(p.window->window(slot)->view().currentRow(), 4);
    find->close();
    // Triggering Find again brings back the same dialog object instead of making a second one.
    p.window->trigger(command::kFindReplace);
    QCOMPARE(p.window->findDialog(), find);

    // Page Setup keeps the new margins for the program's reports and in the
    // settings; the next program starts with them.
    p.dialogs.pageSetups.push_back([](frontend::PrintSetup& s) { s.topMargin = 1.25; });
    p.window->trigger(command::kPageSetup);
    QCOMPARE(p.dialogs.pageSetupRuns, 1);
    // The margin is read back from the profile with loadPrintSetup, as the next program would read
    // it.
    QCOMPARE(frontend::loadPrintSetup(*p.profile).topMargin, 1.25);

    // The report of the job as a PDF file, with the job's records in it.
    const std::string pdf = p.path("a.pdf");
    p.dialogs.reports.pdf = QString::fromStdString(pdf);
    p.window->trigger(command::kExportReportPdf);
    // One question for the PDF file name, answered with the scripted path.
    QCOMPARE(p.dialogs.reports.pdfQuestions, 1);
    QVERIFY(readFile(pdf).rfind("%PDF", 0) == 0);
    // Print Report goes through the print dialog; cancelled, nothing prints.
    p.dialogs.reports.acceptPrint = false;
    // Print output goes to this path. With the print dialog cancelled, the file does not appear.
    p.dialogs.reports.output = QString::fromStdString(p.path("printed.pdf"));
    p.window->trigger(command::kPrintReport);
    QCOMPARE(p.dialogs.reports.printDialogs, 1);
    QVERIFY(!fs::exists(p.path("printed.pdf")));
    // After Print Preview the output file exists.
    p.window->trigger(command::kPrintPreview);
    QCOMPARE(p.dialogs.reports.previews, 1);
    QVERIFY(fs::exists(p.path("printed.pdf")));
}

void MainWindowTest::closeAsksAboutChanges() {
    struct Case {
        ui::Answer answer;
        bool closed;
        bool saved;
    };
    // Cancel keeps the job, No closes it without writing, and Yes closes it and writes the file.
    const Case cases[] = {
        {ui::Answer::Cancel, false, false},
        {ui::Answer::No, true, false},
        {ui::Answer::Yes, true, true},
    };
    for (const Case& c : cases) {
        Program p;
        writeFile(p.path("a.lvj"), kJobFile);
        p.open(p.path("a.lvj"));
        const int slot = p.window->jobs().active();
        SurveyRecord note{};
        GetDataFromCont(slot, 0, &note);
        // Writing record 0 back unchanged still marks the job modified, which is what makes the
        // close ask.
        edits::updateRecord({p.window->jobs(), slot, nullptr}, 0, note);
        p.host.answers = {c.answer};
        p.window->window(slot)->close();
        // The question names the job by its title.
        QVERIFY(p.said("Do you wish to save a.lvj?"));
        QCOMPARE(p.openJobs(), c.closed ? 0 : 1);
        // A closed job frees its core slot as well; a kept job still holds it.
        QCOMPARE(coreSlotEmpty(slot), c.closed);
        QCOMPARE(p.window->editor() == nullptr, c.closed);
        // The file differs from kJobFile only in the case where Yes saved it.
        QCOMPARE(readFile(p.path("a.lvj")) != std::string(kJobFile), c.saved);
    }
}

void MainWindowTest::programAndCommandLineAgree_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("format");  // linvale-cli's name
    QTest::addColumn<QString>("dialogEntry");
    // Each row gives a sample file in the source tree's samples folder, the command line's format
    // name, and the matching Import Job dialog entry.
    QTest::newRow("raw") << "topo.raw"
                         << "raw"
                         << "Quarn Raw";
    QTest::newRow("rc1") << "survey.rc1"
                         << "rc1"
                         << "RC-1 All";
    QTest::newRow("vxa") << "survey.vxa"
                         << "vxa"
                         << "VX-A Format";
    QTest::newRow("vxb") << "survey.vxb"
                         << "vxb"
                         << "VX-B Format";
    QTest::newRow("vxc") << "survey.vxc"
                         << "vxc"
                         << "VX-C Format";
    QTest::newRow("vxg") << "internal.001"
                         << "vxg-internal"
                         << "VX-G Internal Data";
}

// The program's Import Job and Export Job write the bytes linvale-cli writes.
void MainWindowTest::programAndCommandLineAgree() {
    QFETCH(QString, sample);
    QFETCH(QString, format);
    QFETCH(QString, dialogEntry);
    Program p;
    // SOURCE_DATE_EPOCH is the usual convention for a fixed time in generated output. It is set so
    // that anything the two writers stamp with a time can still match byte for byte.
    qputenv("SOURCE_DATE_EPOCH", "1797000000");
    const std::string source = std::string(LINVALE_SOURCE_DIR) + "/samples/" + sample.toStdString();
    // cli runs the command-line tool in process, with empty input and captured output and error
    // streams. A nonzero status reports the error text.
    auto cli = [&](const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        std::istringstream in;
        const int status = cli::run(args, in, out, err, false);
        QVERIFY2(status == 0, err.str().c_str());
    };
    const std::string cliJob = p.path("cli.lvj");
    // The command-line import is written without calculating, so the two job files can be compared
    // directly.
    cli({"import", source, "--format", format.toStdString(), "-o", cliJob, "--no-calc"});

    const int type =
        frontend::filterTypeIndex(frontend::DialogFilter::ImportJob, dialogEntry.toStdString());
    QVERIFY(type > 0);
    p.dialogs.files.push_back(app::test::chosen(source, type));
    p.window->trigger(command::kImportJob);
    QCOMPARE(p.openJobs(), 1);
    // The two job files must be identical, byte for byte.
    QCOMPARE(readFile(p.active().path), readFile(cliJob));

    // Export Job from the same job file: the SDR file names itself, so both
    // are called OUT.SDR, in two folders.
    p.window->window(p.window->jobs().active())->close();
    // Both exports start from the command line's job file, so they share one input.
    p.open(cliJob);
    QCOMPARE(p.openJobs(), 1);
    fs::create_directories(p.path("program"));
    fs::create_directories(p.path("cli"));
    const int sdr = frontend::filterTypeIndex(frontend::DialogFilter::ExportJob, "SDR2x Format");
    p.dialogs.files = {app::test::chosen(p.path("program/out.sdr"), sdr)};
    p.window->trigger(command::kExportJob);
    QVERIFY(fs::exists(p.path("program/out.sdr")));
    p.window->window(p.window->jobs().active())->close();  // the command line's turn
    cli({"export", cliJob, "--format", "sdr", "-o", p.path("cli/out.sdr")});
    const std::string programSdr = readFile(p.path("program/out.sdr"));
    const std::string cliSdr = readFile(p.path("cli/out.sdr"));
    QVERIFY(programSdr == cliSdr);
    // The variable is removed so that later tests run with the real time.
    qunsetenv("SOURCE_DATE_EPOCH");
}

// QTEST_MAIN supplies main: it creates the Qt application the window needs and runs every test
// slot.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
