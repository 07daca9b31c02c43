#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>

namespace dravik::test
{
// JUCE's four-times oversampler as the models use it (equiripple half-band FIR, maximum quality,
// integer latency), one single-channel instance per channel. JUCE filters every channel on its
// own, so the bits are those of one instance for all channels; but a block with fewer channels
// than there are instances leaves the idle ones alone, as the module does, where one shared
// instance would trip JUCE's delay line, which wants every channel it was made for in each block.
class ChannelwiseOversampler
{
public:
    static constexpr size_t maxChannels = 2;

    void initProcessing (size_t maximumBlockSize)
    {
        for (auto& o : perChannel)
            o.initProcessing (maximumBlockSize);
    }

    void reset() noexcept
    {
        for (auto& o : perChannel)
            o.reset();
    }

    float getLatencyInSamples() const noexcept { return perChannel[0].getLatencyInSamples(); }

    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
    {
        const auto channels = std::min (input.getNumChannels(), maxChannels);
        size_t samples = 0;
        for (size_t ch = 0; ch < channels; ++ch)
        {
            const auto up = perChannel[ch].processSamplesUp (input.getSingleChannelBlock (ch));
            upsampled[ch] = up.getChannelPointer (0);
            samples = up.getNumSamples();
        }
        return { upsampled.data(), channels, samples };
    }

    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
    {
        for (size_t ch = 0; ch < std::min (output.getNumChannels(), maxChannels); ++ch)
        {
            auto channel = output.getSingleChannelBlock (ch);
            perChannel[ch].processSamplesDown (channel);
        }
    }

private:
    using Oversampling = juce::dsp::Oversampling<float>;
    std::array<Oversampling, maxChannels> perChannel { { { 1, 2, Oversampling::filterHalfBandFIREquiripple, true, true },
                                                         { 1, 2, Oversampling::filterHalfBandFIREquiripple, true, true } } };
    std::array<float*, maxChannels> upsampled {};
};
} // namespace dravik::test
