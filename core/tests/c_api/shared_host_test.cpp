// The host and the state of a process, seen through the shipped shared
// libraries: a host installed once through the platform layer shows the
// messages of liblinvale.so, and the thread's last error text is the
// library's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linvale/linvale.h"
#include "linvale/platform/ui_host.h"
#include "linvale/test/scratch.h"

namespace linvale {
namespace {

struct KeepingHost : ui::Host {
    std::vector<std::string> shown;
    ui::Answer message(LvWindow*, const ui::MessageBox& box) override {
        shown.push_back(box.text);
        return box.defaultAnswer;
    }
    ui::DuplicatePointAnswer duplicatePoint(LvWindow*, const ui::DuplicatePointDialog&) override {
        return {true, 0, ""};
    }
};

TEST(SharedLibrary, OneHostServesTheProcess) {
    test::TempDir dir;
    int err = 0;
    CreateJob(0, &err);
    ASSERT_EQ(err, 0);
    JobSettings settings{};
    settings.dist_unit = 'M';
    settings.angle_unit = 'D';
    KeepingHost host;
    {
        const ui::InstalledHost installed(host);
        ExportToASCII(&settings, (dir / "points.txt").c_str(), 0, LV_ASCII_COMMA, nullptr, nullptr,
                      &err);
    }
    EXPECT_EQ(err, LV_ERR_NOTHING);
    EXPECT_EQ(host.shown,
              std::vector<std::string>{"No valid coordinate data to export. File not created."});
    EXPECT_STREQ(LinvaleDll_LastErrorText(),
                 "No valid coordinate data to export. File not created.");
    DeleteTheJob(0, &err);
    EXPECT_STREQ(LinvaleDll_LastErrorText(), "");
}

}  // namespace
}  // namespace linvale
