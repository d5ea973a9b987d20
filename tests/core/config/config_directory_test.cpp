#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/config/config_directory.h"
#include "core/config/folder_paths.h"
#include "core/util/file_checks.h"
#include "support/fake_system_paths.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

struct KeyCase {
    const char* content;
    const char* key;
    bool found;
    const char* value;
};

// A program folder and a home with documents and application-data folders, all temporary.
struct Machine {
    Machine() {
        program = dir.path() + "program/";
        documents = dir.path() + "home/Documents";
        appData = dir.path() + "home/.config";
        CreateFolderPath(program);
        CreateFolderPath(documents);
        CreateFolderPath(appData);
        paths.executable = program + "somnicue";
        paths.folders[ShellFolder::Personal] = documents;
        paths.folders[ShellFolder::AppData] = appData;
        paths.folders[ShellFolder::Profile] = dir.path() + "home";
    }
    void ConfigDir(const std::string& content) const {
        WriteFile(program + "ConfigDir.ini", content);
    }

    TempDir dir;
    std::string program;
    std::string documents;
    std::string appData;
    FakeSystemPaths paths;
};

// Runs body where the program may not create files: as an unprivileged user when the tests run as
// root (root writes anywhere), else with the write bits taken off `folder`. body answers a text
// that the test compares.
std::string WithoutWriteAccess(const std::string& folder,
                               const std::function<std::string()>& body) {
    if (geteuid() != 0) {
        chmod(folder.c_str(), 0555);
        std::string result = body();
        chmod(folder.c_str(), 0755);
        return result;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string result = "setuid failed";
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            result = body();
        }
        if (write(pipeEnds[1], result.data(), result.size()) < 0) {
            _exit(2);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return result;
}

}  // namespace

TEST(ReadKeyValueFromFile, ConfigDirSyntax) {
    const std::string longValue(3000, 'a');
    const KeyCase cases[] = {
        {"PORTABLE=true\n", "PORTABLE", true, "true"},
        {"PORTABLE = true \r\n", "PORTABLE", true, "true"},
        {"PORTABLE=true", "PORTABLE", true, "true"},  // last line without a line end
        {"portable=true\n", "PORTABLE", false, ""},
        {"// PORTABLE=true\n", "PORTABLE", false, ""},
        {"//PORTABLE=true\nPORTABLE=1\n", "PORTABLE", true, "1"},
        {"PORTABLE=\n", "PORTABLE", true, ""},
        {"PORTABLE\n", "PORTABLE", true, ""},  // no "=": all key, empty value
        {"PORTABLE=first\nPORTABLE=second\n", "PORTABLE", true, "first"},
        {"PORTABLEX=1\n", "PORTABLE", false, ""},
        {"CONFIGDIR=\"/a=b\"\n", "CONFIGDIR", true, "\"/a=b\""},
        {"\"A=B\"=c\n", "\"A=B\"", true, "c"},
        {"CONFIGDIR=/data/\xC3\xA9t\xC3\xA9\n", "CONFIGDIR", true, "/data/\xC3\xA9t\xC3\xA9"},
        {"garbage\n\x01\x02\x03\nab\nCONFIGDIR=/x\n", "CONFIGDIR", true, "/x"},
        {"", "PORTABLE", false, ""},
        {"\xEF\xBB\xBFPORTABLE=true\n", "PORTABLE", true, "true"},  // byte-order mark
    };
    TempDir dir;
    for (const KeyCase& c : cases) {
        WriteFile(dir.file("ConfigDir.ini"), c.content);
        std::string value = "stale";
        EXPECT_EQ(ReadKeyValueFromFile(dir.file("ConfigDir.ini"), c.key, value), c.found)
            << c.content;
        EXPECT_EQ(value, c.value) << c.content;
    }
}

TEST(ReadKeyValueFromFile, LongLinesComeInPiecesAndMissingFilesAreNotFound) {
    TempDir dir;
    // A line longer than 2022 characters: its key holds the first piece only, and the lines after
    // it are still read.
    WriteFile(dir.file("c.ini"), "CONFIGDIR=" + std::string(3000, 'a') + "\nPORTABLE=yes\n");
    std::string value;
    ASSERT_TRUE(ReadKeyValueFromFile(dir.file("c.ini"), "CONFIGDIR", value));
    EXPECT_EQ(value, std::string(2022 - 10, 'a'));
    EXPECT_TRUE(ReadKeyValueFromFile(dir.file("c.ini"), "PORTABLE", value));
    EXPECT_EQ(value, "yes");

    EXPECT_FALSE(ReadKeyValueFromFile(dir.file("missing.ini"), "PORTABLE", value));
    EXPECT_FALSE(ReadKeyValueFromFile(dir.path(), "PORTABLE", value));
    EXPECT_EQ(value, "");
}

