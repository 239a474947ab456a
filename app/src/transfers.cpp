// The serial transfers of the main window: Data Recorder To PC brings the
// day's observations into a new job, PC To Data Recorder sends the active
// job's coordinates to an instrument.
#include <filesystem>
#include <system_error>

#include "linvale/frontend/ascii_fields.h"
#include "linvale/frontend/recorders.h"
#include "linvale/frontend/transfer_results.h"
#include "linvale/linvale.h"
#include "main_window.h"
#include "qt_host.h"
#include "texts.h"

namespace linvale::app {

namespace fs = std::filesystem;
using frontend::DialogPurpose;

namespace {

// The same file, also through another path or a link.
bool sameFile(const std::string& a, const std::string& b) {
    // With an error_code, fs::equivalent returns false instead of throwing when either path does
    // not exist. A capture file that has not been written yet therefore falls through to the
    // comparison below.
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) {
        return true;
    }
    // Files not there yet: the same path once links and dots are resolved
    // (a path that cannot be resolved names no file of the other).
    std::error_code ecA;
    std::error_code ecB;
    // weakly_canonical resolves the part of each path that exists and normalises the rest
    // lexically. For example, dir/./a.txt and dir/a.txt come out equal even when a.txt is not
    // there.
    const fs::path first = fs::weakly_canonical(a, ecA);
    const fs::path second = fs::weakly_canonical(b, ecB);
    return !ecA && !ecB && first == second;
}

}  // namespace

// ---- Data Recorder To PC ---------------------------------------------------------

