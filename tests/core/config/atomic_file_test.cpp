#include <gtest/gtest.h>

#include <filesystem>

#include "core/config/atomic_file.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

// A save killed between creating its temporary file and the rename leaves the file behind; the
// next save of the same file removes such files, and nothing else.
TEST(WriteFileAtomically, RemovesStaleTemporaryFilesOfItsOwnName) {
    TempDir dir;
    const std::string ini = dir.file("Somnicue.ini");
    const std::vector<std::string> stale = {"Somnicue.ini.tmp-AbC123", "Somnicue.ini.tmp-zzzzzz"};
    const std::vector<std::string> kept = {"Somnicue.ini.tmp-notours", "Other.ini.tmp-AbC123",
                                           "Somnicue.ini.tmp-AbC12", "Somnicue.ini.bak"};
    for (const std::string& name : stale) {
        WriteFile(dir.file(name), std::string(1000, 'x'));
    }
    for (const std::string& name : kept) {
        WriteFile(dir.file(name), "keep");
    }
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(ini, "[Settings]\n", error)) << error;
    EXPECT_EQ(ReadFile(ini), "[Settings]\n");
    for (const std::string& name : stale) {
        EXPECT_FALSE(fs::exists(dir.file(name))) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_EQ(ReadFile(dir.file(name)), "keep") << name;
    }
    // The save leaves no temporary file of its own either.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, static_cast<int>(kept.size()) + 1);
}

// Saving through a link writes the file the link names; the link stays a link.
TEST(WriteFileAtomically, WritesThroughSymbolicLinks) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it points to
        const char* target;
        bool targetExists;
    };
    const Case cases[] = {
        {"absolute link", {{"Somnicue.ini", "@real/Somnicue.ini"}}, "real/Somnicue.ini", true},
        {"relative link", {{"Somnicue.ini", "real/Somnicue.ini"}}, "real/Somnicue.ini", true},
        {"link to a link",
         {{"Somnicue.ini", "middle.ini"}, {"middle.ini", "real/Somnicue.ini"}},
         "real/Somnicue.ini",
         true},
        {"link to a file not yet made", {{"Somnicue.ini", "real/new.ini"}}, "real/new.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory(dir.file("real"));
        if (c.targetExists) {
            WriteFile(dir.file(c.target), "old");
        }
        for (const auto& [link, to] : c.links) {
            const std::string pointsTo = to.front() == '@' ? dir.file(to.substr(1)) : to;
            fs::create_symlink(pointsTo, dir.file(link));
        }
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(dir.file("Somnicue.ini"), "new", error)) << error;
        EXPECT_TRUE(fs::is_symlink(dir.file("Somnicue.ini")));
        EXPECT_EQ(ReadFile(dir.file(c.target)), "new");
        EXPECT_EQ(ReadFile(dir.file("Somnicue.ini")), "new");
    }
}
