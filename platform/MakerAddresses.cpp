#include "platform/MakerAddresses.h"

// The build passes both names to this file only.
#ifndef DRAVIK_MAKER_WEB_DOMAIN
 #error "DRAVIK_MAKER_WEB_DOMAIN must be defined by the build"
#endif

#ifndef DRAVIK_UPDATE_HOST
 #error "DRAVIK_UPDATE_HOST must be defined by the build"
#endif

namespace korv::platform
{
juce::String makerWebDomain() { return DRAVIK_MAKER_WEB_DOMAIN; }

juce::String makerWebsiteUrl() { return "https://" + makerWebDomain(); }

juce::String supportPageUrl() { return "https://" + makerWebDomain() + "/support/"; }

juce::String supportLinkText() { return makerWebDomain() + "/support"; }

juce::String updateHost() { return DRAVIK_UPDATE_HOST; }
} // namespace korv::platform
