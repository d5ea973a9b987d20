#pragma once

#include <gst/gst.h>

// The audio filter that fades a sound in: a `volume` element whose level a controller raises
// linearly from silence to full over the first `milliseconds` of the stream, sample by sample.
// It multiplies with playbin's own volume, so the sound ends at the volume it was given. Null for
// 0 or less (no filter: the sound starts at its volume), or when the element is missing.
GstElement* MakeFadeInFilter(int milliseconds);
