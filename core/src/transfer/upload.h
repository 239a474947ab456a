// Uploads: the line builders and the three protocols that send a job's
// coordinates to an instrument.
#pragma once

#include <atomic>
#include <string>

#include "linvale/linvale.h"
#include "linvale/platform/ui_host.h"
#include "model/job_table.h"
#include "transfer/serial_link.h"

namespace linvale::upload {

// A text of at most n characters unchanged, else its last n characters.
std::string keepRightChars(const std::string& text, std::size_t n);

// The lines of one record or table entry; each returns 0, LV_UP_NO_LINE or
// LV_UP_NO_NUMBER, with an empty line unless 0.
int rc1Line(const SurveyRecord& record, std::string& line);
int totalStationLine(const SurveyRecord& record, int coordOrder, int numberFormat,
                     std::string& line);
int plainLine(const CoordTbl& entry, const std::string& layout, std::string& line);

// The upload window's state: the progress bar (0 to 100) and the worker's end.
class Window : public link::TransferWindow {
  public:
    std::string echoText() const override { return ""; }
    std::string statusText() const override;
    void setProgress(int percent) { m_progress = percent; }
    int progress() const { return m_progress.load(); }

  private:
    std::atomic<int> m_progress{0};
};

struct Transfer {
    PortSettings port;
    int job = 0;
    int count = 0;
    int lineMode = LV_LINE_PLAIN;
    int coordOrder = 0;
    double timeout = 100.0;
};

int uploadRc1(const Transfer& transfer, Window* window);
int uploadQuarnInst(const Transfer& transfer, Window* window);
int uploadMulti(const Transfer& transfer, Window* window);
// Runs the protocol of the transfer type (other types send nothing: 0).
int runUpload(int transferType, const Transfer& transfer, Window* window);

}  // namespace linvale::upload
