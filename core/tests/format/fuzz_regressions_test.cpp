// The inputs that once made a fuzz target fail, read again as files of
// their reader's type: every line gives its records and nothing breaks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "test_support.h"

namespace linvale {
namespace {

TEST(FuzzRegressions, EveryKeptInputReadsAsAFile) {
    const std::map<std::string, int> fileTypes = {
        {"raw", 6}, {"rc1", 0},       {"vxa", 1},   {"coord", 2},
        {"vxc", 7}, {"internal", 11}, {"store", 3},
    };
    // The folders of other libraries' fuzz targets, read again by their own
    // tests (the code list library's by codelist/tests).
    const std::set<std::string> otherLibraries = {"tagsmith"};
    const auto root = std::filesystem::path(LINVALE_SOURCE_DIR) / "fuzz" / "regressions";
    int inputs = 0;
    for (const auto& folder : std::filesystem::directory_iterator(root)) {
        if (otherLibraries.count(folder.path().filename().string()) != 0) {
            continue;
        }
        const auto type = fileTypes.find(folder.path().filename().string());
        ASSERT_NE(type, fileTypes.end()) << folder.path();
        for (const auto& input : std::filesystem::directory_iterator(folder.path())) {
            SCOPED_TRACE(input.path().string());
            test::JobKeeper job;
            JobSettings settings = test::metreDegrees();
            int err = 0;
            int count = -1;
            SetDeferReprocess(1);
            OpenDataFile(input.path().c_str(), nullptr, type->second, job.slot(), &err, &count,
                         &settings, nullptr);
            EXPECT_EQ(err, 0);
            EXPECT_EQ(count, job.size());
            EXPECT_GT(count, 0);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace linvale
