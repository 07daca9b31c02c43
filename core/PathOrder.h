#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace korv
{
// Listings the user steps through are ordered by full path without regard to case; the
// case-sensitive comparison only keeps names that differ just in case in a fixed order.
inline void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto& pa = a.getFullPathName();
        const auto& pb = b.getFullPathName();
        const auto c = pa.compareIgnoreCase (pb);
        return c != 0 ? c < 0 : pa.compare (pb) < 0;
    });
}
} // namespace korv
