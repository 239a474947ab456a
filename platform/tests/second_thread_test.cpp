/*
 * Tests helpers that split work between the calling thread and a second thread. formatInOrder
 * formats items in chunks through a callback and hands each chunk's text to a writer in item
 * order. inTwoHalves calls a function on one or two index ranges, and SecondThread runs tasks
 * through start()/wait() or both parts of inParallel(). The checks compare against a
 * single-threaded result, stop on a failed write, carry exceptions back to the caller, and require
 * both parts to end before a failure propagates.
 */
#include "linvale/platform/second_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace linvale::platform {
namespace {

// Item i is written as "i;" by whichever thread formats its chunk.
void formatItems(std::size_t begin, std::size_t end, std::string& text) {
    for (std::size_t i = begin; i < end; ++i) {
        text += std::to_string(i);
        text += ';';
    }
}

TEST(FormatInOrder, SameTextAsOneThreadForEverySplit) {
    struct Case {
        std::size_t count;
        std::size_t chunk;
    };
    // Counts below, equal to, just over and at multiples of the chunk size. 9 items in chunks of 4
    // give the ranges 0–3, 4–7 and 8, so three writes; 1000 items in chunks of 7 give 143.
    const Case cases[] = {{0, 4}, {1, 4}, {4, 4}, {5, 4}, {8, 4}, {9, 4}, {12, 4}, {1000, 7}};
    for (const Case& c : cases) {
        std::string expected;
        formatItems(0, c.count, expected);
        std::string got;
        int writes = 0;
        EXPECT_TRUE(formatInOrder(c.count, c.chunk, formatItems, [&](const std::string& text) {
            got += text;
            ++writes;
            return true;
        }));
        EXPECT_EQ(got, expected) << c.count << " items in chunks of " << c.chunk;
        // Zero items still expect one write, of empty text, because count <= chunk is taken as a
        // single chunk.
        EXPECT_EQ(writes,
                  c.count <= c.chunk ? 1 : static_cast<int>((c.count + c.chunk - 1) / c.chunk))
            << c.count << " items in chunks of " << c.chunk;
    }
}

TEST(FormatInOrder, AFailedWriteStopsTheWork) {
    std::string got;
    int writes = 0;
    EXPECT_FALSE(formatInOrder(100, 10, formatItems, [&](const std::string& text) {
        got += text;
        // The first call returns true (writes becomes 1) and the second returns false (writes
        // becomes 2), so only two chunks, items 0 to 19, reach got.
        return ++writes < 2;
    }));
    // The first chunk passes, the second fails: nothing after it is written.
    std::string expected;
    formatItems(0, 20, expected);
    EXPECT_EQ(got, expected);
}

TEST(FormatInOrder, WhatEitherThreadThrowsReachesTheCaller) {
    for (const std::size_t bad : {std::size_t{3}, std::size_t{13}}) {  // own chunk, other chunk
        auto format = [bad](std::size_t begin, std::size_t end, std::string& text) {
            if (begin <= bad && bad < end) {
                // The message names the item, so the catch can tell that this exception arrived
                // and not some other one.
                throw std::runtime_error("item " + std::to_string(bad));
            }
            formatItems(begin, end, text);
        };
        try {
            // With 40 items in chunks of 10, item 3 falls in the first chunk and item 13 in the
            // second.
            formatInOrder(40, 10, format, [](const std::string&) { return true; });
            ADD_FAILURE() << "no exception for item " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "item " + std::to_string(bad));
        }
    }
}

TEST(InTwoHalves, EveryItemOnceInItsPart) {
    struct Case {
        std::size_t count;
        std::size_t minimum;
        bool split;
    };
    // 9 items with a minimum of 4 split at 9 / 2 = 4: items 0–3 are part 0 and items 4–8 are part
    // 1. 3 items, below the minimum, and 1 item, even with no minimum, stay whole in part 0.
    const Case cases[] = {{0, 4, false}, {1, 0, false}, {3, 4, false}, {4, 4, true}, {9, 4, true}};
    for (const Case& c : cases) {
        // -1 marks an item not yet visited, so any item left at -1 or set to 99 fails the check
        // below.
        std::vector<int> seen(c.count, -1);
        inTwoHalves(c.count, c.minimum, [&](std::size_t begin, std::size_t end, int part) {
            for (std::size_t i = begin; i < end; ++i) {
                seen[i] = seen[i] == -1 ? part : 99;  // 99: visited twice
            }
        });
        for (std::size_t i = 0; i < c.count; ++i) {
            const int part = c.split && i >= c.count / 2 ? 1 : 0;
            EXPECT_EQ(seen[i], part) << "item " << i << " of " << c.count;
        }
    }
}

// Either part's failure reaches the caller, and only once both parts ended:
// the parts work on the caller's data.
TEST(SecondThread, InParallelEndsBothPartsBeforeAFailureLeaves) {
    for (const int failing : {0, 1}) {
        SecondThread second;
        std::atomic<bool> otherEnded{false};
        try {
            second.inParallel(true, [&](int part) {
                if (part == failing) {
                    throw std::runtime_error("part " + std::to_string(part));
                }
                // The passing part sleeps 20 ms, so the flag is set in time only if inParallel
                // waited for it after the other part threw.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                otherEnded = true;
            });
            ADD_FAILURE() << "no exception from part " << failing;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "part " + std::to_string(failing));
        }
        EXPECT_TRUE(otherEnded) << "part " << failing << " failed";
    }
}

TEST(SecondThread, RunsTheTaskElsewhereWhenTheMachineHasTwoCores) {
    SecondThread second;
    std::thread::id ran;
    second.start([&] { ran = std::this_thread::get_id(); });
    second.wait();
    // On a single-core machine the task runs on the calling thread, so the expected id depends on
    // the core count.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_NE(ran, std::this_thread::get_id());
    } else {
        EXPECT_EQ(ran, std::this_thread::get_id());
    }
    // The same thread takes the next task.
    std::thread::id next;
    second.start([&] { next = std::this_thread::get_id(); });
    second.wait();
    EXPECT_EQ(next, ran);
}

}  // namespace
}  // namespace linvale::platform
