#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>
#include <thread>

/** What a plug-in validator does to an instance while its audio runs, each on a thread of its
    own: random parameter changes (a seeded sequence of parameter and value) and state round
    trips (save the state, restore it at once).

    The state calls of the hosted instance lock the host's message thread, so whoever runs
    these workers must keep the message loop running until stop() returns. */
class HostStress
{
public:
    HostStress (juce::AudioPluginInstance& instance, std::optional<juce::int64> parameterSeed, bool stateRoundTrips);
    ~HostStress();

    /** Starts the workers. */
    void start();
    /** True once every worker has begun its first operation (true at once without workers):
        the audio waits for this, so each kind of operation overlaps the audio at least once. */
    bool begun() const;
    /** Asks the workers to stop; each finishes at least one operation first. */
    void requestStop();
    /** True when every worker has ended (after requestStop). */
    bool finished() const;
    /** Joins the workers; call once finished() is true. */
    void join();

    bool active() const { return parameterSeed.has_value() || stateRoundTrips; }
    int parameterChanges() const { return numParameterChanges.load(); }
    int stateRoundTripsDone() const { return numStateRoundTrips.load(); }

private:
    void changeParameters();
    void roundTripState();

    juce::AudioPluginInstance& instance;
    const std::optional<juce::int64> parameterSeed;
    const bool stateRoundTrips;

    std::atomic<bool> stopRequested { false };
    std::atomic<int> workersBegun { 0 }, workersEnded { 0 }, workersStarted { 0 };
    std::atomic<int> numParameterChanges { 0 }, numStateRoundTrips { 0 };
    std::thread parameterThread, stateThread;
};
