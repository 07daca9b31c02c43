/*
 * Synthesises a repeatable drum loop into a cleared buffer. makeDemoDrumLoop walks eighth notes at
 * 120 BPM, mixes a kick, snare or hat at each, then scales the result to a 0.5 peak. The voices
 * add into the buffer, clip their length at its end, and share one seeded generator, so the call
 * order fixes the noise each one draws.
 */
#include "host/offline/DemoSignal.h"

#include <cmath>

namespace korv::offline
{
namespace
{
constexpr double twoPi = 6.283185307179586;

void addKick (juce::AudioBuffer<float>& out, int start, double rate)
{
    double phase = 0.0;
    const int length = juce::jmin (int (rate * 0.4), out.getNumSamples() - start);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        // Pitch sweeps from 155 Hz at t = 0 down toward 45 Hz with a 30 ms time constant; phase is
        // summed per sample because the frequency keeps changing.
        const double frequency = 45.0 + 110.0 * std::exp (-t / 0.03);
        phase += twoPi * frequency / rate;
        const double click = std::exp (-t / 0.002) * 0.3;
        const auto value = float ((std::sin (phase) * std::exp (-t / 0.12) + click) * 0.7);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            out.addSample (ch, start + i, value);
    }
}

void addSnare (juce::AudioBuffer<float>& out, int start, double rate, juce::Random& random)
{
    const int length = juce::jmin (int (rate * 0.3), out.getNumSamples() - start);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double tone = std::sin (twoPi * 190.0 * t) * std::exp (-t / 0.04);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
        {
            const double noise = (random.nextDouble() * 2.0 - 1.0) * std::exp (-t / 0.07);
            out.addSample (ch, start + i, float ((0.5 * tone + 0.45 * noise) * 0.8));
        }
    }
}

void addHat (juce::AudioBuffer<float>& out, int start, double rate, juce::Random& random, float level)
{
    const int length = juce::jmin (int (rate * 0.08), out.getNumSamples() - start);
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
    {
        // A first difference of noise: bright, like a hat.
        double previous = 0.0;
        // With two or more channels, the first channel is 0.8 as loud as the rest.
        const float pan = out.getNumChannels() > 1 ? (ch == 0 ? 0.8f : 1.0f) : 1.0f;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            const double noise = random.nextDouble() * 2.0 - 1.0;
            const double bright = 0.5 * (noise - previous);
            previous = noise;
            out.addSample (ch, start + i, float (bright * std::exp (-t / 0.015)) * level * pan);
        }
    }
}
} // namespace

juce::AudioBuffer<float> makeDemoDrumLoop (double sampleRate, double seconds, int numChannels)
{
    juce::AudioBuffer<float> out (numChannels, juce::jmax (1, int (sampleRate * seconds)));
    out.clear();
    juce::Random random (0x4b6f7276);

    const double beat = 60.0 / 120.0;
    // An eighth lasts 0.25 s, so 2 s gives 8 eighths, and at 48 kHz e = 3 starts at sample 36000.
    const int eighths = int (seconds / (beat / 2.0));
    for (int e = 0; e < eighths; ++e)
    {
        const int start = int (e * beat / 2.0 * sampleRate);
        if (start >= out.getNumSamples())
            break;
        // For e = 0..7 the beats are 0,0,1,1,2,2,3,3: kicks fall on e = 0 and 4, snares on 2 and
        // 6, and a hat on every eighth, louder on the beat.
        const int beatInBar = (e / 2) % 4;
        const bool onBeat = e % 2 == 0;

        if (onBeat && (beatInBar == 0 || beatInBar == 2))
            addKick (out, start, sampleRate);
        if (onBeat && (beatInBar == 1 || beatInBar == 3))
            addSnare (out, start, sampleRate, random);
        addHat (out, start, sampleRate, random, onBeat ? 0.35f : 0.25f);
    }

    // Leave headroom, so the loop itself never clips.
    const auto peak = out.getMagnitude (0, out.getNumSamples());
    // A silent loop has peak 0 and is left unscaled, which avoids dividing by zero; seconds = 0
    // still gives one sample and no eighths.
    if (peak > 0.0f)
        out.applyGain (0.5f / peak);
    return out;
}
} // namespace korv::offline
