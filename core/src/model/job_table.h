// The job table: four slots, each holding one job as an ordered list of
// records that the library owns.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "linvale/records.h"

namespace linvale {

inline constexpr int kJobSlots = 4;

// The records of one job, in order. They are kept in chunks of a fixed size:
// appending never moves what is there, so a job of a million records grows
// without ever holding two copies of itself. A chunk fills one huge page of
// memory where the system offers them, which spares the faults of touching
// hundreds of megabytes page by page.
class Job {
  public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Whether `index` names a record of the job (a caller's int index).
    bool contains(long long index) const {
        return index >= 0 && static_cast<unsigned long long>(index) < m_size;
    }

    SurveyRecord& operator[](std::size_t index) { return m_chunks[index / kChunk][index % kChunk]; }
    const SurveyRecord& operator[](std::size_t index) const {
        return m_chunks[index / kChunk][index % kChunk];
    }

    void push_back(const SurveyRecord& record);
    // Appends a record to be filled in place (its fields are left as the
    // memory held them) and returns it; pop_back() takes it back.
    SurveyRecord& append();
    void pop_back() { --m_size; }
    // Appends `n` records to be filled in place, as append() does.
    void grow(std::size_t n);
    // Keeps the first `n` records (at most size()) and forgets the others.
    void truncate(std::size_t n) { m_size = n < m_size ? n : m_size; }
    // Forgets every record but keeps the memory for the next ones.
    void clear() { m_size = 0; }
    // Stores a copy before `position` (at most size()); the records behind
    // it move up by one.
    void insert(std::size_t position, const SurveyRecord& record);
    // Removes the record at `position` (below size()); the records behind it
    // move down by one.
    void erase(std::size_t position);

  private:
    static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
    static constexpr std::size_t kChunk = kChunkBytes / sizeof(SurveyRecord);

    // Chunks enough for `size` records.
    void makeRoom(std::size_t size);

    struct ChunkFree {
        void operator()(SurveyRecord* chunk) const;
    };
    std::vector<std::unique_ptr<SurveyRecord[], ChunkFree>> m_chunks;
    std::size_t m_size = 0;
};

// A prepared record: every double at LV_NO_VALUE, texts empty, Status 0.
SurveyRecord freshRecord(int sc = LV_SC_CO);

// Measurements (SS, CP, SO), whose coordinates are calculated.
bool isMeasurement(int sc);
// Records that carry coordinates of their own (RE, CC, UP, MP, MC, UC).
bool isCoordinateRecord(int sc);

// True for a measurement (SS, CP, SO) with any calculated coordinate, and
// for every record of another type.
bool hasCoordinates(const SurveyRecord& record);

class JobTable {
  public:
    // 0 done, -1 number greater than 3, -2 slot busy.
    int create(int job);
    // 0 done, -3 number out of range or slot empty.
    int remove(int job);
    // The job in a slot, or null for an empty slot or a number out of range.
    Job* find(int job);

  private:
    std::array<std::optional<Job>, kJobSlots> m_slots;
};

}  // namespace linvale
