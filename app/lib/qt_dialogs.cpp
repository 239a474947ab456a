/*
 * Implements ProgramDialogs with the program's real windows. Each method builds its dialog over
 * m_parent and runs it modally, turning Accepted into true or a filled value and anything else
 * into false or nothing. chooseFile does the most: it wires the file dialog's Units, Settings,
 * Comm and Options buttons from the FileRequest. While the file dialog runs, it also makes that
 * dialog m_parent. codeListTool hands over to the Tagsmith library, and openTextFile to the
 * desktop's handler for the file.
 */
#include "qt_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "field_format_dialog.h"
#include "job_dialogs.h"
#include "page_setup_dialog.h"
#include "progress_dialogs.h"
#include "record_entry_dialogs.h"
#include "settings_actions.h"
#include "settings_dialogs.h"
#include "startup_dialogs.h"
#include "tagsmith/tagsmith.h"
#include "transfer_dialogs.h"

namespace linvale::app {

std::optional<FileChoice> QtDialogs::chooseFile(const FileRequest& request) {
    JobFileDialog dialog(request.purpose, request.caption, request.types, request.directory,
                         request.typeIndex, request.proposedName, m_parent);
    if (request.importSettings != nullptr) {
        JobSettings* scratch = request.importSettings;
        // Units edits a copy that is written back only on OK, so Cancel leaves the request's
        // scratch settings as they were.
        dialog.setUnitsAction([scratch, &dialog] {
            JobSettings copy = *scratch;
            UnitsDialog units(copy, &dialog);
            if (units.exec() == QDialog::Accepted) {
                *scratch = copy;
            }
        });
    }
    // The dialogs that the buttons open stand over the file dialog.
    struct Over {
        // A reference to the member being swapped and its value on entry; the destructor writes
        // that value back, so every return below restores m_parent.
        QWidget*& parent;
        QWidget* saved;
        ~Over() { parent = saved; }
    } over{m_parent, m_parent};
    // Any method of this object called while the file dialog runs, such as those reached through
    // the Settings and Options actions that receive *this, uses the file dialog as parent.
    m_parent = &dialog;
    // Settings is wired only for Import and Download, and only with scratch settings to work on.
    const bool takesSettings = request.purpose == FileDialogPurpose::Import ||
                               request.purpose == FileDialogPurpose::Download;
    if (takesSettings && request.importSettings != nullptr) {
        // The lambdas capture request by reference; they run only inside dialog.exec below, while
        // chooseFile is still running.
        dialog.setSettingsAction([this, &request] { runImportSettings(*this, request); });
    }
    if (request.purpose == FileDialogPurpose::Download) {
        dialog.setRecorders(request.recorders, request.recorderIndex, request.recorderFormat);
        if (request.comm) {
            dialog.setCommAction(request.comm);
        }
    }
    // Options needs both program and profile; hasFormatOptions decides for each type whether it
    // applies.
    if (request.program != nullptr && request.profile != nullptr) {
        dialog.setOptionsAction(
            [&request](int type) { return hasFormatOptions(request, type); },
            [this, &request](int type) { runFormatOptions(*this, request, type); });
    }
    if (request.purpose == FileDialogPurpose::Export) {
        dialog.setSelectionAvailable(request.selectionAvailable);
    }
    dialog.resize(720, 480);
    // On Cancel nothing is read from the dialog.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    FileChoice choice;
    choice.path = dialog.path().toStdString();
    choice.title = dialog.title().toStdString();
    choice.typeIndex = dialog.typeIndex();
    choice.selectionOnly = dialog.selectionOnly();
    choice.recorderIndex = dialog.recorderIndex();
    return choice;
}

bool QtDialogs::units(JobSettings& scratch) {
    UnitsDialog dialog(scratch, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::commSettings(std::string& port, std::string& baud) {
    // The port list is read again each time the dialog opens.
    CommSettingsDialog dialog(QString::fromStdString(port), QString::fromStdString(baud),
                              platform::listPorts(), m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // port and baud are changed only on OK.
    port = dialog.port().toStdString();
    baud = dialog.baud().toStdString();
    return true;
}

// The tool's window has no parent: it stands beside the program's windows
// as a tool of its own, with the list name it showed last forgotten.
void QtDialogs::codeListTool(const std::string& directory) {
    // A zeroed local buffer for the list name the tool writes back; it is dropped when the
    // function returns.
    char listName[TSM_LIST_NAME_SIZE] = {};
    Tsm_RunTagsmith(nullptr, directory.c_str(), "Software\\Quarn\\Linvale\\", 0, nullptr, listName,
                    nullptr);
}

std::optional<std::string> QtDialogs::pcToRecorder(
    const std::vector<std::string>& entries, const std::string& chosen,
    const std::function<void()>& comm, const std::function<bool(const std::string&)>& hasOptions,
    const std::function<void(const std::string&)>& options) {
    PcToRecorderDialog dialog(entries, chosen, comm, hasOptions, options, m_parent);
    // An accepted dialog with no entry chosen also counts as Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().empty()) {
        return std::nullopt;
    }
    return dialog.chosen();
}

void QtDialogs::firstRunSetup(const std::function<void()>& units,
                              const std::function<void()>& exportOptions,
                              const std::function<void()>& comm,
                              const std::function<void()>& misc) {
    FirstRunDialog dialog(units, exportOptions, comm, misc, m_parent);
    // The exec result is ignored: OK and Cancel are handled alike.
    dialog.exec();
}

StartupAnswer QtDialogs::startupChoice(const QStringList& recentJobs,
                                       const std::function<void()>& clear, bool transferAvailable) {
    StartupChoiceDialog dialog(recentJobs, clear, transferAvailable, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        // Cancel gives StartupChoice::None with an empty recentJob.
        return {};
    }
    StartupAnswer answer;
    // Each dialog choice maps to the value of the same name; only RecentJob also carries the
    // dialog's chosen recent job.
    switch (dialog.choice()) {
        case StartupChoiceDialog::Choice::RecorderToPc:
            answer.choice = StartupChoice::RecorderToPc;
            break;
        case StartupChoiceDialog::Choice::OpenJob:
            answer.choice = StartupChoice::OpenJob;
            break;
        case StartupChoiceDialog::Choice::RecentJob:
            answer.choice = StartupChoice::RecentJob;
            answer.recentJob = dialog.recentJob().toStdString();
            break;
        case StartupChoiceDialog::Choice::ImportJob:
            answer.choice = StartupChoice::ImportJob;
            break;
        case StartupChoiceDialog::Choice::NewJob:
            answer.choice = StartupChoice::NewJob;
            break;
    }
    return answer;
}

std::optional<std::string> QtDialogs::chooseFolder(const std::string& title,
                                                   const std::string& current) {
    const QString folder = QFileDialog::getExistingDirectory(
        m_parent, QString::fromStdString(title), QString::fromStdString(current),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty folder means the chooser was cancelled.
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder.toStdString();
}

bool QtDialogs::compatibilityWarning(const std::vector<std::string>& lines) {
    CompatibilityWarningDialog dialog(lines, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::jobSummary(const JobSlot& slot) {
    JobSummaryDialog dialog(slot, m_parent);
    dialog.exec();
}

int QtDialogs::runOperation(const QString& caption, bool cancellable,
                            const std::function<int(OperationContext&)>& operation) {
    OperationStatusDialog dialog(caption, cancellable, m_parent);
    // The status dialog itself is the OperationContext handed to the operation, so its window,
    // status line and Cancel are what the operation works with.
    return dialog.run([&](OperationStatusDialog& d) { return operation(d); });
}

int QtDialogs::runPleaseWait(const QString& caption, const QString& line,
                             const std::function<int()>& operation) {
    PleaseWaitDialog dialog(caption, line, m_parent);
    return dialog.run(operation);
}

bool QtDialogs::openTextFile(const std::string& path) {
    // Opens the file with the desktop's default handler; false when Qt could not start one.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void QtDialogs::enterRecords(frontend::InsertMode mode, int coordOrder,
                             const ValueFormatSource* format, const RecordInserter& insert) {
    // Runs the type chooser and entry dialogs over the current parent.
    runRecordEntry(m_parent, mode, coordOrder, format, insert);
}

bool QtDialogs::jobSettings(const QString& title, JobSettings& scratch, int& distanceDisplay,
                            int& angleNotation) {
    // Only Accepted is turned into true here; whether the sheet edits its arguments only on
    // confirm is left to the sheet.
    JobSettingsSheet sheet(title, scratch, distanceDisplay, angleNotation, m_parent);
    return sheet.exec() == QDialog::Accepted;
}

bool QtDialogs::exportOptions(frontend::ExportOptions& options) {
    ExportOptionsSheet sheet(options, m_parent);
    return sheet.exec() == QDialog::Accepted;
}

bool QtDialogs::fieldFormat(frontend::FieldMode mode, frontend::Profile& profile,
                            frontend::ExportOptions& options, int coordOrder) {
    FieldFormatDialog dialog(mode, profile, options, coordOrder, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::dxfOptions(frontend::ExportOptions& options) {
    DxfOptionsDialog dialog(options, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::civilsoftOptions(frontend::ExportOptions& options) {
    CivilSoftOptionsDialog dialog(options, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::fbkOptions(frontend::ExportOptions& options) {
    FbkOptionsDialog dialog(options, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::pageSetup(frontend::Profile& profile, frontend::PrintSetup& setup) {
    // The page setup helper's own result is returned, not an exec code.
    return runPageSetup(m_parent, profile, setup);
}

}  // namespace linvale::app
