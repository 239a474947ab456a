// The program's dialogs as windows on screen.
#pragma once

#include <QWidget>

#include "program_dialogs.h"
#include "report_printer.h"

namespace linvale::app {

// Puts the ProgramDialogs interface on screen with Qt; the only state it holds is the parent
// widget and the report dialogs object.
class QtDialogs : public ProgramDialogs {
  public:
    // Dialogs open over `parent` (the main window).
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    // Stores the pointer only and takes no ownership, so the caller keeps that widget alive while
    // dialogs may open over it.
    void setParent(QWidget* parent) { m_parent = parent; }

    std::optional<FileChoice> chooseFile(const FileRequest& request) override;
    // Takes the settings by non-const reference, so the dialog can change them in place; the bool
    // is its answer to the caller.
    bool units(JobSettings& scratch) override;
    bool commSettings(std::string& port, std::string& baud) override;
    void codeListTool(const std::string& directory) override;
    // The callbacks let this dialog open the communication settings, ask whether an entry has
    // options and show those options, without this class knowing how entries work.
    std::optional<std::string> pcToRecorder(
        const std::vector<std::string>& entries, const std::string& chosen,
        const std::function<void()>& comm,
        const std::function<bool(const std::string&)>& hasOptions,
        const std::function<void(const std::string&)>& options) override;
    // Receives the four setup steps as callbacks instead of calling the other members itself.
    void firstRunSetup(const std::function<void()>& units,
                       const std::function<void()>& exportOptions,
                       const std::function<void()>& comm,
                       const std::function<void()>& misc) override;
    StartupAnswer startupChoice(const QStringList& recentJobs, const std::function<void()>& clear,
                                bool transferAvailable) override;
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& current) override;
    bool compatibilityWarning(const std::vector<std::string>& lines) override;
    void jobSummary(const JobSlot& slot) override;
    // Runs `operation` with an OperationContext and hands back the int it returns; `cancellable`
    // says whether the user may stop it.
    int runOperation(const QString& caption, bool cancellable,
                     const std::function<int(OperationContext&)>& operation) override;
    int runPleaseWait(const QString& caption, const QString& line,
                      const std::function<int()>& operation) override;
    bool openTextFile(const std::string& path) override;
    void enterRecords(frontend::InsertMode mode, int coordOrder, const ValueFormatSource* format,
                      const RecordInserter& insert) override;
    bool jobSettings(const QString& title, JobSettings& scratch, int& distanceDisplay,
                     int& angleNotation) override;
    bool exportOptions(frontend::ExportOptions& options) override;
    bool fieldFormat(frontend::FieldMode mode, frontend::Profile& profile,
                     frontend::ExportOptions& options, int coordOrder) override;
    bool dxfOptions(frontend::ExportOptions& options) override;
    bool civilsoftOptions(frontend::ExportOptions& options) override;
    bool fbkOptions(frontend::ExportOptions& options) override;

    bool pageSetup(frontend::Profile& profile, frontend::PrintSetup& setup) override;
    // Returns a reference to the member, so the report dialogs live exactly as long as this
    // object.
    ReportDialogs& reportDialogs() override { return m_reports; }

  private:
    // Not owned; null when no parent was given.
    QWidget* m_parent;
    // Held by value, one per QtDialogs.
    QtReportDialogs m_reports;
};

}  // namespace linvale::app
