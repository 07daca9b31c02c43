#include "platform/MakerAddresses.h"

// The build passes these to this file only; the website is also the plug-in formats' own.
#ifndef DRAVIK_MAKER_WEB_DOMAIN
 #error "DRAVIK_MAKER_WEB_DOMAIN must be defined by the build"
#endif

#ifndef DRAVIK_MAKER_WEBSITE
 #error "DRAVIK_MAKER_WEBSITE must be defined by the build"
#endif

#ifndef DRAVIK_UPDATE_HOST
 #error "DRAVIK_UPDATE_HOST must be defined by the build"
#endif

namespace korv::platform
{
juce::String makerWebDomain() { return DRAVIK_MAKER_WEB_DOMAIN; }

juce::String makerWebsiteUrl() { return DRAVIK_MAKER_WEBSITE; }

juce::String supportPageUrl() { return makerWebsiteUrl() + "/support/"; }

juce::String supportLinkText() { return makerWebDomain() + "/support"; }

juce::String updateHost() { return DRAVIK_UPDATE_HOST; }
} // namespace korv::platform
