#pragma once

#include "modules/VectorMaths.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace korv
{
// Four-times oversampling in two half-band FIR stages, with the coefficients, the order of
// operations and the integer-latency fractional delay of juce::dsp::Oversampling<float> built
// for (2 channels, 2 stages, filterHalfBandFIREquiripple, maximum quality, integer latency):
// the same output to the bit, computed several outputs at a time from linear history buffers
// instead of shifting the filter state every sample. Blocks of 1 or 2 channels; a channel not
// in a block keeps its state.
class FourTimesOversampler
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int factor = 4;

    FourTimesOversampler();

    // Sizes every buffer for blocks of up to maximumSamples host samples, touches it and clears
    // all state. Allocates: not on the audio thread.
    void initProcessing (size_t maximumSamples);

    // Clears all filter state, as juce::dsp::Oversampling::reset does.
    void reset() noexcept;

    // In host samples (61 with these stages: 59.5 plus the fractional delay of 1.5).
    float getLatencyInSamples() const noexcept { return latency; }

    // Upsamples the block's channels (at most 2, at most the prepared length) and returns the
    // four-times block, which the caller may change before processSamplesDown.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    // Downsamples the four-times block into output (as many channels and samples as the last up).
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    // The taps as JUCE designs them, for tests: stage 0 or 1, up or down.
    const std::vector<float>& getCoefficients (int stage, bool up) const noexcept;

    // The kernel build to run (tests run each build); the CPU's choice by default.
    void useKernels (const vectormaths::Kernels& kernelsToUse) noexcept { maths = &kernelsToUse; }

private:
    // One direction of one stage: the even taps in order, the centre tap and the buffer geometry.
    struct HalfBand
    {
        std::vector<float> coefficients; // all taps, as designed
        std::vector<float> pairTaps;     // taps 0, 2, 4, ... below the centre
        float centreTap = 0.0f;
        int pairs = 0;   // number of pair taps
        int span = 0;    // (taps - 1) / 2: history of the even line
        int centre = 0;  // up: offset of the centre sample in the line
        int oddDelay = 0; // down: delay of the odd samples on their way to the centre tap
    };

    static HalfBand makeHalfBand (std::vector<float> coefficients);
    static HalfBand makeUp (float transitionWidth, float stopbandDb);
    static HalfBand makeDown (float transitionWidth, float stopbandDb);

    std::array<HalfBand, 2> up, down;
    const vectormaths::Kernels* maths = &vectormaths::kernels();
    float latency = 0.0f;

    // The fractional delay: a first-order all-pass (Thiran) in integer-latency mode.
    float allPassAlpha = 0.0f;
    bool useAllPass = false;

    int maximumBlock = 0;
    int lastUpChannels = 0, lastUpSamples = 0;

    struct Channel
    {
        float* line0 = nullptr;   // stage 0 up: history + doubled host samples
        float* line1 = nullptr;   // stage 1 up: history + doubled stage 0 output
        float* output = nullptr;  // four-times block
        float* even1 = nullptr;   // stage 1 down: even samples, history first
        float* odd1 = nullptr;    // stage 1 down: odd samples, delay first
        float* middle = nullptr;  // stage 1 down output at twice the rate
        float* even0 = nullptr;   // stage 0 down
        float* odd0 = nullptr;
        float allPassIn = 0.0f;   // the all-pass's last input and output
        float allPassOut = 0.0f;
    };

    std::array<Channel, maxChannels> channels;
    std::array<float*, maxChannels> outputPointers {};
    std::vector<float> storage;

    JUCE_DECLARE_NON_COPYABLE (FourTimesOversampler)
};
} // namespace korv
