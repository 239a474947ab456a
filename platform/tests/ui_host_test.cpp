/*
 * Checks that InstalledHost guards nest: each puts its host in place for its scope and, on
 * leaving, restores the host that was current before it. With none installed, host() answers a
 * message with the box's default answer. AnsweringHost records the text of every message it is
 * shown and answers Yes each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linvale/platform/ui_host.h"

namespace linvale::ui {
namespace {

// A host that answers Yes and keeps what it was asked.
struct AnsweringHost : Host {
    std::vector<std::string> asked;
    Answer message(LvWindow*, const MessageBox& box) override {
        asked.push_back(box.text);
        return Answer::Yes;
    }
    DuplicatePointAnswer duplicatePoint(LvWindow*, const DuplicatePointDialog&) override {
        return {};
    }
};

MessageBox question() {
    MessageBox box;
    box.text = "Continue?";
    box.buttons = Buttons::YesNo;
    box.defaultAnswer = Answer::No;
    return box;
}

TEST(InstalledHost, NestedGuardsPutBackTheHostBeforeThem) {
    AnsweringHost outer;
    AnsweringHost inner;
    EXPECT_EQ(host().message(nullptr, question()), Answer::No)
        << "without a host the default button answers";
    {
        const InstalledHost first(outer);
        {
            const InstalledHost second(inner);
            EXPECT_EQ(&host(), &inner);
        }
        EXPECT_EQ(&host(), &outer);
        EXPECT_EQ(host().message(nullptr, question()), Answer::Yes);
    }
    // Both guards have ended, so the default No comes back. Only the outer host was ever asked,
    // and just once.
    EXPECT_EQ(host().message(nullptr, question()), Answer::No);
    EXPECT_EQ(outer.asked, std::vector<std::string>{"Continue?"});
    EXPECT_TRUE(inner.asked.empty());
}

}  // namespace
}  // namespace linvale::ui