void MainWindow::recorderToPc() {
    // Nothing has been changed yet, so returning here needs no clean-up.
    if (!pendingRecordCheck()) {
        return;
    }
    setStatusText(QLatin1String(text::kDownloading.text));
    // A negative slot ends the command before any dialog opens. Only the status text has been set
    // by then.
    const int slot = freeSlotOrSay();
    if (slot < 0) {
        return;
    }
    frontend::FileDialogState& state = m_settings.dialog(DialogPurpose::DataRecorderToPc);
    const std::vector<frontend::Recorder>& recorders = frontend::downloadRecorders();
    FileRequest request;
    request.purpose = FileDialogPurpose::Download;
    request.caption = QStringLiteral("Transfer From Data Recorder To PC");
    request.directory = QString::fromStdString(state.directory);
    request.proposedName = QString::fromStdString(state.title);
    // There is one entry per recorder, in the order downloadRecorders gives them, so an entry's
    // index is also the recorder's index in recorders. Each format is paired with the file pattern
    // the settings keep for its list type. The recorder whose name matches the remembered
    // instrument becomes the preselected one.
    for (std::size_t i = 0; i < recorders.size(); ++i) {
        RecorderEntry entry{QString::fromStdString(recorders[i].name), {}};
        for (const frontend::DownloadFormat& format : recorders[i].formats) {
            entry.formats.push_back({QString::fromStdString(format.name),
                                     QString::fromStdString(m_settings.patterns[format.listType])});
        }
        if (recorders[i].name == state.instrument) {
            request.recorderIndex = static_cast<int>(i);
        }
        request.recorders.push_back(std::move(entry));
    }
    request.recorderFormat = QString::fromStdString(state.format);
    // The file types first offered are the formats of the preselected recorder. recorderIndex must
    // therefore lie within the entries built just above.
    request.types = request.recorders[static_cast<std::size_t>(request.recorderIndex)].formats;
    // The dialog edits a copy of the job defaults. The defaults take that copy only after a file
    // is chosen, so cancelling the first dialog leaves them untouched.
    m_settings.scratchJob = m_settings.defaultJob;
    request.importSettings = &m_settings.scratchJob;
    offerSettings(request);
    request.comm = [this] { commSettings(); };

    std::optional<FileChoice> choice;
    std::optional<std::string> jobFile;
    // The dialog opens again, filled with the previous answers, until importTarget yields a job
    // file that is not the chosen capture file itself.
    while (!jobFile) {
        choice = m_dialogs.chooseFile(request);
        if (!choice) {
            return;
        }
        // Units and settings chosen in the dialog become the defaults of new
        // jobs; the dialog shows the recorder and format chosen if it opens again.
        m_settings.defaultJob = m_settings.scratchJob;
        request.recorderIndex = choice->recorderIndex;
        const auto& formats =
            request.recorders[static_cast<std::size_t>(choice->recorderIndex)].formats;
        // typeIndex counts formats from 1: with three formats, typeIndex 2 selects formats[1]. A
        // 0, or a value past the end, keeps the format text shown before.
        if (choice->typeIndex >= 1 && choice->typeIndex <= static_cast<int>(formats.size())) {
            request.recorderFormat = formats[static_cast<std::size_t>(choice->typeIndex - 1)].text;
        }
        request.types = formats;
        request.typeIndex = choice->typeIndex;
        request.directory = QString::fromStdString(fs::path(choice->path).parent_path().string());
        request.proposedName = QString::fromStdString(choice->title);
        jobFile = importTarget(choice->path);  // Cancel: back to the dialog
        // What arrives must not overwrite the job it becomes.
        if (jobFile && sameFile(*jobFile, choice->path)) {
            say(this, text::kCaptureIsJob.text, ui::Icon::Warning);
            jobFile.reset();
        }
    }
    // choice always holds a value here, because the loop only ends with a job file, and a job file
    // only comes from a choice.
    const frontend::Recorder& recorder = recorders[static_cast<std::size_t>(choice->recorderIndex)];
    // A typeIndex of 0 falls back to the first format: max(0, 1) - 1 = 0, while typeIndex 3 gives
    // index 2.
    const frontend::DownloadFormat& format =
        recorder.formats[static_cast<std::size_t>(std::max(choice->typeIndex, 1) - 1)];
    // The dialog state is written only once a job file has been accepted. A later dialog then
    // opens on this folder, name, instrument and format.
    state.directory = fs::path(choice->path).parent_path().string();
    state.title = choice->title;
    state.path = choice->path;
    state.instrument = recorder.name;
    state.format = format.name;
    state.cancelled = false;

    // No parameters means the paths do not fit. The user is told and nothing is transferred, but
    // the dialog state saved above stays.
    std::optional<DownloadParams> params =
        frontend::downloadParams(choice->path, *jobFile, 50.0, slot);
    if (!params) {
        say(this, text::kTransferPathsTooLong.text, ui::Icon::Warning);
        return;
    }
    // Any answer other than Ok ends the command before the instrument is contacted.
    if (say(this, frontend::downloadPrompt(format.fileType), ui::Icon::Warning,
            ui::Buttons::OkCancel, ui::Answer::Ok) != ui::Answer::Ok) {
        return;
    }
    // The window stays disabled for the length of the call and is enabled again whatever the call
    // returns.
    setEnabled(false);
    // The call gets a local copy of the defaults, so anything it writes through that pointer stays
    // out of m_settings.defaultJob.
    JobSettings settings = m_settings.defaultJob;
    const int result =
        LinvaleDll_StartFamilyDownload(text::kDownloadTitle.text, &m_settings.port, format.fileType,
                                       &settings, &*params, handleOf(this));
    setEnabled(true);

    const frontend::DownloadOutcome outcome =
        frontend::downloadOutcome(result, params->recordCount);
    // A completed download, or one cancelled by the user, is reported without the warning icon;
    // every other result carries it.
    say(this, outcome.message,
        outcome.completed || result == LV_ERR_CANCELLED ? ui::Icon::None : ui::Icon::Warning);
    bool open = outcome.received == frontend::ReceivedData::Open;
    // AskToSave leaves the choice to the user, with Yes as the default. Any outcome other than
    // Open or a Yes leaves open false.
    if (outcome.received == frontend::ReceivedData::AskToSave) {
        open = say(this, std::string(frontend::kSaveReceivedQuestion), ui::Icon::Question,
                   ui::Buttons::YesNo, ui::Answer::Yes) == ui::Answer::Yes;
    }
    if (!open) {
        // Every other end leaves no job behind; what arrived stays in the
        // capture file.
        if (frontend::discardReceivedData(choice->path, *jobFile, slot)) {
            say(this, frontend::keptCaptureMessage(choice->path), ui::Icon::Information);
        }
        updateActions();
        return;
    }
    setStatusText(QLatin1String(text::kDownloading.text));
    // The job is adopted into the slot found at the start, with recorderIndex + 1 giving the
    // recorder as a number counted from 1. The operation's result then decides whether the slot
    // becomes active.
    const int opened = m_dialogs.runOperation(
        QLatin1String(text::kOpenStatus.text), true, [&](OperationContext& context) {
            adoptJob(slot, *jobFile, choice->recorderIndex + 1, params->recordCount,
                     m_settings.defaultJob, context);
            return kLoaded;
        });
    // Only a loaded job becomes active and joins the recent list, while afterLoad runs for every
    // result.
    if (opened == kLoaded) {
        m_jobs.setActive(slot);
        addRecentJob(*jobFile);
    }
    afterLoad(opened, slot, false, {});
    updateActions();
}

