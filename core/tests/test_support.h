// Shared helpers of the core tests: job slots kept by RAII, temporary
// folders, line slots and a readable printer for survey records.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linvale/linvale.h"
#include "linvale/platform/ui_host.h"
#include "linvale/test/job_settings.h"
#include "linvale/test/scratch.h"
#include "model/library_state.h"

namespace linvale::test {

// A created job slot, deleted again when the keeper goes.
class JobKeeper {
  public:
    explicit JobKeeper(int slot = 0);
    ~JobKeeper();
    JobKeeper(const JobKeeper&) = delete;
    JobKeeper& operator=(const JobKeeper&) = delete;
    int slot() const { return m_slot; }
    int size() const;
    SurveyRecord at(int index) const;

  private:
    int m_slot;
};

// The library's host while it lives: keeps the message texts, answers with
// each box's default button and aborts the duplicate dialog.
class MessageLog : public ui::Host {
  public:
    MessageLog() : m_installed(*this) {}
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        messages.push_back(box.text);
        return box.defaultAnswer;
    }
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*, const ui::DuplicatePointDialog&) override {
        return {true, 0, ""};
    }
    std::vector<std::string> messages;

  private:
    ui::InstalledHost m_installed;
};

std::vector<LineSlot> slots(std::initializer_list<std::string_view> lines);
void writeFile(const std::filesystem::path& path, std::string_view bytes);
std::string readFile(const std::filesystem::path& path);
// The file's lines without their CR LF or LF.
std::vector<std::string> readLines(const std::filesystem::path& path);

}  // namespace linvale::test

// Failures print a record as a survey record, not as bytes.
void PrintTo(const SurveyRecord& record, std::ostream* os);