TEST(FindConfigDirectory, TheConfigDirTable) {
    struct Case {
        const char* configDir;  // nullptr: no ConfigDir.ini
        std::string expected;   // relative: below the machine's folder ("program/", "home/...")
        bool portable;
    };
    const std::string docs = "home/Documents/Larkspan/Somnicue/";
    const Case cases[] = {
        {nullptr, docs, false},
        {"PORTABLE=true\n", "program/", true},
        {"PORTABLE=False\n", "program/", true},
        {"PORTABLE=\n", "program/", true},
        {"PORTABLE = true\n", "program/", true},
        {"PORTABLE=false\n", docs, false},
        {"PORTABLE=FALSE\n", docs, false},
        {"portable=true\n", docs, false},
        {"// PORTABLE=true\n", docs, false},
        {"CONFIGDIR=.\n", "program/", false},
        {"CONFIGDIR=./Data\n", "program/Data/", false},
        {"CONFIGDIR=.\\Data", "program/Data/", false},
        {"CONFIGDIR=%APPDATA%\n", "home/.config/Larkspan/Somnicue/", false},
        {"CONFIGDIR=%APPDATA%/Somnicue\n", "home/.config/Somnicue/", false},
        {"CONFIGDIR=%EXEDIR%Data\n", "program/Data/", false},
        {"CONFIGDIR=%APPDIR%/Data\n", "program/Data/", false},
        {"PORTABLE=1\nCONFIGDIR=%MYDOCUMENTS%/mine\n", "home/Documents/mine/", true},
        // A value that expands to nothing is ignored.
        {"CONFIGDIR=%Favorites%\n", docs, false},
        {"PORTABLE=1\nCONFIGDIR=\n", "program/", true},
        // As a Linux user writes it: "~" is the home folder, a backslash a separator, and an
        // editor's byte-order mark is no part of the first key.
        {"CONFIGDIR=~\n", "home/", false},
        {"CONFIGDIR=~/somni\n", "home/somni/", false},
        {"CONFIGDIR=%APPDATA%\\Somnicue\n", "home/.config/Somnicue/", false},
        {"CONFIGDIR=.\\Data\\Sub\n", "program/Data/Sub/", false},
        {"\xEF\xBB\xBFPORTABLE=true\n", "program/", true},
    };
    for (const Case& c : cases) {
        Machine machine;
        if (c.configDir != nullptr) {
            machine.ConfigDir(c.configDir);
        }
        std::string folder;
        bool portable = !c.portable;
        EXPECT_TRUE(FindConfigDirectory("", folder, true, "Somnicue", "Larkspan/Somnicue", portable,
                                        machine.paths))
            << (c.configDir ? c.configDir : "no file");
        EXPECT_EQ(folder, machine.dir.path() + c.expected)
            << (c.configDir ? c.configDir : "no file");
        EXPECT_EQ(portable, c.portable) << (c.configDir ? c.configDir : "no file");
        EXPECT_TRUE(FolderExists(folder));
    }
}

TEST(FindConfigDirectory, DefaultFileAndNamesThatAlreadyHoldTheProgram) {
    Machine machine;
    // ConfigDir_Default.ini is read only when ConfigDir.ini does not exist.
    WriteFile(machine.program + "ConfigDir_Default.ini", "PORTABLE=1\n");
    std::string folder;
    bool portable = false;
    FindConfigDirectory("", folder, true, "Somnicue", "Larkspan/Somnicue", portable, machine.paths);
    EXPECT_TRUE(portable);
    machine.ConfigDir("CONFIGDIR=.\n");
    FindConfigDirectory("", folder, true, "Somnicue", "Larkspan/Somnicue", portable, machine.paths);
    EXPECT_FALSE(portable);

    // A base placeholder whose folder already names the program gets nothing appended.
    machine.paths.folders[ShellFolder::AppData] = machine.dir.path() + "Somnicue-data";
    machine.ConfigDir("CONFIGDIR=%APPDATA%\n");
    FindConfigDirectory("", folder, true, "Somnicue", "Larkspan/Somnicue", portable, machine.paths);
    EXPECT_EQ(folder, machine.dir.path() + "Somnicue-data/");
}

TEST(FindConfigDirectory, FolderThatCannotBeCreatedFallsBackToTheDefault) {
    Machine machine;
    WriteFile(machine.dir.file("afile"), "x");
    machine.ConfigDir("PORTABLE=1\nCONFIGDIR=" + machine.dir.path() + "afile/sub\n");
    std::string folder;
    bool portable = false;
    EXPECT_TRUE(FindConfigDirectory("", folder, true, "Somnicue", "Larkspan/Somnicue", portable,
                                    machine.paths));
    EXPECT_EQ(folder, machine.program);

    // Without creation a missing named folder is not writable: the documents fallback, not created.
    machine.ConfigDir("CONFIGDIR=" + machine.dir.path() + "elsewhere\n");
    EXPECT_FALSE(FindConfigDirectory("", folder, false, "Somnicue", "Larkspan/Somnicue", portable,
                                     machine.paths));
    EXPECT_EQ(folder, machine.documents + "/Larkspan/Somnicue/");
    EXPECT_FALSE(FolderExists(folder));
}

