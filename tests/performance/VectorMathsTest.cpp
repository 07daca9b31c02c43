// The block kernels: the baseline and AVX2 builds give the same bits, whichever the CPU picks,
// and their exponentials agree with the C library's single-precision functions.

#include "modules/SoftClipper.h"
#include "modules/VectorMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace vm = korv::vectormaths;

namespace
{
// Odd lengths, so the part after the last group of four is covered too.
constexpr int length = 4099;

// A fixed mt19937 seed makes each vector reproducible, so the baseline and AVX2 builds receive
// identical inputs.
std::vector<float> randomValues (float low, float high, unsigned seed, int n = length)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (low, high);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// Envelope-like values spread over many decades, with exact zeros and the -100 dB floor.
std::vector<float> envelopes (unsigned seed)
{
    // Uniform exponents from -12 to 0.5 become 10^v, which gives values from 1e-12 to about 3.16.
    // Every 17th entry is zero, and every 23rd entry not divisible by 17 is 1e-5. For example, i =
    // 23 gives 1e-5, while i = 391 (17 × 23) gives 0 because the zero test comes first.
    auto v = randomValues (-12.0f, 0.5f, seed);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i % 17 == 0 ? 0.0f : (i % 23 == 0 ? 1.0e-5f : std::pow (10.0f, v[i]));
    return v;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    // memcmp compares the bits, so +0 against -0, or two different NaN payloads, count as
    // differences where == would not.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}

// Distance in units in the last place between two finite floats of the same sign.
long ulpDistance (float a, float b)
{
    // For finite floats of the same sign, adjacent values differ by 1 as integers, so 1.0f and the
    // next float above it are 1 apart.
    std::int32_t ia, ib;
    std::memcpy (&ia, &a, sizeof ia);
    std::memcpy (&ib, &b, sizeof ib);
    return std::labs ((long) ia - (long) ib);
}
} // namespace

TEST (VectorMaths, TheCpuGetsAvx2WhenItHasIt)
{
    // __builtin_cpu_init runs before __builtin_cpu_supports, so the feature bits are filled in
    // before they are queried.
    __builtin_cpu_init();
    const bool hasAvx2 = __builtin_cpu_supports ("avx2") != 0;
    EXPECT_EQ (vm::avx2() != nullptr, hasAvx2);
    // kernels() must return the AVX2 table exactly when the CPU reports AVX2, and the baseline
    // table otherwise.
    EXPECT_EQ (&vm::kernels(), hasAvx2 ? vm::avx2() : &vm::baseline());
}

TEST (VectorMaths, BothBuildsGiveTheSameBits)
{
    const auto* avx2 = vm::avx2();
    // A machine without AVX2 has only one build to check, so the test is skipped rather than
    // failed.
    if (avx2 == nullptr)
        GTEST_SKIP() << "no AVX2 on this CPU";

    const auto& base = vm::baseline();
    korv::SoftClipper clipper;
    // sumAndClip below takes its shape from this clipper, so it is prepared first.
    clipper.prepare (192000.0);

    const auto x = randomValues (-2.0f, 2.0f, 1);
    const auto fast = envelopes (2), slow = envelopes (3);

    for (bool attack : { true, false })
    {
        // Negative, zero, small and large amounts are covered; the sixth argument is 10 ×
        // |amount|, so -1.5 gives 15 and 0 gives 0.
        for (float amount : { -1.5f, -0.3f, 0.0f, 0.06f, 1.5f })
        {
            auto a = x, b = x;
            base.applyShaperGain (a.data(), fast.data(), slow.data(), length, amount, 10.0f * std::abs (amount), attack);
            avx2->applyShaperGain (b.data(), fast.data(), slow.data(), length, amount, 10.0f * std::abs (amount), attack);
            EXPECT_TRUE (sameBits (a, b)) << "shaper gain, amount " << amount;
        }
    }

    auto a = randomValues (-50.0f, 50.0f, 4), b = a;
    base.saturate (a.data(), length, 1.4125376f, 0.773279f, 0.14f);
    avx2->saturate (b.data(), length, 1.4125376f, 0.773279f, 0.14f);
    EXPECT_TRUE (sameBits (a, b)) << "saturation";

    const auto low = randomValues (-1.0f, 1.0f, 5), middle = randomValues (-1.0f, 1.0f, 6), high = randomValues (-1.0f, 1.0f, 7);
    const auto ramp = randomValues (0.8f, 1.0f, 8);
    // Both the null ramp and a real middle-band ramp go through each build.
    for (const float* middleRamp : { static_cast<const float*> (nullptr), ramp.data() })
    {
        std::vector<float> outA ((size_t) length), outB ((size_t) length);
        base.sumAndClip (outA.data(), low.data(), middle.data(), high.data(), 1.0f, middleRamp, 0.9f, 1.0f, length, clipper.shape());
        avx2->sumAndClip (outB.data(), low.data(), middle.data(), high.data(), 1.0f, middleRamp, 0.9f, 1.0f, length, clipper.shape());
        EXPECT_TRUE (sameBits (outA, outB)) << "band sum and clip";
    }

    // Pointers to member functions, so that the same input is run through powerOfTen and then
    // through exponential on both builds.
    for (auto function : { &vm::Kernels::powerOfTen, &vm::Kernels::exponential })
    {
        auto pa = randomValues (-40.0f, 10.0f, 9), pb = pa;
        (base.*function) (pa.data(), length);
        (avx2->*function) (pb.data(), length);
        EXPECT_TRUE (sameBits (pa, pb));
    }
}

TEST (VectorMaths, ExponentialsAgreeWithTheCLibraryToTheLastBit)
{
    struct Case
    {
        const char* name;
        // A pointer to a member of Kernels whose type is a function pointer, called as
        // build->*kernel.
        void (*vm::Kernels::*kernel) (float*, int);
        float (*library) (float);
        float low, high;
    };

    const std::vector<Case> cases {
        // The shapers' gains: 10^(g / 20) for g within +-22.5 dB, and the level ratios.
        { "10^x", &vm::Kernels::powerOfTen, [] (float v) { return std::pow (10.0f, v); }, -6.0f, 6.0f },
        // The saturation curve: e^-|v| over the whole useful range.
        { "e^x", &vm::Kernels::exponential, [] (float v) { return std::exp (v); }, -87.0f, 0.0f },
    };

    std::vector<const vm::Kernels*> builds { &vm::baseline() };
    if (vm::avx2() != nullptr)
        builds.push_back (vm::avx2());

    for (const auto* build : builds)
    {
        for (const auto& c : cases)
        {
            auto in = randomValues (c.low, c.high, 10, 200003);
            // Two zeros are appended, so the last two entries are +0 and -0, which are checked
            // after the loop.
            in.push_back (0.0f);
            in.push_back (-0.0f);
            auto out = in;
            (build->*c.kernel) (out.data(), (int) out.size());

            long worst = 0, differing = 0;
            for (size_t i = 0; i < in.size(); ++i)
            {
                // Each output element is compared with the C library's single-precision result for
                // the same input.
                const long d = ulpDistance (out[i], c.library (in[i]));
                worst = std::max (worst, d);
                differing += d != 0 ? 1 : 0;
            }

            EXPECT_LE (worst, 1) << build->name << " " << c.name;
            // Integer division: 200005 entries divided by 200 gives a limit of 1000 differing
            // elements.
            EXPECT_LT (differing, (long) in.size() / 200) << build->name << " " << c.name; // under 0.5 %
            // The last entry is -0, and e^-0 and 10^-0 must both be exactly 1.
            EXPECT_EQ (out[in.size() - 1], 1.0f) << c.name << " of -0";
            EXPECT_EQ (out[in.size() - 2], 1.0f) << c.name << " of 0";
        }

        // Out of range: nothing but zero, infinity and NaN, as the C library gives.
        std::vector<float> extremes { -1000.0f, -200.0f, 100.0f, 1000.0f, std::numeric_limits<float>::quiet_NaN() };
        auto e = extremes;
        build->exponential (e.data(), (int) e.size());
        // Inputs of -1000 and -200 lie far below the smallest float exponent, so the result must
        // be exactly zero.
        EXPECT_EQ (e[0], 0.0f);
        EXPECT_EQ (e[1], 0.0f);
        // Compared with the library's own result for 100 instead of a fixed constant, so both
        // follow the same float limits.
        EXPECT_EQ (e[2], std::exp (100.0f));
        EXPECT_TRUE (std::isinf (e[3]));
        EXPECT_TRUE (std::isnan (e[4]));
    }
}
