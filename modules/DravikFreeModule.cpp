#include "modules/DravikFreeModule.h"

#include "modules/DravikFreeParameterIds.h"
#include "modules/VectorMaths.h"

#include <algorithm>
#include <cmath>

namespace korv
{
namespace
{
constexpr float lowCrossover = 40.0f;     // Hz
constexpr float highCrossover = 20000.0f; // Hz
constexpr float attackDetectorTime = 80.0f;   // ms
constexpr float sustainReleaseTime = 1000.0f; // ms
constexpr float sustainFastReleaseRatio = 0.75f;
constexpr float shaperAmountScale = 1.5f;
constexpr float middleCompensationDb = -1.2f; // per unit of bipolar Rozaz above the centre
constexpr float defaultRozaz = 0.5f;

// Scratch buffers used as band buffers. Both shapers' detectors read the middle band as it
// leaves the splitter, so no separate unprocessed copy of it is needed.
enum Band { lowBand = 0, middleBand = 1, highBand = 2 };
} // namespace

DravikFreeModule::DravikFreeModule()
    : ModuleBase (kDravikModuleId, kDravikModuleName)
{
    // The latency is fixed by the filters; known from the start, hosts can read it before a prepare.
    oversampler.initProcessing (1);
    moduleInfo.latencyInSamples = (int) oversampler.getLatencyInSamples();
}

DravikFreeModule::~DravikFreeModule() = default;

ParameterList DravikFreeModule::getParameterList()
{
    const juce::Range<float> unit { 0.0f, 1.0f };
    const juce::Range<float> audible { 20.0f, 20000.0f };

    ParameterList list;
    list.add (createContinuousParameter (kParameter_DravRozaz, "Rozaz", unit, 0.5f, linear, percentBipolar));
    list.add (createBoolParameter (kParameter_DravStereoLink, "stereo link", false));
    list.add (createBoolParameter (kParameter_DravSoftClip, "soft clip", false));
    list.add (createBoolParameter (kParameter_DravSolo, "solo", false));
    list.add (createChoiceParameter (kParameter_DravStereoMode, "StereoMode", { "stereo", "mid", "side" }, 0));
    list.add (createChoiceParameter (kParameter_DravMode, "Mode", { "Soft", "Hard" }, 0));
    list.add (createContinuousParameter (kParameter_DravAttack, "Attack", unit, 0.5f, linear, normalisedPercent));
    list.add (createContinuousParameter (kParameter_DravLowFrequency, "Low Frequency", audible, 40.0f, frequencyRange, hzKHz));
    list.add (createContinuousParameter (kParameter_DravHighFrequency, "High Frequency", audible, 20000.0f, frequencyRange, hzKHz));
    list.add (createContinuousParameter (kParameter_DravSmoother, "Smoother", unit, 0.2f, linear, normalisedPercent));
    list.add (createContinuousParameter (kParameter_DravMix, "Mix", unit, 1.0f, linear, normalisedPercent));
    return list;
}

void DravikFreeModule::prepare (RenderSpec& spec)
{
    // The scratch band buffers hold 2 channels, and so does the oversampler.
    preparedChannels = juce::jlimit (1, maxChannels, spec.numChannels);
    preparedBlockSize = std::max (1, spec.maximumBlockSize);

    oversampler.initProcessing ((size_t) preparedBlockSize);

    const double oversampledRate = spec.sampleRate * oversamplingFactor;
    const int oversampledBlock = preparedBlockSize * oversamplingFactor;

    rampValues.setSize (1, oversampledBlock);
    rampValues.clear();

    const juce::dsp::ProcessSpec inner { oversampledRate, (juce::uint32) oversampledBlock, (juce::uint32) preparedChannels };
    bandSplitter.prepare (inner);
    attackShaper.prepare (inner);
    sustainShaper.prepare (inner);

    saturator.prepare (oversampledRate);
    clipper.prepare (oversampledRate);

    for (auto& ramp : bandRamps)
    {
        ramp.prepare (oversampledRate);
        ramp.setTarget (1.0f);
    }

    moduleInfo.latencyInSamples = (int) oversampler.getLatencyInSamples();
}

void DravikFreeModule::touchScratch (RenderInfo& info, int maximumBlockSize) noexcept
{
    for (int band = lowBand; band <= highBand; ++band)
    {
        auto& buffer = info.scratchBuffers[(size_t) band];
        const int samples = std::min (buffer.getNumSamples(), std::max (0, maximumBlockSize) * 4);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), samples);
    }
}

