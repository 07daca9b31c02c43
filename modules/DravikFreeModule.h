#pragma once

#include "core/GainFader.h"
#include "modules/BandSplitter.h"
#include "modules/FourTimesOversampler.h"
#include "modules/ModuleBase.h"
#include "modules/ParallelSaturator.h"
#include "modules/SoftClipper.h"
#include "modules/TransientShapers.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace korv
{
// The product's processing: four times oversampled, the signal is split at 40 Hz and 20 kHz;
// the middle band's transients are shaped by the Rozaz amount and saturated in parallel, the
// middle band's level is compensated above the centre of Rozaz, and the sum is soft-clipped.
class DravikFreeModule : public ModuleBase
{
public:
    // Band buffers come from the render's scratch set: 131072 samples at four times the host
    // rate, so a block holds at most this many host samples and 2 channels.
    static constexpr int maxSamplesPerBlock = RenderInfo::maxHostSamplesPerPart;
    static constexpr int maxChannels = 2;

    DravikFreeModule();
    ~DravikFreeModule() override;

    ParameterList getParameterList() override;
    void reset() override;
    void prepare (RenderSpec& spec) override;
    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

    // Clears the part of the scratch buffers that blocks of up to maximumBlockSize host samples
    // use as band buffers, so their pages are in memory before the first block.
    static void touchScratch (RenderInfo& info, int maximumBlockSize) noexcept;

    const GainFader& getBandRamp (int band) const noexcept { return bandRamps[(size_t) band]; }

private:
    void updateControls (float rozaz) noexcept;
    void renderPart (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                     int numChannels, RenderInfo& info) noexcept;
    void splitAndDetect (const juce::dsp::AudioBlock<float>& input, RenderInfo& info, int numChannels, int numSamples) noexcept;
    void sumBandsAndClip (juce::dsp::AudioBlock<float>& out, const juce::AudioBuffer<float>& low,
                          const juce::AudioBuffer<float>& middle, const juce::AudioBuffer<float>& high,
                          int numChannels, int numSamples) noexcept;

    int oversamplingFactor = 4;
    FourTimesOversampler oversampler;
    // The upsampled block is the work buffer: bands are split out of it and summed back into it.
    juce::AudioBuffer<float> rampValues; // band ramp 1 over a block while it moves
    BandSplitter bandSplitter;
    AttackShaper attackShaper;
    SustainShaper sustainShaper;
    ParallelSaturator saturator;
    SoftClipper clipper;
    int bandCount = 3;
    std::array<GainFader, 3> bandRamps;

    // What the last prepare sized everything for.
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE (DravikFreeModule)
};
} // namespace korv
