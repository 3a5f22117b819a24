/*
 * Starts child processes with JUCE's ChildProcess, capturing stdout and stderr together, and wraps
 * the command-line host at QUIVET_HOST_PATH. Without the build-time macros, each helper returns an
 * empty File or a default ProcessResult, whose ok() is false.
 */
#include "HostProcess.h"

namespace quivet::test
{

juce::File builtModule()
{
#ifdef QUIVET_MODULE_BINARY
    // Three directory levels up from the module binary.
    return juce::File (QUIVET_MODULE_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
#else
    return {};
#endif
}

ProcessResult runProcess (const juce::StringArray& command, int timeoutMs)
{
    ProcessResult result;
    juce::ChildProcess process;
    result.started = process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    if (! result.started)
        return result;

    result.output = process.readAllProcessOutput();
    // exitCode is read only from a finished process. On a timeout the child is killed and exitCode
    // stays 0, so ok() depends on finished.
    result.finished = process.waitForProcessToFinish (timeoutMs);
    if (! result.finished)
        process.kill();
    else
        result.exitCode = process.getExitCode();
    return result;
}

ProcessResult runHost (const juce::StringArray& arguments, int timeoutMs)
{
#ifdef QUIVET_HOST_PATH
    juce::StringArray command { QUIVET_HOST_PATH };
    command.addArray (arguments);
    return runProcess (command, timeoutMs);
#else
    juce::ignoreUnused (arguments, timeoutMs);
    return {};
#endif
}

ProcessResult runHostOnOwnDisplay (const juce::StringArray& arguments, int timeoutMs)
{
#if defined(QUIVET_HOST_PATH) && defined(QUIVET_SOURCE_DIR)
    // env clears DISPLAY and QUIVET_INSIDE_XVFB before the script starts the host.
    juce::StringArray command { "env", "-u", "DISPLAY", "-u", "QUIVET_INSIDE_XVFB",
                                juce::String (QUIVET_SOURCE_DIR) + "/scripts/with-display.sh", QUIVET_HOST_PATH };
    command.addArray (arguments);
    ProcessResult result;
    // At most three runs, repeated only when the output reports that Xvfb failed to start. The
    // last result is returned either way.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        result = runProcess (command, timeoutMs);
        if (! result.output.contains ("Xvfb failed to start"))
            break;
    }
    return result;
#else
    juce::ignoreUnused (arguments, timeoutMs);
    return {};
#endif
}

juce::StringArray linesOf (const juce::String& output)
{
    juce::StringArray lines;
    lines.addLines (output);
    lines.trim();
    return lines;
}

} // namespace quivet::test
