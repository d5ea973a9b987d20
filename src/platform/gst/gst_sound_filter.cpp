// The level and the fade-in of sounds on the GStreamer device.
#include "platform/gst/gst_sound_filter.h"

#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>

#include <algorithm>

#include "platform/gst/gst_audio_device.h"

namespace {

// Null for 0 or less, or when the element is missing (the sound then simply starts at once).
GstElement* MakeFadeIn(int milliseconds) {
    if (milliseconds <= 0) {
        return nullptr;
    }
    GstElement* volume = gst_element_factory_make("volume", nullptr);
    if (volume == nullptr) {
        return nullptr;
    }
    GstControlSource* ramp = gst_interpolation_control_source_new();
    g_object_set(ramp, "mode", GST_INTERPOLATION_MODE_LINEAR, nullptr);
    // Stream time: a sound played again from its start fades in again.
    gst_timed_value_control_source_set(GST_TIMED_VALUE_CONTROL_SOURCE(ramp), 0, 0.0);
    gst_timed_value_control_source_set(GST_TIMED_VALUE_CONTROL_SOURCE(ramp),
                                       static_cast<GstClockTime>(milliseconds) * GST_MSECOND, 1.0);
    // Absolute: the control values are the volume property's own (1.0 = unchanged).
    gst_object_add_control_binding(GST_OBJECT(volume), gst_direct_control_binding_new_absolute(
                                                           GST_OBJECT(volume), "volume", ramp));
    gst_object_unref(ramp);
    return volume;
}

// A bin of `first ! second` with the bin's pads on the outer ends.
GstElement* Chain(GstElement* first, GstElement* second) {
    GstElement* bin = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(bin), first, second, nullptr);
    gst_element_link(first, second);
    GstPad* sink = gst_element_get_static_pad(first, "sink");
    GstPad* src = gst_element_get_static_pad(second, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", sink));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src));
    gst_object_unref(sink);
    gst_object_unref(src);
    return bin;
}

}  // namespace

SoundFilter MakeSoundFilter(int fadeInMs) {
    GstElement* level = gst_element_factory_make("volume", nullptr);
    if (level == nullptr) {
        return {};
    }
    SoundFilter filter;
    filter.level = GST_ELEMENT(gst_object_ref(level));
    GstElement* fade = MakeFadeIn(fadeInMs);
    filter.element = fade != nullptr ? Chain(level, fade) : level;
    return filter;
}

DeviceResult GstAudioDevice::SetFadeIn(int milliseconds) {
    fadeInMs_ = std::max(milliseconds, 0);
    return DeviceResult::Success();
}
