#include "ScopedTemporaryFolder.h"

#include <cstdlib>

namespace quivet::test
{

ScopedTemporaryFolder::ScopedTemporaryFolder()
    // A random name: test processes run in parallel, and two of them looking for the first free
    // "quivet-test-" name at once would share (and delete) one folder.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("quivet-test-" + juce::String::toHexString (juce::Random().nextInt64()), {}, false))
{
    folder.createDirectory();
}

ScopedTemporaryFolder::~ScopedTemporaryFolder()
{
    folder.deleteRecursively();
}

ScopedHome::ScopedHome (const juce::File& home)
{
    if (const char* value = std::getenv ("HOME"))
    {
        hadHome = true;
        previousHome = value;
    }
    if (const char* value = std::getenv ("XDG_STATE_HOME"))
    {
        hadState = true;
        previousState = value;
    }
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_STATE_HOME");
}

ScopedHome::~ScopedHome()
{
    if (hadHome)
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    if (hadState)
        ::setenv ("XDG_STATE_HOME", previousState.toRawUTF8(), 1);
    else
        ::unsetenv ("XDG_STATE_HOME");
}

} // namespace quivet::test
