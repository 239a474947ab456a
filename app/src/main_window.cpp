/*
 * Hosts the program's jobs as MDI children and runs every menu command. Each core job slot has a
 * JobSlot in m_jobs, at most one JobWindow in m_windows, one plan in m_plans, and may be the
 * target of a COGO dialog in m_cogo; the single record editor shows the current record of the
 * active job. Commands first check the editor's pending record, then run dialogs through
 * ProgramDialogs and core library calls, often inside runOperation, whose result afterLoad turns
 * into messages and cleanup. After changes, updateCaptions and updateActions read the active slot
 * to retitle windows and enable commands.
 */
#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cogo_dialogs.h"
#include "commands.h"
#include "linvale/frontend/compat_log.h"
#include "linvale/frontend/database_routing.h"
#include "linvale/frontend/export_routing.h"
#include "linvale/frontend/file_errors.h"
#include "linvale/frontend/import_routing.h"
#include "linvale/frontend/name_check.h"
#include "linvale/frontend/record_forms.h"
#include "linvale/frontend/settings_rules.h"
#include "linvale/platform/text.h"
#include "plan_window.h"
#include "qt_host.h"
#include "record_edits.h"
#include "report_printer.h"
#include "texts.h"

namespace linvale::app {

namespace fs = std::filesystem;
using frontend::DialogFilter;
using frontend::DialogPurpose;

namespace {

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// A command of the job menu: its text, its status-bar prompt and, where it
// has one, its shortcut.
struct CommandInfo {
    int id;
    // Menu text, optionally followed by a tab and the shortcut text; createActions splits the two.
    const char* text;
    const char* prompt;
};

// Each command id here gets one QAction in createActions; the order of the menus and the toolbar
// is set separately in createMenus and createToolBar.
constexpr CommandInfo kCommands[] = {
    {command::kNewJob, "&New Job...\tCtrl+N", "Create a new job"},
    {command::kOpenJob, "&Open Job...\tCtrl+O", "Open an existing job"},
    {command::kSaveJob, "&Save Job\tCtrl+S", "Save the active job"},
    {command::kSaveJobAs, "Save Job &As...\tCtrl+A", "Save the active job with a new name"},
    {command::kImportJob, "&Import Job...\tCtrl+I", "Import a file into a new job"},
    {command::kExportJob, "E&xport Job...\tCtrl+E", "Export the active job to another format"},
    {command::kPageSetup, "Pa&ge Setup...\tCtrl+G", "Change the printing options"},
    {command::kPrintPreview, "Print P&review...\tCtrl+R", "Display full pages"},
    {command::kPrintReport, "&Print Report...\tCtrl+P", "Print the active job"},
    {command::kExportReportPdf, "Export Report as P&DF...",
     "Write the report of the active job to a PDF file"},
    {command::kProperties, "P&roperties...", "Show the summary of the active job"},
    {command::kPlanView, "&Plan", "Show the plan of the active job"},
    {command::kExit, "E&xit", "Quit the application"},
    {command::kDeleteRecord, "&Delete Record", "Delete the selected records"},
    {command::kUndeleteRecord, "&Undelete Record", "Undelete the selected records"},
    {command::kInsertRecord, "&Insert Record...\tShift+Ins", "Insert a record"},
    {command::kAppendRecord, "&Append Record", "Append a record"},
    {command::kFindReplace, "&Find/Replace Record", "Find and replace in the records"},
    {command::kRecorderToPc, "&Data Recorder To PC...", "Download from a data recorder"},
    {command::kPcToRecorder, "&PC To DataRecorder...", "Upload coordinates to a data recorder"},
    {command::kCommSettings, "&Comm Settings...", "Set the serial port and rate"},
    {command::kCalculate, "&Calculate Coordinates", "Calculate the coordinates of the job"},
    {command::kViewReprocessLog, "&View Reprocess Log", "View the calculation log"},
    {command::kViewExportLog, "View &Upload/Export Log",
     "View the point name log of the last export"},
    {command::kAsciiSettings, "ASCII...", "ASCII export settings"},
    {command::kDxfSettings, "DXF...", "DXF export settings"},
    {command::kCivilSoftSettings, "CivilSoft...", "CivilSoft export settings"},
    {command::kFbkSettings, "SoftDesk Field Book...", "SoftDesk field book export settings"},
    {command::kJobSettings, "&Job Settings...", "Change the settings of the active job"},
    {command::kCodeListTool, "Code &List Tool", "Edit feature code lists"},
    {command::kPointDirectionDistance, "Point &Direction Distance",
     "Compute a point from a direction and a distance"},
    {command::kPointToPointInverse, "&Point to Point Inverse",
     "Direction and distance between two points"},
    {command::kIntersection, "&Intersection", "Intersect lines and circles"},
    {command::kArrangeIcons, "&Arrange Icons", "Arrange the minimised windows"},
    {command::kAbout, "&About Linvale...", "Show the version of Linvale"},
    {command::kHelpContents, "&Help Topics", "Show the help"},
};

// The commands that come with later parts of the program: present, disabled.
constexpr int kNotYet[] = {
    command::kHelpContents,
};

// The COGO tools, one slot each in MainWindow::m_cogo.
constexpr int kCogoTools[] = {command::kPointDirectionDistance, command::kPointToPointInverse,
                              command::kIntersection};

}  // namespace

// m_windows and m_plans get one entry per job slot, so a slot number indexes both directly.
// createActions must run before the menus, the toolbar and updateActions, which all look actions
// up in m_actions.
MainWindow::MainWindow(frontend::ApplicationSettings& settings, frontend::Profile& profile,
                       ProgramDialogs& dialogs)
    : m_settings(settings),
      m_profile(profile),
      m_dialogs(dialogs),
      m_jobs(settings.jobSlots),
      m_windows(static_cast<std::size_t>(settings.jobSlots), nullptr),
      m_plans(static_cast<std::size_t>(settings.jobSlots)),
      m_printSetup(frontend::loadPrintSetup(profile)) {
    setWindowTitle(QStringLiteral("Linvale"));
    m_area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(&m_area);
    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    // m_activeWindow keeps the previous active child, so the handler knows which window was left.
    // Leaving the editor for another child while its record fails the check undoes the switch;
    // otherwise the active job follows the window, a plan window included, and the undo actions
    // follow that job's stack.
    connect(&m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        QMdiSubWindow* left = m_activeWindow;
        m_activeWindow = sub;
        // The user cannot leave an incomplete record for another window.
        if (left != nullptr && left == m_editor && sub != nullptr && sub != m_editor &&
            !m_editor->pendingRecordCheck(true)) {
            // The click that left the editor changes no row either (and
            // says nothing more).
            m_keepingEditor = true;
            // Deferred so the editor is reactivated after this activation has finished.
            // m_keepingEditor tells recordChosen, reached by the same click, to put the editor's
            // row back without running the check a second time.
            QTimer::singleShot(0, this, [this] {
                m_keepingEditor = false;
                if (m_editor != nullptr) {
                    m_area.setActiveSubWindow(m_editor);
                }
            });
            return;
        }
        // A plan window makes its own slot the active job, provided that job still has a window;
        // otherwise the active job stays as it was.
        for (std::size_t slot = 0; slot < m_plans.size(); ++slot) {
            if (sub != nullptr && m_plans[slot] == sub && window(static_cast<int>(slot))) {
                m_jobs.setActive(static_cast<int>(slot));
                m_undo.setActiveStack(&window(static_cast<int>(slot))->document().undoStack());
            }
        }
        if (auto* job = dynamic_cast<JobWindow*>(sub)) {
            const bool changed = m_jobs.active() != job->slot();
            m_jobs.setActive(job->slot());
            m_undo.setActiveStack(&job->document().undoStack());
            // The editor is reloaded only when the active job changed or the editor shows another
            // job's document, so reactivating the same job window keeps what the editor holds.
            if (changed ||
                (m_editor != nullptr && m_editor->editor().document() != &job->document())) {
                showInEditor(*job, job->view().currentRow());
            }
        }
        updateCaptions();
        updateActions();
    });
    // The calculation log goes where View Reprocess Log looks for it.
    std::error_code ec;
    // The folder is made before the log path inside it is handed to the core library; an error in
    // making it is ignored here.
    fs::create_directories(m_settings.applicationDirectory, ec);
    LinvaleDll_SetCalcLogPath(reprocessLog().c_str());
    updateActions();
}

MainWindow::~MainWindow() {
    // The jobs still open are the core library's to free.
    for (int slot = 0; slot < m_jobs.count(); ++slot) {
        if (!m_jobs[slot].free) {
            int err = 0;
            DeleteTheJob(slot, &err);
        }
    }
    LinvaleDll_SetCalcLogPath(nullptr);
}

std::string MainWindow::reprocessLog() const {
    return (fs::path(m_settings.applicationDirectory) / "reproc.txt").string();
}

