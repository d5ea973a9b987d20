// The walk of the sound folders on a thread of its own, handing the lists over through the event
// loop, as the program does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/engine/night_engine.h"
#include "core/sound/sound_folder_scan.h"
#include "core/sound/sound_lists.h"
#include "support/night_fixture.h"
#include "support/qt_wait.h"
#include "support/stall_detector.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

void Touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, "mp3");
}

// Sound lists over a program folder, walked aside; each walk of one kind is made slow: it goes on
// after the real walk until the test lets it end or the walker is told to stop.
class SoundListsWalkTest : public testing::Test {
protected:
    SoundListsWalkTest() {
        SoundLists::Hooks hooks{
            {[] { return Lines{}; }, {}}, {[] { return Lines{}; }, {}}, {}, {}, {}};
        hooks.post = [](std::function<void()> task) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task),
                                      Qt::QueuedConnection);
        };
        hooks.scanFolder = [this](BasicSoundFolderWalker& walker, const std::string& kind,
                                  const std::string& program, const std::string& data) {
            walkThread = std::this_thread::get_id();
            ScanSoundFolder(walker, kind, program, data);
            ++walksStarted;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!release && std::chrono::steady_clock::now() < end) {
                if (!walker.KeepSearching()) {
                    stoppedByTheLists = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        lists = std::make_unique<SoundLists>(hooks);
        lists->SetSoundFolders(dir.file("program/Sounds"), "");
        lists->SetLimitReport([this](const std::string& text) {
            limits.push_back(text);
            limitThreads.push_back(std::this_thread::get_id());
        });
    }

    TempDir dir;
    std::atomic<bool> release{false};
    std::atomic<int> walksStarted{0};
    std::atomic<bool> stoppedByTheLists{false};
    std::atomic<std::thread::id> walkThread;
    Lines limits;
    std::vector<std::thread::id> limitThreads;
    std::unique_ptr<SoundLists> lists;
};

// The window's thread goes on while the folders are walked. The lists stay as they were until the
// walk hands them over, then the views are filled and what waited for the lists runs; a refresh
// asked for meanwhile walks again after it. A limit the walk reached is told on the lists' thread.
TEST_F(SoundListsWalkTest, TheWalkRunsAsideAndHandsTheListsOver) {
    Touch(dir.file("program/Sounds/Chimes/bell.mp3"));
    std::string deep = dir.file("program/Sounds/Messages");
    for (int level = 0; level <= BasicSoundFolderWalker::kDefaultMaxDepth; ++level) {
        deep += "/d";
    }
    Touch(deep + "/lost.mp3");

    StallDetector stalls;
    stalls.Run([&] { lists->RefreshSoundLists(); });
    EXPECT_TRUE(lists->ListsPending());
    EXPECT_EQ(lists->chimes().EntryCount(), 0);
    bool waited = false;
    lists->WhenListed([&] { waited = true; });
    EXPECT_FALSE(waited);
    ASSERT_TRUE(WaitUntil([&] { return walksStarted > 0; }));
    Touch(dir.file("program/Sounds/Chimes/gong.mp3"));
    stalls.Run([&] { lists->RefreshSoundLists(); });  // walks again once this walk is done

    QTimer::singleShot(300, [&] { release = true; });
    ASSERT_TRUE(WaitUntil([&] { return !lists->ListsPending() && walksStarted == 4; }));
    ASSERT_TRUE(WaitUntil([&] { return lists->chimes().EntryCount() == 2; }));
    EXPECT_LT(stalls.Longest(), kNeverWaitsBound);
    EXPECT_TRUE(waited);
    EXPECT_NE(walkThread.load(), std::this_thread::get_id());
    ASSERT_EQ(limits.size(), 2u);  // once per walk
    EXPECT_NE(limits[0].find("levels below"), std::string::npos) << limits[0];
    EXPECT_EQ(limitThreads[0], std::this_thread::get_id());
    EXPECT_EQ(limitThreads[1], std::this_thread::get_id());
}

// Lists that go while their walk goes on stop it and wait for its thread; nothing is handed over.
TEST_F(SoundListsWalkTest, ListsThatGoStopTheirWalk) {
    Touch(dir.file("program/Sounds/Chimes/bell.mp3"));
    lists->RefreshSoundLists();
    ASSERT_TRUE(WaitUntil([&] { return walksStarted > 0; }));
    lists.reset();
    EXPECT_TRUE(stoppedByTheLists);
    QCoreApplication::processEvents();  // a hand-over already posted finds the lists gone
}

// A message kept in "Record my own message" joins the lists through the walk aside, as the
// program's engine walks: the lists it replaces stay until the walk's hand-over, which only the
// event loop delivers, so the window's thread never walks the folders itself.
TEST(RecordedMessage, AKeptMessageJoinsTheListsThroughTheWalkAside) {
    NightFixture night;
    NightServices services = night.Services();
    services.walkSoundsAside = true;
    services.post = [](std::function<void()> task) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task),
                                  Qt::QueuedConnection);
    };
    night.StartEngine(services);
    NightEngine& engine = *night.engine;
    ASSERT_TRUE(WaitUntil([&] { return !engine.Sounds().ListsPending(); }));
    ASSERT_EQ(engine.Sounds().messages().EntryCount(), 1);

    const std::string kept = engine.Folders().dataSoundsFolder + "/Messages/My own cue.mp3";
    Touch(kept);
    engine.TakeInRecordedMessage(kept);
    EXPECT_EQ(engine.Sounds().messages().EntryCount(), 1);  // not walked on this thread
    ASSERT_TRUE(WaitUntil([&] { return engine.Sounds().messages().EntryCount() == 2; }));
    const BasicSoundFolderWalker& messages = engine.Sounds().messages();
    EXPECT_TRUE(messages.EntryAt(0)->path == kept || messages.EntryAt(1)->path == kept);
}

}  // namespace
