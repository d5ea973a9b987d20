/*
 * Tests SettingsManager end to end against real files in a temporary folder. The tests cover
 * saving and reading back every setting, the exact file layout, tolerant loading of damaged or
 * hand-edited files, reporting of load and save errors through the fake message port, and keeping
 * an unreadable user file aside instead of overwriting it. Each test gets a fresh
 * SettingsManagerHarness, so settings start at their defaults and the folder holds only what the
 * test writes. LoadSettingsQuietly reads without telling the user or applying anything.
 * LoadSettings reports errors and then applies the values, which the autostart fake records.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "core/config/folder_paths.h"
#include "core/config/settings_manager.h"
#include "core/util/text_utils.h"
#include "support/settings_fakes.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

class SettingsManagerTest : public testing::Test, protected SettingsManagerHarness {
protected:
    // Returns the text between newlines, so anything after the last newline is not returned:
    // "a\nb" gives only "a", and a text ending in a blank line gives a final empty element.
    std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::string rest = text;
        size_t end = 0;
        while ((end = rest.find('\n')) != std::string::npos) {
            lines.push_back(rest.substr(0, end));
            rest.erase(0, end + 1);
        }
        return lines;
    }

    // A value of the entry's kind that differs from its default and stays in its range.
    static void SetUnusual(Settings& s, const SettingEntry& e, int n) {
        switch (e.kind) {
            case SettingKind::Bool:
                s.SetBool(BoolKey::Of(e), !s.Bool(BoolKey::Of(e)));
                break;
            case SettingKind::Int:
                // An entry with no upper bound gets a value below -2^40, minus n, so each such
                // entry differs from the others and a mix-up between keys shows.
                if (e.maxValue == LLONG_MAX) {
                    s.SetInt(IntKey::Of(e), -(1LL << 40) - n);  // beyond 32 bits on purpose
                } else {
                    const IntKey key = IntKey::Of(e);
                    // A bounded entry flips to an end of its range: a 5..20 entry at 15 gets 20,
                    // and one already at its maximum gets its minimum.
                    s.SetInt(key, s.Int(key) == e.maxValue ? e.minValue : e.maxValue);
                }
                break;
            case SettingKind::Text:
                // Quote, equals, semicolon, backslash, non-ASCII bytes and a newline, all of which
                // the file must carry through a round trip unchanged.
                s.SetText(TextKey::Of(e), " odd \"text\" = ; \\ \xC3\xA9\n");
                break;
            case SettingKind::Lines:
                // An empty item, one with edge spaces and one holding '=' check that list items
                // keep their exact text and count.
                s.SetLines(LinesKey::Of(e), {"soft/bell", "", " spaced ", "a=b"});
                break;
        }
    }
};

}  // namespace

TEST_F(SettingsManagerTest, EverySettingReadsBackAsSaved) {
    int n = 0;
    for (const SettingEntry& entry : SettingsTable()) {
        SetUnusual(settings, entry, n++);
    }
    // The string must decode, since the result is dereferenced without a check.
    settings.SetOptionsPlacement(*WindowPlacement::Decode("2,1,-1,-1,-8,-8,50,60,700,600"));
    manager.SaveSettings();
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];

    Settings loaded;
    // A second manager over a fresh Settings, but with the same folders, messages and autostart,
    // reads the file the first one wrote.
    SettingsManager reader(loaded, folders, messages, autostart, kExecutable);
    reader.LoadSettingsQuietly();
    for (const SettingEntry& entry : SettingsTable()) {
        // Compares the stored text form, so a value that parsed to something near but different
        // still fails, and the failure names the key.
        EXPECT_EQ(loaded.Encoded(entry), settings.Encoded(entry)) << entry.key;
    }
    EXPECT_EQ(loaded.OptionsPlacement(), settings.OptionsPlacement());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(autostart.calls.empty());  // the quiet load applies nothing
}

TEST_F(SettingsManagerTest, FileLayoutTwoSectionsSortedKeysEveryValue) {
    manager.SaveSettings();
    const std::vector<std::string> lines = Lines(ReadFile(folders.settingsFile));
    // The main header must be the very first line, and the options header must come somewhere
    // after it.
    const auto options = std::find(lines.begin(), lines.end(), "[OptionsForm.rsPropSaver]");
    ASSERT_EQ(lines.front(), "[MainForm.rsPropSaver]");
    ASSERT_NE(options, lines.end());
    // A blank line separates the sections and another ends the file, so the key ranges below skip
    // one line at each boundary.
    EXPECT_EQ(*(options - 1), "");
    EXPECT_EQ(lines.back(), "");

    std::vector<std::string> mainKeys(lines.begin() + 1, options - 1);
    std::vector<std::string> optionKeys(options + 1, lines.end() - 1);
    for (auto* keys : {&mainKeys, &optionKeys}) {
        for (std::string& line : *keys) {
            // Keeps only the key part; the sort check then ignores ASCII case.
            line = line.substr(0, line.find('='));
        }
        EXPECT_TRUE(std::is_sorted(keys->begin(), keys->end(), [](const auto& a, const auto& b) {
            return LowerAscii(a) < LowerAscii(b);
        }));
    }
    size_t expectedMain = 0;
    for (const SettingEntry& entry : SettingsTable()) {
        auto& keys = entry.section == SettingSection::MainWindow ? mainKeys : optionKeys;
        // Adding the comparison result as 0 or 1 counts the main-window entries.
        expectedMain += entry.section == SettingSection::MainWindow;
        EXPECT_NE(std::find(keys.begin(), keys.end(), entry.key), keys.end()) << entry.key;
    }
    EXPECT_EQ(mainKeys.size(), expectedMain);
    // FormPlacement is the only options line not in the table.
    EXPECT_EQ(optionKeys.size(), SettingsTable().size() - expectedMain + 1);  // + FormPlacement

    // Spot checks of default encodings: booleans as True/False, empty text and lists as nothing
    // after '=', the placement with no normal rect, and the default floating place as 4.
    for (const char* line :
         {"CheckBoxOnlyOne.Checked=True", "CheckBoxStartWindows.Checked=False",
          "NumberEditFirstEpisodeMinutes.Value=180", "MemoDisabledChimeFiles.Lines=",
          "EditLastVersion.Text=", "FormPlacement=0,1,-1,-1,-1,-1,0,0,0,0", "Place=4",
          "MRUFiles.pFFiles="}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

TEST_F(SettingsManagerTest, MissingKeysKeepTheirValuesAndBadTextLoadsWhatItCan) {
    settings.SetInt(kSubsequentMinutes, 75);
    settings.SetInt(kFirstEpisodeMinutes, 181);
    settings.SetInt(kPlace, kPlaceTop);
    // The explicit length of 16 keeps the leading zero byte, where the plain const char*
    // constructor would stop, so the file really starts with binary bytes before any section.
    WriteFile(folders.settingsFile, std::string("\0\x01\xFE binary junk\n", 16) +
                                        "[OptionsForm.rsPropSaver]\n"
                                        "NumberEditFirstEpisodeMinutes.Value=three hours\n"
                                        "numbereditvolumechimefile.value=45\n"
                                        "NumberEditVolumeChimeFile.Value=99\n"
                                        "CheckBoxOnlyOne.Checked=perhaps\n"
                                        "CheckBoxKeepOnTop.Checked=true\n"
                                        "ComboBoxWhenShowTrayIcon.ItemIndex=9\n"
                                        "NumberEditTrainingMinutes.Value=45\n"
                                        "EditLastVersion.Text=" +
                                        std::string(100000, 'v') +
                                        "\n"
                                        "garbage line\n"
                                        "FormPlacement=1,2,3\n");
    // Each bad line is skipped on its own: "three hours" leaves 181, "perhaps" leaves the default
    // true, 9 is not a list position so 1 stays, 45 training minutes is held, and the three-number
    // placement is dropped. The lowercase volume key matches without regard to case, and of the
    // two spellings the first one's 45 is kept.
    manager.LoadSettingsQuietly();
    EXPECT_EQ(settings.Int(kFirstEpisodeMinutes), 181);
    EXPECT_EQ(settings.Int(kChimeVolume), 45);
    EXPECT_TRUE(settings.Bool(kOnlyOneInstance));
    EXPECT_TRUE(settings.Bool(kKeepOnTop));
    EXPECT_EQ(settings.Int(kTrayIconMode), 1);
    EXPECT_EQ(settings.Int(kTrainingMinutes), 20);  // held to 5..20 minutes
    EXPECT_EQ(settings.Text(kLastVersion).size(), 100000u);
    EXPECT_EQ(settings.Int(kSubsequentMinutes), 75);  // not in the file
    EXPECT_EQ(settings.Int(kPlace), kPlaceTop);       // no main-window section
    EXPECT_FALSE(settings.OptionsPlacement().HasNormalRect());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SettingsManagerTest, MissingFileChangesNothingAndSaysNothing) {
    settings.SetInt(kFirstEpisodeMinutes, 200);
    // Without a file the apply step still runs, and with start-at-login off by default it reaches
    // the autostart as a single Remove.
    manager.LoadSettings();
    EXPECT_EQ(settings.Int(kFirstEpisodeMinutes), 200);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(autostart.calls, std::vector<std::string>{"remove"});  // applied all the same
}

TEST_F(SettingsManagerTest, FolderInPlaceOfTheFileIsReported) {
    std::filesystem::create_directory(folders.settingsFile);
    // A quiet load keeps errors to itself; only LoadSettings below shows one.
    manager.LoadSettingsQuietly();
    EXPECT_TRUE(messages.shown.empty());
    manager.LoadSettings();
    ASSERT_EQ(messages.shown.size(), 1u);
    // rfind from position 0 works as a starts-with test, because the message goes on after its
    // newline.
    EXPECT_EQ(messages.shown[0].rfind("ERROR: settings could not be loaded (" +
                                          folders.settingsFile + "): Is a directory\n",
                                      0),
              0u);
    EXPECT_EQ(autostart.calls, std::vector<std::string>{"remove"});
    // What a later save does with the folder: AFileThatCouldNotBeLoadedIsKeptAsideBeforeASave.
}

TEST_F(SettingsManagerTest, SaveIntoAMissingFolderIsReported) {
    folders.settingsFile = dir.path() + "missing/Somnicue.ini";
    EXPECT_TRUE(manager.SaveSettings());
    // The missing folder is not made; the save reports the system error text instead.
    EXPECT_EQ(messages.shown,
              std::vector<std::string>{"ERROR: settings could not be saved (" +
                                       folders.settingsFile + "): No such file or directory"});
}

TEST_F(SettingsManagerTest, InterruptedSaveLeavesTheOldFileWhole) {
    WriteFile(folders.settingsFile, "[OptionsForm.rsPropSaver]\nCheckBoxOnlyOne.Checked=False\n");
    // Let the system stop the write after 100 bytes, as a full disk would.
    rlimit previous{};
    // The old limit and SIGXFSZ handler are saved so both can be put back right after the save.
    // Ignoring the signal makes the over-limit write fail with an error instead of ending the test
    // process.
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    manager.SaveSettings();
    // Restored before any assertion, so the checks and the later save are not limited.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    // The old file is unchanged byte for byte, so the save must write elsewhere and replace the
    // file only after a full write.
    EXPECT_EQ(ReadFile(folders.settingsFile),
              "[OptionsForm.rsPropSaver]\nCheckBoxOnlyOne.Checked=False\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              "ERROR: settings could not be saved (" + folders.settingsFile + "): File too large");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "Somnicue.ini");  // no temporary file left behind
    }
    EXPECT_EQ(files, 1u);

    // The next save that can write replaces the file whole.
    manager.SaveSettings();
    // CheckBoxOnlyOne defaults to True, so finding it proves the new content replaced the old
    // False.
    EXPECT_NE(ReadFile(folders.settingsFile).find("CheckBoxOnlyOne.Checked=True"),
              std::string::npos);
}

TEST_F(SettingsManagerTest, UnknownKeysAndSectionsSurviveASave) {
    WriteFile(folders.settingsFile,
              "[OptionsForm.rsPropSaver]\nFutureOption.Value=7\n[Future]\nA=1\n");
    manager.LoadSettingsQuietly();
    manager.SaveSettings();
    const std::string text = ReadFile(folders.settingsFile);
    // An unknown key in a known section and a whole unknown section are both written back, and the
    // known main section still comes first.
    EXPECT_NE(text.find("\nFutureOption.Value=7\n"), std::string::npos);
    EXPECT_NE(text.find("\n[Future]\nA=1\n"), std::string::npos);
    EXPECT_EQ(text.find("[MainForm.rsPropSaver]"), 0u);
}

TEST_F(SettingsManagerTest, ShippedSampleNamesRealKeysWithTheDefaults) {
    const std::string sample = ReadFile(SourceFile("data/Somnicue_sample.ini"));
    ASSERT_FALSE(sample.empty());
    size_t keys = 0;
    for (const std::string& line : Lines(sample)) {
        // Blank lines, ';' comments and section headers carry no key.
        if (line.empty() || line[0] == ';' || line[0] == '[') {
            continue;
        }
        const std::string key = line.substr(0, line.find('='));
        // The placement key is the one name outside the table that the file may hold.
        const bool known = key == kOptionsPlacementKey ||
                           std::any_of(SettingsTable().begin(), SettingsTable().end(),
                                       [&](const SettingEntry& e) { return e.key == key; });
        EXPECT_TRUE(known) << key;
        ++keys;
    }
    // Guards against a nearly empty sample, which would pass the name check trivially.
    EXPECT_GT(keys, 20u);

    WriteFile(folders.settingsFile, sample);
    manager.LoadSettingsQuietly();
    // After loading the sample, every entry must equal a freshly built Settings, so the sample's
    // values match the defaults.
    const Settings defaults;
    for (const SettingEntry& entry : SettingsTable()) {
        EXPECT_EQ(settings.Encoded(entry), defaults.Encoded(entry)) << entry.key;
    }
}

// A settings file that exists but cannot be read is the user's: the values in use (defaults) must
// never replace it. The next save moves it aside to Somnicue.ini.bak, whole, and the user is told.
TEST_F(SettingsManagerTest, AFileThatCouldNotBeLoadedIsKeptAsideBeforeASave) {
    const std::string kept = folders.settingsFile + ".bak";
    // Each case builds a settings file that exists but cannot be loaded: one too big and one that
    // is a directory.
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"over the size limit",
         [](const std::string& file) {
             WriteFile(file, "[OptionsForm.rsPropSaver]\nNumberEditFirstEpisodeMinutes.Value=91\n");
             // Reaches 17 MiB without writing the bytes, and the file still begins with the
             // section header written above.
             std::filesystem::resize_file(file, 17 * 1024 * 1024);  // sparse, quick
         }},
        {"a folder", [](const std::string& file) { std::filesystem::create_directory(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both paths are removed, messages cleared and settings reset, so nothing from the first
        // case leaks into the second.
        std::filesystem::remove_all(folders.settingsFile);
        std::filesystem::remove_all(kept);
        messages.shown.clear();
        settings.ResetToDefaults();
        c.make(folders.settingsFile);
        // Type and size are taken before loading so the moved file can be compared with what the
        // user had; a directory gets size 0 and skips the size checks.
        const auto before = std::filesystem::status(folders.settingsFile).type();
        const auto size = std::filesystem::is_regular_file(folders.settingsFile)
                              ? std::filesystem::file_size(folders.settingsFile)
                              : 0;

        manager.LoadSettings();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].rfind(
                      "ERROR: settings could not be loaded (" + folders.settingsFile + "): ", 0),
                  0u);
        // The load message already tells the user where the file will go.
        EXPECT_NE(messages.shown[0].find("moved aside to " + kept), std::string::npos);

        manager.SaveSettings();
        // The user's file is whole under the other name; the settings file holds the save.
        EXPECT_EQ(std::filesystem::status(kept).type(), before);
        if (size != 0) {
            EXPECT_EQ(std::filesystem::file_size(kept), size);
            // The first 24 characters are the header without its closing bracket, which shows the
            // kept content is the user's and not the new save's.
            EXPECT_EQ(ReadFile(kept).substr(0, 24), "[OptionsForm.rsPropSaver");
        }
        // 180 is the default, not the 91 in the unreadable file, since the load took nothing from
        // it.
        EXPECT_NE(ReadFile(folders.settingsFile).find("NumberEditFirstEpisodeMinutes.Value=180"),
                  std::string::npos);
        EXPECT_EQ(messages.shown.size(), 1u);  // the save itself went well

        // Later saves write the settings file as usual and leave the kept file alone.
        settings.SetInt(kFirstEpisodeMinutes, 95);
        manager.SaveSettings();
        EXPECT_EQ(std::filesystem::status(kept).type(), before);
        EXPECT_NE(ReadFile(folders.settingsFile).find("NumberEditFirstEpisodeMinutes.Value=95"),
                  std::string::npos);
    }
}