void DravikFreeModule::reset()
{
    // A host resets on a transport jump: no old audio may come out of the oversampler's filters.
    oversampler.reset();
    bandSplitter.reset();
    attackShaper.reset();
    sustainShaper.reset();
    saturator.reset();
    clipper.reset();

    for (auto& ramp : bandRamps)
    {
        ramp.reset();
        ramp.setTarget (1.0f);
    }
}

void DravikFreeModule::updateControls (float rozaz) noexcept
{
    bandSplitter.crossovers[0] = lowCrossover;
    bandSplitter.crossovers[1] = highCrossover;

    const float bipolar = rozaz + rozaz - 1.0f;

    attackShaper.amount = shaperAmountScale * bipolar;
    attackShaper.detectorTime = attackDetectorTime;
    attackShaper.mixRamp.setTarget (1.0f);

    sustainShaper.amount = shaperAmountScale * bipolar;
    sustainShaper.releaseTime = sustainReleaseTime;
    sustainShaper.fastReleaseRatio = sustainFastReleaseRatio;
    sustainShaper.mixRamp.setTarget (1.0f);

    // Lifting transients raises the band's level; pull it back as Rozaz goes above the centre.
    const float compensation = bipolar > 0.0f ? middleCompensationDb * bipolar : 0.0f;
    bandRamps[middleBand].setTarget (decibelsToGain (compensation));

    saturator.updateSettings();
    clipper.updateSettings();
}

void DravikFreeModule::render (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    if (preparedBlockSize == 0)
        return;

    const int hostSamples = info.numSamples;
    const int numChannels = std::min ({ buffer.getNumChannels(), preparedChannels, maxChannels,
                                        info.scratchBuffers[0].getNumChannels() });
    const int available = std::min (hostSamples, buffer.getNumSamples());

    // Parts no longer than what prepare sized for and what the scratch buffers hold, so that
    // nothing is written past any buffer whatever the caller passes.
    int scratchSamples = maxSamplesPerBlock;
    for (int band = lowBand; band <= highBand; ++band)
        scratchSamples = std::min (scratchSamples, info.scratchBuffers[(size_t) band].getNumSamples() / oversamplingFactor);

    const int partLength = std::min (preparedBlockSize, scratchSamples);

    if (available <= 0 || partLength <= 0)
        return;

    // Until the core has connected the parameter values the module runs at the default.
    float rozaz = defaultRozaz;
    if (! moduleInfo.parameterValues.empty() && moduleInfo.parameterValues[(size_t) dravRozaz] != nullptr)
        rozaz = moduleInfo.parameterValues[(size_t) dravRozaz]->load (std::memory_order_relaxed);

    updateControls (rozaz);

    for (int start = 0; start < available; start += partLength)
        renderPart (buffer, start, std::min (partLength, available - start), numChannels, info);

    info.numSamples = hostSamples;
}

void DravikFreeModule::splitAndDetect (const juce::dsp::AudioBlock<float>& input, RenderInfo& info, int numChannels,
                                       int numSamples) noexcept
{
    // Both shapers' detectors take the middle band as it leaves the splitter, before anything
    // changes it; the kernel runs the split and all four followers with the channels side by side.
    EnvelopeShaper* shapers[] { &attackShaper, &sustainShaper };
    vectormaths::SplitBlock block {};
    block.numChannels = numChannels;
    for (int k = 0; k < 2; ++k)
    {
        block.followers[2 * k] = &shapers[k]->fastFollower.state;
        block.followers[2 * k + 1] = &shapers[k]->slowFollower.state;
    }

    const auto& maths = vectormaths::kernels();

    for (int done = 0; done < numSamples;)
    {
        const int run = std::min (numSamples - done, BandSplitter::snapInterval - bandSplitter.samplesSinceSnap);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            block.input[ch] = input.getChannelPointer ((size_t) ch) + done;
            block.low[ch] = info.scratchBuffers[lowBand].getWritePointer (ch, done);
            block.middle[ch] = info.scratchBuffers[middleBand].getWritePointer (ch, done);
            block.high[ch] = info.scratchBuffers[highBand].getWritePointer (ch, done);
            for (int k = 0; k < 2; ++k)
            {
                block.envelopes[2 * k][ch] = shapers[k]->detectorBuffer1.getWritePointer (ch, done);
                block.envelopes[2 * k + 1][ch] = shapers[k]->detectorBuffer2.getWritePointer (ch, done);
            }
        }
        block.numSamples = run;

        maths.splitAndFollow (bandSplitter.filter0, bandSplitter.filter1, bandSplitter.filter2, block);
        done += run;

        // Tiny filter and envelope states are zeroed at fixed sample counts, never at block
        // ends, so the output does not depend on how the host cuts the audio into blocks.
        bandSplitter.samplesSinceSnap += run;
        if (bandSplitter.samplesSinceSnap >= BandSplitter::snapInterval)
        {
            bandSplitter.samplesSinceSnap = 0;
            bandSplitter.snapToZero();
            attackShaper.snapToZero();
            sustainShaper.snapToZero();
        }
    }
}

