// The level, the fade-in and the lead-in of sounds on the GStreamer device.
#include "platform/gst/gst_sound_filter.h"

#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>

#include <algorithm>
#include <vector>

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

// Moves every buffer, and the end of the segment, later by the GstClockTime `user` points to.
GstPadProbeReturn ShiftLater(GstPad*, GstPadProbeInfo* info, gpointer user) {
    const GstClockTime shift = *static_cast<const GstClockTime*>(user);
    if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        if (GST_BUFFER_PTS_IS_VALID(buffer)) {
            GST_BUFFER_PTS(buffer) += shift;
        }
        if (GST_BUFFER_DTS_IS_VALID(buffer)) {
            GST_BUFFER_DTS(buffer) += shift;
        }
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    } else if (GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
               event != nullptr && GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment* original = nullptr;
        gst_event_parse_segment(event, &original);
        if (GST_CLOCK_TIME_IS_VALID(original->stop)) {
            GstSegment segment;
            gst_segment_copy_into(original, &segment);
            segment.stop += shift;
            GstEvent* shifted = gst_event_new_segment(&segment);
            gst_event_set_seqnum(shifted, gst_event_get_seqnum(event));
            gst_event_unref(event);
            GST_PAD_PROBE_INFO_DATA(info) = shifted;
        }
    }
    return GST_PAD_PROBE_OK;
}

// Null for 0 or less, or when `audiorate` is missing (the sound then starts without it).
GstElement* MakeLeadIn(int milliseconds) {
    if (milliseconds <= 0) {
        return nullptr;
    }
    GstElement* rate = gst_element_factory_make("audiorate", nullptr);
    if (rate == nullptr) {
        return nullptr;
    }
    // From the segment's start, not from the first buffer: the gap becomes silence.
    g_object_set(rate, "skip-to-first", FALSE, nullptr);
    GstPad* sink = gst_element_get_static_pad(rate, "sink");
    const GstClockTime shift = static_cast<GstClockTime>(milliseconds) * GST_MSECOND;
    gst_pad_add_probe(sink,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      ShiftLater, new GstClockTime(shift),
                      [](gpointer data) { delete static_cast<GstClockTime*>(data); });
    gst_object_unref(sink);
    return rate;
}

// A bin of the elements linked in order, with the bin's pads on the outer ends.
GstElement* Chain(const std::vector<GstElement*>& elements) {
    GstElement* bin = gst_bin_new(nullptr);
    for (size_t i = 0; i < elements.size(); ++i) {
        gst_bin_add(GST_BIN(bin), elements[i]);
        if (i > 0) {
            gst_element_link(elements[i - 1], elements[i]);
        }
    }
    GstPad* sink = gst_element_get_static_pad(elements.front(), "sink");
    GstPad* src = gst_element_get_static_pad(elements.back(), "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", sink));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src));
    gst_object_unref(sink);
    gst_object_unref(src);
    return bin;
}

}  // namespace

SoundFilter MakeSoundFilter(int fadeInMs, int leadInMs) {
    GstElement* level = gst_element_factory_make("volume", nullptr);
    if (level == nullptr) {
        return {};
    }
    SoundFilter filter;
    filter.level = GST_ELEMENT(gst_object_ref(level));
    std::vector<GstElement*> elements{level};
    for (GstElement* element : {MakeFadeIn(fadeInMs), MakeLeadIn(leadInMs)}) {
        if (element != nullptr) {
            elements.push_back(element);
        }
    }
    filter.element = elements.size() > 1 ? Chain(elements) : level;
    return filter;
}

DeviceResult GstAudioDevice::SetFadeIn(int milliseconds) {
    fadeInMs_ = std::max(milliseconds, 0);
    return DeviceResult::Success();
}

DeviceResult GstAudioDevice::SetLeadIn(int milliseconds) {
    leadInMs_ = std::max(milliseconds, 0);
    return DeviceResult::Success();
}
