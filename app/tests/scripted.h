// What the program's tests put in place of the user: dialogs answered from a
// script and a host that keeps every message and answers it from a script.
#pragma once

#include <QPrinter>
#include <QTemporaryDir>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "linvale/frontend/settings_rules.h"
#include "linvale/platform/ui_host.h"
#include "program_dialogs.h"
#include "report_printer.h"

namespace linvale::app::test {

// The report's windows answered from a script; print and preview go to a
// PDF file, which the test reads back.
struct ScriptedReportDialogs : ReportDialogs {
    QString output;  // where the printer and the preview write
    std::deque<std::optional<bool>> ranges;
    int rangeQuestions = 0;
    int printDialogs = 0;
    bool selectionOffered = false;
    bool acceptPrint = true;
    std::function<void(QPrinter&)> choosePrintRange;
    int previews = 0;
    std::optional<QString> pdf;
    int pdfQuestions = 0;
    QString proposedPdf;

    std::optional<bool> printRange(QWidget*) override {
        ++rangeQuestions;
        if (ranges.empty()) {
            return true;
        }
        const std::optional<bool> answer = ranges.front();
        ranges.pop_front();
        return answer;
    }
    bool printDialog(QWidget*, QPrinter& printer, bool selectionAvailable) override {
        ++printDialogs;
        selectionOffered = selectionAvailable;
        toPdf(printer);
        if (choosePrintRange) {
            choosePrintRange(printer);
        }
        return acceptPrint;
    }
    void preview(QWidget*, QPrinter& printer,
                 const std::function<void(QPrinter*)>& paint) override {
        ++previews;
        toPdf(printer);
        paint(&printer);
    }
    int pagePreviews = 0;
    bool printFromPreview = false;
    QImage firstPage;
    bool pagePreview(QWidget*, QPrinter& printer, ReportPainter& report) override {
        ++pagePreviews;
        firstPage = renderReportPage(report, printer, 1, 50);
        lazy = !report.layout().knownPageCount().has_value();
        return printFromPreview;
    }
    bool lazy = false;
    std::optional<QString> pdfFile(QWidget*, const QString& proposed) override {
        ++pdfQuestions;
        proposedPdf = proposed;
        return pdf;
    }
    void toPdf(QPrinter& printer) const {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        // Where the PDF export puts the printable area: the text falls on
        // the same character grid.
        printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    }
};

class ScriptedDialogs : public ProgramDialogs {
  public:
    // Answers of the file dialogs, in order; an empty optional cancels.
    std::deque<std::optional<FileChoice>> files;
    std::vector<FileRequest> fileRequests;
    // The Units dialog: OK with these letters, or Cancel when unset.
    std::optional<std::pair<char, char>> unitsAnswer = std::pair<char, char>{'M', 'D'};
    std::optional<std::pair<std::string, std::string>> commAnswer;
    // The code list tool: the directories it was run on, and what it does
    // while it runs (a test may change the settings as its upload would).
    std::vector<std::string> codeListRuns;
    // PC To Data Recorder: the entry chosen (Cancel when unset); what the
    // dialog was offered and which entries had Options.
    std::optional<std::string> uploadEntry;
    std::vector<std::pair<std::vector<std::string>, std::string>> uploadOffers;
    std::vector<std::string> uploadOptionsFor;
    std::function<void(const std::string&)> codeListToolRun;
    bool continueAfterWarning = true;
    std::vector<std::vector<std::string>> warnings;
    std::vector<std::string> opened;  // text files opened
    std::vector<std::string> summaries;
    StartupAnswer startup;
    std::deque<std::optional<std::string>> folders;

