// somnicue_play: plays sound files through the program's own sound queue and the desktop's sound
// output, to check a machine's sound by ear.
//
//   somnicue_play [--volume 0..1000] [file.mp3 ...]
//
// Without files it plays a shipped chime and then a shipped message, as an episode would. The
// volume is on the player's scale (1000: the file's full level; default 500); text that is not
// a number means 0. SOMNICUE_AUDIO_SINK, when set, replaces the sound output as in the program.
#include <glib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/sound/sound_queue.h"
#include "core/util/text_utils.h"
#include "platform/gst/gst_audio_backend.h"

int main(int argc, char** argv) {
    int volume = 500;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--volume") == 0 && i + 1 < argc) {
            volume = static_cast<int>(TextToIntOrZero(argv[++i]));
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: %s [--volume 0..1000] [file.mp3 ...]\n", argv[0]);
            return 0;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        const std::string sounds = SOMNICUE_SOURCE_SOUNDS;
        files = {sounds + "/Chimes/soft-bell.mp3", sounds + "/Messages/you-are-dreaming.mp3"};
    }

    GstAudioBackend backend;
    int errors = 0;
    SoundQueue queue(backend, {.isRunningNormally = [] { return true; },
                               .onError =
                                   [&errors](const std::string& text) {
                                       std::fprintf(stderr, "ERROR: %s\n", text.c_str());
                                       ++errors;
                                   },
                               .ranDry = {}});
    for (const std::string& file : files) {
        std::printf("queued at volume %d: %s\n", volume, file.c_str());
        queue.QueueSoundFile(file, volume);
    }
    // The queue plays on from the main loop, as it does inside the program.
    while (queue.IsSoundPlaying() || !queue.PendingSounds().empty()) {
        g_main_context_iteration(nullptr, TRUE);
    }
    std::printf(errors == 0 ? "done\n" : "done, with errors\n");
    return errors == 0 ? 0 : 1;
}