void MainWindow::createActions() {
    for (const CommandInfo& info : kCommands) {
        // Example: "&New Job..." followed by a tab and "Ctrl+N" becomes the text "&New Job..." and
        // the shortcut "Ctrl+N"; an entry without a tab has no shortcut.
        QString text = QString::fromLatin1(info.text);
        QString shortcut;
        if (const auto tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
            shortcut = text.mid(tab + 1);
            text.truncate(tab);
        }
        auto* action = new QAction(text, this);
        action->setStatusTip(QString::fromLatin1(info.prompt));
        // The command id is kept in the action's data as well as being the key in m_actions.
        action->setData(info.id);
        // Ctrl+G and Ctrl+R are shown in the menu but have no accelerator.
        if (!shortcut.isEmpty() && shortcut != QLatin1String("Ctrl+G") &&
            shortcut != QLatin1String("Ctrl+R")) {
            action->setShortcut(QKeySequence(shortcut));
        }
        m_actions[info.id] = action;
    }
    // Commands that need no argument and no guard connect straight to a member; the others are
    // connected below through lambdas that add the job and editor check or pass the command id.
    const std::pair<int, void (MainWindow::*)()> handlers[] = {
        {command::kNewJob, &MainWindow::newJob},
        {command::kOpenJob, &MainWindow::openJob},
        {command::kImportJob, &MainWindow::importJob},
        {command::kExportJob, &MainWindow::exportJob},
        {command::kViewReprocessLog, &MainWindow::viewReprocessLog},
        {command::kViewExportLog, &MainWindow::viewExportLog},
        {command::kProperties, &MainWindow::properties},
        {command::kCommSettings, &MainWindow::commSettings},
        {command::kCodeListTool, &MainWindow::codeListTool},
        {command::kRecorderToPc, &MainWindow::recorderToPc},
        {command::kPcToRecorder, &MainWindow::pcToRecorder},
        {command::kPlanView, &MainWindow::planView},
        {command::kJobSettings, &MainWindow::jobSettings},
        {command::kFindReplace, &MainWindow::findReplace},
        {command::kPageSetup, &MainWindow::pageSetup},
        {command::kArrangeIcons, &MainWindow::arrangeIcons},
        {command::kAbout, &MainWindow::about},
    };
    for (const auto& [id, handler] : handlers) {
        connect(m_actions[id], &QAction::triggered, this, handler);
    }
    for (const int id : kCogoTools) {
        connect(m_actions[id], &QAction::triggered, this, [this, id] { cogoTool(id); });
    }
    // Save, Save As and Calculate act on the active slot, and only when there is one and the
    // editor's record passes its check.
    connect(m_actions[command::kSaveJob], &QAction::triggered, this, [this] {
        if (m_jobs.activeSlot() != nullptr && pendingRecordCheck()) {
            saveJob(m_jobs.active());
        }
    });
    connect(m_actions[command::kSaveJobAs], &QAction::triggered, this, [this] {
        if (m_jobs.activeSlot() != nullptr && pendingRecordCheck()) {
            saveJobAs(m_jobs.active());
        }
    });
    connect(m_actions[command::kCalculate], &QAction::triggered, this, [this] {
        if (m_jobs.activeSlot() != nullptr && pendingRecordCheck()) {
            calculate(m_jobs.active());
        }
    });
    // The four export-settings commands share exportSettings, which picks the sheet by id.
    for (const int id : {command::kAsciiSettings, command::kDxfSettings,
                         command::kCivilSoftSettings, command::kFbkSettings}) {
        connect(m_actions[id], &QAction::triggered, this, [this, id] { exportSettings(id); });
    }
    for (const int id :
         {command::kPrintReport, command::kPrintPreview, command::kExportReportPdf}) {
        connect(m_actions[id], &QAction::triggered, this, [this, id] { report(id); });
    }
    // Exit closes the main window, so it goes through closeEvent and its save questions.
    connect(m_actions[command::kExit], &QAction::triggered, this, &QWidget::close);
    connect(m_actions[command::kDeleteRecord], &QAction::triggered, this,
            [this] { deleteRecords(false); });
    connect(m_actions[command::kUndeleteRecord], &QAction::triggered, this,
            [this] { deleteRecords(true); });
    connect(m_actions[command::kInsertRecord], &QAction::triggered, this,
            [this] { enterRecords(frontend::InsertMode::Insert); });
    connect(m_actions[command::kAppendRecord], &QAction::triggered, this,
            [this] { enterRecords(frontend::InsertMode::Append); });
    // Undo and Redo act on the active job's stack and name its step.
    m_undoAction = m_undo.createUndoAction(this, QStringLiteral("&Undo"));
    m_undoAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    m_redoAction = m_undo.createRedoAction(this, QStringLiteral("&Redo"));
    m_redoAction->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    // updateActions never touches these ids, so they stay disabled for the whole run.
    for (const int id : kNotYet) {
        m_actions[id]->setEnabled(false);
    }
}

void MainWindow::createMenus() {
    // A 0 in an id list stands for a separator.
    auto add = [this](QMenu* menu, std::initializer_list<int> ids) {
        for (const int id : ids) {
            if (id == 0) {
                menu->addSeparator();
            } else {
                menu->addAction(m_actions[id]);
            }
        }
    };
    add(menuBar()->addMenu(QStringLiteral("&File")),
        {command::kNewJob, command::kOpenJob, command::kSaveJob, command::kSaveJobAs, 0,
         command::kImportJob, command::kExportJob, 0, command::kPageSetup, command::kPrintPreview,
         command::kPrintReport, command::kExportReportPdf, 0, command::kProperties, 0,
         command::kExit});
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(m_undoAction);
    edit->addAction(m_redoAction);
    edit->addSeparator();
    add(edit, {command::kDeleteRecord, command::kUndeleteRecord, 0, command::kInsertRecord,
               command::kAppendRecord, 0, command::kFindReplace});
    add(menuBar()->addMenu(QStringLiteral("&View")), {command::kPlanView});
    add(menuBar()->addMenu(QStringLiteral("&Transfer")),
        {command::kRecorderToPc, command::kPcToRecorder, 0, command::kCommSettings});
    add(menuBar()->addMenu(QStringLiteral("&Process")),
        {command::kCalculate, 0, command::kViewReprocessLog, command::kViewExportLog});
    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    add(tools->addMenu(QStringLiteral("&Export Settings")),
        {command::kAsciiSettings, command::kDxfSettings, command::kCivilSoftSettings,
         command::kFbkSettings});
    add(tools, {command::kJobSettings, command::kCodeListTool});
    add(tools->addMenu(QStringLiteral("CO&GO")),
        {command::kPointDirectionDistance, command::kPointToPointInverse, command::kIntersection});
    QMenu* windows = menuBar()->addMenu(QStringLiteral("&Window"));
    // Cascade and Tile act on the MDI area directly and have no command id, so updateActions never
    // disables them.
    windows->addAction(QStringLiteral("&Cascade"), &m_area, &QMdiArea::cascadeSubWindows);
    windows->addAction(QStringLiteral("&Tile"), &m_area, &QMdiArea::tileSubWindows);
    add(windows, {command::kArrangeIcons});
    add(menuBar()->addMenu(QStringLiteral("&Help")), {command::kHelpContents, command::kAbout});
}

void MainWindow::createToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Standard"));
    bar->setObjectName(QStringLiteral("standard"));
    bar->setIconSize(QSize(16, 15));
    QStyle* s = style();
    // Entries with id 0 are separators and their icon value is never read. The icons go onto the
    // shared actions themselves, not onto toolbar copies.
    const std::pair<int, QStyle::StandardPixmap> buttons[] = {
        {command::kNewJob, QStyle::SP_FileIcon},
        {command::kOpenJob, QStyle::SP_DialogOpenButton},
        {command::kSaveJob, QStyle::SP_DialogSaveButton},
        {command::kPrintReport, QStyle::SP_FileDialogDetailedView},
        {0, QStyle::SP_CustomBase},
        {command::kExportJob, QStyle::SP_ArrowRight},
        {command::kImportJob, QStyle::SP_ArrowLeft},
        {0, QStyle::SP_CustomBase},
        {command::kInsertRecord, QStyle::SP_FileDialogNewFolder},
        {command::kAppendRecord, QStyle::SP_FileDialogEnd},
        {command::kFindReplace, QStyle::SP_FileDialogContentsView},
        {0, QStyle::SP_CustomBase},
        {command::kPcToRecorder, QStyle::SP_ArrowUp},
        {command::kRecorderToPc, QStyle::SP_ArrowDown},
        {0, QStyle::SP_CustomBase},
        {command::kCalculate, QStyle::SP_BrowserReload},
        {0, QStyle::SP_CustomBase},
        {command::kPointToPointInverse, QStyle::SP_TitleBarShadeButton},
        {command::kPointDirectionDistance, QStyle::SP_TitleBarUnshadeButton},
        {command::kIntersection, QStyle::SP_DialogApplyButton},
        {0, QStyle::SP_CustomBase},
        {command::kHelpContents, QStyle::SP_DialogHelpButton},
    };
    for (const auto& [id, icon] : buttons) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        m_actions[id]->setIcon(s->standardIcon(icon));
        bar->addAction(m_actions[id]);
    }
}

void MainWindow::createStatusBar() {
    // The message label takes all spare width; the three indicator panes are fixed texts that
    // nothing here refers to again.
    statusBar()->addWidget(&m_message, 1);
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* pane = new QLabel(QString::fromLatin1(indicator));
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addPermanentWidget(pane);
    }
}

QAction* MainWindow::action(int id) const {
    // An unknown id gives null; find is used so the lookup adds no entry to the map.
    const auto it = m_actions.find(id);
    return it != m_actions.end() ? it->second : nullptr;
}

void MainWindow::trigger(int id) {
    // A disabled or unknown command is ignored, so callers such as the start-up choice need not
    // check enabling themselves.
    if (QAction* a = action(id); a != nullptr && a->isEnabled()) {
        a->trigger();
    }
}

JobWindow* MainWindow::window(int slot) const {
    // A slot out of range, such as the -1 of no active job, gives null.
    return slot >= 0 && slot < static_cast<int>(m_windows.size())
               ? m_windows[static_cast<std::size_t>(slot)]
               : nullptr;
}

