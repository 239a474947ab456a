// Shared helpers of the core tests: job slots kept by RAII, temporary
// folders, line slots and a readable printer for survey records.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "library_state.h"
#include "linvale/linvale.h"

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

// A temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

  private:
    std::filesystem::path m_path;
};

// A metre, packed-degree, zenith, NEZ, azimuth-mode, North job.
JobSettings metreDegrees();

std::vector<LineSlot> slots(std::initializer_list<std::string_view> lines);
void writeFile(const std::filesystem::path& path, std::string_view bytes);
std::string readFile(const std::filesystem::path& path);
// The file's lines without their CR LF or LF.
std::vector<std::string> readLines(const std::filesystem::path& path);

}  // namespace linvale::test

// Failures print a record as a survey record, not as bytes.
void PrintTo(const SurveyRecord& record, std::ostream* os);
