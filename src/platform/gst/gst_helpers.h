#pragma once

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Runs jobs that may block on the sound output (bringing a pipeline up, taking it down) on one
// long-lived worker thread, in the order given, so a sound server that does not answer can never
// freeze the user-interface thread. One thread for the program's life, not one per job: a thread
// per opened file made the memory grow with every episode. A job stuck in the sound output holds
// up the jobs behind it; the open time-out then reports those opens as failed, never a hang.
// Shared by the back end and every device, so a job may outlive the back end; the worker ends
// once the runner is gone and the queue is empty.
class GstJobRunner {
public:
    GstJobRunner();
    ~GstJobRunner();
    GstJobRunner(const GstJobRunner&) = delete;
    GstJobRunner& operator=(const GstJobRunner&) = delete;

    // Queues the job for the worker thread.
    void Run(std::function<void()> job);
    // Takes the pipeline to the NULL state and drops the reference it is given, in the
    // background.
    void Release(GstElement* pipeline);
    // Waits until no job is queued or running, at most `timeout`; answers whether all have ended.
    bool WaitIdle(std::chrono::milliseconds timeout);

private:
    struct State;
    static void Work(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;  // shared with the worker, which may outlive the runner
    std::thread worker_;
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
