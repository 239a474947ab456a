// Work that splits in two, for the machine's second core: the caller hands
// a second thread one task at a time and does its own share meanwhile.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace linvale::platform {

class SecondThread {
  public:
    SecondThread() = default;
    SecondThread(const SecondThread&) = delete;
    SecondThread& operator=(const SecondThread&) = delete;
    ~SecondThread();

    // Hands `task` to the thread (started at the first task). On a machine
    // with one core, or when no thread can be started, the task waits and
    // runs on the caller's thread in wait(): the results are the same.
    void start(std::function<void()> task);
    // Returns when the task is done; what it threw is thrown here.
    void wait();
    // Runs `work(0)` on the caller's thread and, when `two`, `work(1)` on
    // this thread at the same time; returns when both are done. What either
    // throws is thrown here (the caller's first), never before both ended.
    template <class Work>
    void inParallel(bool two, const Work& work) {
        if (!two) {
            work(0);
            return;
        }
        start([&work] { work(1); });
        try {
            work(0);
        } catch (...) {
            try {
                wait();
            } catch (...) {  // the caller's own failure is the one told
            }
            throw;
        }
        wait();
    }

  private:
    void run();

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_task;
    std::exception_ptr m_error;
    bool m_busy = false;
    bool m_stop = false;
    bool m_alone = false;  // no second thread: tasks run in wait()
};

// Runs `work(begin, end, part)` over the two halves of [0, count): part 0
// here, part 1 on a second thread. A count under `minimum` is not worth a
// thread and runs whole here, as part 0. For walks over many records that
// wait on memory more than they compute: each half reads its own, and the
// caller joins the parts' results in order.
template <class Work>
void inTwoHalves(std::size_t count, std::size_t minimum, Work&& work) {
    const bool two = count >= minimum && count >= 2;
    const std::size_t half = two ? count / 2 : count;
    SecondThread second;
    second.inParallel(two, [&work, half, count](int part) {
        if (part == 0) {
            work(std::size_t{0}, half, 0);
        } else {
            work(half, count, 1);
        }
    });
}

// Formats the items [0, count) as text in chunks of `chunk` items, two
// chunks at a time (one on a second thread), and hands the text of each
// chunk to `write` in order, so the output is the same as one thread
// writing all of it. `format(begin, end, text)` appends to `text` and must
// only read what the other chunk's call reads too; `write(text)` returning
// false stops the work (false is returned). A count of one chunk or less
// runs on the caller's thread alone.
template <class Format, class Write>
bool formatInOrder(std::size_t count, std::size_t chunk, Format&& format, Write&& write) {
    std::string own;
    if (count <= chunk) {
        format(std::size_t{0}, count, own);
        return write(own);
    }
    // Each thread's text on a cache line of its own: the two threads append
    // to them all the time, and a shared line would pass between the cores
    // at every character.
    struct alignas(64) Text {
        std::string text;
    };
    Text other;
    // Declared after the texts: whatever the caller's share throws, the
    // thread ends its task before the texts go.
    SecondThread second;
    bool ok = true;
    for (std::size_t begin = 0; begin < count && ok; begin += 2 * chunk) {
        const std::size_t middle = std::min(count, begin + chunk);
        const std::size_t end = std::min(count, middle + chunk);
        if (middle < end) {
            second.start([&format, &other, middle, end] {
                other.text.clear();
                format(middle, end, other.text);
            });
        }
        own.clear();
        format(begin, middle, own);
        ok = write(own);
        if (middle < end) {
            second.wait();
            ok = ok && write(other.text);
        }
    }
    return ok;
}

}  // namespace linvale::platform
