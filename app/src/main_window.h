// The main window: the job menu, toolbar and status bar, the job windows in
// an MDI area, and the job commands (New, Open, Import, Save, Save As,
// Export, Close, Calculate Coordinates, the logs, Properties).
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QUndoGroup>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "find_replace_dialog.h"
#include "job_slots.h"
#include "job_window.h"
#include "linvale/frontend/app_settings.h"
#include "linvale/frontend/record_forms.h"
#include "program_dialogs.h"

namespace linvale::app {

class CogoToolDialog;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    // The window works on the program's settings and store; its dialogs come
    // from `dialogs`, its messages go through the user-interface host.
    MainWindow(frontend::ApplicationSettings& settings, frontend::Profile& profile,
               ProgramDialogs& dialogs);
    ~MainWindow() override;

    // The command of a menu entry or toolbar button, by its id.
    QAction* action(int id) const;
    void trigger(int id);

    // Opens a job file as a recent job (the start-up choice, the command line).
    void openRecentJob(const std::string& path);

    JobSlots& jobs() { return m_jobs; }
    JobWindow* window(int slot) const;
    EditorWindow* editor() const { return m_editor; }
    // The Find / Replace window, once the command has been given.
    FindReplaceDialog* findDialog() const { return m_find; }
    QMdiArea& area() { return m_area; }
    QString statusText() const;
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }
    // The calculation log, in the application folder.
    std::string reprocessLog() const;

    // The result of each load, as the commands' workers give it.
    static constexpr int kLoaded = 1;
    static constexpr int kNoWindow = -1000;
    static constexpr int kNoData = -1001;
    static constexpr int kNotAvailable = -1002;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void updateActions();
    void updateCaptions();
    void setStatusText(const QString& text);
    bool pendingRecordCheck();

    // The commands.
    void newJob();
    void openJob();
    void importJob();
    bool saveJob(int slot);
    bool saveJobAs(int slot);
    void exportJob();
    bool calculate(int slot);
    void viewReprocessLog();
    void viewExportLog();
    void properties();
    void commSettings();
    void codeListTool();
    void recorderToPc();
    void pcToRecorder();
    void planView();
    void cogoTool(int id);
    void jobSettings();
    void findReplace();
    void pageSetup();
    // Print Report, Print Preview and Export Report as PDF on the active job.
    void report(int id);
    void exportSettings(int id);
    void arrangeIcons();
    void about();

    // The shared steps.
    int freeSlotOrSay();
    bool createCoreJob(int slot);
    void releaseJob(int slot);
    bool calculateCoordinates(int slot, LvWindow* progress);
    JobWindow* openWindow(int slot);
    void afterLoad(int result, int slot, bool asJob, const std::string& failure);
    void adoptJob(int slot, const std::string& path, int kind, int records,
                  const JobSettings& settings, OperationContext& context);
    bool pointNamesFit(int slot, std::string_view format, int numericOnly, int maxLength,
                       const std::vector<int>& selection);
    void openJobFile(const std::string& path, const std::string& title, int kind);
    bool saveTo(int slot, const std::string& path);
    bool mayCloseJob(JobWindow& window);
    void jobWindowClosed(JobWindow& window);
    void ensureEditor();
    // The record list and the editor.
    frontend::ValueFormat valueFormat() const;
    void displayChoicesChanged();
    void offerSettings(FileRequest& request);
    void fitJobWindow(JobWindow& window);
    void showInEditor(JobWindow& window, int row);
    void showNameStatus(JobWindow& window, int row);
    void recordChosen(JobWindow& window, int row);
    void editRecord(JobWindow& window, int row);
    void deleteRecords(bool undelete);
    void enterRecords(frontend::InsertMode mode);
    void addRecentJob(const std::string& path);
    std::optional<std::string> importTarget(const std::string& source);
    std::vector<FileTypeEntry> fileTypes(frontend::DialogFilter filter) const;
    std::string dataDirectory();
    std::string checkedDirectory(std::string& directory, const std::string& fallback,
                                 const std::string& label);

    frontend::ApplicationSettings& m_settings;
    frontend::Profile& m_profile;
    ProgramDialogs& m_dialogs;
    JobSlots m_jobs;
    std::vector<JobWindow*> m_windows;             // by slot
    std::vector<QPointer<QMdiSubWindow>> m_plans;  // by slot
    // The open COGO tools (Point Direction Distance, Inverse, Intersection)
    // and the slot of the job each works on.
    struct CogoTool {
        QPointer<CogoToolDialog> dialog;
        int slot = -1;
    };
    std::array<CogoTool, 3> m_cogo;
    EditorWindow* m_editor = nullptr;
    FindReplaceDialog* m_find = nullptr;
    frontend::PrintSetup m_printSetup;  // the fonts and margins of every report
    QMdiArea m_area;
    QLabel m_message;
    std::map<int, QAction*> m_actions;
    QUndoGroup m_undo;
    QMdiSubWindow* m_activeWindow = nullptr;
    bool m_deleting = false;
    bool m_keepingEditor = false;  // the editor refused to be left just now
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    frontend::JobNames m_names;
};

}  // namespace linvale::app
