// Find / Replace on a large job, through the dialog's buttons with the job's
// list shown: Find of the last record's name from the first row, Find of a
// height that no record has (every record's height formatted), Replace All
// of a code in every tenth record, and the Undo of that. Each should take
// well under 2 seconds for a million records.
//
//   find_bench [--records N]     (default 1,000,000; run headless with
//                                 QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "find_replace_dialog.h"
#include "job_document.h"
#include "linvale/platform/ui_host.h"
#include "record_view.h"
#include "report.h"
#include "traverse.h"

using namespace linvale;
using namespace linvale::app;

namespace {

struct Silent : ui::Host {
    int messages = 0;
    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        std::fprintf(stderr, "message: %s\n", box.text.c_str());
        ++messages;
        return box.defaultAnswer;
    }
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*, const ui::DuplicatePointDialog& d) override {
        return {false, d.preselected, ""};
    }
};

double seconds(QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

SurveyRecord recordAt(int slot, int index) {
    SurveyRecord r;
    std::memset(&r, 0, sizeof r);
    GetDataFromCont(slot, index, &r);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const long records = bench::recordsOption(argc, argv);
    if (records < 10) {
        std::fprintf(stderr, "find_bench: at least 10 records\n");
        return 2;
    }
    Silent host;
    const ui::InstalledHost installed(host);

    // The job: the benchmarks' traverse, every tenth record coded MH-1.
    constexpr int kSlot = 0;
    bench::buildTraverse(kSlot, records);
    int coded = 0;
    for (int i = 5; i < records; i += 10) {
        SurveyRecord r = recordAt(kSlot, i);
        std::snprintf(r.Code, sizeof r.Code, "%s", "MH-1");
        int err = 0;
        UpdateRecordInCont(&r, kSlot, i, &err);
        ++coded;
    }
    JobSlots jobs(4);
    jobs[kSlot].free = false;
    jobs[kSlot].recordCount = static_cast<int>(records);
    jobs[kSlot].settings = bench::traverseSettings();

    int status = 0;
    {
        JobDocument document(jobs, kSlot);
        RecordView view;
        view.setJobModel(&document.model());
        frontend::ValueFormat decimal;
        decimal.distanceMode = 1;
        document.model().setValueFormat(decimal);
        view.resize(800, 600);
        view.show();
        FindReplaceDialog dialog([&] { return FindTarget{&document, &view}; });
        dialog.show();
        QApplication::processEvents();

        std::printf("find_bench: %ld records, %d coded MH-1\n", records, coded);
        std::printf("%-40s %9s %14s %12s\n", "step", "wall s", "records/s", "peak MiB");
        auto row = [&](const char* step, double s) {
            std::printf("%-40s %9.3f %14.0f %12.1f%s\n", step, s, static_cast<double>(records) / s,
                        static_cast<double>(bench::peakKiB()) / 1024.0,
                        s < 2.0 ? "" : "   OVER 2 s");
            bench::tableRow(step, records, s);
        };
        auto fail = [&](const char* what) {
            std::fprintf(stderr, "find_bench: %s\n", what);
            status = 1;
        };

        // Find of the last record's name, from the first row.
        const int last = static_cast<int>(records) - 1;
        view.selectRecord(0);
        dialog.nameEdit().setText(QString::fromLatin1(recordAt(kSlot, last).PtNum));
        dialog.matchEntire().setChecked(true);
        QElapsedTimer timer;
        timer.start();
        dialog.find();
        QApplication::processEvents();
        row("Find of the last record's name", seconds(timer));
        if (view.currentRow() != last) {
            fail("the last record was not found");
        }

        // A height no record has: every record is read and its HT formatted.
        view.selectRecord(0);
        dialog.nameEdit().clear();
        dialog.matchEntire().setChecked(false);
        dialog.heightEdit().setText(QStringLiteral("7.25"));
        timer.restart();
        dialog.find();
        QApplication::processEvents();
        row("Find of a height that is nowhere", seconds(timer));
        if (host.messages != 1 || view.currentRow() != 0) {
            fail("a height was found that no record has");
        }

        // Replace All of the code in every tenth record, and its Undo.
        view.selectRecord(0);
        dialog.heightEdit().clear();
        dialog.codeEdit().setText(QStringLiteral("MH"));
        dialog.replaceCodeBox().setChecked(true);
        dialog.newCodeEdit().setText(QStringLiteral("MANHOLE"));
        timer.restart();
        dialog.replaceAll();
        QApplication::processEvents();
        row("Replace All of a code", seconds(timer));
        const int lastCoded = 5 + (coded - 1) * 10;
        if (document.undoStack().count() != 1 || view.currentRow() != lastCoded ||
            std::strcmp(recordAt(kSlot, 5).Code, "MANHOLE-1") != 0 ||
            std::strcmp(recordAt(kSlot, lastCoded).Code, "MANHOLE-1") != 0) {
            fail("the codes were not replaced as one step");
        }
        timer.restart();
        document.undoStack().undo();
        QApplication::processEvents();
        row("Undo of that", seconds(timer));
        if (std::strcmp(recordAt(kSlot, lastCoded).Code, "MH-1") != 0) {
            fail("the undo did not bring the codes back");
        }
    }
    int err = 0;
    DeleteTheJob(kSlot, &err);
    return status;
}
