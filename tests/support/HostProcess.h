#pragma once

#include <juce_core/juce_core.h>

namespace quivet::test
{

/** The built module's bundle folder ("Quivet Delay.vst3"). */
juce::File builtModule();

/** What a child process printed, and how it ended. */
struct ProcessResult
{
    bool started = false;
    bool finished = false;
    juce::uint32 exitCode = 0;
    juce::String output;

    bool ok() const { return started && finished && exitCode == 0; }
};

/** The lines of a process's output, each trimmed. */
juce::StringArray linesOf (const juce::String& output);

/** Runs a command line (each argument one array entry) and collects its output. */
ProcessResult runProcess (const juce::StringArray& command, int timeoutMs = 120000);

/** Runs the command-line host with the given arguments. */
ProcessResult runHost (const juce::StringArray& arguments, int timeoutMs = 120000);

/** Runs the command-line host on a virtual display of its own, with its window manager
    (scripts/with-display.sh), so that nothing else on a shared display covers its windows or
    moves its pointer. Tried again when the display could not be started (two starting at once
    may pick the same number). */
ProcessResult runHostOnOwnDisplay (const juce::StringArray& arguments, int timeoutMs = 240000);

} // namespace quivet::test
