// The built module in another host: Ardour's headless Lua session tool, with its dummy audio
// backend, puts the plug-in (pitch off, or switched on as it joins the track) on a stereo track
// between a one-sample generator and a Lua processor that keeps every sample it sees that is not
// silent, rolls the transport and prints what was kept and the track's latency. (Ardour's export of a session holding any JUCE 7.0.5 VST3, even one that does
// nothing, aborts in a good share of runs with heap corruption in its export channels, so the
// audio is taken from the track itself.)

#include "support/DefaultFilterResponse.h"
#include "support/HostProcess.h"
#include "support/ScopedTemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>

using quivet::test::builtModule;
using quivet::test::defaultFilterResponse;
using quivet::test::runProcess;
using quivet::test::ScopedTemporaryFolder;

namespace
{
const juce::File luaSession ("/usr/bin/ardour7-lua");
const juce::File vst3Scanner ("/usr/lib/ardour7/ardour-vst3-scanner");

// A stereo Lua DSP processor that adds one unit sample where the rolling transport reaches
// 24000 samples.
const char* impulseScript = R"lua(ardour { ["type"] = "dsp", name = "Impulse At Half A Second", category = "Utility", license = "MIT", author = "Orrinfold DSP tests", description = "Adds one unit sample where the rolling transport reaches 24000 samples" }

function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end

local target = 24000

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
	end
	if not Session:transport_rolling () then return end
	local start = Session:transport_sample ()
	if target >= start and target < start + n_samples then
		local offset = target - start + 1
		for c = 1, #outs do outs[c]:array ()[offset] = outs[c]:array ()[offset] + 1.0 end
	end
end
)lua";

// A stereo Lua DSP processor that keeps, in its shared memory, the position, channel and value
// of the first samples above 0.01 while the transport rolls.
const char* captureScript = R"lua(ardour { ["type"] = "dsp", name = "Keep Loud Samples", category = "Utility", license = "MIT", author = "Orrinfold DSP tests", description = "Keeps the samples above 0.01 while the transport rolls" }

function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end

local capacity = 1000

function dsp_init (rate)
	self:shmem ():allocate (1 + 3 * capacity)
	self:shmem ():clear ()
end

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
	end
	if not Session:transport_rolling () then return end
	local kept = self:shmem ():to_float (0):array ()
	local start = Session:transport_sample ()
	for c = 1, #outs do
		local samples = outs[c]:array ()
		for i = 1, n_samples do
			if math.abs (samples[i]) > 0.01 and kept[1] < capacity then
				local k = math.floor (kept[1])
				kept[2 + 3 * k] = start + i - 1
				kept[3 + 3 * k] = c - 1
				kept[4 + 3 * k] = samples[i]
				kept[1] = k + 1
			end
		end
	end
end
)lua";

const char* sessionScript = R"lua(AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
assert (create_session ("SESSION", "session", 48000), "no session")
do
	local track = Session:new_audio_track (2, 2, nil, 1, "Echo", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
	local capture
	for i, name in ipairs ({ "Impulse At Half A Second", "Quivet Delay", "Keep Loud Samples" }) do
		local processor
		if name == "Quivet Delay" then
			processor = ARDOUR.LuaAPI.new_plugin (Session, name, ARDOUR.PluginType.VST3, "")
		else
			processor = ARDOUR.LuaAPI.new_luaproc (Session, name)
		end
		assert (not processor:isnil (), "no " .. name)
		if name == "Quivet Delay" and PITCH then
			-- Pitch Enabled, the thirteenth parameter.
			assert (ARDOUR.LuaAPI.set_processor_param (processor, 12, 1), "no pitch switch")
		end
		track:add_processor_by_index (processor, i - 1, nil, true)
		print ("processor: " .. processor:display_name ())
		if name == "Keep Loud Samples" then capture = processor end
	end

	-- The dummy backend runs in real time: 3.5 s of transport reach well past the last tap (2.5 s).
	Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.2)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	sleep (3.5)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.2)

	local kept = capture:to_plugininsert ():plugin (0):to_luaproc ():shmem ():to_float (0):array ()
	for k = 0, math.floor (kept[1]) - 1 do
		print (string.format ("sample %d %d %.7f", math.floor (kept[2 + 3 * k]), math.floor (kept[3 + 3 * k]), kept[4 + 3 * k]))
	end
	print ("track latency: " .. track:signal_latency ())
	print ("rolled")
end
-- The session's objects must go before the session does.
collectgarbage ()
close_session ()
)lua";

struct SessionCase
{
    std::string name;
    bool pitchOn;
    int latency; ///< the plug-in's, which the track reports and the capture after it sees
};

void PrintTo (const SessionCase& c, std::ostream* os) { *os << c.name; }

class ArdourSession : public ::testing::TestWithParam<SessionCase>
{
};
} // namespace

