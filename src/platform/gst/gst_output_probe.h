#pragma once

#include "core/sound/audio_device.h"

// Makes sure a sound could be played on the output the program uses, without making a sound: a
// source of silence is brought to PAUSED into the same sink a file would get (the open and the
// first, silent buffer reach the output, nothing is played). Runs on a helper thread, since a
// sound server may not answer, and answers on the calling thread's main context (the event loop),
// which must run for the answer to come; after `timeoutMs` the output counts as gone, and a
// helper that is stuck beyond that is not waited for.
void ProbeSoundOutput(int timeoutMs, AudioBackend::ProbeAnswer answer);
