#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>

#include "core/sound/room_listener.h"
#include "platform/gst/gst_helpers.h"

// The room's level from the default input (the desktop's microphone; SOMNICUE_AUDIO_SOURCE, a
// GStreamer bin description, replaces it for tests): `level` readings every 50 ms, delivered from
// a bus watch on the calling thread's main context. The samples go no further than the level
// element: nothing is recorded. Bringing the input up and taking it down, which talk to the sound
// server, run on a helper thread, so Start and Stop answer at once. An input that gives no level
// within kFirstLevelSeconds of the start (a sound server that does not answer) is a failure, so
// nothing waits on it for ever.
class GstRoomListener : public RoomListener {
public:
    static constexpr guint kFirstLevelSeconds = 5;

    GstRoomListener();
    ~GstRoomListener() override;
    GstRoomListener(const GstRoomListener&) = delete;
    GstRoomListener& operator=(const GstRoomListener&) = delete;

    void Start(Levels levels, Failure failure) override;
    void Stop() override;
    bool Listening() const override { return pipeline_ != nullptr; }
    // The monotonic clock, which the pipeline runs on too.
    int64_t NowMs() const override;

private:
    static gboolean OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    static gboolean OnNoLevel(gpointer self);
    void OnLevel(const GstStructure* level);
    void Fail(const std::string& why);

    std::shared_ptr<GstJobRunner> jobs_;
    std::string initError_;
    GstElement* pipeline_ = nullptr;
    guint watchId_ = 0;
    guint noLevelId_ = 0;  // until the first level
    Levels levels_;
    Failure failure_;
};
