// Version numbers from version texts, the white-space trim and the notice-line parser.

#include "about/GUIAboutPageUpdateBox.h"
#include "about/VersionChecker.h"

#include <gtest/gtest.h>

#include <climits>

TEST (VersionNumber, FromTexts)
{
    const std::pair<std::string, int> cases[] {
        { "1.0.1", 1000001 },
        { " v2.3.10 ", 2003010 },
        { "1.2", 1002 },
        { "1..2", 1000002 },
        { "1.2.", 1002 },
        { "7", 7 },
        { "1.0.1b", 1000001 },
        { "", 0 },
        { "no digits", 0 },
        { "Version 2.1.0", 2001000 },
        { "2.5", 2005 },
        { "1.x.2", 1000002 },           // a part that is no number counts 0
        { "1.-2.0", 998000 },
        { "99999999999.1.1", INT_MAX }, // saturated, never wrapped
        { "1.2.3.4.5", INT_MAX },
        { "3.0.0.0", INT_MAX },
        { "2147.483.647", INT_MAX },
        { "2147.483.648", INT_MAX },
        { "1.99999999999999999999999", INT_MAX },
        { "1.-99999999999999999999999", INT_MIN },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (VersionChecker::getVersionIntFromString (text), expected) << '"' << text << '"';
}

// Both ends lose every kind of white space, including vertical tab and form feed, while inner
// spaces are kept.
TEST (VersionNumber, TrimRemovesOnlyOuterWhiteSpace)
{
    const std::pair<std::string, std::string> cases[] {
        { "  a b \t\r\n", "a b" },
        { "\v\f", "" },
        { "", "" },
        { "x", "x" },
        { "\xa0x\xff", "\xa0x\xff" }, // bytes above 127 are not white space and must not crash
    };

    for (auto [text, expected] : cases)
    {
        trim (text);
        EXPECT_EQ (text, expected);
    }
}

// parseHTML overwrites all three fields, which all start as "old". The first <VER> is filled in
// with the version, so 2003010 reads "2.3.10". The text runs up to the next '[' or '<'. The
// address runs up to ']', '>' or the end. The link text is whatever follows.
TEST (NoticeParser, SplitsAtTheBracketedAddress)
{
    struct Case
    {
        const char* message;
        int version;
        const char* text;
        const char* url;
        const char* linkText;
    };

    const Case cases[] {
        { "Get it [https://x/y] now", 0, "Get it ", "https://x/y", " now" },
        { "New <VER> [https://x/y] get", 1000002, "New 1.0.2 ", "https://x/y", " get" },
        { "New <VER>, also <VER>", 2003010, "New 2.3.10, also ", "VER", "" }, // only the first is filled in
        { "see [https://x/y", 0, "see ", "https://x/y", "" },
        { "[https://x/y]Download", 0, "", "https://x/y", "Download" },
        { "plain words only", 0, "plain words only", "", "" },
        { "a<b]c>[d]", 0, "a", "b", "c>[d]" },
        { "", 0, "", "", "" },
    };

    for (const auto& c : cases)
    {
        GUIAboutPageUpdateBox::HTMLData data { "old", "old", "old" };
        GUIAboutPageUpdateBox::parseHTML (data, c.version, c.message);

        EXPECT_EQ (data.text, c.text) << c.message;
        EXPECT_EQ (data.url, c.url) << c.message;
        EXPECT_EQ (data.linkText, c.linkText) << c.message;
    }
}