QString MainWindow::statusText() const {
    return m_message.text();
}

void MainWindow::setStatusText(const QString& text) {
    m_message.setText(text);
}

bool MainWindow::pendingRecordCheck() {
    // With no editor there is no record to complete, so every command may go on.
    return m_editor == nullptr || m_editor->pendingRecordCheck();
}

void MainWindow::updateActions() {
    // open is true when any slot is in use; the commands that act on one job also need an active
    // slot.
    const bool open = m_jobs.inUse() > 0;
    const JobSlot* active = const_cast<JobSlots&>(m_jobs).activeSlot();
    for (const int id : {command::kSaveJob, command::kSaveJobAs, command::kExportJob,
                         command::kProperties, command::kViewReprocessLog}) {
        m_actions[id]->setEnabled(open);
    }
    // Calculate is offered only while the active job is marked as needing a calculation.
    m_actions[command::kCalculate]->setEnabled(open && active != nullptr &&
                                               active->needsRecalculation);
    // View Upload/Export Log needs the log left by an earlier point-name check of the active job.
    m_actions[command::kViewExportLog]->setEnabled(active != nullptr &&
                                                   !active->compatibilityLog.empty());
    // Delete Record for a shown record that is not deleted, Undelete Record
    // for one that is.
    const bool shown = m_editor != nullptr && m_editor->editor().document() != nullptr;
    // deleted is true only when the editor shows a record whose status counts as deleted. With no
    // record shown, Delete follows open and Undelete stays off.
    const bool deleted = shown && frontend::isDeletedStatus(m_editor->editor().editRecord().Status);
    for (const int id : {command::kPageSetup, command::kPrintPreview, command::kPrintReport,
                         command::kExportReportPdf, command::kJobSettings, command::kFindReplace,
                         command::kAsciiSettings, command::kDxfSettings,
                         command::kCivilSoftSettings, command::kFbkSettings}) {
        m_actions[id]->setEnabled(open);
    }
    m_actions[command::kPcToRecorder]->setEnabled(active != nullptr);
    m_actions[command::kPlanView]->setEnabled(active != nullptr);
    for (const int id : kCogoTools) {
        m_actions[id]->setEnabled(active != nullptr);
    }
    m_actions[command::kInsertRecord]->setEnabled(open);
    m_actions[command::kAppendRecord]->setEnabled(open);
    m_actions[command::kDeleteRecord]->setEnabled(open && !deleted);
    m_actions[command::kUndeleteRecord]->setEnabled(open && deleted);
}

void MainWindow::updateCaptions() {
    // With no active job the main title falls back to the program name and the editor keeps its
    // previous title.
    const JobSlot* active = m_jobs.activeSlot();
    const QString title = active != nullptr ? fromStd(active->title) : QString();
    setWindowTitle(active != nullptr ? QStringLiteral("Linvale - %1").arg(title)
                                     : QStringLiteral("Linvale"));
    if (m_editor != nullptr && active != nullptr) {
        m_editor->setTitle(title);
    }
    // A job saved under another name: its plan and COGO tools say so.
    for (const CogoTool& tool : m_cogo) {
        if (tool.dialog != nullptr) {
            // Each COGO dialog is renamed from the title of the slot it was opened on, not from
            // the active job.
            tool.dialog->renameJob(fromStd(m_jobs[tool.slot].title));
        }
    }
    for (std::size_t slot = 0; slot < m_plans.size(); ++slot) {
        if (m_plans[slot] != nullptr) {
            m_plans[slot]->setWindowTitle(QStringLiteral("Plan - ") +
                                          fromStd(m_jobs[static_cast<int>(slot)].title));
        }
    }
}

std::string MainWindow::dataDirectory() {
    // The fallback is the data directory of default settings; the checked result is also stored
    // back into m_settings.
    return checkedDirectory(m_settings.dataDirectory, frontend::ApplicationSettings().dataDirectory,
                            "Linvale data directory");
}

// The directory check: a missing default folder is made; another missing
// folder is asked for, and without an answer the default is made.
std::string MainWindow::checkedDirectory(std::string& directory, const std::string& fallback,
                                         const std::string& label) {
    // Only a directory reported Missing is asked about. The answer or, without one, the fallback
    // replaces the setting by reference, and the folder is then made with errors ignored.
    if (frontend::checkDirectory(directory) == frontend::DirectoryStatus::Missing) {
        say(this,
            platform::strprintf(text::kDirectoryMissing.text, label.c_str(), directory.c_str()),
            ui::Icon::Warning);
        const auto chosen = m_dialogs.chooseFolder(
            platform::strprintf(text::kSpecifyDirectory.text, label.c_str()), directory);
        directory = chosen ? *chosen : fallback;
        std::error_code ec;
        fs::create_directories(directory, ec);
    }
    return directory;
}

// Code List Tool: the tool shares the serial port and rate with the program
// through the settings store, since its own upload may change them.
void MainWindow::codeListTool() {
    // The port settings are stored before the tool runs and read back after it, so what the tool
    // changed through the store reaches m_settings. A failed store is reported but does not stop
    // the tool.
    if (!frontend::storePortSettings(m_profile, m_settings.port)) {
        say(this, text::kPortNotStored.text, ui::Icon::Warning);
    }
    const std::string directory = checkedDirectory(
        m_settings.codeListDirectory, frontend::ApplicationSettings().codeListDirectory,
        "Linvale CodeList directory");
    m_dialogs.codeListTool(directory);
    frontend::loadPortSettings(m_profile, m_settings.port);
}

std::vector<FileTypeEntry> MainWindow::fileTypes(DialogFilter filter) const {
    std::vector<FileTypeEntry> types;
    // Each entry of the filter pairs its display text with the pattern the settings hold for its
    // file type, in the filter's order; exportJob reads this list with type indexes counted from
    // 1.
    for (const frontend::FilterEntry& entry : frontend::filterEntries(filter)) {
        types.push_back(
            {QString::fromLatin1(entry.text.data(), static_cast<int>(entry.text.size())),
             fromStd(m_settings.patterns[entry.type])});
    }
    return types;
}

int MainWindow::freeSlotOrSay() {
    // -1 when every slot is taken, after the warning; callers stop on a negative result.
    const int slot = m_jobs.firstFree();
    if (slot < 0) {
        say(this, text::kTooManyJobs.text, ui::Icon::Warning);
    }
    return slot;
}

bool MainWindow::createCoreJob(int slot) {
    int err = 0;
    // err stays 0 on success; any nonzero value counts as a failure.
    CreateJob(slot, &err);
    if (err != 0) {
        // A job left in the slot by a failed load: delete it and try once more.
        DeleteTheJob(slot, &err);
        err = 0;
        CreateJob(slot, &err);
    }
    return err == 0;
}

void MainWindow::releaseJob(int slot) {
    int err = 0;
    // The core job is deleted first, then the slot itself is marked free through release.
    DeleteTheJob(slot, &err);
    m_jobs[slot].release();
}

bool MainWindow::calculateCoordinates(int slot, LvWindow* progress) {
    JobSlot& job = m_jobs[slot];
    // The old coordinate table is released before the calculation. Afterwards the slot holds
    // whatever table ReprocessEx returned, with count 0 when it returned null. The progress window
    // is set only for the duration of the call, and success is err == 0 whether or not a table
    // came back.
    job.table.reset();
    job.tableCount = 0;
    int count = 0;
    int err = 0;
    SetProgressDlg(progress);
    CoordTbl* table = ReprocessEx(slot, &job.settings, handleOf(this), &count, &err);
    SetProgressDlg(nullptr);
    job.table.reset(table);
    job.tableCount = table != nullptr ? count : 0;
    return err == 0;
}

JobWindow* MainWindow::openWindow(int slot) {
    // The window gets the record view font from the settings and two callbacks: mayCloseJob
    // decides whether it may close, jobWindowClosed cleans up after it has.
    auto* window = new JobWindow(
        m_jobs, slot, QFont(fromStd(m_settings.fontName), m_settings.fontSize),
        [this](JobWindow& w) { return mayCloseJob(w); },
        [this](JobWindow& w) { jobWindowClosed(w); });
    // Registered first; window(slot) is how the rest of the class finds it.
    m_windows[static_cast<std::size_t>(slot)] = window;
    window->model().setValueFormat(valueFormat());
    m_area.addSubWindow(window);
    // Its undo stack joins m_undo, so Undo and Redo can follow it when the job becomes active.
    m_undo.addStack(&window->document().undoStack());
    window->show();
    // fitJobWindow measures the frame as the window's size less its widget's, so it runs once the
    // window is shown.
    fitJobWindow(*window);
    m_jobs.setActive(slot);
    // Activation runs the subWindowActivated handler, which sets the undo stack and the editor for
    // this job.
    m_area.setActiveSubWindow(window);
    RecordView& view = window->view();
    connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateActions(); });
    connect(&view, &RecordView::recordChosen, this,
            [this, window](int row) { recordChosen(*window, row); });
    connect(&view, &RecordView::editRequested, this,
            [this, window](int row) { editRecord(*window, row); });
    connect(&view, &RecordView::deleteRequested, this, [this] { trigger(command::kDeleteRecord); });
    // Every change of the job's records reaches the editor (an undo, a
    // refill) and the commands' enabling.
    JobModel* model = &window->model();
    // Rows inserted, removed or reset may shift the editor's record, so it is shown again from the
    // view's current row, but only while the editor shows this job.
    auto followRows = [this, window] {
        if (m_editor != nullptr && m_editor->editor().document() == &window->document()) {
            showInEditor(*window, window->view().currentRow());
        }
        updateActions();
    };
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model, changed, this, followRows);
    }
    connect(model, &QAbstractItemModel::modelReset, this, followRows);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, window](const QModelIndex& first, const QModelIndex& last) {
                RecordEditor* editor = m_editor != nullptr ? &m_editor->editor() : nullptr;
                // Only a change covering the editor's own row reloads it. Example: rows 3 to 5
                // changed with the editor at row 4 reload it; with the editor at row 7 they do
                // not.
                if (editor != nullptr && editor->document() == &window->document() &&
                    editor->position() >= first.row() && editor->position() <= last.row()) {
                    editor->reload();
                }
                updateActions();
            });
    // The first record is selected, so the new list starts with a current row.
    view.selectRecord(0);
    updateCaptions();
    updateActions();
    return window;
}