TEST(FindConfigDirectory, UnwritablePortableFolderFallsBackToDocuments) {
    Machine machine;
    machine.ConfigDir("PORTABLE=true\n");
    // Let an unprivileged user reach the folders; only the program folder stays closed to it.
    chmod(machine.dir.path().c_str(), 0755);
    chmod((machine.dir.path() + "home").c_str(), 0777);
    chmod(machine.documents.c_str(), 0777);

    auto decide = [&machine] {
        std::string folder;
        bool portable = false;
        const bool writable = FindConfigDirectory("", folder, true, "Somnicue", "Larkspan/Somnicue",
                                                  portable, machine.paths);
        return folder + "|" + (portable ? "portable" : "installed") + "|" +
               (writable ? "writable" : "not writable");
    };
    const std::string fallback = machine.documents + "/Larkspan/Somnicue/";
    // The fallback folder does not exist yet: chosen, but not writable (set-up creates it later).
    EXPECT_EQ(WithoutWriteAccess(machine.program, decide), fallback + "|portable|not writable");
    CreateFolderPath(fallback);
    chmod((machine.documents + "/Larkspan").c_str(), 0777);
    chmod(fallback.c_str(), 0777);
    EXPECT_EQ(WithoutWriteAccess(machine.program, decide), fallback + "|portable|writable");
}

TEST(IsFolderWritable, LeavesNothingBehind) {
    TempDir dir;
    EXPECT_TRUE(IsFolderWritable(dir.path()));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_FALSE(IsFolderWritable(dir.path() + "missing/"));
}

// Two copies of the program start at once and probe the same configuration folder: neither may
// take the other's probe for its own (and, finding it gone, the folder for one it cannot write,
// then run on the default folder's settings).
TEST(IsFolderWritable, ProbesAtOnceDoNotMeet) {
    TempDir dir;
    std::atomic<int> notWritable{0};
    const auto probe = [&] {
        for (int i = 0; i < 2000; ++i) {
            if (!IsFolderWritable(dir.path())) {
                ++notWritable;
            }
        }
    };
    std::thread other(probe);
    probe();
    other.join();
    EXPECT_EQ(notWritable, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A pipe or a link to an endless device in place of ConfigDir.ini must not hang the start: it is
// unreadable, the defaults hold, and the user is told why.
TEST(FindConfigDirectory, ConfigDirThatIsNoRegularFileIsReportedNotWaitedOn) {
    for (const char* kind : {"fifo", "/dev/zero", "/dev/full"}) {
        Machine machine;
        const std::string ini = machine.program + "ConfigDir.ini";
        if (std::string(kind) == "fifo") {
            ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
        } else {
            ASSERT_EQ(symlink(kind, ini.c_str()), 0);
        }
        std::string folder;
        std::string problem;
        bool portable = true;
        FindConfigDirectory("", folder, true, "Somnicue", "Larkspan/Somnicue", portable,
                            machine.paths, &problem);
        EXPECT_EQ(folder, machine.dir.path() + "home/Documents/Larkspan/Somnicue/") << kind;
        EXPECT_FALSE(portable) << kind;
        EXPECT_NE(problem.find(ini), std::string::npos) << problem;
        EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;

        std::string value;
        std::string error;
        EXPECT_FALSE(ReadKeyValueFromFile(ini, "PORTABLE", value, &error)) << kind;
        EXPECT_EQ(error, "not a regular file") << kind;
    }
    // A readable file leaves no problem behind.
    Machine machine;
    machine.ConfigDir("PORTABLE=1\n");
    std::string folder;
    std::string problem = "stale";
    bool portable = false;
    FindConfigDirectory("", folder, true, "Somnicue", "Larkspan/Somnicue", portable, machine.paths,
                        &problem);
    EXPECT_EQ(problem, "");
}

// The shipped ConfigDir_Default.ini sets nothing, and its example lines, once un-commented, mean
// what the file says.
TEST(FindConfigDirectory, TheShippedDefaultFileAndItsExamples) {
    const std::string shipped = ReadFile(SourceFile("data/ConfigDir_Default.ini"));
    ASSERT_NE(shipped.find("//CONFIGDIR=~/.local/share/Somnicue\n"), std::string::npos);
    struct Case {
        const char* example;  // the line to un-comment; nullptr: the file as shipped
        std::string expected;
        bool portable;
    };
    const Case cases[] = {
        {nullptr, "home/Documents/Larkspan/Somnicue/", false},
        {"//PORTABLE=true\n", "program/", true},
        {"//CONFIGDIR=~/.local/share/Somnicue\n", "home/.local/share/Somnicue/", false},
    };
    for (const Case& c : cases) {
        Machine machine;
        std::string text = shipped;
        if (c.example != nullptr) {
            const size_t at = text.find(c.example);
            ASSERT_NE(at, std::string::npos) << c.example;
            text.erase(at, 2);
        }
        WriteFile(machine.program + "ConfigDir_Default.ini", text);
        std::string folder;
        bool portable = !c.portable;
        FindConfigDirectory("", folder, true, "Somnicue", "Larkspan/Somnicue", portable,
                            machine.paths);
        EXPECT_EQ(folder, machine.dir.path() + c.expected) << (c.example ? c.example : "shipped");
        EXPECT_EQ(portable, c.portable);
    }
}
