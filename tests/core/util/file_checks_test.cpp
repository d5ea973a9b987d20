#include <gtest/gtest.h>

#include "core/util/file_checks.h"
#include "support/temp_dir.h"

TEST(KO_FileExists, FilesYesFoldersAndMissingNo) {
    TempDir dir;
    WriteFile(dir.file("a.mp3"), "x");
    EXPECT_TRUE(KO_FileExists(dir.file("a.mp3")));
    EXPECT_FALSE(KO_FileExists(dir.path()));
    EXPECT_FALSE(KO_FileExists(dir.file("missing.mp3")));
    EXPECT_FALSE(KO_FileExists(""));
    // No network-path shortcut on Linux: a path that only looks like one is looked up too.
    EXPECT_FALSE(KO_FileExists("\\\\server\\share\\x.mp3"));
    EXPECT_FALSE(IsUncPath("\\\\server\\share"));
}
