/*
 * Synthesises a deterministic drum loop sample by sample. Each 0.25 s beat holds one hit:
 * even-numbered hits are kicks that fall in pitch, odd-numbered hits are noise snares with a 190
 * Hz tone. A quiet 330 Hz sine is added underneath. The fixed random seed makes every call give
 * identical buffers.
 */
#include "support/TestSignals.h"

#include <cmath>

namespace dravik::test
{
juce::AudioBuffer<float> makeDrumLoop (double sampleRate, double seconds, float peak, int numChannels)
{
    const int total = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (numChannels, total);
    juce::Random random (42);
    const double twoPi = juce::MathConstants<double>::twoPi;

    const double beat = 0.25; // seconds between hits
    for (int i = 0; i < total; ++i)
    {
        const double t = i / sampleRate;
        // For example, t = 1.1 s gives hit 4, an even number so a kick, with since = 0.1 s.
        const int hit = (int) (t / beat);
        const double since = t - hit * beat;
        const bool snare = hit % 2 == 1;

        double v;
        if (snare)
        {
            // White noise in the range -1 to 1 that decays with a 40 ms time constant, plus a 190
            // Hz tone that decays over 60 ms.
            v = (random.nextFloat() * 2.0 - 1.0) * std::exp (-since / 0.04)
                + 0.5 * std::sin (twoPi * 190.0 * since) * std::exp (-since / 0.06);
        }
        else
        {
            // Pitch falls from 160 Hz to 55 Hz: the phase is the integral of the frequency.
            const double phase = twoPi * (55.0 * since + (160.0 - 55.0) * 0.03 * (1.0 - std::exp (-since / 0.03)));
            v = std::sin (phase) * std::exp (-since / 0.12);
        }

        v += 0.01 * std::sin (twoPi * 330.0 * t); // quiet bed

        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, i, (float) (peak * v * 0.8 * (ch > 0 && snare ? 0.9 : 1.0)));
    }
    return buffer;
}
} // namespace dravik::test
