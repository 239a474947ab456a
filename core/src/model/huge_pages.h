// Large blocks of memory in huge pages.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace linvale {

// Asks the system to back `bytes` of memory at `block` with huge pages where
// it offers them; called before the memory is first touched, it spares the
// faults of touching a large table page by page. A block smaller than a
// huge page is left alone.
void adviseHugePages(void* block, std::size_t bytes);

// A zeroed block of `bytes` (an array that starts empty), a large one in
// huge pages, or null; free it with std::free.
void* allocateZeroed(std::size_t bytes);

// A fixed number of zeroed elements of a plain type, in huge pages when
// large (allocateZeroed). Throws std::bad_alloc when there is no memory.
template <class T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    ZeroedArray() = default;
    explicit ZeroedArray(std::size_t size)
        : m_data(static_cast<T*>(allocateZeroed(size * sizeof(T)))), m_size(size) {
        if (size > 0 && !m_data) {
            throw std::bad_alloc();
        }
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    const T* begin() const { return m_data.get(); }
    const T* end() const { return m_data.get() + m_size; }
    void swap(ZeroedArray& other) noexcept {
        m_data.swap(other.m_data);
        std::swap(m_size, other.m_size);
    }

  private:
    struct Free {
        void operator()(T* data) const { std::free(data); }
    };
    std::unique_ptr<T[], Free> m_data;
    std::size_t m_size = 0;
};

}  // namespace linvale
