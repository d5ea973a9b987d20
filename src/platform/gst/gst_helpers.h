#pragma once

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// Runs jobs that may block on the sound output (bringing a pipeline up, taking it down) on
// short-lived helper threads, so a sound server that does not answer can never freeze the
// user-interface thread. Shared by the back end and every job still running, so a job may
// outlive the back end.
class GstJobRunner : public std::enable_shared_from_this<GstJobRunner> {
public:
    // Runs the job on its own detached thread.
    void Run(std::function<void()> job);
    // Takes the pipeline to the NULL state and drops the reference it is given, in the
    // background.
    void Release(GstElement* pipeline);
    // Waits until no job is running, at most `timeout`; answers whether all have ended.
    bool WaitIdle(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
};

// Adds a source to the main context of the calling thread (the user-interface thread), which
// Qt's event loop, or a test's GMainContext iteration, dispatches. Answers the source id.
guint AttachToThreadContext(GSource* source, GSourceFunc callback, gpointer data);

// Removes a source by id from the calling thread's main context, if the id is not 0.
void RemoveSource(guint& id);

// The text of a GError, "<message> ('<path>')" when a path is given.
std::string GErrorText(const GError* error, const std::string& path);

// The audio sink for a new pipeline: the bin described by SOMNICUE_AUDIO_SINK when that is set
// (tests use "fakesink sync=true"), otherwise the desktop's default output with the stream named
// "Somnicue" so volume mixers list it. Null with `error` filled when the description is bad.
GstElement* MakeAudioSink(std::string& error);

// True when the playbin's sink is the desktop default and that found no working sound output
// (autoaudiosink then quietly plays into a fake sink).
bool HasNoRealSoundOutput(GstElement* playbin);