void MainWindow::ensureEditor() {
    if (m_editor == nullptr) {
        // Created once and shared by every job; the destroyed connection below resets m_editor, so
        // a later call creates a new one.
        m_editor = new EditorWindow;
        m_area.addSubWindow(m_editor);
        // The editor stands at the right edge of the main window.
        m_editor->move(std::max(0, m_area.width() - m_editor->width() - 2), 0);
        m_editor->show();
        connect(m_editor, &QObject::destroyed, this, [this] {
            // m_activeWindow is cleared as well, since it may point at the editor being destroyed.
            m_editor = nullptr;
            m_activeWindow = nullptr;
        });
        RecordEditor& editor = m_editor->editor();
        connect(&editor, &RecordEditor::navigationRequested, this, [this](int code) {
            JobWindow* w = window(m_jobs.active());
            if (w == nullptr) {
                return;
            }
            // Example with rows 0 to 9: Next from 9 stays at 9, Previous from 0 stays at 0, First
            // and Last go to 0 and 9.
            const int row = w->view().currentRow();
            const int last = w->model().rowCount() - 1;
            switch (code) {
                case RecordEditor::First:
                    w->view().selectRecord(0);
                    break;
                case RecordEditor::Last:
                    w->view().selectRecord(last);
                    break;
                case RecordEditor::Next:
                    w->view().selectRecord(std::min(row + 1, last));
                    break;
                case RecordEditor::Previous:
                    w->view().selectRecord(std::max(row - 1, 0));
                    break;
                default:
                    break;
            }
        });
        connect(&editor, &RecordEditor::committed, this, [this] { updateActions(); });
        // After the editor checks a point name again, the list's status text and that row's
        // display are refreshed.
        connect(&editor, &RecordEditor::nameRechecked, this, [this](int row) {
            if (JobWindow* w = window(m_jobs.active())) {
                showNameStatus(*w, row);
                w->model().changed(row);
            }
        });
        // The open job windows are narrowed so that they end left of the new editor.
        for (JobWindow* w : m_windows) {
            if (w != nullptr) {
                fitJobWindow(*w);
            }
        }
        // The active job's current record is shown, and the job window, not the editor, ends up
        // active.
        if (JobWindow* active = window(m_jobs.active())) {
            showInEditor(*active, active->view().currentRow());
            m_area.setActiveSubWindow(active);
        }
    }
    updateCaptions();
}

// As wide as a row and as high as its rows (at most three quarters of the
// work area), ending left of the record editor.
void MainWindow::fitJobWindow(JobWindow& w) {
    // Example: a view 600 wide, a frame of 10 and a 16-pixel scroll bar give 626; with the editor,
    // the width stops 2 pixels short of it. 20 rows of 18 pixels with 3 more rows and a 30-pixel
    // frame give 23 × 18 + 30 = 444 on an 800-high area, where the cap is 600. Sizes never fall
    // below 200 × 150.
    const int frameWidth = w.width() - w.widget()->width();
    const int frameHeight = w.height() - w.widget()->height();
    const int rowHeight = w.view().verticalHeader()->defaultSectionSize();
    int width = w.view().rowWidth() + frameWidth + w.view().verticalScrollBar()->sizeHint().width();
    if (m_editor != nullptr) {
        width = std::min(width, m_area.width() - m_editor->width() - w.x() - 2);
    }
    const int rows = w.model().rowCount() + 3;  // the headings, the status bar, a margin
    const int height = std::min(rows * rowHeight + frameHeight, m_area.height() * 3 / 4);
    w.resize(std::max(width, 200), std::max(height, 150));
}

frontend::ValueFormat MainWindow::valueFormat() const {
    // The list's answers to the value fields: the two display choices of the
    // settings, four decimals for everything.
    frontend::ValueFormat format;
    format.distanceMode = m_settings.distanceDisplay;
    format.angleNotation = m_settings.angleNotation;
    return format;
}

// The display choices of distances and directions changed: every list shows
// its rows again, and the editor its record.
void MainWindow::displayChoicesChanged() {
    // Each list gets the new format and the editor reloads the active record. The format is built
    // afresh from m_settings, so the settings must hold the new choices before this is called.
    for (JobWindow* w : m_windows) {
        if (w != nullptr) {
            w->model().setValueFormat(valueFormat());
        }
    }
    if (m_editor != nullptr) {
        if (JobWindow* active = window(m_jobs.active())) {
            showInEditor(*active, active->view().currentRow());
        }
    }
}

// What the Import and Export Job dialogs need for their "Settings..." and
// "Options..." buttons.
void MainWindow::offerSettings(FileRequest& request) {
    // The dialogs get the program settings and profile themselves, not copies; coordOrder is 0
    // without an active job, and displayChanged lets a sheet opened from the dialog redraw the
    // lists.
    request.program = &m_settings;
    request.profile = &m_profile;
    const JobSlot* active = m_jobs.activeSlot();
    request.coordOrder = active != nullptr ? active->settings.coord_order : 0;
    request.displayChanged = [this] { displayChoicesChanged(); };
}

void MainWindow::showInEditor(JobWindow& w, int row) {
    // Without an editor, only the commands' enabling is brought up to date.
    if (m_editor != nullptr) {
        m_editor->editor().showRecord(&w.document(), row, &w.view());
    }
    updateActions();
}

void MainWindow::showNameStatus(JobWindow& w, int row) {
    const JobSlot& job = m_jobs[w.slot()];
    // Rows outside the job's record count, such as -1 for no current row, clear the status text.
    if (row < 0 || row >= job.recordCount) {
        w.setStatusText(QString());
        return;
    }
    const SurveyRecord r = w.model().record(row);
    w.setStatusText(QString::fromStdString(job.nameCheck.statusText(row, r.PtNum)));
}

void MainWindow::recordChosen(JobWindow& w, int row) {
    RecordEditor* editor = m_editor != nullptr ? &m_editor->editor() : nullptr;
    // m_keepingEditor is read and reset in one step, so it covers only the first row choice after
    // the activation handler set it.
    const bool keeping = std::exchange(m_keepingEditor, false);
    // When the editor holds another row of this same job, that record must pass its check before
    // the new row is taken. A failed check, or a choice coming right after the editor refused to
    // be left, selects the editor's row again with the view's signals blocked, so this handler is
    // not re-entered, and brings the editor to the front.
    if (editor != nullptr && editor->document() == &w.document() && editor->position() != row &&
        editor->position() >= 0 && (keeping || !m_editor->pendingRecordCheck(true))) {
        // The incomplete record stays current, and the editor with it.
        const QSignalBlocker quiet(&w.view());
        w.view().selectRecord(editor->position());
        m_area.setActiveSubWindow(m_editor);
        return;
    }
    showInEditor(w, row);
    showNameStatus(w, row);
}

