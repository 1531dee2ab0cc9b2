#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace vexa
{
/** True when the first `samples` samples of the first `channels` channels are all numbers (no
    NaN, no infinity). No allocation; no lock. */
inline bool samplesAreFinite(const juce::AudioBuffer<float>& buffer, int channels, int samples) noexcept
{
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* data = buffer.getReadPointer(ch);
        for (int i = 0; i < samples; ++i)
            if (!std::isfinite(data[i]))
                return false;
    }
    return true;
}
} // namespace vexa
