#include "modules/VectorMaths.h"

#include "core/GainFader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The kernels' helpers pass 256-bit vectors around; always inlined, no call crosses the ABI.
#pragma GCC diagnostic ignored "-Wpsabi"
#define DRAVIK_KERNEL_INLINE inline __attribute__ ((always_inline))

namespace korv
{
namespace vectormaths
{
namespace
{
inline float levelDb (float envelope) noexcept
{
    return envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), -100.0f) : -100.0f;
}

typedef float v4f __attribute__ ((vector_size (16)));
typedef int v4i __attribute__ ((vector_size (16)));
typedef double v4d __attribute__ ((vector_size (32)));
typedef long long v4l __attribute__ ((vector_size (32)));
} // namespace

float plainShaperGain (float fast, float slow, float amount, float limit, bool fastOverSlow) noexcept
{
    const float fastLevel = levelDb (fast);
    const float slowLevel = levelDb (slow);
    const float d = fastOverSlow ? fastLevel - slowLevel : slowLevel - fastLevel;
    const float ratio = decibelsToGain (d);
    const float c = std::min (ratio, limit);
    const float g = c * amount;
    return decibelsToGain (g);
}

namespace
{
namespace baselineBuild
{
constexpr const char* instructionSetName = "baseline";
constexpr int firLanes = 4;
#include "modules/VectorKernels.inc"
} // namespace baselineBuild
} // namespace

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace
{
namespace avx2Build
{
constexpr const char* instructionSetName = "avx2";
constexpr int firLanes = 8;
#include "modules/VectorKernels.inc"
} // namespace avx2Build
} // namespace
#pragma GCC pop_options
#endif

namespace
{
const Kernels* findAvx2() noexcept
{
   #if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2"))
        return &avx2Build::table;
   #endif
    return nullptr;
}

const Kernels* choose() noexcept
{
    auto* best = findAvx2();
    return best != nullptr ? best : &baselineBuild::table;
}

// Chosen while the library loads, so the audio thread never meets a first-use guard; a caller
// from another library's start-up code, before that, gets the same choice made on the spot.
const Kernels* const chosenKernels = choose();
} // namespace

const Kernels& kernels() noexcept { return chosenKernels != nullptr ? *chosenKernels : *choose(); }
const Kernels& baseline() noexcept { return baselineBuild::table; }
const Kernels* avx2() noexcept { return findAvx2(); }
} // namespace vectormaths
} // namespace korv
