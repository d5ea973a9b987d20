// The GStreamer device with a synchronised fakesink (set by the test main): real decoding at
// real speed, no sound card.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "core/sound/id3_tag.h"
#include "core/sound/mp3_player.h"
#include "core/sound/sound_queue.h"
#include "platform/gst/gst_audio_backend.h"
#include "platform/gst/gst_audio_device.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kSounds = SourceFile("data/Sounds/");
const std::string kTestSound = kSounds + "test.mp3";                // 1.6 s, tagged
const std::string kTick = SourceFile("bench/sound/data/tick.mp3");  // 0.3 s

// Elapsed steady-clock time as fractional seconds.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the main loop, as the program's event loop does, until the condition holds or time is up.
bool RunLoopUntil(const std::function<bool()>& done, double seconds) {
    const auto start = Clock::now();
    while (!done()) {
        if (SecondsSince(start) > seconds) {
            return false;
        }
        // The condition is checked before each iteration, so a condition already true returns at
        // once. The non-blocking iteration plus a 1 ms sleep keeps the wait from spinning, and the
        // time-out is checked on every pass.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

void RunLoopFor(double seconds) {
    // The condition is never true, so this always runs the loop for the full time. Its false
    // result is ignored.
    RunLoopUntil([] { return false; }, seconds);
}

// Each test gets its own back end.
class GstAudioTest : public testing::Test {
protected:
    GstAudioBackend backend;
};

TEST_F(GstAudioTest, PlaysAShippedFileToItsEndWithOneCompletion) {
    Mp3Player player(kTestSound, backend);
    int completions = 0;
    player.SetOnPlayComplete([&](Mp3Player*) { ++completions; });
    const auto start = Clock::now();
    player.Play();
    EXPECT_EQ(player.SetVolume(500), 0);
    EXPECT_EQ(player.State(), PlayerMode::mpPlaying);
    ASSERT_TRUE(RunLoopUntil([&] { return completions > 0; }, 10));
    EXPECT_GE(SecondsSince(start), 1.4);  // played in real time, not skipped to the end
    // Keeps the loop running after the first completion so that a second one would be counted.
    RunLoopFor(0.3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(player.State(), PlayerMode::mpUnknown);
}

TEST_F(GstAudioTest, StoppedMidwayThereIsNoCompletion) {
    Mp3Player player(kTestSound, backend);
    int completions = 0;
    player.SetOnPlayComplete([&](Mp3Player*) { ++completions; });
    player.Play();
    RunLoopFor(0.4);
    EXPECT_EQ(player.State(), PlayerMode::mpPlaying);
    player.Stop();
    // The file is 1.6 s and was stopped at 0.4 s, so 2 s is more than enough time for any late
    // completion to arrive.
    RunLoopFor(2.0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(player.State(), PlayerMode::mpUnknown);
}

// Pausing is the GStreamer device's own (the program's players do not pause).
GstAudioDevice& AsGst(const std::unique_ptr<AudioDevice>& device) {
    return static_cast<GstAudioDevice&>(*device);
}

TEST_F(GstAudioTest, PausedItWaitsAndResumedItFinishes) {
    auto made = backend.CreateDevice();
    GstAudioDevice& device = AsGst(made);
    ASSERT_TRUE(device.Open(kTestSound).ok);
    int completions = 0;
    const auto start = Clock::now();
    ASSERT_TRUE(device.Play([&](const DeviceResult&) { ++completions; }).ok);
    RunLoopFor(0.3);
    ASSERT_TRUE(device.Pause().ok);
    EXPECT_EQ(device.Mode(), PlayerMode::mpPaused);
    RunLoopFor(1.5);
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(device.Resume().ok);
    EXPECT_EQ(device.Mode(), PlayerMode::mpPlaying);
    ASSERT_TRUE(RunLoopUntil([&] { return completions > 0; }, 10));
    // The 1.6 s sound plus the 1.5 s pause should take 3.1 s. Only 1.2 s of the pause is required,
    // which leaves slack while still showing that the pause held the sound back.
    EXPECT_GE(SecondsSince(start), 1.6 + 1.2);
}

TEST_F(GstAudioTest, ResumeGoesOnFromWhereItPausedWhateverTheVolume) {
    auto made = backend.CreateDevice();
    GstAudioDevice* device = &AsGst(made);
    ASSERT_TRUE(device->Open(kTestSound).ok);
    bool ended = false;
    ASSERT_TRUE(device->Play([&](const DeviceResult&) { ended = true; }).ok);
    int64_t played = 0;
    // Waits until 800 ms have really been played, then changes the volume right before pausing.
    ASSERT_TRUE(RunLoopUntil([&] { return device->PositionMs(played).ok && played >= 800; }, 5));
    ASSERT_TRUE(device->SetVolume(300).ok);
    ASSERT_TRUE(device->Pause().ok);
    ASSERT_TRUE(device->Resume().ok);
    RunLoopFor(0.1);
    int64_t position = 0;
    ASSERT_TRUE(device->PositionMs(position).ok);
    // A resume that restarted the file would read about 100 ms here. The 700 ms bound sits below
    // the 800 ms reached, leaving slack while still catching a restart.
    EXPECT_GE(position, 700);
    EXPECT_TRUE(RunLoopUntil([&] { return ended; }, 5));
}

TEST_F(GstAudioTest, ReadsLengthsAndTheShippedTag) {
    Id3v1Block tag{};
    ASSERT_TRUE(ReadId3Tag(kTestSound, tag).ok);
    EXPECT_EQ(Id3Text(tag, id3::kTitle, id3::kTextWidth), "Somnicue test sound");
    EXPECT_EQ(Id3Text(tag, id3::kArtist, id3::kTextWidth), "Somnicue");
    EXPECT_EQ(Id3Text(tag, id3::kYear, id3::kYearWidth), "2026");

    auto device = backend.CreateDevice();
    ASSERT_TRUE(device->Open(kTestSound).ok);
    int64_t milliseconds = 0;
    ASSERT_TRUE(AsGst(device).LengthMs(milliseconds).ok);
    // The file's length must come within 100 ms of its 1.6 s.
    EXPECT_NEAR(milliseconds, 1600, 100);
}

TEST_F(GstAudioTest, TheVolumeIsKeptWithinTheScale) {
    auto device = backend.CreateDevice();
    ASSERT_TRUE(device->Open(kTestSound).ok);
    ASSERT_TRUE(device->Play([](const DeviceResult&) {}).ok);
    int volume = -1;
    // Values above the 0..1000 scale read back as 1000, and negative values read back as 0.
    device->SetVolume(2000);
    ASSERT_TRUE(device->GetVolume(volume).ok);
    EXPECT_EQ(volume, 1000);
    device->SetVolume(-5);
    ASSERT_TRUE(device->GetVolume(volume).ok);
    EXPECT_EQ(volume, 0);
    device->Stop();
}

class BadFileTest : public GstAudioTest {
protected:
    // Plays the file and answers the error text, or "" when there was none: an error found at
    // once is thrown, one found while the file is prepared ends the play.
    std::string OpenError(const std::string& path) { return OpenError(path, backend); }
    // The static form lets a test supply its own back end, such as one with a shorter time-out. A
    // failure either throws from building or playing the player, or comes through the failure
    // callback. Either way the text is returned, and the whole attempt must take under 3 s so that
    // bad files cannot stall.
    static std::string OpenError(const std::string& path, AudioBackend& through) {
        const auto start = Clock::now();
        std::string text;
        try {
            Mp3Player player(path, through);
            bool ended = false;
            player.SetOnPlayComplete([&](Mp3Player*) { ended = true; });
            player.SetOnPlayFailed([&](Mp3Player*, const std::string& error) {
                text = error;
                ended = true;
            });
            player.Play();
            EXPECT_TRUE(RunLoopUntil([&] { return ended; }, 10)) << path;
            player.Stop();
        } catch (const AudioDeviceError& error) {
            text = error.what();
        }
        EXPECT_LT(SecondsSince(start), 3.0) << path;
        return text;
    }

    // Each bad-file test writes into its own temporary folder.
    TempDir dir;
};

TEST_F(BadFileTest, DamagedOrForeignFilesGiveADeviceErrorNamingTheFile) {
    const std::string sound = ReadFile(kTestSound);
    // A fixed seed makes the noise bytes the same on every run. Each byte is the top 8 bits of the
    // running state.
    std::string noise(20000, '\0');
    uint32_t seed = 12345;
    for (char& c : noise) {
        seed = seed * 1103515245 + 12345;
        c = static_cast<char>(seed >> 24);
    }
    // The length is given explicitly because the bytes contain NULs, which would otherwise end the
    // string at the first one.
    const std::string png(
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\n"
        "IDATx\x9c"
        "c\0\x01\0\0\x05\0\x01\r\n-\xb4\0\0\0\0IEND\xae"
        "B`\x82",
        67);
    const std::pair<const char*, std::string> files[] = {
        {".mp3", ""},
        {"text.mp3", "This is not a sound at all.\n"},
        {"truncated.mp3", sound.substr(0, 300)},
        {"noise.mp3", noise},
        {"picture.mp3", png},
    };
    for (const auto& [name, content] : files) {
        WriteFile(dir.file(name), content);
        const std::string text = OpenError(dir.file(name));
        // Each error must read as a number, " - ", then text, and must contain the file's full
        // path.
        EXPECT_TRUE(std::regex_match(text, std::regex("-?[0-9]+ - .+")) &&
                    text.find(dir.file(name)) != std::string::npos)
            << name << ": " << text;
    }
}

TEST_F(BadFileTest, MissingFoldersPipesAndUnreadableFilesGiveADeviceError) {
    std::filesystem::create_directory(dir.file("folder.mp3"));
    ASSERT_EQ(mkfifo(dir.file("pipe.mp3").c_str(), 0644), 0);
    EXPECT_EQ(OpenError(dir.file("missing.mp3")).substr(0, 4), "2 - ");
    EXPECT_EQ(OpenError(dir.file("folder.mp3")).substr(0, 5), "21 - ");
    EXPECT_NE(OpenError(dir.file("pipe.mp3")), "");  // and no hang waiting for a writer
    // A process running as root can read a file whatever its mode bits, so the locked-file case is
    // only checked for other users.
    if (geteuid() != 0) {
        WriteFile(dir.file("locked.mp3"), ReadFile(kTestSound));
        chmod(dir.file("locked.mp3").c_str(), 0);
        EXPECT_EQ(OpenError(dir.file("locked.mp3")).substr(0, 5), "13 - ");
    }
}

// Sets SOMNICUE_AUDIO_SINK for one test.
class SinkOverride {
public:
    explicit SinkOverride(const std::string& description)
        : old_(g_getenv("SOMNICUE_AUDIO_SINK") ? g_getenv("SOMNICUE_AUDIO_SINK") : "") {
        g_setenv("SOMNICUE_AUDIO_SINK", description.c_str(), TRUE);
    }
    ~SinkOverride() { g_setenv("SOMNICUE_AUDIO_SINK", old_.c_str(), TRUE); }

private:
    std::string old_;
};

TEST_F(BadFileTest, ABadSinkDescriptionIsAnError) {
    // No element of that name exists, so building the sink fails.
    SinkOverride sink("no-such-element-anywhere");
    EXPECT_NE(OpenError(kTestSound).find("could not be made"), std::string::npos);
}

TEST_F(BadFileTest, ASoundServerThatDoesNotAnswerIsAnErrorAfterTheTimeOut) {
    // A socket that takes connections but never says a word, like a hung sound server.
    const std::string socketPath = dir.file("pulse");
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The snprintf bounds the path to the size of sun_path.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The socket accepts connections but never replies.
    ASSERT_EQ(listen(server, 8), 0);
    SinkOverride sink("pulsesink server=unix:" + socketPath);
    // The 1000 passed here is what the expected message reports as 1 second.
    GstAudioBackend impatient(1000);
    const std::string text = OpenError(kTestSound, impatient);
    EXPECT_NE(text.find("did not answer within 1 second"), std::string::npos) << text;
    close(server);  // lets the helper thread still waiting on the server finish
}

TEST_F(GstAudioTest, TheQueuePlaysEverySoundInTurnAndSkipsABadOne) {
    TempDir dir;
    WriteFile(dir.file("bad.mp3"), "not a sound");
    std::vector<std::string> errors;
    // isRunningNormally always answers true, and every error is kept for the checks below.
    SoundQueue queue(backend, {.isRunningNormally = [] { return true; },
                               .onError = [&](const std::string& text) { errors.push_back(text); },
                               .ranDry = {}});
    std::vector<std::string> started;
    const auto start = Clock::now();
    queue.QueueSoundFile(kTick, 1000);
    queue.QueueSoundFile(dir.file("bad.mp3"), 1000);
    queue.QueueSoundFile(kTick, 200);
    ASSERT_TRUE(
        RunLoopUntil([&] { return !queue.IsSoundPlaying() && queue.PendingSounds().empty(); }, 10));
    // Two ticks of 0.3 s make 0.6 s, so the 0.55 s bound leaves a little slack.
    EXPECT_GE(SecondsSince(start), 0.55);  // both ticks were heard in full
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad.mp3"), std::string::npos);
    ASSERT_NE(queue.player(), nullptr);
    // The last player left in the queue is the final tick, which shows that the queue went on past
    // the bad file.
    EXPECT_EQ(queue.player()->fileName(), kTick);
}

}  // namespace
