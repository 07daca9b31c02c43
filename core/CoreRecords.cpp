/*
 * Builds the render scratch set once: one storage buffer divided into six equal slices, each
 * exposed as a two-channel view that refers into it without copying.
 */
#include "core/CoreRecords.h"

namespace korv
{
void RenderInfo::allocateScratch()
{
    // Returning early keeps every view pointing at the storage it was set to.
    if (hasScratch())
        return;

    scratchStorage.setSize (scratchChannels, numScratchBuffers * scratchSamplesPerBuffer, false, false, false);

    for (int i = 0; i < numScratchBuffers; ++i)
    {
        float* channels[scratchChannels];

        for (int ch = 0; ch < scratchChannels; ++ch)
            channels[ch] = scratchStorage.getWritePointer (ch, i * scratchSamplesPerBuffer);

        scratchBuffers[(size_t) i].setDataToReferTo (channels, scratchChannels, scratchSamplesPerBuffer);
    }
}
} // namespace korv