TEST_P (ArdourSession, TrackHoldsTheDryImpulseAndTheFourTapsOfTheDefaultPoints)
{
    const auto& c = GetParam();
    if (! luaSession.existsAsFile() || ! vst3Scanner.existsAsFile())
        GTEST_SKIP() << "Ardour's Lua session tool is not installed";
#ifdef QUIVET_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitized module does not load into Ardour";
#endif

    ScopedTemporaryFolder home;
    const auto vst3Folder = home.get().getChildFile (".vst3");
    ASSERT_TRUE (vst3Folder.createDirectory());
    ASSERT_TRUE (builtModule().createSymbolicLink (vst3Folder.getChildFile ("Quivet Delay.vst3"), true));
    const auto scripts = home.get().getChildFile (".config/ardour7/scripts");
    ASSERT_TRUE (scripts.createDirectory());
    ASSERT_TRUE (scripts.getChildFile ("impulse_at_half_a_second.lua").replaceWithText (impulseScript));
    ASSERT_TRUE (scripts.getChildFile ("keep_loud_samples.lua").replaceWithText (captureScript));
    const auto script = home.get().getChildFile ("session.lua");
    ASSERT_TRUE (script.replaceWithText (juce::String (sessionScript).replace ("SESSION", home.get().getChildFile ("session").getFullPathName()).replace ("PITCH", c.pitchOn ? "true" : "false")));

    const juce::StringArray environment { "env", "HOME=" + home.get().getFullPathName(),
                                          "XDG_CACHE_HOME=" + home.get().getChildFile (".cache").getFullPathName(),
                                          "XDG_CONFIG_HOME=" + home.get().getChildFile (".config").getFullPathName() };

    // Ardour loads only plug-ins its scanner has indexed.
    auto scan = environment;
    scan.addArray ({ "LD_LIBRARY_PATH=/usr/lib/ardour7", vst3Scanner.getFullPathName(), "-f",
                     vst3Folder.getChildFile ("Quivet Delay.vst3").getFullPathName() });
    const auto scanned = runProcess (scan);
    ASSERT_TRUE (scanned.ok()) << scanned.output;

    auto session = environment;
    session.addArray ({ luaSession.getFullPathName(), script.getFullPathName() });
    const auto rolled = runProcess (session);
    ASSERT_TRUE (rolled.ok()) << rolled.output;
    ASSERT_TRUE (rolled.output.contains ("processor: Quivet Delay")) << rolled.output;
    ASSERT_TRUE (rolled.output.contains ("rolled")) << rolled.output;

    // channel -> position -> value
    std::map<int, std::map<int, float>> kept;
    juce::StringArray lines;
    lines.addLines (rolled.output);
    for (const auto& line : lines)
    {
        if (! line.startsWith ("sample "))
            continue;
        const auto fields = juce::StringArray::fromTokens (line, " ", {});
        kept[fields[2].getIntValue()][fields[1].getIntValue()] = fields[3].getFloatValue();
    }

    EXPECT_TRUE (lines.contains ("track latency: " + juce::String (c.latency))) << rolled.output;

    // Ardour's default tempo map: 120 BPM in 4/4. The dry impulse at 24000 at sin(pi/4), the
    // four points a quarter bar (24000 samples) apart, each through its default filters; all of
    // it the plug-in's latency later, since the capture sits right after the plug-in.
    const auto halfGain = (float) std::sin (juce::MathConstants<double>::pi / 4.0);
    const auto response = defaultFilterResponse (48000.0, 4);
    // The pitch shifter passes a unit shift with a little error of its own.
    const auto tapTolerance = c.pitchOn ? 1.0e-2f : 1.0e-5f;
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& samples = kept[channel];
        const auto dry = 24000 + c.latency;
        ASSERT_FALSE (samples.empty()) << rolled.output;
        EXPECT_EQ (samples.begin()->first, dry) << "nothing before the impulse";
        ASSERT_EQ (samples.count (dry), 1u) << rolled.output;
        EXPECT_NEAR (samples.at (dry), halfGain, 1.0e-6f);
        EXPECT_EQ (samples.count (dry + 1), 0u);

        for (const auto quarterBars : { 1, 2, 3, 4 })
        {
            const auto tap = dry + quarterBars * 24000;
            EXPECT_EQ (samples.count (tap - 1), 0u) << tap;
            for (int i = 0; i < 4; ++i)
            {
                ASSERT_EQ (samples.count (tap + i), 1u) << "tap " << tap << " + " << i << "\n" << rolled.output;
                EXPECT_NEAR (samples.at (tap + i), halfGain * (float) response[(size_t) i], tapTolerance) << "tap " << tap << " + " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Pitch, ArdourSession,
                          ::testing::Values (SessionCase { "PitchOff", false, 0 }, SessionCase { "PitchOn", true, 4800 }),
                          [] (const ::testing::TestParamInfo<SessionCase>& caseInfo) { return caseInfo.param.name; });