    std::optional<FileChoice> chooseFile(const FileRequest& request) override {
        fileRequests.push_back(request);
        if (files.empty()) {
            return std::nullopt;
        }
        std::optional<FileChoice> answer = files.front();
        files.pop_front();
        return answer;
    }
    bool units(JobSettings& scratch) override {
        if (!unitsAnswer) {
            return false;
        }
        scratch.dist_unit = unitsAnswer->first;
        scratch.angle_unit = unitsAnswer->second;
        return true;
    }
    bool commSettings(std::string& port, std::string& baud) override {
        if (!commAnswer) {
            return false;
        }
        port = commAnswer->first;
        baud = commAnswer->second;
        return true;
    }
    std::optional<std::string> pcToRecorder(
        const std::vector<std::string>& offered, const std::string& chosen,
        const std::function<void()>&, const std::function<bool(const std::string&)>& hasOptions,
        const std::function<void(const std::string&)>&) override {
        uploadOffers.push_back({offered, chosen});
        uploadOptionsFor.clear();
        for (const std::string& entry : offered) {
            if (hasOptions(entry)) {
                uploadOptionsFor.push_back(entry);
            }
        }
        return uploadEntry;
    }
    void codeListTool(const std::string& directory) override {
        codeListRuns.push_back(directory);
        if (codeListToolRun) {
            codeListToolRun(directory);
        }
    }
    void firstRunSetup(const std::function<void()>& units,
                       const std::function<void()>& exportOptions,
                       const std::function<void()>& comm,
                       const std::function<void()>& misc) override {
        units();
        exportOptions();
        comm();
        misc();
    }
    StartupAnswer startupChoice(const QStringList&, const std::function<void()>&, bool) override {
        return startup;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        if (folders.empty()) {
            return std::nullopt;
        }
        auto answer = folders.front();
        folders.pop_front();
        return answer;
    }
    bool compatibilityWarning(const std::vector<std::string>& lines) override {
        warnings.push_back(lines);
        return continueAfterWarning;
    }
    void jobSummary(const JobSlot& slot) override { summaries.push_back(slot.title); }
    int runOperation(const QString&, bool,
                     const std::function<int(OperationContext&)>& operation) override {
        struct Context : OperationContext {
            LvWindow* window() override { return nullptr; }
            void setStatus(const QString&) override {}
            bool cancelled() const override { return false; }
        } context;
        return operation(context);
    }
    int runPleaseWait(const QString&, const QString&,
                      const std::function<int()>& operation) override {
        return operation();
    }
    bool openTextFile(const std::string& path) override {
        opened.push_back(path);
        return true;
    }
    // Insert Record and Append Record: each call inserts the records of the
    // next entry of `entries` (type and record) as one run of the entry
    // dialog, and keeps what the inserter answered.
    struct Entry {
        int sc;
        SurveyRecord record;
    };
    std::deque<std::vector<Entry>> entries;
    std::vector<frontend::InsertMode> entryModes;
    std::vector<int> inserted;
    void enterRecords(frontend::InsertMode mode, int, const ValueFormatSource*,
                      const RecordInserter& insert) override {
        entryModes.push_back(mode);
        if (entries.empty()) {
            return;
        }
        bool insertedInRun = false;
        for (const Entry& e : entries.front()) {
            const int position = insert(e.record, e.sc, insertedInRun);
            inserted.push_back(position);
            insertedInRun = insertedInRun || position >= 0;
        }
        entries.pop_front();
    }
    // The settings dialogs: each run is named in `settingsRuns` ("sheet
    // <title>", "export options", "field format <mode>", "dxf", "civilsoft",
    // "fbk"). The job settings sheet applies the next of `sheetAnswers` to
    // its scratch and display choices and is confirmed, or is cancelled
    // when none is left; the option dialogs likewise with `optionAnswers`.
    // The field format dialog stores the next of `fieldAnswers` (text and
    // decimals) as its OK does, or is cancelled when none is left.
    std::vector<std::string> settingsRuns;
    std::deque<std::function<void(JobSettings&, int&, int&)>> sheetAnswers;
    std::deque<std::function<void(frontend::ExportOptions&)>> optionAnswers;
    std::deque<std::pair<std::string, int>> fieldAnswers;

    bool jobSettings(const QString& title, JobSettings& scratch, int& distanceDisplay,
                     int& angleNotation) override {
        settingsRuns.push_back("sheet " + title.toStdString());
        if (sheetAnswers.empty()) {
            return false;
        }
        sheetAnswers.front()(scratch, distanceDisplay, angleNotation);
        sheetAnswers.pop_front();
        return true;
    }
    bool exportOptions(frontend::ExportOptions& options) override {
        return optionDialog("export options", options);
    }
    bool fieldFormat(frontend::FieldMode mode, frontend::Profile& profile,
                     frontend::ExportOptions& options, int) override {
        settingsRuns.push_back("field format " + std::to_string(static_cast<int>(mode)));
        if (fieldAnswers.empty()) {
            return false;
        }
        const auto [text, decimals] = fieldAnswers.front();
        fieldAnswers.pop_front();
        return frontend::storeFieldFormat(profile, options, mode, text, decimals);
    }
    bool dxfOptions(frontend::ExportOptions& options) override {
        return optionDialog("dxf", options);
    }
    bool civilsoftOptions(frontend::ExportOptions& options) override {
        return optionDialog("civilsoft", options);
    }
    bool fbkOptions(frontend::ExportOptions& options) override {
        return optionDialog("fbk", options);
    }

    // Page Setup: each run is counted; the next of `pageSetups` edits the
    // setup as Close does, or the dialog is cancelled when none is left.
    int pageSetupRuns = 0;
    std::deque<std::function<void(frontend::PrintSetup&)>> pageSetups;
    ScriptedReportDialogs reports;

    bool pageSetup(frontend::Profile& profile, frontend::PrintSetup& setup) override {
        ++pageSetupRuns;
        if (pageSetups.empty()) {
            return false;
        }
        pageSetups.front()(setup);
        pageSetups.pop_front();
        return frontend::savePrintSetup(profile, setup);
    }
    ReportDialogs& reportDialogs() override { return reports; }

  private:
    bool optionDialog(const char* name, frontend::ExportOptions& options) {
        settingsRuns.emplace_back(name);
        if (optionAnswers.empty()) {
            return false;
        }
        optionAnswers.front()(options);
        optionAnswers.pop_front();
        return true;
    }
};

// Keeps every message and answers from a script, else with the box's
// default button; the duplicate-point dialog is confirmed with its
// preselected choice, as linvale-cli does without a terminal.
class ScriptedHost : public ui::Host {
  public:
    std::deque<ui::Answer> answers;
    std::vector<std::string> messages;

    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        messages.push_back(box.text);
        if (answers.empty()) {
            return box.defaultAnswer;
        }
        const ui::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*,
                                            const ui::DuplicatePointDialog& dialog) override {
        return {false, dialog.preselected, ""};
    }
};

inline FileChoice chosen(const std::string& path, int typeIndex, bool selectionOnly = false) {
    FileChoice choice;
    choice.path = path;
    choice.title = path.substr(path.rfind('/') + 1);
    choice.typeIndex = typeIndex;
    choice.selectionOnly = selectionOnly;
    return choice;
}

}  // namespace linvale::app::test
