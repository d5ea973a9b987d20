#pragma once

#include <gst/gst.h>

// The audio filter every sound of the device passes through: a `volume` element that sets the
// sound's level, then, when asked, a fade-in.
//
// The level is our own element rather than playbin's soft-volume flag: with that flag GStreamer
// 1.22's playsink leaks the `volume` element it makes, one per pipeline (about 4 KB per opened
// file, found with the leaks tracer). Playbin's own volume is never set, so it leaves the sink's
// stream volume (the desktop mixer's level for the program) where the user put it.
//
// The fade-in is a second `volume` element whose level a controller raises linearly from silence
// to full over the first milliseconds of the stream, sample by sample; it multiplies with the
// level, so the sound ends at the volume it was given.
struct SoundFilter {
    GstElement* element = nullptr;  // for playbin's "audio-filter" (floating; playbin takes it)
    GstElement* level = nullptr;    // our own reference to the level's element, for SetVolume
};

// Null members when an element is missing (gstreamer1.0-plugins-base). No fade-in for 0 or less.
SoundFilter MakeSoundFilter(int fadeInMs);
