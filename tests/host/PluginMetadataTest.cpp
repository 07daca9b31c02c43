// What the built plug-in formats tell hosts about the maker.

#include "platform/MakerAddresses.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#if defined(DRAVIK_LV2_LIBRARY) && defined(DRAVIK_VST3_LIBRARY)
 #include <pluginterfaces/base/ipluginbase.h>

 #include <dlfcn.h>

namespace
{
// Every address given as the maintainer's homepage in the bundle's descriptions.
juce::StringArray lv2Homepages (const juce::File& bundle)
{
    juce::StringArray found;
    // Only the bundle's top-level .ttl files are searched, since the search is not recursive.
    for (const auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
    {
        auto text = file.loadFileAsString();
        // Each pass searches again from one past the last match, so every occurrence in a file is
        // found once.
        for (int at = text.indexOf ("foaf:homepage"); at >= 0; at = text.indexOf (at + 1, "foaf:homepage"))
        {
            const auto rest = text.substring (at + juce::String ("foaf:homepage").length()).trimStart();
            // An address in angle brackets yields what lies between them; any other value keeps up
            // to 40 characters of what follows, which will not equal the website.
            found.add (rest.startsWithChar ('<') ? rest.substring (1).upToFirstOccurrenceOf (">", false, false) : rest.substring (0, 40));
        }
    }
    return found;
}
} // namespace

TEST (PluginMetadata, TheFormatsNameTheMakersWebsiteAsTheAboutPageLinksIt)
{
    const auto website = korv::platform::makerWebsiteUrl();
    ASSERT_TRUE (website.startsWith ("https://")) << website;

    // LV2: the maintainer's homepage, the address lv2info and hosts show.
    const juce::File lv2 (DRAVIK_LV2_LIBRARY);
    const auto homepages = lv2Homepages (lv2.getParentDirectory());
    // Exactly one homepage across all descriptions; a missing or repeated one fails here before
    // the comparison.
    ASSERT_EQ (homepages.size(), 1) << homepages.joinIntoString (", ");
    EXPECT_EQ (homepages[0], website);

    // VST3: the factory's url, loaded the way a host loads the library.
    auto* handle = dlopen (DRAVIK_VST3_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    using Entry = bool (*) (void*);
    using Exit = bool (*)();
    using GetFactory = Steinberg::IPluginFactory* (*)();
    const auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
    const auto exit = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
    // All three entry points are checked before any is called, so a missing symbol never leads to
    // a null call.
    ASSERT_TRUE (entry != nullptr && exit != nullptr && getFactory != nullptr);
    // ModuleEntry must succeed before the factory is asked for; ModuleExit below closes this
    // pairing.
    ASSERT_TRUE (entry (handle));
    if (auto* factory = getFactory())
    {
        Steinberg::PFactoryInfo info;
        EXPECT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
        EXPECT_EQ (juce::String (info.url), website);
        EXPECT_EQ (juce::String (info.vendor), "Korvane");
        // The factory is released while the module is still entered, before ModuleExit runs.
        factory->release();
    }
    else
    {
        ADD_FAILURE() << "the VST3 library gave no factory";
    }
    EXPECT_TRUE (exit());
    // The library is unloaded only after ModuleExit.
    dlclose (handle);
}
#endif
