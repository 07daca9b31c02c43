/*
 * Maps the layer's stem formats to JUCE channel sets and display names, and lists the formats
 * offered to a processor. The list is built once, on the first call, and shared by every later
 * caller.
 */
#include "host/aax/StemFormats.h"

namespace korv::aax
{
const std::vector<StemFormat>& offeredStemFormats()
{
    // Every integer from kFirstStemFormat to kLastStemFormat inclusive becomes an entry, in
    // ascending order; the static is initialised once, even with concurrent first calls.
    static const std::vector<StemFormat> formats = [] {
        std::vector<StemFormat> all;
        for (auto f = int (kFirstStemFormat); f <= int (kLastStemFormat); ++f)
            all.push_back (StemFormat (f));
        return all;
    }();
    return formats;
}

juce::AudioChannelSet channelSetFor (StemFormat format)
{
    using Set = juce::AudioChannelSet;
    // There is no default case: none, and any value outside the listed cases, reaches the
    // fall-through below.
    switch (format)
    {
        case StemFormat::mono:           return Set::mono();
        case StemFormat::stereo:         return Set::stereo();
        case StemFormat::lcr:            return Set::createLCR();
        case StemFormat::lcrs:           return Set::createLCRS();
        case StemFormat::quad:           return Set::quadraphonic();
        case StemFormat::surround50:     return Set::create5point0();
        case StemFormat::surround51:     return Set::create5point1();
        case StemFormat::surround60:     return Set::create6point0();
        case StemFormat::surround61:     return Set::create6point1();
        case StemFormat::surround70Sdds: return Set::create7point0SDDS();
        case StemFormat::surround71Sdds: return Set::create7point1SDDS();
        case StemFormat::surround70:     return Set::create7point0();
        case StemFormat::surround71:     return Set::create7point1();
        case StemFormat::surround702:    return Set::create7point0point2();
        case StemFormat::surround712:    return Set::create7point1point2();
        // The argument is the ambisonic order; order 1 has 4 channels, order 2 has 9 and order 3
        // has 16, which is (order + 1) squared.
        case StemFormat::ambisonics1:    return Set::ambisonic (1);
        case StemFormat::ambisonics2:    return Set::ambisonic (2);
        case StemFormat::ambisonics3:    return Set::ambisonic (3);
        case StemFormat::none:           break;
    }
    // A disabled set has no channels, so a layout using it turns that bus off; channelSetFor
    // therefore never fails.
    return Set::disabled();
}

const char* stemFormatName (StemFormat format)
{
    // The names are text for people; none and unlisted values both read "none".
    switch (format)
    {
        case StemFormat::mono:           return "mono";
        case StemFormat::stereo:         return "stereo";
        case StemFormat::lcr:            return "LCR";
        case StemFormat::lcrs:           return "LCRS";
        case StemFormat::quad:           return "quad";
        case StemFormat::surround50:     return "5.0";
        case StemFormat::surround51:     return "5.1";
        case StemFormat::surround60:     return "6.0";
        case StemFormat::surround61:     return "6.1";
        case StemFormat::surround70Sdds: return "7.0 SDDS";
        case StemFormat::surround71Sdds: return "7.1 SDDS";
        case StemFormat::surround70:     return "7.0";
        case StemFormat::surround71:     return "7.1";
        case StemFormat::surround702:    return "7.0.2";
        case StemFormat::surround712:    return "7.1.2";
        case StemFormat::ambisonics1:    return "ambisonics 1st order";
        case StemFormat::ambisonics2:    return "ambisonics 2nd order";
        case StemFormat::ambisonics3:    return "ambisonics 3rd order";
        case StemFormat::none:           break;
    }
    return "none";
}
} // namespace korv::aax
