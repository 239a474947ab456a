/*
 * Implements the chunked record storage of a job and the four-slot job table. Every way of adding
 * records (append, grow, push_back, insert) goes through makeRoom, which adds huge-page-aligned
 * chunks until the wanted count fits. Erasing and popping only lower the size and keep the chunks.
 * The table creates, removes and looks up jobs by slot number, and remove relies on find for its
 * range check.
 */
#include "model/job_table.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "model/huge_pages.h"

namespace linvale {

SurveyRecord freshRecord(int sc) {
    SurveyRecord record;
    // Zeroing the whole record first leaves every text empty and every other field 0 before the
    // doubles below are set to LV_NO_VALUE.
    std::memset(&record, 0, sizeof record);
    record.SC = sc;
    record.HA = record.VA = record.SD = LV_NO_VALUE;
    record.Northing = record.Easting = record.Elev = LV_NO_VALUE;
    record.HI = record.HT = LV_NO_VALUE;
    record.Razim = record.TrueAz = LV_NO_VALUE;
    return record;
}

bool isMeasurement(int sc) {
    return sc == LV_SC_SS || sc == LV_SC_CP || sc == LV_SC_SO;
}

bool isCoordinateRecord(int sc) {
    return sc == LV_SC_RE || sc == LV_SC_CC || sc == LV_SC_UP || sc == LV_SC_MP || sc == LV_SC_MC ||
           sc == LV_SC_UC;
}

bool hasCoordinates(const SurveyRecord& record) {
    if (isMeasurement(record.SC)) {
        return record.Northing != LV_NO_VALUE || record.Easting != LV_NO_VALUE ||
               record.Elev != LV_NO_VALUE;
    }
    // Records of other types count as having coordinates, whether or not they hold any.
    return true;
}

void Job::ChunkFree::operator()(SurveyRecord* chunk) const {
    std::free(chunk);
}

void Job::makeRoom(std::size_t size) {
    // The loop adds one chunk at a time until chunks times kChunk reaches `size`; for example,
    // kChunk + 1 records need a second chunk.
    while (size > m_chunks.size() * kChunk) {
        void* memory = std::aligned_alloc(kChunkBytes, kChunkBytes);
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        adviseHugePages(memory, kChunkBytes);
        m_chunks.emplace_back(static_cast<SurveyRecord*>(memory));
    }
}

SurveyRecord& Job::append() {
    makeRoom(m_size + 1);
    return (*this)[m_size++];
}

void Job::grow(std::size_t n) {
    makeRoom(m_size + n);
    m_size += n;
}

void Job::push_back(const SurveyRecord& record) {
    append() = record;
}

void Job::insert(std::size_t position, const SurveyRecord& record) {
    if (position >= m_size) {
        push_back(record);
        return;
    }
    // Copying the last record onto the end first grows the job by one and may add a chunk. The
    // shift then runs from the top down, so each record is copied before it is overwritten. For
    // example, inserting at 1 into 3 records: [3]=[2], [2]=[1], then [1]=record.
    push_back((*this)[m_size - 1]);
    for (std::size_t i = m_size - 2; i > position; --i) {
        (*this)[i] = (*this)[i - 1];
    }
    (*this)[position] = record;
}

void Job::erase(std::size_t position) {
    for (std::size_t i = position; i + 1 < m_size; ++i) {
        (*this)[i] = (*this)[i + 1];
    }
    --m_size;
}

int JobTable::create(int job) {
    // Only slots 0 to 3 exist; an occupied slot is left untouched.
    if (job > kJobSlots - 1 || job < 0) {
        return -1;
    }
    if (m_slots[job].has_value()) {
        return -2;
    }
    m_slots[job].emplace();
    return 0;
}

int JobTable::remove(int job) {
    if (find(job) == nullptr) {
        return -3;
    }
    m_slots[job].reset();
    return 0;
}

Job* JobTable::find(int job) {
    if (job < 0 || job >= kJobSlots || !m_slots[job].has_value()) {
        return nullptr;
    }
    return &*m_slots[job];
}

}  // namespace linvale