// ---- PC To Data Recorder ---------------------------------------------------------

void MainWindow::pcToRecorder() {
    // The active slot is read before the check. Without an active job, or when pendingRecordCheck
    // returns false, nothing happens.
    const int slot = m_jobs.active();
    if (m_jobs.activeSlot() == nullptr || !pendingRecordCheck()) {
        return;
    }
    setStatusText(QLatin1String(text::kUploading.text));
    frontend::FileDialogState& state = m_settings.dialog(DialogPurpose::PcToDataRecorder);
    std::vector<std::string> entries;
    for (const frontend::UploadTarget& target : frontend::uploadTargets()) {
        entries.push_back(target.name);
    }
    JobSlot& job = m_jobs[slot];
    // Tells the dialog whether the named target has raptorLayout set; a name that findUploadTarget
    // does not know counts as false.
    auto raptor = [](const std::string& name) {
        const frontend::UploadTarget* target = frontend::findUploadTarget(name);
        return target != nullptr && target->raptorLayout;
    };
    const std::optional<std::string> chosen = m_dialogs.pcToRecorder(
        entries, state.instrument, [this] { commSettings(); }, raptor,
        [this, &job](const std::string&) {
            m_dialogs.fieldFormat(frontend::FieldMode::RaptorBUpload, m_profile,
                                  m_settings.exportOptions, job.settings.coord_order);
        });
    // A cancelled dialog, or a name with no matching target, ends the command before the
    // remembered instrument changes.
    const frontend::UploadTarget* target = chosen ? frontend::findUploadTarget(*chosen) : nullptr;
    if (target == nullptr) {
        return;
    }
    state.instrument = target->name;

    // A job marked for recalculation is calculated first, and when calculate fails nothing is
    // sent.
    if (job.needsRecalculation) {
        say(this, text::kRecalculateBeforeUpload.text, ui::Icon::Information);
        if (!calculate(slot)) {
            return;
        }
    }
    // Targets that take plain lines get a field layout built for the job's coordinate order. That
    // layout and the job's table are set before the transfer and cleared again on each later exit
    // of this method.
    if (target->plainLines) {
        const auto mode = target->raptorLayout ? frontend::FieldMode::RaptorBUpload
                                               : frontend::FieldMode::PlainUpload;
        const std::string layout =
            frontend::FieldDefinition::forMode(mode, m_profile, job.settings.coord_order).text();
        SetMultiUploadFormat(layout.c_str(), job.table.get(), job.tableCount, target->endMode);
    }
    // This holds one flag per record, all set: with 5 records it is {1, 1, 1, 1, 1}, so
    // pointNamesFit checks every point name.
    const std::vector<int> every(static_cast<std::size_t>(job.recordCount), 1);
    // Because || stops at the first true, the prompt appears only when the names fit. Either
    // refusal clears the upload format before returning.
    if (!pointNamesFit(slot, target->name, target->numericOnly, target->maxLength, every) ||
        say(this, frontend::uploadPrompt(target->transferType == 0), ui::Icon::Warning,
            ui::Buttons::OkCancel, ui::Answer::Ok) != ui::Answer::Ok) {
        SetMultiUploadFormat("", nullptr, 0, 0);
        return;
    }
    // The job's own settings: an ENZ job goes out in its own order.
    JobSettings settings = job.settings;
    setEnabled(false);
    const int result =
        StartUpload(text::kTransferStatus.text, &m_settings.port, &settings, target->transferType,
                    slot, 100.0f, job.recordCount, target->lineMode, handleOf(this));
    setEnabled(true);
    SetMultiUploadFormat("", nullptr, 0, 0);
    // Only results -1 and -2 get the warning icon; the message text itself comes from
    // uploadResultMessage.
    const bool warn = result == -1 || result == -2;
    say(this, frontend::uploadResultMessage(result), warn ? ui::Icon::Warning : ui::Icon::None);
    updateActions();
}

}  // namespace linvale::app
