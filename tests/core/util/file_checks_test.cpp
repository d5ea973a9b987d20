#include <gtest/gtest.h>

#include "core/util/file_checks.h"
#include "support/temp_dir.h"

TEST(FileExists, FilesYesFoldersAndMissingNo) {
    TempDir dir;
    WriteFile(dir.file("a.mp3"), "x");
    EXPECT_TRUE(FileExists(dir.file("a.mp3")));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.file("missing.mp3")));
    EXPECT_FALSE(FileExists(""));
    // No network-path shortcut on Linux: a path that only looks like one is looked up too.
    EXPECT_FALSE(FileExists("\\\\server\\share\\x.mp3"));
    EXPECT_FALSE(IsUncPath("\\\\server\\share"));
}
