// What a hidden program gives back: its libraries' code leaves the resident set, and everything
// the loader wrote (relocations, the tables every call between libraries goes through) stays, so
// the program goes on working.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include <QRegularExpression>
#include <QString>

#include "gui/desktop/working_set.h"

namespace {

// The resident pages of mapped files, in kB.
long ResidentFileKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssFile:", 0) == 0) {
            return std::strtol(line.c_str() + 8, nullptr, 10);
        }
    }
    return -1;
}

}  // namespace

TEST(WorkingSet, DroppedCodeLeavesTheResidentSetAndRunsAgainWhenCalled) {
    // Use code of several libraries first, so that their pages are resident.
    const std::string text =
        std::regex_replace(std::string("night cue"), std::regex("c(ue)"), "$1");
    ASSERT_EQ(text, "night ue");
    const long before = ResidentFileKb();
    ASSERT_GT(before, 0);

    DropLoadedCodePages();
    const long after = ResidentFileKb();
    EXPECT_LT(after, before / 2) << "before " << before << " kB, after " << after << " kB";

    // Calls through the libraries' relocated tables, into C++, Qt and the C library, still work.
    EXPECT_EQ(std::regex_replace(std::string("night cue"), std::regex("c(ue)"), "$1"), text);
    EXPECT_EQ(QString::number(42).toStdString(), "42");
    EXPECT_TRUE(QRegularExpression("^[a-z]+$").match("tray").hasMatch());
    EXPECT_EQ(std::strtol("1797118200", nullptr, 10), 1797118200L);
}
