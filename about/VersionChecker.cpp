#include "about/VersionChecker.h"

#include "core/Enums.h"
#include "core/OutsideText.h"
#include "platform/MakerAddresses.h"
#include "platform/RegularFile.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

namespace
{
constexpr const char* ownVersion = JucePlugin_VersionString;

// Process-wide set-up of libcurl, done once and never undone: a cleanup could run under
// another check's transfer.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_ALL); });
}

int abortIfAsked (void* abortFlag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*> (abortFlag)->load() ? 1 : 0;
}

// Reads an integer as strtol does (space, sign, digits), saturating instead of overflowing.
std::int64_t partValue (const std::string& part)
{
    size_t i = 0;

    while (i < part.size() && std::isspace (static_cast<unsigned char> (part[i])))
        ++i;

    bool negative = false;

    if (i < part.size() && (part[i] == '+' || part[i] == '-'))
        negative = part[i++] == '-';

    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;

    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
    {
        const int digit = part[i] - '0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }

    return negative ? -value : value;
}

std::int64_t saturatingMultiply (std::int64_t a, std::int64_t b)
{
    std::int64_t product = 0;

    if (__builtin_mul_overflow (a, b, &product))
        return ((a < 0) != (b < 0)) ? std::numeric_limits<std::int64_t>::min()
                                    : std::numeric_limits<std::int64_t>::max();
    return product;
}

std::int64_t saturatingAdd (std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;

    if (__builtin_add_overflow (a, b, &sum))
        return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return sum;
}

struct CheckTexts
{
    std::string version, notice1, notice2;
};

// The reply: CRs dropped, line 1 the version, line 2 notice 1, all further lines run together.
CheckTexts splitReply (const std::string& body)
{
    CheckTexts texts;
    int line = 0;

    for (const char c : body)
    {
        if (c == '\r')
            continue;

        if (c == '\n' && line < 2)
        {
            ++line;
            continue;
        }

        if (c == '\n')
            continue;

        (line == 0 ? texts.version : line == 1 ? texts.notice1 : texts.notice2) += c;
    }

    return texts;
}

CheckTexts parseCache (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);

    return { lines[0].toStdString(), lines[1].toStdString(), lines[2].toStdString() };
}

// One GET; true with the body (up to its first NUL) only for a complete 200 reply within the cap.
bool fetch (const VersionCheckConfig& config, const std::atomic<bool>& abort, std::string& body)
{
    initialiseCurlOnce();

    DownloadBuffer buffer;
    buffer.memory = static_cast<char*> (std::malloc (1));

    if (buffer.memory == nullptr)
        return false;

    buffer.memory[0] = 0;

    CURL* handle = curl_easy_init();

    if (handle == nullptr)
    {
        std::free (buffer.memory);
        return false;
    }

    const auto url = config.url.toStdString();
    const auto caFile = config.caFile.getFullPathName().toStdString();

    curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, static_cast<void*> (&buffer));
    curl_easy_setopt (handle, CURLOPT_USERAGENT, "libcurl-agent/1.0");
    curl_easy_setopt (handle, CURLOPT_MAXFILESIZE, static_cast<long> (VersionChecker::maxReplyBytes));
    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (config.connectTimeoutMs));
    curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, static_cast<long> (config.totalTimeoutMs));
    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, abortIfAsked);
    curl_easy_setopt (handle, CURLOPT_XFERINFODATA, const_cast<void*> (static_cast<const void*> (&abort)));

    if (config.caFile != juce::File())
        curl_easy_setopt (handle, CURLOPT_CAINFO, caFile.c_str());

    const auto result = curl_easy_perform (handle);

    long status = 0;
    curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);

    const bool ok = result == CURLE_OK && status == 200 && buffer.size <= VersionChecker::maxReplyBytes;

    if (ok)
        body.assign (buffer.memory, std::strlen (buffer.memory));

    curl_easy_cleanup (handle);
    std::free (buffer.memory);
    return ok;
}
} // namespace

VersionCheckConfig VersionCheckConfig::standard()
{
    VersionCheckConfig config;
    config.url = "https://" + korv::platform::updateHost() + "/" + JucePlugin_Name + "/support-new-version/";
    return config;
}

