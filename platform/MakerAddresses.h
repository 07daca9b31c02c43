#pragma once

#include <juce_core/juce_core.h>

namespace korv::platform
{
// The maker's web domain, set when the plug-in is built (default "korvane.example").
juce::String makerWebDomain();

// The maker's website, "https://" + domain.
juce::String makerWebsiteUrl();

// The support page, "https://" + domain + "/support/": the settings menu and the about page
// both open this one address.
juce::String supportPageUrl();

// What the about page paints for the support link: the domain followed by "/support".
juce::String supportLinkText();

// The host that answers update checks, set when the plug-in is built (default under .invalid,
// which never resolves).
juce::String updateHost();
} // namespace korv::platform
