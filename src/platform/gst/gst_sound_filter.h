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
//
// The lead-in, when asked, comes last: the stream's timestamps are moved later by its length and
// `audiorate` fills the gap from the start with silent samples of the stream's own format. So the
// output is opened and fed real silence for that long before the first note, in the same pipeline
// and at the same format (no second stream, no format change for the sink to follow); a
// Bluetooth or HDMI output that wakes on sound wakes on the silence. The fade-in, before it, keeps
// its own time base.
struct SoundFilter {
    GstElement* element = nullptr;  // for playbin's "audio-filter" (floating; playbin takes it)
    GstElement* level = nullptr;    // our own reference to the level's element, for SetVolume
};

// Null members when an element is missing (gstreamer1.0-plugins-base). No fade-in and no lead-in
// for 0 or less.
SoundFilter MakeSoundFilter(int fadeInMs, int leadInMs);
