/*
 * Checks that the built module presents the expected identity to two different loaders. The first
 * test runs the command-line host's info command and requires each expected line to appear exactly
 * as written. The second test runs an external VST3 scanner, if one is installed, against a
 * scratch cache directory. It then looks for the name, class id, vendor, category and version in
 * the scanner's output.
 */
#include "support/HostProcess.h"

#include <gtest/gtest.h>

using quivet::test::builtModule;
using quivet::test::runHost;
using quivet::test::runProcess;

TEST (ModuleRegistration, CommandLineHostSeesNameVendorVersionAndBuses)
{
    const auto result = runHost ({ "info", builtModule().getFullPathName() });
    ASSERT_TRUE (result.ok()) << result.output;

    juce::StringArray lines;
    lines.addLines (result.output);
    // StringArray::contains compares whole lines, so each entry must match a full line of output,
    // including its spacing and quotes.
    for (const auto* expected : { "name: Quivet Delay",
                                  "manufacturer: Orrinfold DSP",
                                  "version: 2.5.3.386",
                                  "format: VST3",
                                  "category: Fx|Spatial",
                                  "is instrument: no",
                                  "accepts midi: no",
                                  "produces midi: no",
                                  "tail seconds: 10",
                                  "input bus 0: \"Input\" Stereo (2 ch), enabled",
                                  "output bus 0: \"Output\" Stereo (2 ch), enabled" })
        EXPECT_TRUE (lines.contains (expected)) << expected << "\n" << result.output;
}

TEST (ModuleRegistration, ArdourScannerIndexesTheModuleWithItsClassId)
{
    // The test depends on a scanner outside the build, so it is skipped rather than failed on
    // machines without it.
    const juce::File scanner ("/usr/lib/ardour7/ardour-vst3-scanner");
    if (! scanner.existsAsFile())
        GTEST_SKIP() << "Ardour's VST3 scanner is not installed";
#ifdef QUIVET_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitized module does not load into Ardour's scanner";
#endif

    // A scratch cache home stops the scanner from reading or writing the user's own plug-in cache.
    juce::TemporaryFile cacheHome;
    ASSERT_TRUE (cacheHome.getFile().createDirectory());
    // The scanner is launched through env so that it finds the shared libraries in its own
    // directory and uses the scratch cache.
    const auto result = runProcess ({ "env",
                                      "LD_LIBRARY_PATH=/usr/lib/ardour7",
                                      "XDG_CACHE_HOME=" + cacheHome.getFile().getFullPathName(),
                                      scanner.getFullPathName(), "-f", "-v",
                                      builtModule().getFullPathName() });
    // The cache is removed before the first assertion, because a failing ASSERT returns early and
    // would skip any cleanup placed after it.
    cacheHome.getFile().deleteRecursively();
    ASSERT_TRUE (result.ok()) << result.output;

    EXPECT_TRUE (result.output.contains ("Found Plugin: Quivet Delay")) << result.output;
    // Component class id: AB CD EF 01, 91 82 FA EB, "Vokt", "Quvy".
    EXPECT_TRUE (result.output.contains ("uid=\"ABCDEF019182FAEB566F6B7451757679\"")) << result.output;
    EXPECT_TRUE (result.output.contains ("vendor=\"Orrinfold DSP\"")) << result.output;
    EXPECT_TRUE (result.output.contains ("category=\"Fx|Spatial\"")) << result.output;
    EXPECT_TRUE (result.output.contains ("version=\"2.5.3.386\"")) << result.output;
}