size_t WriteMemoryCallback (void* contents, size_t size, size_t nmemb, void* userData)
{
    auto* buffer = static_cast<DownloadBuffer*> (userData);
    const size_t n = size * nmemb;

    // Refused before it is stored: a chunked reply announces no length to check up front.
    if (n > VersionChecker::maxReplyBytes - buffer->size)
        return 0;

    auto* grown = static_cast<char*> (std::realloc (buffer->memory, buffer->size + n + 1));

    if (grown == nullptr)
    {
        std::printf ("not enough memory (realloc returned NULL)\n");
        return 0;
    }

    buffer->memory = grown;
    std::memcpy (buffer->memory + buffer->size, contents, n);
    buffer->size += n;
    buffer->memory[buffer->size] = 0;
    return n;
}

void trim (std::string& text)
{
    const auto isSpace = [] (char c) { return std::isspace (static_cast<unsigned char> (c)) != 0; };

    size_t end = text.size();

    while (end > 0 && isSpace (text[end - 1]))
        --end;

    size_t start = 0;

    while (start < end && isSpace (text[start]))
        ++start;

    text = text.substr (start, end - start);
}

juce::File VersionChecker::getVerCheckFile()
{
    return Enums::getKorvaneFolder (JucePlugin_Name).getChildFile (".vercheck");
}

int VersionChecker::getVersionIntFromString (std::string version)
{
    trim (version);

    size_t firstDigit = 0;

    while (firstDigit < version.size() && ! (version[firstDigit] >= '0' && version[firstDigit] <= '9'))
        ++firstDigit;

    version.erase (0, firstDigit);
    trim (version);

    std::vector<std::string> parts;
    std::string part;

    for (const char c : version)
    {
        if (c == '.')
        {
            parts.push_back (part.empty() ? "0" : part);
            part.clear();
        }
        else
        {
            part += c;
        }
    }

    if (! part.empty())
        parts.push_back (part);

    if (parts.empty())
        return 0;

    // Each part is worth 1000 times the next; powers beyond the 64-bit range saturate.
    std::int64_t sum = 0;

    for (size_t i = 0; i < parts.size(); ++i)
    {
        std::int64_t multiplier = 1;

        for (size_t k = i + 1; k < parts.size() && multiplier != std::numeric_limits<std::int64_t>::max(); ++k)
            multiplier = saturatingMultiply (multiplier, 1000);

        sum = saturatingAdd (sum, saturatingMultiply (partValue (parts[i]), multiplier));
    }

    return (int) juce::jlimit<std::int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), sum);
}

VersionChecker::Result VersionChecker::run (const VersionCheckConfig& config, const std::atomic<bool>& abort)
{
    const auto cache = config.cacheFile != juce::File() ? config.cacheFile : getVerCheckFile();
    const auto now = config.now ? config.now() : juce::Time::getCurrentTime();

    // Only a regular file within the cap that holds UTF-8 text is a cache (a link to one is read
    // as that file): anything else there (a FIFO, a device, a folder) would make the reading wait
    // or run without end, and a damaged file is none we wrote, so each counts as stale.
    std::optional<juce::String> cached;

    if (cache.existsAsFile())
    {
        const double ageInDays = (double) (now - cache.getLastModificationTime()).inMilliseconds() * 0.001 / 86400.0;

        if (ageInDays <= 0.5)
            cached = korv::readOutsideTextFile (cache, (size_t) maxCacheBytes);
    }

    CheckTexts texts;

    if (cached)
    {
        texts = parseCache (*cached);
    }
    else
    {
        // Emptied first: a failed fetch leaves an empty cache, which holds off the next one for
        // the same 12 hours. A link there is removed, not written through; whatever cannot be
        // made a regular file of our own is never written.
        cache.deleteFile();
        const bool writable = korv::platform::ensureRegularFile (cache);

        if (writable)
            cache.setLastModificationTime (now);

        std::string body;

        if (fetch (config, abort, body))
        {
            // What is no UTF-8 in the reply is dropped; the rest is text.
            texts = splitReply (korv::keepValidUtf8 (body));

            const auto text = juce::String::fromUTF8 (texts.version.data(), (int) texts.version.size()) + "\n"
                              + juce::String::fromUTF8 (texts.notice1.data(), (int) texts.notice1.size()) + "\n"
                              + juce::String::fromUTF8 (texts.notice2.data(), (int) texts.notice2.size());

            if (writable && cache.replaceWithText (text, false, false, "\r\n"))
                cache.setLastModificationTime (now);
        }
    }

    Result result;
    result.latestVersion = getVersionIntFromString (texts.version);

    if (result.latestVersion > getVersionIntFromString (ownVersion))
        GUIAboutPageUpdateBox::parseHTML (result.notice1, result.latestVersion, texts.notice1);

    if (! texts.notice2.empty())
        GUIAboutPageUpdateBox::parseHTML (result.notice2, result.latestVersion, texts.notice2);

    return result;
}
