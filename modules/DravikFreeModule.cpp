#include "modules/DravikFreeModule.h"

#include "modules/DravikFreeParameterIds.h"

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

enum Band { lowBand = 0, middleBand = 1, highBand = 2, middleDetectorBand = 3 };
} // namespace

DravikFreeModule::DravikFreeModule()
    : ModuleBase (kDravikModuleId, kDravikModuleName),
      oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true)
{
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

    work.setSize (preparedChannels, oversampledBlock);
    work.clear();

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

void DravikFreeModule::reset()
{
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
    bandRamps[middleBand].setTarget (compensation > -100.0f ? std::pow (10.0f, compensation / 20.0f) : 0.0f);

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
    for (int band = 0; band <= middleDetectorBand; ++band)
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

void DravikFreeModule::renderPart (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                   int numChannels, RenderInfo& info) noexcept
{
    juce::dsp::AudioBlock<float> hostBlock (buffer.getArrayOfWritePointers(), (size_t) numChannels,
                                            (size_t) startSample, (size_t) numSamples);

    auto upsampled = oversampler.processSamplesUp (hostBlock);
    const int n = numSamples * oversamplingFactor;
    info.numSamples = n;

    work.setSize (numChannels, n, false, false, true);
    for (int ch = 0; ch < numChannels; ++ch)
        work.copyFrom (ch, 0, upsampled.getChannelPointer ((size_t) ch), n);

    auto& low = info.scratchBuffers[lowBand];
    auto& middle = info.scratchBuffers[middleBand];
    auto& high = info.scratchBuffers[highBand];
    auto& middleDetector = info.scratchBuffers[middleDetectorBand];

    bandSplitter.split (work, low, middle, high, numChannels, n);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        work.copyFrom (ch, 0, middle, ch, 0, n);
        middleDetector.copyFrom (ch, 0, middle, ch, 0, n);
    }

    attackShaper.process (work, numChannels, n);
    sustainShaper.process (work, middleDetector, numChannels, n);
    saturator.process (work, numChannels, n);

    for (int ch = 0; ch < numChannels; ++ch)
        middle.copyFrom (ch, 0, work, ch, 0, n);

    for (int ch = 0; ch < numChannels; ++ch)
        work.clear (ch, 0, n);

    const std::array<const juce::AudioBuffer<float>*, 3> bands { &low, &middle, &high };

    for (int band = 0; band < bandCount; ++band)
    {
        for (int i = 0; i < n; ++i)
        {
            const float r = bandRamps[(size_t) band].next();

            for (int ch = 0; ch < numChannels; ++ch)
                work.getWritePointer (ch)[i] += bands[(size_t) band]->getSample (ch, i) * r;
        }
    }

    clipper.process (work, numChannels, n);

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (upsampled.getChannelPointer ((size_t) ch), work.getReadPointer (ch), n);

    oversampler.processSamplesDown (hostBlock);
}
} // namespace korv
