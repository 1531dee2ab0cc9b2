#pragma once

// FluidSynth, a real synthesiser that takes the MIDI Tuning Standard and MPE-style pitch bends,
// fed with the raw messages a port carries and rendered offline (no audio device, no clock).

#include "core/PitchDetector.h"

#include <fluidsynth.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qtest
{
class FluidSynthListener
{
public:
    static constexpr double kRate = 48000.0;
    // GM "Lead 1 (square)": a steady looped wave whose pitch the detector reads to a few
    // hundredths of a cent; the piano and organ presets layer detuned samples.
    static constexpr int kProgram = 80;

    FluidSynthListener()
    {
        settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", kRate);
        fluid_settings_setint(settings, "synth.reverb.active", 0);
        fluid_settings_setint(settings, "synth.chorus.active", 0);
        synth = new_fluid_synth(settings);
        font = fluid_synth_sfload(synth, QANTREL_GM_SOUNDFONT, 1);
        if (font == FLUID_FAILED)
            throw std::runtime_error("cannot load " + std::string(QANTREL_GM_SOUNDFONT));
        // Channel 10 is a drum channel in General MIDI; MPE uses it as a member channel.
        for (int ch = 0; ch < 16; ++ch)
        {
            fluid_synth_set_channel_type(synth, ch, CHANNEL_TYPE_MELODIC);
            fluid_synth_program_select(synth, ch, font, 0, kProgram);
        }
    }
    ~FluidSynthListener()
    {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    FluidSynthListener(const FluidSynthListener&) = delete;
    FluidSynthListener& operator=(const FluidSynthListener&) = delete;

    /** One complete message as a port delivers it. */
    void receive(const std::vector<std::uint8_t>& m)
    {
        if (m.empty())
            return;
        if (m.front() == 0xF0)
        {
            if (m.size() >= 2 && m.back() == 0xF7)
                fluid_synth_sysex(synth, reinterpret_cast<const char*>(m.data() + 1),
                                  static_cast<int>(m.size() - 2), nullptr, nullptr, nullptr, 0);
            return;
        }
        const int ch = m[0] & 0x0F;
        const int d1 = m.size() > 1 ? m[1] : 0;
        const int d2 = m.size() > 2 ? m[2] : 0;
        switch (m[0] & 0xF0)
        {
        case 0x80:
            fluid_synth_noteoff(synth, ch, d1);
            break;
        case 0x90:
            d2 == 0 ? fluid_synth_noteoff(synth, ch, d1) : fluid_synth_noteon(synth, ch, d1, d2);
            break;
        case 0xB0:
            fluid_synth_cc(synth, ch, d1, d2);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(synth, ch, d1 | (d2 << 7));
            break;
        default:
            break;
        }
    }
    void receive(const std::vector<std::vector<std::uint8_t>>& messages)
    {
        for (const auto& m : messages)
            receive(m);
    }

    /** Renders what sounds now and returns its pitch in Hz (0 when none is found): 0.1 s of
        attack skipped, 8192 samples measured. */
    double soundingPitchHz()
    {
        std::vector<float> left(kFrames), right(kFrames);
        fluid_synth_write_float(synth, kFrames, left.data(), 0, 1, right.data(), 0, 1);
        return vexa::measurePitchHz(left.data() + 4800, 8192, kRate);
    }

    /** Cuts every voice, release tails included, so the next measurement hears one note. */
    void silence() { fluid_synth_all_sounds_off(synth, -1); }

    fluid_synth_t* get() const { return synth; }

private:
    static constexpr int kFrames = 4800 + 8192;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int font = FLUID_FAILED;
};
} // namespace qtest
