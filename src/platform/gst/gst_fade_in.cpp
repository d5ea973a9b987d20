// Fading sounds in on the GStreamer device.
#include "platform/gst/gst_fade_in.h"

#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>

#include <algorithm>

#include "platform/gst/gst_audio_device.h"

GstElement* MakeFadeInFilter(int milliseconds) {
    if (milliseconds <= 0) {
        return nullptr;
    }
    GstElement* volume = gst_element_factory_make("volume", nullptr);
    if (volume == nullptr) {
        return nullptr;  // gstreamer1.0-plugins-base missing: the sound simply starts at once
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

DeviceResult GstAudioDevice::SetFadeIn(int milliseconds) {
    fadeInMs_ = std::max(milliseconds, 0);
    return DeviceResult::Success();
}
