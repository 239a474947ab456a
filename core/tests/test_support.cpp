/*
 * Supports the core tests: a keeper that empties a job slot, creates a job there for a test's
 * lifetime and reads its records back; line slots built from strings; whole-file reads and writes
 * in binary mode; and a gtest printer for survey records.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <cstring>
#include <fstream>
#include <sstream>

namespace linvale::test {

// Deletes first so the slot starts empty even when an earlier test left a job in it.
JobKeeper::JobKeeper(int slot) : m_slot(slot) {
    int err = 0;
    DeleteTheJob(slot, &err);
    CreateJob(slot, &err);
    EXPECT_EQ(err, 0);
}

JobKeeper::~JobKeeper() {
    int err = 0;
    DeleteTheJob(m_slot, &err);
}

// -1 tells an empty slot apart from a job with no records.
int JobKeeper::size() const {
    const Job* job = libraryState().jobs.find(m_slot);
    return job == nullptr ? -1 : static_cast<int>(job->size());
}

SurveyRecord JobKeeper::at(int index) const {
    SurveyRecord record;
    // The 0x5A fill marks every byte that GetDataFromCont leaves unwritten, so a failure print
    // shows that pattern instead of leftover stack bytes.
    std::memset(&record, 0x5A, sizeof record);
    GetDataFromCont(m_slot, index, &record);
    return record;
}

std::vector<LineSlot> slots(std::initializer_list<std::string_view> lines) {
    std::vector<LineSlot> out(lines.size());
    std::size_t i = 0;
    for (std::string_view line : lines) {
        // Zeroing first pads the rest of the text; a line longer than LV_MAX_LINE keeps only its
        // first LV_MAX_LINE characters.
        std::memset(out[i].text, 0, sizeof out[i].text);
        std::memcpy(out[i].text, line.data(), std::min<std::size_t>(line.size(), LV_MAX_LINE));
        ++i;
    }
    return out;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        // Binary reading keeps the CR of each CR LF, so it is dropped here: "a\r\nb" gives {"a",
        // "b"}, as "a\nb" does.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace linvale::test

void PrintTo(const SurveyRecord& r, std::ostream* os) {
    *os << "{SC " << r.SC << " status " << r.Status << " PtNum '" << r.PtNum << "' Id '"
        << r.PtNumId << "' Orig '" << r.OrigPtNum << "' HA " << r.HA << " VA " << r.VA << " SD "
        << r.SD << " N " << r.Northing << " E " << r.Easting << " Z " << r.Elev << " HI " << r.HI
        << " HT " << r.HT << " BSN '" << r.BSN << "' BSNID '" << r.BSNID << "' Razim " << r.Razim
        << " TrueAz " << r.TrueAz << " Code '" << r.Code << "' Notes '" << r.Notes << "' Time '"
        << r.Time << "'}";
}
