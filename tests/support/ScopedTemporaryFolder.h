#pragma once

#include <juce_core/juce_core.h>

namespace quivet::test
{

/** A fresh, empty folder under the system's temporary folder, deleted with its contents. */
class ScopedTemporaryFolder
{
public:
    ScopedTemporaryFolder();
    ~ScopedTemporaryFolder();

    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};

/** Points HOME (and the XDG folders derived from it) at a folder while alive. */
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& home);
    ~ScopedHome();

private:
    juce::String previousHome, previousState;
    bool hadHome = false, hadState = false;
};

} // namespace quivet::test
