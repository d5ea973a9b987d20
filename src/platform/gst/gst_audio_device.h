#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>

#include "core/sound/audio_device.h"
#include "platform/gst/gst_helpers.h"

// An AudioDevice on a GStreamer playbin: audio only, software volume in the sound filter (so the
// desktop mixer's level for the program stays where the user put it; gst_sound_filter.h), end of
// stream and errors from a bus watch on the user-interface thread's main context.
//
// Opening builds the pipeline and answers at once; a helper thread brings it up to PAUSED (the
// sound output's start and the first decoded buffer take tens of milliseconds, the window's
// thread waits for neither). Play asked for meanwhile starts when the pipeline is ready. A file
// that turns out damaged, or a sound output that does not answer within the open time-out, ends
// the play with that error through Play's notice (or is Play's answer when it comes after).
// Taking a pipeline down also happens on a helper thread.
class GstAudioDevice : public AudioDevice {
public:
    GstAudioDevice(std::shared_ptr<GstJobRunner> jobs, int openTimeoutMs, std::string initError);
    ~GstAudioDevice() override;

    DeviceResult Open(const std::string& path) override;
    DeviceResult Close() override;
    bool IsOpen() const override { return open_; }
    DeviceResult Play(std::function<void(const DeviceResult&)> notice) override;
    DeviceResult Stop() override;
    PlayerMode Mode() override { return open_ ? mode_ : PlayerMode::mpUnknown; }
    DeviceResult SetVolume(int volume) override;
    DeviceResult GetVolume(int& volume) override;
    // Applies to the pipelines built from now on (gst_sound_filter.cpp).
    DeviceResult SetFadeIn(int milliseconds) override;
    // Applies to the pipeline the next Open builds (gst_sound_filter.cpp).
    DeviceResult SetLeadIn(int milliseconds) override;

    // The device's own, beyond what the program's players use (its tests and the queue-gap
    // benchmark): pause and resume while open, the file's length and the position played.
    // LengthMs runs the thread's main context until the open has finished.
    DeviceResult Pause();
    DeviceResult Resume();
    DeviceResult LengthMs(int64_t& milliseconds);
    DeviceResult PositionMs(int64_t& milliseconds);

private:
    // Builds a pipeline for path_ and has the helper thread preroll it; fills pipeline_.
    DeviceResult StartPipeline();
    // The preroll's outcome: checks what was found, then starts a play asked for meanwhile, or
    // ends it with the error.
    gboolean Prepared(DeviceResult result);
    // The open's checks once prerolled: a sound stream, and a real output to play it on.
    DeviceResult CheckPrerolled();
    // Drops the watch and the pending start, and hands the pipeline to the helper threads.
    void ReleasePipeline();
    static gboolean OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    static gboolean OnStart(gpointer self);
    static gboolean OnOpenTimeout(gpointer self);
    // The helper thread's answer to the state change, as it posted it on the bus.
    gboolean OnStateAnswer(GstMessage* message);
    gboolean Finish(const DeviceResult& result);

    std::shared_ptr<GstJobRunner> jobs_;
    int openTimeoutMs_;
    std::string initError_;
    std::string path_;
    bool open_ = false;
    PlayerMode mode_ = PlayerMode::mpUnknown;
    GstElement* pipeline_ = nullptr;
    GstElement* level_ = nullptr;  // the sound filter's volume element, while pipeline_ is set
    guint watchId_ = 0;
    guint startId_ = 0;
    guint timeoutId_ = 0;
    bool preparing_ = false;  // the helper thread is bringing pipeline_ up
    DeviceResult openError_;  // an open that failed before Play was asked for
    int volume_ = 1000;
    // The volume the first buffer was prerolled at; if it differs when the pipeline first
    // starts (fresh_), a seek to the start applies the new one to that buffer too.
    int prerollVolume_ = 1000;
    bool fresh_ = false;
    int64_t lengthMs_ = 0;
    int fadeInMs_ = 0;
    int leadInMs_ = 0;
    std::function<void(const DeviceResult&)> notice_;
};
