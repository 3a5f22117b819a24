/*
 * Runs up to two worker threads against a hosted instance while its audio plays: one sets random
 * parameters from a seeded sequence, the other saves and restores the state at once, each pausing
 * briefly between operations. start() counts each thread it launches in workersStarted. Each
 * worker bumps workersBegun before its first operation and workersEnded on leaving, so begun() and
 * finished() compare those counts with workersStarted. The destructor requests a stop and joins.
 */
#include "HostStress.h"

#include <chrono>

HostStress::HostStress (juce::AudioPluginInstance& i, std::optional<juce::int64> seed, bool state)
    : instance (i), parameterSeed (seed), stateRoundTrips (state)
{
}

HostStress::~HostStress()
{
    requestStop();
    join();
}

void HostStress::start()
{
    if (parameterSeed)
    {
        ++workersStarted;
        parameterThread = std::thread ([this] { changeParameters(); });
    }
    if (stateRoundTrips)
    {
        ++workersStarted;
        stateThread = std::thread ([this] { roundTripState(); });
    }
}

bool HostStress::begun() const { return workersBegun.load() >= workersStarted.load(); }

void HostStress::requestStop() { stopRequested = true; }

bool HostStress::finished() const { return workersEnded.load() >= workersStarted.load(); }

void HostStress::join()
{
    if (parameterThread.joinable())
        parameterThread.join();
    if (stateThread.joinable())
        stateThread.join();
}

void HostStress::changeParameters()
{
    juce::Random random (*parameterSeed);
    const auto& parameters = instance.getParameters();
    // Counted as begun before the empty check, so an instance without parameters still lets
    // begun() and finished() become true.
    ++workersBegun;
    if (! parameters.isEmpty())
    {
        // A do-while, so at least one change is made even when the stop was requested before the
        // loop started.
        do
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->setValue (random.nextFloat());
            ++numParameterChanges;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        } while (! stopRequested.load());
    }
    ++workersEnded;
}

void HostStress::roundTripState()
{
    ++workersBegun;
    // Likewise a do-while: at least one full save-and-restore happens before a stop is seen.
    do
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        instance.setStateInformation (state.getData(), (int) state.getSize());
        ++numStateRoundTrips;
        std::this_thread::sleep_for (std::chrono::microseconds (500));
    } while (! stopRequested.load());
    ++workersEnded;
}