void MainWindow::editRecord(JobWindow& w, int row) {
    // A minimised editor is restored first; ensureEditor then creates one only if none exists.
    if (m_editor != nullptr && m_editor->isMinimized()) {
        m_editor->showNormal();
    }
    ensureEditor();
    w.view().selectRecord(row);
    showInEditor(w, row);
    m_area.setActiveSubWindow(m_editor);
    // The first enabled field gets the focus so typing can begin at once; a record with no enabled
    // field leaves the focus where it was.
    if (const auto fields = m_editor->editor().enabledFields(); !fields.empty()) {
        fields.front()->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::enterRecords(frontend::InsertMode mode) {
    JobWindow* w = window(m_jobs.active());
    if (w == nullptr || !pendingRecordCheck()) {
        return;
    }
    const bool insert = mode == frontend::InsertMode::Insert;
    setStatusText(QLatin1String(insert ? frontend::form_text::kInserting.text
                                       : frontend::form_text::kAppending.text));
    // The dialog gets a callback that inserts each record it confirms into this window's document
    // and view.
    m_dialogs.enterRecords(
        mode, m_jobs[w->slot()].settings.coord_order, &w->view(),
        [&](const SurveyRecord& record, int sc, bool insertedInRun) {
            return insertNewRecord(w->document(), w->view(), record, sc, {mode, insertedInRun});
        });
    updateActions();
}

void MainWindow::deleteRecords(bool undelete) {
    JobWindow* w = window(m_jobs.active());
    // m_deleting blocks a second delete while one is running, such as one asked for by the view
    // during the first.
    if (w == nullptr || m_deleting || !pendingRecordCheck()) {
        return;
    }
    m_deleting = true;
    std::vector<int> rows = w->selectedRows();
    // With no selection the current row is used; with neither, nothing changes.
    if (rows.empty() && w->view().currentRow() >= 0) {
        rows.push_back(w->view().currentRow());
    }
    const int changed = undelete ? commands::undeleteRecords(w->document(), rows)
                                 : commands::deleteRecords(w->document(), rows);
    m_deleting = false;
    // The editor reloads only when at least one record changed status.
    if (changed > 0) {
        showInEditor(*w, w->view().currentRow());
    }
    updateActions();
}

void MainWindow::addRecentJob(const std::string& path) {
    // The recent list is saved to the profile at once, not only at exit.
    m_settings.recentJobs.add(path);
    frontend::saveRecentJobs(m_profile, m_settings.recentJobs);
}

// ---- New Job ----------------------------------------------------------------

void MainWindow::newJob() {
    // The Units dialog opens only when a slot is free and the editor's record passes its check; a
    // cancelled dialog changes nothing.
    if (!pendingRecordCheck() || freeSlotOrSay() < 0) {
        return;
    }
    m_settings.scratchJob = m_settings.defaultJob;
    if (!m_dialogs.units(m_settings.scratchJob)) {
        return;
    }
    setStatusText(QLatin1String(text::kOpeningNewJob.text));
    const int result = m_dialogs.runOperation(
        QLatin1String(text::kOpenStatus.text), true, [this](OperationContext&) {
            // The free slot is looked up again inside the operation; freeSlotOrSay above only made
            // sure there is one.
            const int slot = m_jobs.firstFree();
            // The units chosen become those of later new jobs too.
            m_settings.defaultJob.dist_unit = m_settings.scratchJob.dist_unit;
            m_settings.defaultJob.angle_unit = m_settings.scratchJob.angle_unit;
            if (!createCoreJob(slot)) {
                return kNoWindow;
            }
            const fs::path path =
                m_names.nextNewJob(dataDirectory(), m_settings.patterns[frontend::FileType::Job]);
            JobSlot& job = m_jobs[slot];
            job.free = false;
            job.settings = m_settings.defaultJob;
            job.path = path.string();
            job.title = path.filename().string();
            // A new job carries kSaveAsKind, so its first Save goes through Save As.
            job.kind = kSaveAsKind;
            const QDate today = QDate::currentDate();
            SurveyRecord created;
            // The record is zeroed first, then every measured and computed value is set to
            // LV_NO_VALUE, and the notes record the creation day as month-day-year without leading
            // zeros.
            std::memset(&created, 0, sizeof created);
            created.SC = LV_SC_CO;
            created.HA = created.VA = created.SD = created.Northing = created.Easting =
                created.Elev = created.HI = created.HT = created.Razim = created.TrueAz =
                    LV_NO_VALUE;
            platform::copyField(created.Notes, std::string(text::kCreatedOn.text) +
                                                   std::to_string(today.month()) + "-" +
                                                   std::to_string(today.day()) + "-" +
                                                   std::to_string(today.year()));
            // Inserted at row 0 with no document, since no window exists yet; openWindow below
            // builds the list from the job.
            edits::insertRecord({m_jobs, slot, nullptr}, 0, created);
            // The job counts as modified, so closing it unsaved asks about saving, while no
            // calculation is due.
            job.needsRecalculation = false;
            job.modified = true;
            openWindow(slot);
            return kLoaded;
        });
    if (result == kLoaded) {
        // The editor opens only after a successful creation.
        ensureEditor();
    }
    updateActions();
}

// ---- Open Job and recent jobs ------------------------------------------------

void MainWindow::openJob() {
    if (!pendingRecordCheck() || freeSlotOrSay() < 0) {
        return;
    }
    // The Open dialog starts from the directory and file type used last; a confirmed choice is
    // stored back for next time.
    frontend::FileDialogState& state = m_settings.dialog(DialogPurpose::Open);
    FileRequest request;
    request.purpose = FileDialogPurpose::Open;
    request.caption = QStringLiteral("Open Job");
    request.types = fileTypes(DialogFilter::OpenJob);
    request.directory = fromStd(state.directory);
    request.typeIndex = state.typeIndex;
    const std::optional<FileChoice> choice = m_dialogs.chooseFile(request);
    if (!choice) {
        return;
    }
    state.path = choice->path;
    state.title = choice->title;
    state.typeIndex = choice->typeIndex;
    state.directory = fs::path(choice->path).parent_path().string();
    state.cancelled = false;
    openJobFile(choice->path, choice->title, choice->typeIndex);
}

void MainWindow::openRecentJob(const std::string& path) {
    std::error_code ec;
    // Existence is checked before the editor and slot checks, so a missing recent job is reported
    // even when no job could be opened.
    if (!fs::exists(path, ec)) {
        say(this, platform::strprintf(text::kFileDoesNotExist.text, path.c_str()),
            ui::Icon::Warning);
        return;
    }
    if (!pendingRecordCheck() || freeSlotOrSay() < 0) {
        return;
    }
    // The kind follows the file: a "*.qrf" file is saved through Save As.
    const std::string title = fs::path(path).filename().string();
    // A title matching the pattern the settings hold for that file type opens as kSaveAsKind, so
    // its Save goes through Save As.
    const bool qrf =
        frontend::matchesPattern(title, m_settings.patterns[frontend::FileType::QuarnRaw2]);
    openJobFile(path, title, qrf ? kSaveAsKind : 1);
}

void MainWindow::openJobFile(const std::string& path, const std::string& title, int kind) {
    // A job already open is shown, not loaded a second time.
    if (const int open = m_jobs.holding(path); open >= 0) {
        if (JobWindow* w = window(open)) {
            m_area.setActiveSubWindow(w);
        }
        return;
    }
    setStatusText(QLatin1String(text::kOpening.text));
    std::string failure;
    // The slot is taken outside the operation; every caller has already made sure one is free.
    const int slot = m_jobs.firstFree();
    const int result = m_dialogs.runOperation(
        QLatin1String(text::kOpenStatus.text), true, [&](OperationContext& context) {
            if (!createCoreJob(slot)) {
                return kNoWindow;
            }
            JobSettings settings = m_settings.defaultJob;
            const frontend::ImportOutcome loaded =
                frontend::loadDataFile(path, {}, LV_FILE_JOB, slot, settings);
            // A failed load deletes the core job again and maps its result: NoData gives kNoData,
            // a negative code passes through, any other failure becomes -1. Example: code 5 gives
            // -1, code -3 stays -3. failure carries the cause for afterLoad's message.
            if (loaded.result != frontend::ImportResult::Done) {
                int err = 0;
                DeleteTheJob(slot, &err);
                failure = loaded.cause;
                return loaded.result == frontend::ImportResult::NoData
                           ? kNoData
                           : (loaded.code < 0 ? loaded.code : -1);
            }
            JobSlot& job = m_jobs[slot];
            job.free = false;
            job.settings = settings;
            job.recordCount = loaded.records;
            // Coordinates are calculated with the operation's window showing progress, before the
            // job's window opens, so the slot already holds its table then.
            calculateCoordinates(slot, context.window());
            context.setStatus(fromStd(path));
            setStatusText(fromStd(path));
            job.path = path;
            job.title = title;
            job.kind = kind;
            job.modified = false;
            job.needsRecalculation = false;
            openWindow(slot);
            return kLoaded;
        });
    afterLoad(result, slot, true, failure);
    if (result == kLoaded) {
        addRecentJob(path);
    }
}

// Turns an operation's result into its consequences: a loaded job records whether it came through
// Open and gets the editor; kNoData says so; kNoWindow removes the half-made job; kNotAvailable
// stays silent; any other code shows the opening error, with the cause when there is one.
void MainWindow::afterLoad(int result, int slot, bool asJob, const std::string& failure) {
    switch (result) {
        case kLoaded:
            m_jobs[slot].openedAsJob = asJob;
            ensureEditor();
            break;
        case kNoData:
            say(this, text::kNoData.text);
            break;
        case kNoWindow:
            // Only the new job goes: its window, if any, and its slot.
            if (JobWindow* w = window(slot)) {
                // The window closes without asking, and jobWindowClosed then frees its slot.
                m_jobs[slot].modified = false;
                w->closeWithoutAsking();
            } else if (!m_jobs[slot].free) {
                releaseJob(slot);
            }
            break;
        case kNotAvailable:
            break;  // the format's message has been shown
        default:
            say(this, failure.empty() ? std::string(text::kErrorOpening.text)
                                      : std::string(text::kErrorOpening.text) + "\n\n" + failure);
            break;
    }
    updateActions();
}

// A job loaded into core slot `slot` becomes an open job: its settings and
// records, its coordinates calculated, the file it is kept in, its window.
void MainWindow::adoptJob(int slot, const std::string& path, int kind, int records,
                          const JobSettings& settings, OperationContext& context) {
    JobSlot& job = m_jobs[slot];
    job.free = false;
    job.settings = settings;
    job.recordCount = records;
    calculateCoordinates(slot, context.window());
    context.setStatus(fromStd(path));
    setStatusText(fromStd(path));
    job.path = path;
    job.title = fs::path(path).filename().string();
    job.kind = kind;
    job.modified = false;
    job.needsRecalculation = false;
    openWindow(slot);
}

// ---- COGO ------------------------------------------------------------------------

// Tools > COGO: one dialog of each tool in the program, working on the job
// that was active when it opened; the command shows the open one again.
void MainWindow::cogoTool(int id) {
    // The tool's position in kCogoTools picks its entry in m_cogo; for example
    // kPointToPointInverse is index 1.
    const std::size_t index = static_cast<std::size_t>(
        std::find(std::begin(kCogoTools), std::end(kCogoTools), id) - std::begin(kCogoTools));
    CogoTool& tool = m_cogo[index];
    // An open dialog of this tool is only brought to the front, even if another job is active now.
    if (tool.dialog != nullptr) {
        tool.dialog->show();
        tool.dialog->raise();
        tool.dialog->activateWindow();
        return;
    }
    const int slot = m_jobs.active();
    JobWindow* w = window(slot);
    if (w == nullptr) {
        return;
    }
    const QString name = fromStd(m_jobs[slot].title);
    CogoToolDialog* dialog = nullptr;
    // Any id other than the first two builds the intersection dialog.
    switch (id) {
        case command::kPointDirectionDistance:
            dialog = new DirectionDistanceDialog(w->document(), w->view(), name, this);
            break;
        case command::kPointToPointInverse:
            dialog = new InverseDialog(w->document(), w->view(), name, this);
            break;
        default:
            dialog = new IntersectionDialog(w->document(), w->view(), name, this);
            break;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The slot stays with the dialog, so updateCaptions and jobWindowClosed can reach it through
    // the job it was opened on.
    tool = {dialog, slot};
    dialog->adjustSize();
    // Centred on the main window by offsetting the dialog's own centre onto the window's.
    dialog->move(geometry().center() - dialog->rect().center());
    dialog->show();
}

// ---- The plan ----------------------------------------------------------------

// View > Plan: one plan window per job, following its records (edits,
// calculations, created points) and its selection both ways.
void MainWindow::planView() {
    const int slot = m_jobs.active();
    JobWindow* w = window(slot);
    if (w == nullptr) {
        return;
    }
    // A reference to the slot's entry, so storing sub below records it. The QPointer becomes null
    // once its window is deleted on close, which lets a later Plan command build a new one.
    QPointer<QMdiSubWindow>& existing = m_plans[static_cast<std::size_t>(slot)];
    if (existing != nullptr) {
        m_area.setActiveSubWindow(existing);
        return;
    }
    const JobSlot& job = m_jobs[slot];
    // Metric units when the job's distance unit is 'M'.
    auto* plan = new PlanWindow(slot, job.settings.dist_unit == 'M');
    QMdiSubWindow* sub = m_area.addSubWindow(plan);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(QStringLiteral("Plan - ") + fromStd(job.title));
    // Wide enough for the plan's buttons, else half the work area.
    sub->resize(std::max(sub->sizeHint().width(), m_area.width() / 2),
                std::max(360, m_area.height() * 2 / 3));
    existing = sub;
    sub->show();
    plan->refresh(job.recordCount);
    connect(plan, &PlanWindow::pointClicked, this,
            [w](int record) { w->view().selectRecord(record); });
    // Changes come in bursts (Replace All, a calculation): the plan is read
    // again once they are over.
    auto* again = new QTimer(plan);
    again->setSingleShot(true);
    again->setInterval(150);
    // The refresh reads the slot's current units and record count, since both may have changed
    // since the plan opened, and takes the list's selection again while the job window exists.
    connect(again, &QTimer::timeout, plan, [this, plan, slot] {
        const JobSlot& current = m_jobs[slot];
        plan->setMetricUnits(current.settings.dist_unit == 'M');
        plan->refresh(current.recordCount);
        if (JobWindow* jw = window(slot)) {
            plan->view().setSelectedRecords(jw->selectedRows());
        }
    });
    JobModel* model = &w->model();
    auto later = [again] { again->start(); };
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model, changed, again, later);
    }
    connect(model, &QAbstractItemModel::modelReset, again, later);
    connect(model, &QAbstractItemModel::dataChanged, again, later);
    // Selection flows from the list to the plan here and from the plan to the list through
    // pointClicked above.
    connect(w->view().selectionModel(), &QItemSelectionModel::selectionChanged, plan,
            [plan, w] { plan->view().setSelectedRecords(w->selectedRows()); });
    plan->view().setSelectedRecords(w->selectedRows());
}

// ---- Import Job --------------------------------------------------------------

std::optional<std::string> MainWindow::importTarget(const std::string& source) {
    // A free target is returned at once. An existing one asks Yes, No or Cancel, with a question
    // that differs when that file is open as a job: Yes replaces it, first closing that job
    // without saving; No picks a new unnamed path in the data directory; Cancel returns nothing.
    std::string target = frontend::importTargetPath(dataDirectory(), source).string();
    std::error_code ec;
    if (!fs::exists(target, ec)) {
        return target;
    }
    const int open = m_jobs.holding(target);
    const ui::Answer answer = say(this, frontend::importTargetQuestion(open >= 0),
                                  ui::Icon::Warning, ui::Buttons::YesNoCancel, ui::Answer::Yes);
    if (answer == ui::Answer::Cancel) {
        return std::nullopt;
    }
    if (answer == ui::Answer::No) {
        return m_names.nextNoname(dataDirectory()).string();
    }
    if (open >= 0) {
        m_jobs[open].modified = false;
        if (JobWindow* w = window(open)) {
            w->closeWithoutAsking();
        }
    }
    return target;
}

void MainWindow::importJob() {
    if (!pendingRecordCheck()) {
        return;
    }
    setStatusText(QLatin1String(text::kImporting.text));
    if (freeSlotOrSay() < 0) {
        return;
    }
    frontend::FileDialogState& state = m_settings.dialog(DialogPurpose::Import);
    std::optional<FileChoice> choice;
    std::optional<std::string> target;
    // The dialog comes back until a target is settled, so Cancel at the overwrite question returns
    // to the file choice instead of ending the import.
    while (!target) {
        FileRequest request;
        request.purpose = FileDialogPurpose::Import;
        request.caption = QStringLiteral("Import Job");
        request.types = fileTypes(DialogFilter::ImportJob);
        request.directory = fromStd(state.directory);
        request.typeIndex = state.typeIndex;
        // Each pass starts the dialog's settings from the defaults; what the dialog set becomes
        // the new defaults once a file is chosen, whatever the import then does.
        m_settings.scratchJob = m_settings.defaultJob;
        request.importSettings = &m_settings.scratchJob;
        offerSettings(request);
        choice = m_dialogs.chooseFile(request);
        if (!choice) {
            return;
        }
        // Units chosen in the dialog become the defaults of new jobs.
        m_settings.defaultJob = m_settings.scratchJob;
        target = importTarget(choice->path);  // Cancel: back to the dialog
    }
    state.path = choice->path;
    state.title = choice->title;
    state.typeIndex = choice->typeIndex;
    state.directory = fs::path(choice->path).parent_path().string();
    // The format is stored by its entry name and looked up by that name; an unknown format, or one
    // marked NotAvailable, is reported and ends the import before any slot is used.
    state.format =
        std::string(frontend::filterEntryName(DialogFilter::ImportJob, choice->typeIndex));
    state.cancelled = false;
    const frontend::ImportFormat* format = frontend::findImportFormat(state.format);
    if (format == nullptr || format->route == frontend::ImportRoute::NotAvailable) {
        say(this,
            format != nullptr ? frontend::importNotAvailableMessage(*format)
                              : std::string(text::kErrorOpening.text),
            ui::Icon::Information);
        return;
    }
    const int slot = m_jobs.firstFree();
    std::string failure;
    const int result = m_dialogs.runOperation(
        QLatin1String(text::kOpenStatus.text), true, [&](OperationContext& context) {
            if (!createCoreJob(slot)) {
                return kNoWindow;
            }
            JobSettings settings = m_settings.defaultJob;
            // Invalid lines are reported whatever the outcome; a failed import deletes the core
            // job and maps its result as openJobFile does.
            const frontend::ImportOutcome imported =
                frontend::runImport(*format, choice->path, *target, slot, settings);
            if (imported.invalidLines > 0) {
                say(this, imported.message);
            }
            if (imported.result != frontend::ImportResult::Done) {
                int err = 0;
                DeleteTheJob(slot, &err);
                failure = imported.cause;
                if (imported.result == frontend::ImportResult::NoData) {
                    return kNoData;
                }
                return imported.code < 0 ? imported.code : -1;
            }
            if (format->route == frontend::ImportRoute::Database ||
                format->route == frontend::ImportRoute::PreInstalled) {
                // The database's raw text goes with the downloads.
                frontend::keepRawInDownload(*target);
            }
            // The job's kind is the type index chosen in the dialog, and the job's file is the
            // target, not the source.
            adoptJob(slot, *target, choice->typeIndex, imported.records, settings, context);
            return kLoaded;
        });
    afterLoad(result, slot, false, failure);
    if (result == kLoaded) {
        addRecentJob(*target);
    }
}

// ---- Save and Save As ----------------------------------------------------------

bool MainWindow::saveTo(int slot, const std::string& path) {
    JobSlot& job = m_jobs[slot];
    setStatusText(QLatin1String(text::kSaving.text));
    const std::string name = fs::path(path).filename().string();
    const int result = m_dialogs.runPleaseWait(
        QStringLiteral("Saving"), QStringLiteral("Saving ") + fromStd(name), [&] {
            // One flag per record plus one, all 1, so every record is written; the wait operation
            // returns 1 when err is not negative.
            const std::vector<int> all(static_cast<std::size_t>(job.recordCount) + 1, 1);
            int err = 0;
            ExportQuarnRaw(path.c_str(), &job.settings, job.recordCount, slot, all.data(), &err);
            return err >= 0 ? 1 : 0;
        });
    if (result != 1) {
        say(this, text::kErrorSaving.text, ui::Icon::Warning);
        return false;
    }
    addRecentJob(path);
    // With a window the document records the save; without one only the modified flag is cleared.
    if (JobWindow* w = window(slot)) {
        w->document().saved();
    } else {
        job.modified = false;
    }
    return true;
}

bool MainWindow::saveJob(int slot) {
    JobSlot& job = m_jobs[slot];
    // A job still of kSaveAsKind has no file of its own, so Save asks for one.
    if (job.kind == kSaveAsKind) {
        return saveJobAs(slot);
    }
    // Saving in place also updates the Save As dialog's remembered path and title.
    frontend::FileDialogState& state = m_settings.dialog(DialogPurpose::SaveAs);
    state.path = job.path;
    state.title = job.title;
    return saveTo(slot, job.path);
}

bool MainWindow::saveJobAs(int slot) {
    JobSlot& job = m_jobs[slot];
    setStatusText(QLatin1String(text::kSaving.text));
    frontend::FileDialogState& state = m_settings.dialog(DialogPurpose::SaveAs);
    const std::string& jobPattern = m_settings.patterns[frontend::FileType::Job];
    std::string proposed = job.title;
    // A title without a dot gets the job pattern's extension; a title with one is proposed
    // unchanged.
    if (proposed.find('.') == std::string::npos) {
        proposed += frontend::patternExtension(jobPattern);
    }
    FileRequest request;
    request.purpose = FileDialogPurpose::SaveAs;
    request.caption = QStringLiteral("Save Job As");
    request.types = {{fromStd(std::string(frontend::filterEntryName(DialogFilter::OpenJob, 1))),
                      fromStd(jobPattern)}};
    request.directory = fromStd(state.directory);
    request.proposedName = fromStd(proposed);
    std::optional<FileChoice> choice;
    for (;;) {
        choice = m_dialogs.chooseFile(request);
        if (!choice) {
            return false;
        }
        // The file of another open job is never written over by Save As.
        const int holder = m_jobs.holding(choice->path);
        // Saving onto the job's own file is allowed; the file of another open job is refused and
        // the dialog opens again.
        if (holder < 0 || holder == slot) {
            break;
        }
        say(this, choice->path + text::kAlreadyOpen.text, ui::Icon::Warning);
    }
    state.directory = fs::path(choice->path).parent_path().string();
    state.cancelled = false;
    // The job takes its new name only once it has been written there.
    if (!saveTo(slot, choice->path)) {
        return false;
    }
    state.path = choice->path;
    state.title = fs::path(choice->path).filename().string();
    job.path = choice->path;
    job.title = state.title;
    job.kind = 1;
    setStatusText(fromStd(job.path));
    if (JobWindow* w = window(slot)) {
        w->setTitle(fromStd(job.title));
    }
    updateCaptions();
    return true;
}

// ---- Export Job ----------------------------------------------------------------

void MainWindow::exportJob() {
    const int slot = m_jobs.active();
    // The slot is read first; the command goes on only with an active job and a complete editor
    // record.
    if (m_jobs.activeSlot() == nullptr || !pendingRecordCheck()) {
        return;
    }
    JobSlot& job = m_jobs[slot];
    setStatusText(QLatin1String(text::kExporting.text));
    frontend::FileDialogState& state = m_settings.dialog(DialogPurpose::Export);
    FileRequest request;
    request.purpose = FileDialogPurpose::Export;
    request.caption = QStringLiteral("Export Job");
    request.types = fileTypes(DialogFilter::ExportJob);
    request.directory = fromStd(state.directory);
    const int lastType = frontend::filterTypeIndex(DialogFilter::ExportJob, state.format);
    // The type index comes from the last export's format name when that gives an index above 0,
    // else from the stored index. Example: a title "site.job" with type 2 gives "site" plus type
    // 2's extension; an index outside 1 to the number of types leaves the bare name.
    request.typeIndex = lastType > 0 ? lastType : state.typeIndex;
    std::string proposed = job.title.substr(0, job.title.find('.'));
    if (request.typeIndex >= 1 && request.typeIndex <= static_cast<int>(request.types.size())) {
        proposed += frontend::patternExtension(
            request.types[static_cast<std::size_t>(request.typeIndex - 1)].pattern.toStdString());
    }
    request.proposedName = fromStd(proposed);
    JobWindow* jobWindow = window(slot);
    // Selection only is offered only when the list has selected rows.
    request.selectionAvailable = jobWindow != nullptr && !jobWindow->selectedRows().empty();
    offerSettings(request);
    std::optional<FileChoice> choice;
    for (;;) {
        choice = m_dialogs.chooseFile(request);
        if (!choice) {
            return;
        }
        // Only the job's own raw text, whole, may go onto the file of an open job.
        const int holder = m_jobs.holding(choice->path);
        const std::string_view formatName =
            frontend::filterEntryName(DialogFilter::ExportJob, choice->typeIndex);
        if (holder < 0 || (holder == slot && formatName == "Quarn Raw" && !choice->selectionOnly)) {
            break;
        }
        say(this, choice->path + text::kAlreadyOpen.text, ui::Icon::Warning);
        // After a refusal the dialog reopens on the type just chosen.
        request.typeIndex = choice->typeIndex;
    }
    state.path = choice->path;
    state.title = choice->title;
    state.typeIndex = choice->typeIndex;
    state.directory = fs::path(choice->path).parent_path().string();
    state.format =
        std::string(frontend::filterEntryName(DialogFilter::ExportJob, choice->typeIndex));
    state.cancelled = false;

    // The check comes after the file is chosen: a job whose coordinates are due is calculated
    // first.
    if (job.needsRecalculation) {
        say(this, text::kRecalculateBeforeExport.text, ui::Icon::Information);
        // A failed calculation stops the export: the coordinates would be stale.
        if (!calculate(slot)) {
            return;
        }
    }
    const frontend::ExportFormat* format = frontend::findExportFormat(state.format);
    if (format == nullptr || format->route == frontend::ExportRoute::NotAvailable) {
        say(this,
            format != nullptr ? frontend::exportNotAvailableMessage(*format)
                              : std::string(text::kErrorSaving.text),
            ui::Icon::Information);
        return;
    }
    // One flag per record: all 1 for the whole job, else 0 with 1 at each selected row. Example: 5
    // records with rows 1 and 3 selected give 0 1 0 1 0.
    std::vector<int> selection(static_cast<std::size_t>(job.recordCount),
                               choice->selectionOnly ? 0 : 1);
    if (choice->selectionOnly && jobWindow != nullptr) {
        for (const int row : jobWindow->selectedRows()) {
            selection[static_cast<std::size_t>(row)] = 1;
        }
    }
    frontend::ExportOutcome outcome;
    const int result = m_dialogs.runPleaseWait(
        QStringLiteral("Exporting"), QStringLiteral("Exporting ") + fromStd(state.title), [&] {
            // A point-name check the user declines ends the operation with -1 before anything is
            // written.
            if (!pointNamesFit(slot, format->name, format->numericOnly, format->maxLength,
                               selection)) {
                return -1;
            }
            frontend::ExportRequest exported;
            exported.path = choice->path;
            exported.job = slot;
            exported.recordCount = job.recordCount;
            exported.selection = selection;
            exported.settings = job.settings;
            exported.jobPath = job.path;
            frontend::applyExportOptions(exported, *format, m_settings.exportOptions);
            exported.table = std::span<const CoordTbl>(job.table.get(),
                                                       static_cast<std::size_t>(job.tableCount));
            outcome = frontend::runExport(*format, exported);
            return static_cast<int>(outcome.result);
        });
    // Done is confirmed; a failure or an unavailable format is shown only when it brought a
    // message.
    if (result == static_cast<int>(frontend::ExportResult::Done)) {
        say(this, text::kExportComplete.text);
    } else if ((result == static_cast<int>(frontend::ExportResult::Failed) ||
                result == static_cast<int>(frontend::ExportResult::NotAvailable)) &&
               !outcome.message.empty()) {
        // A pre-installed set's failure without a text of its own shows none.
        say(this, outcome.message, ui::Icon::Warning);
    }
    updateActions();
}

// The point-name check of an export or upload: the names the format cannot
// take are marked in the job's list and written to the compatibility log,
// and the user decides whether to go on without them.
bool MainWindow::pointNamesFit(int slot, std::string_view format, int numericOnly, int maxLength,
                               const std::vector<int>& selection) {
    JobSlot& job = m_jobs[slot];
    const frontend::NameCheckReport report = frontend::checkPointNames(
        slot, format, numericOnly, maxLength, selection, m_settings.applicationDirectory);
    // job.nameCheck is cleared first, so a passing check leaves none behind. Otherwise the record
    // numbers are sorted and made unique, for example 7, 2, 7 become 2, 7; the log lines are kept
    // for View Upload/Export Log, and every row is redrawn for the marks before the user is asked.
    job.nameCheck = {};
    if (report.empty()) {
        return true;
    }
    job.compatibilityLog = report.lines;
    job.nameCheck = {report.records, std::string(format), numericOnly, maxLength};
    std::sort(job.nameCheck.records.begin(), job.nameCheck.records.end());
    job.nameCheck.records.erase(
        std::unique(job.nameCheck.records.begin(), job.nameCheck.records.end()),
        job.nameCheck.records.end());
    JobWindow* w = window(slot);
    if (w != nullptr && job.recordCount > 0) {
        w->model().changed(0, job.recordCount - 1);  // the marks
    }
    if (!report.logWritten) {
        say(this, frontend::kCompatibilityLogError.data(), ui::Icon::Warning);
    }
    updateActions();
    // The user's answer to the warning is the result: go on without those names or not.
    return m_dialogs.compatibilityWarning(report.lines);
}

// ---- Calculate Coordinates and the logs ---------------------------------------

bool MainWindow::calculate(int slot) {
    // Only a successful calculation refills the list; the refill runs in an operation window, and
    // afterwards the row that was current is selected again by its number.
    setStatusText(QLatin1String(text::kCalculatingCoordinates.text));
    JobSlot& job = m_jobs[slot];
    if (!calculateCoordinates(slot, nullptr)) {
        say(this, text::kErrorCalculating.text);
        return false;
    }
    if (JobWindow* w = window(slot)) {
        const QModelIndex current = w->view().currentIndex();
        m_dialogs.runOperation(QLatin1String(text::kCalculationStatus.text), false,
                               [&](OperationContext&) {
                                   w->model().refill();
                                   return kLoaded;
                               });
        if (current.isValid()) {
            w->view().selectRow(current.row());
        }
        // With a window the document notes a change outside undo; without one the slot is simply
        // marked modified.
        w->document().changedOutsideUndo();
    } else {
        job.modified = true;
    }
    job.needsRecalculation = false;
    updateActions();
    return true;
}

void MainWindow::viewReprocessLog() {
    const std::string log = reprocessLog();
    // The log is opened as a text file; a failure to open it is reported with its path.
    if (!m_dialogs.openTextFile(log)) {
        say(this, "The log \"" + log + "\" cannot be opened.", ui::Icon::Warning);
    }
}

void MainWindow::viewExportLog() {
    if (const JobSlot* job = m_jobs.activeSlot();
        job != nullptr && !job->compatibilityLog.empty()) {
        m_dialogs.compatibilityWarning(job->compatibilityLog);
    }
}

void MainWindow::properties() {
    if (const JobSlot* job = m_jobs.activeSlot()) {
        m_dialogs.jobSummary(*job);
    }
}

void MainWindow::commSettings() {
    // Port and rate are edited as copies and written back only when the dialog is confirmed.
    std::string port(platform::fieldText(m_settings.port.port));
    std::string baud(platform::fieldText(m_settings.port.baud));
    if (m_dialogs.commSettings(port, baud)) {
        platform::copyField(m_settings.port.port, port);
        platform::copyField(m_settings.port.baud, baud);
    }
}

// Job Settings: the job settings sheet on a copy of the active job's
// settings. Changed settings make the job modified (they reach its file with
// the next save) and are either calculated at once or leave the job in need
// of a calculation, as does a confirmed sheet without changes.
void MainWindow::jobSettings() {
    const int slot = m_jobs.active();
    if (m_jobs.activeSlot() == nullptr || !pendingRecordCheck()) {
        return;
    }
    JobSlot& job = m_jobs[slot];
    // The sheet edits the scratch copy and two local display choices; Cancel leaves the job as it
    // was.
    m_settings.scratchJob = job.settings;
    int distance = m_settings.distanceDisplay;
    int angle = m_settings.angleNotation;
    const QString title = QLatin1String(text::kSettingsFor.text) + fromStd(job.title);
    if (!m_dialogs.jobSettings(title, m_settings.scratchJob, distance, angle)) {
        return;
    }
    // The display choices are taken first; when they differ they are stored in the profile, a
    // failed store is reported, and every list is redrawn.
    if (const frontend::DisplayChoicesTaken taken =
            frontend::takeDisplayChoices(m_settings, m_profile, distance, angle);
        taken.changed) {
        if (!taken.stored) {
            say(this, text::kDisplayChoicesNotStored.text, ui::Icon::Warning);
        }
        displayChoicesChanged();
    }
    // Changes are judged before the copy replaces the job's settings.
    const bool changed = frontend::jobSettingsChanged(job.settings, m_settings.scratchJob);
    job.settings = m_settings.scratchJob;
    if (changed) {
        if (JobWindow* w = window(slot)) {
            w->document().changedOutsideUndo();
        } else {
            job.modified = true;
        }
        // Yes calculates at once, which also clears needsRecalculation; No leaves the job marked
        // as needing a calculation.
        if (say(this, frontend::kSettingsChanged.text, ui::Icon::Question, ui::Buttons::YesNo,
                ui::Answer::Yes) == ui::Answer::Yes) {
            calculate(slot);
            return;
        }
    }
    job.needsRecalculation = true;
    updateActions();
}

// Find/Replace Record: one window for the program's run, working on
// whichever job is active when one of its buttons is pressed.
void MainWindow::findReplace() {
    if (m_find == nullptr) {
        m_find = new FindReplaceDialog(
            [this]() -> FindTarget {
                JobWindow* w = window(m_jobs.active());
                return w != nullptr ? FindTarget{&w->document(), &w->view()} : FindTarget{};
            },
            this);
    }
    m_find->present();
}

// Page Setup: the fonts and margins of the reports, kept for the program's
// run and written to the settings when the dialog closes.
void MainWindow::pageSetup() {
    m_dialogs.pageSetup(m_profile, m_printSetup);
}

void MainWindow::report(int id) {
    JobWindow* w = window(m_jobs.active());
    if (w == nullptr || !pendingRecordCheck()) {
        return;
    }
    // The report is built from the active job's document and its selected records; which of the
    // three report commands ran picks print, preview or PDF.
    const ReportSource source = reportSource(w->document(), w->view().selectedRecords());
    ReportDialogs& dialogs = m_dialogs.reportDialogs();
    switch (id) {
        case command::kPrintReport:
            printReport(this, m_printSetup, source, dialogs);
            break;
        case command::kPrintPreview:
            previewReport(this, m_printSetup, source, dialogs);
            break;
        default:
            exportReportPdf(this, m_printSetup, source, dialogs);
            break;
    }
}

// Tools > Export Settings: the options of one export.
void MainWindow::exportSettings(int id) {
    frontend::ExportOptions& options = m_settings.exportOptions;
    switch (id) {
        case command::kAsciiSettings: {
            const JobSlot* active = m_jobs.activeSlot();
            // The field format sheet gets the active job's coordinate order, or 0 without a job.
            m_dialogs.fieldFormat(frontend::FieldMode::Export, m_profile, options,
                                  active != nullptr ? active->settings.coord_order : 0);
            break;
        }
        case command::kDxfSettings:
            m_dialogs.dxfOptions(options);
            break;
        case command::kCivilSoftSettings:
            m_dialogs.civilsoftOptions(options);
            break;
        case command::kFbkSettings:
            m_dialogs.fbkOptions(options);
            break;
        default:
            break;
    }
}

void MainWindow::arrangeIcons() {
    int x = 0;
    // Minimised windows are lined up along the bottom, left to right in the order of
    // subWindowList. Example: two of width 160 land at x 0 and x 160.
    for (QMdiSubWindow* sub : m_area.subWindowList()) {
        if (sub->isMinimized()) {
            sub->move(x, m_area.height() - sub->height());
            x += sub->width();
        }
    }
}

void MainWindow::about() {
    say(this, std::string("Linvale Version ") + LINVALE_APP_VERSION, ui::Icon::Information);
}

// ---- Closing jobs and the program ---------------------------------------------

bool MainWindow::mayCloseJob(JobWindow& w) {
    const int slot = w.slot();
    JobSlot& job = m_jobs[slot];
    // A freed or unmodified job closes without a question.
    if (job.free || !job.modified) {
        return true;
    }
    const ui::Answer answer = say(this, text::kWishToSave.text + job.title + "?",
                                  ui::Icon::Information, ui::Buttons::YesNoCancel, ui::Answer::Yes);
    if (answer == ui::Answer::Cancel) {
        return false;
    }
    // A failed or cancelled save keeps the job open.
    return answer == ui::Answer::No || saveJob(slot);
}

void MainWindow::jobWindowClosed(JobWindow& w) {
    const int slot = w.slot();
    // The editor lets go of the closing document before anything else is torn down.
    if (m_editor != nullptr && m_editor->editor().document() == &w.document()) {
        m_editor->editor().showRecord(nullptr, -1, nullptr);
    }
    m_undo.removeStack(&w.document().undoStack());
    m_windows[static_cast<std::size_t>(slot)] = nullptr;
    // The job's plan closes and each COGO dialog on this slot is told its job is gone.
    if (QMdiSubWindow* plan = m_plans[static_cast<std::size_t>(slot)]) {
        plan->close();
    }
    for (const CogoTool& tool : m_cogo) {
        if (tool.dialog != nullptr && tool.slot == slot) {
            tool.dialog->jobClosed();
        }
    }
    // A slot that is already free is not released a second time.
    if (!m_jobs[slot].free) {
        releaseJob(slot);
    }
    if (m_jobs.active() == slot) {
        m_jobs.setActive(-1);
    }
    // The first job still in use becomes active; with none, the editor closes without its check
    // and is forgotten.
    const int next = m_jobs.firstInUse();
    if (next < 0) {
        if (m_editor != nullptr) {
            m_editor->closeWithoutAsking();
            m_editor = nullptr;
        }
    } else if (JobWindow* other = window(next)) {
        m_jobs.setActive(next);
        m_area.setActiveSubWindow(other);
    }
    updateCaptions();
    updateActions();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the program needs a complete editor record and no open print preview.
    if (!pendingRecordCheck()) {
        event->ignore();
        return;
    }
    if (reportPreviewOpen()) {
        say(this, text::kPrintPreviewOpen.text);
        event->ignore();
        return;
    }
    // Every job is asked before any is closed, so Cancel on one leaves all of them open; only then
    // are the windows closed without asking again.
    for (int slot = 0; slot < m_jobs.count(); ++slot) {
        if (JobWindow* w = window(slot); w != nullptr && !mayCloseJob(*w)) {
            event->ignore();
            return;
        }
    }
    for (int slot = 0; slot < m_jobs.count(); ++slot) {
        if (JobWindow* w = window(slot)) {
            w->closeWithoutAsking();
        }
    }
    event->accept();
}

}  // namespace linvale::app