void DravikFreeModule::renderPart (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                   int numChannels, RenderInfo& info) noexcept
{
    juce::dsp::AudioBlock<float> hostBlock (buffer.getArrayOfWritePointers(), (size_t) numChannels,
                                            (size_t) startSample, (size_t) numSamples);

    auto upsampled = oversampler.processSamplesUp (hostBlock);
    const int n = numSamples * oversamplingFactor;
    info.numSamples = n;

    auto& low = info.scratchBuffers[lowBand];
    auto& middle = info.scratchBuffers[middleBand];
    auto& high = info.scratchBuffers[highBand];

    bandSplitter.updateFilters();
    attackShaper.setFollowerTimes();
    sustainShaper.setFollowerTimes();
    splitAndDetect (upsampled, info, numChannels, n);

    // The middle band is shaped and saturated in place in its band buffer.
    applyShaperGains (attackShaper, sustainShaper, middle, numChannels, n);
    saturator.process (middle, numChannels, n);

    sumBandsAndClip (upsampled, low, middle, high, numChannels, n);

    oversampler.processSamplesDown (hostBlock);
}

void DravikFreeModule::sumBandsAndClip (juce::dsp::AudioBlock<float>& out, const juce::AudioBuffer<float>& low,
                                        const juce::AudioBuffer<float>& middle, const juce::AudioBuffer<float>& high,
                                        int numChannels, int n) noexcept
{
    // Band ramps 0 and 2 and the clip mix stand still in practice and band ramp 1 moves only
    // after a Rozaz change: one value per block for the steady ones, the moving one's values
    // taken in advance, exactly as the per-sample loop would take them.
    float r0 = 0.0f, r1 = 0.0f, r2 = 0.0f, s = 0.0f;
    if (! bandRamps[lowBand].isRamping() && ! bandRamps[highBand].isRamping() && ! clipper.mixRamp.isRamping()
        && bandRamps[lowBand].takeSteadyValue (n, r0) && bandRamps[highBand].takeSteadyValue (n, r2)
        && clipper.mixRamp.takeSteadyValue (n, s) && s == 1.0f)
    {
        const float* middleRamp = nullptr;
        if (! bandRamps[middleBand].takeSteadyValue (n, r1))
        {
            float* values = rampValues.getWritePointer (0);
            for (int i = 0; i < n; ++i)
                values[i] = bandRamps[middleBand].next();
            middleRamp = values;
        }

        const auto shape = clipper.shape();
        const auto& maths = vectormaths::kernels();
        for (int ch = 0; ch < numChannels; ++ch)
            maths.sumAndClip (out.getChannelPointer ((size_t) ch), low.getReadPointer (ch), middle.getReadPointer (ch),
                              high.getReadPointer (ch), r0, middleRamp, r1, r2, n, shape);
        return;
    }

    // Anything else: the sum sample by sample, band after band, then the clip with its ramp. A
    // steady ramp already advanced by the test above gives the same values again.
    std::array<float*, maxChannels> channels {};
    for (int ch = 0; ch < numChannels; ++ch)
    {
        channels[(size_t) ch] = out.getChannelPointer ((size_t) ch);
        juce::FloatVectorOperations::clear (channels[(size_t) ch], n);
    }

    const std::array<const juce::AudioBuffer<float>*, 3> bands { &low, &middle, &high };

    for (int band = 0; band < bandCount; ++band)
    {
        auto& ramp = bandRamps[(size_t) band];

        for (int i = 0; i < n; ++i)
        {
            const float r = ramp.next();

            for (int ch = 0; ch < numChannels; ++ch)
                channels[(size_t) ch][i] += bands[(size_t) band]->getSample (ch, i) * r;
        }
    }

    juce::AudioBuffer<float> work (channels.data(), numChannels, n);
    clipper.process (work, numChannels, n);
}
} // namespace korv
