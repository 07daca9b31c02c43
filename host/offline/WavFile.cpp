/*
 * Checks and reads WAV files in two steps, and writes them. inspectWav checks the header and fills
 * a WavLayout. readWavAudio then reads the samples at the offset and frame count that layout
 * gives, so it needs a layout inspectWav filled from the same file. Both open the file through
 * RegularFileInputStream. writeWav writes a plain RIFF header and uses the reader's own sample
 * scale.
 */
#include "host/offline/WavFile.h"

#include "host/offline/OutsideFile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace korv::offline
{
namespace
{
constexpr std::uint16_t formatPcm = 1;
constexpr std::uint16_t formatFloat = 3;
constexpr std::uint16_t formatALaw = 6;
constexpr std::uint16_t formatMuLaw = 7;
constexpr std::uint16_t formatExtensible = 0xfffe;

const char* const supportedText = "8-, 16-, 24- or 32-bit integer or 32-bit float samples";

// Little-endian, as every WAV field is, whatever the host's own byte order.
std::uint16_t u16 (const std::uint8_t* p) { return std::uint16_t (p[0] | (p[1] << 8)); }
std::uint32_t u32 (const std::uint8_t* p)
{
    return std::uint32_t (p[0]) | (std::uint32_t (p[1]) << 8) | (std::uint32_t (p[2]) << 16) | (std::uint32_t (p[3]) << 24);
}

bool readExactly (juce::InputStream& in, void* destination, int bytes)
{
    // A short read counts as failure, whether it comes from the end of the file or from an error.
    return in.read (destination, bytes) == bytes;
}

std::string encodingName (std::uint16_t tag)
{
    switch (tag)
    {
        case formatALaw: return "A-law";
        case formatMuLaw: return "mu-law";
        case 2: return "ADPCM";
        case 0x11: return "IMA ADPCM";
        case 0x55: return "MP3";
        default: return "format " + juce::String::toHexString (int (tag)).paddedLeft ('0', 4).toStdString();
    }
}

struct Format
{
    std::uint16_t tag = 0;
    int channels = 0;
    std::uint32_t rate = 0;
    int blockAlign = 0;
    int bits = 0;
};
} // namespace

bool inspectWav (const juce::File& file, WavLayout& layout, std::string& error)
{
    const auto path = file.getFullPathName().toStdString();
    // Looked at before opening, so a FIFO or device gets its own reason rather than a failed open.
    if (const auto problem = whyNotARegularFile (file))
    {
        error = *problem == doesNotExist ? "no such input file " + path : "the input file " + path + " " + *problem;
        return false;
    }

    RegularFileInputStream in (file);
    if (in.failedToOpen())
    {
        error = "cannot read the input file " + path;
        return false;
    }

    const auto fileSize = in.getTotalLength();
    std::uint8_t header[12] = {};
    // Bytes 0 to 3 must be RIFF or RF64 and bytes 8 to 11 must be WAVE. The stated size in bytes 4
    // to 7 is not used; the file's real size is.
    if (! readExactly (in, header, 12) || std::memcmp (header + 8, "WAVE", 4) != 0
        || (std::memcmp (header, "RIFF", 4) != 0 && std::memcmp (header, "RF64", 4) != 0))
    {
        error = "the input file " + path + " is not a WAV file";
        return false;
    }
    if (std::memcmp (header, "RF64", 4) == 0)
    {
        error = "the input file " + path + " is a 64-bit (RF64) WAV file, which is not supported";
        return false;
    }

    // Walk the chunks by their stated sizes, never past the end of the file.
    bool haveFormat = false, haveData = false;
    Format format;
    std::int64_t dataOffset = 0, dataBytesAnnounced = 0;
    std::int64_t position = 12;
    // Stops once both chunks are found, when no 8-byte chunk header fits, or when a read fails. A
    // second fmt or data chunk is skipped like any other chunk.
    while (position + 8 <= fileSize && ! (haveFormat && haveData))
    {
        std::uint8_t chunk[8];
        if (! in.setPosition (position) || ! readExactly (in, chunk, 8))
            break;
        // Read unsigned into 64 bits, so a size near 4 GiB adds to the position without wrapping.
        const std::int64_t size = u32 (chunk + 4);
        const auto body = position + 8;

        if (std::memcmp (chunk, "fmt ", 4) == 0 && ! haveFormat)
        {
            std::uint8_t f[40] = {};
            // At most 40 bytes are read: 16 hold the plain fields, and 40 reach the extensible
            // form's subformat at offset 24. A size under 16 counts as broken.
            if (size < 16 || ! readExactly (in, f, int (juce::jmin<std::int64_t> (size, 40))))
            {
                error = "the input file " + path + " has a broken format chunk";
                return false;
            }
            format.tag = u16 (f);
            format.channels = u16 (f + 2);
            format.rate = u32 (f + 4);
            format.blockAlign = u16 (f + 12);
            format.bits = u16 (f + 14);
            // The extensible form names the real encoding in the first two bytes of its subformat.
            if (format.tag == formatExtensible)
                format.tag = size >= 40 ? u16 (f + 24) : 0;
            haveFormat = true;
        }
        else if (std::memcmp (chunk, "data", 4) == 0 && ! haveData)
        {
            // Only the start of the data and its stated size are kept here; they are set against
            // the file's size after the walk.
            dataOffset = body;
            dataBytesAnnounced = size;
            haveData = true;
        }
        // Chunks are padded to an even length, so a 17-byte chunk whose body starts at 20 is
        // followed by the next chunk at 38.
        position = body + size + (size & 1);
    }

    if (! haveFormat || ! haveData)
    {
        error = "the input file " + path + " is not a WAV file (it has no " + (haveFormat ? "data" : "format") + " chunk)";
        return false;
    }

    const auto unsupported = [&] (const std::string& what) {
        error = "the input file " + path + " " + what + ", which is not supported (it takes " + supportedText + ")";
        return false;
    };

    if (format.tag != formatPcm && format.tag != formatFloat)
        return unsupported ("is in " + encodingName (format.tag) + " encoding");
    if (format.tag == formatFloat && format.bits != 32)
        return unsupported ("has " + std::to_string (format.bits) + "-bit float samples");
    if (format.tag == formatPcm && format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32)
        return unsupported ("has " + std::to_string (format.bits) + "-bit samples");

    // The frame size must match the channels and the sample width: 2 channels of 24 bits need 6
    // bytes a frame. This check also keeps blockAlign above zero for the divisions below.
    if (format.channels == 0 || format.rate == 0 || format.blockAlign != format.channels * (format.bits / 8))
    {
        error = "the input file " + path + " has a broken format chunk (" + std::to_string (format.channels) + " channels, "
              + std::to_string (format.rate) + " Hz, " + std::to_string (format.blockAlign) + " bytes a frame)";
        return false;
    }

    // The stated data size is trusted only as far as the file reaches. If 1000 bytes are announced
    // but 600 are left after dataOffset, 600 are used; at 4 bytes a frame that gives 150 frames
    // against 250 announced, which isCutShort reports.
    const auto bytesHeld = juce::jmax<std::int64_t> (0, juce::jmin<std::int64_t> (dataBytesAnnounced, fileSize - dataOffset));
    layout.numChannels = format.channels;
    layout.sampleRate = double (format.rate);
    layout.bitsPerSample = format.bits;
    layout.isFloat = format.tag == formatFloat;
    layout.dataOffset = dataOffset;
    layout.numFrames = bytesHeld / format.blockAlign;
    layout.framesAnnounced = dataBytesAnnounced / format.blockAlign;

    if (layout.numFrames > std::numeric_limits<int>::max())
    {
        error = "the input file " + path + " is too long";
        return false;
    }
    return true;
}

bool readWavAudio (const juce::File& file, const WavLayout& layout, juce::AudioBuffer<float>& audio, std::string& error)
{
    const auto path = file.getFullPathName().toStdString();
    RegularFileInputStream in (file);
    // Reopened rather than kept from inspectWav, so the descriptor is checked again as a regular
    // file.
    if (in.failedToOpen() || ! in.setPosition (layout.dataOffset))
    {
        error = "cannot read the input file " + path;
        return false;
    }

    const int channels = layout.numChannels;
    const int bytesPerSample = layout.bitsPerSample / 8;
    const int frameBytes = channels * bytesPerSample;
    const auto frames = int (layout.numFrames);
    audio.setSize (channels, frames);

    constexpr int chunkFrames = 8192;
    std::vector<std::uint8_t> bytes (size_t (chunkFrames) * size_t (frameBytes));
    // Full scale for the width: at 16 bits the scale is 1/32768, so -32768 reads as exactly -1.0
    // and 32767 reads just under 1.0.
    const double scale = 1.0 / double (std::int64_t (1) << (layout.bitsPerSample - 1));

    for (int start = 0; start < frames; start += chunkFrames)
    {
        const int n = juce::jmin (chunkFrames, frames - start);
        if (! readExactly (in, bytes.data(), n * frameBytes))
        {
            error = "cannot read the audio of " + path;
            return false;
        }

        for (int ch = 0; ch < channels; ++ch)
        {
            float* out = audio.getWritePointer (ch, start);
            // Samples are interleaved: channel ch starts ch samples into each frame and steps one
            // frame at a time.
            const std::uint8_t* p = bytes.data() + ch * bytesPerSample;
            for (int i = 0; i < n; ++i, p += frameBytes)
            {
                if (layout.isFloat)
                {
                    // Reassembled little-endian, then its bits are taken as a float unchanged.
                    const auto bits = u32 (p);
                    std::memcpy (out + i, &bits, sizeof (float));
                    continue;
                }

                std::int32_t k = 0;
                switch (bytesPerSample)
                {
                    // 8-bit samples are unsigned around 128, so byte 0 becomes -128 and reads as
                    // -1.0.
                    case 1: k = std::int32_t (p[0]) - 128; break;
                    case 2: k = std::int16_t (u16 (p)); break;
                    case 3:
                        // The three bytes fill the top of 32 bits, and a signed shift by 8 brings
                        // them down with the sign kept: bytes ff ff ff give -1.
                        k = std::int32_t ((std::uint32_t (p[0]) << 8) | (std::uint32_t (p[1]) << 16)
                                          | (std::uint32_t (p[2]) << 24)) >> 8;
                        break;
                    default: k = std::int32_t (u32 (p)); break;
                }
                out[i] = float (double (k) * scale);
            }
        }
    }
    return true;
}

bool writeWav (juce::OutputStream& out, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
               bool isFloat, WavWriteResult& result, std::string& error)
{
    const int channels = audio.getNumChannels();
    const int frames = audio.getNumSamples();
    const int bits = isFloat ? 32 : bitsPerSample;
    const int bytesPerSample = bits / 8;
    const std::int64_t dataBytes = std::int64_t (frames) * channels * bytesPerSample;
    // 44 bytes hold RIFF, a 16-byte fmt chunk and the data header. Float adds 2 bytes of format
    // and a 12-byte fact chunk, making 58 in all.
    const auto headerBytes = isFloat ? 58 : 44;

    // The negated comparison also rejects a NaN rate. The size limit keeps the RIFF length and
    // data length within 32 bits.
    if (channels < 1 || channels > 0xffff || (bits != 8 && bits != 16 && bits != 24 && bits != 32) || ! (sampleRate >= 1.0)
        || sampleRate > 0xffffffffu || dataBytes + headerBytes > 0xfffffff0LL)
    {
        error = "cannot write a WAV file of " + std::to_string (channels) + " channels, " + std::to_string (bits)
              + " bits at " + std::to_string (sampleRate) + " Hz and " + std::to_string (frames) + " samples";
        return false;
    }

    const auto rate = std::uint32_t (std::lround (sampleRate));
    const auto blockAlign = channels * bytesPerSample;
    // An odd data length needs one pad byte, which is counted in the RIFF length and written after
    // the samples.
    const auto pad = dataBytes & 1;
    // JUCE's writeInt and writeShort write little-endian. The byte rate is the rate times the
    // frame size, for example 48000 x 4 = 192000.
    bool ok = out.write ("RIFF", 4) && out.writeInt (int (headerBytes - 8 + dataBytes + pad)) && out.write ("WAVE", 4)
           && out.write ("fmt ", 4) && out.writeInt (isFloat ? 18 : 16) && out.writeShort (short (isFloat ? formatFloat : formatPcm))
           && out.writeShort (short (channels)) && out.writeInt (int (rate)) && out.writeInt (int (rate * std::uint32_t (blockAlign)))
           && out.writeShort (short (blockAlign)) && out.writeShort (short (bits));
    // Float data takes the longer format chunk and a sample count, as the format asks of
    // everything that is not integer PCM.
    if (isFloat)
        ok = ok && out.writeShort (0) && out.write ("fact", 4) && out.writeInt (4) && out.writeInt (frames);
    ok = ok && out.write ("data", 4) && out.writeInt (int (dataBytes));

    constexpr int chunkFrames = 8192;
    std::vector<std::uint8_t> bytes (size_t (chunkFrames) * size_t (blockAlign));
    // Uses the reader's scale, so a sample read as k / 2^(bits - 1) is written back as the same k.
    // At 16 bits, 0.5 becomes 16384, and 1.0 becomes 32768 and is limited to 32767.
    const double scale = double (std::int64_t (1) << (bits - 1));
    const double top = scale - 1.0;
    result = {};

    for (int start = 0; ok && start < frames; start += chunkFrames)
    {
        const int n = juce::jmin (chunkFrames, frames - start);
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* in = audio.getReadPointer (ch, start);
            std::uint8_t* p = bytes.data() + ch * bytesPerSample;
            for (int i = 0; i < n; ++i, p += blockAlign)
            {
                std::uint32_t word = 0;
                if (isFloat)
                    std::memcpy (&word, in + i, sizeof (float));
                else
                {
                    // Non-finite samples have no integer value: NaN is written as silence.
                    const double wanted = std::isnan (in[i]) ? 0.0 : std::round (double (in[i]) * scale);
                    // Only samples beyond ±1.0 are counted; infinities are limited to full scale
                    // along with them.
                    if (std::abs (in[i]) > 1.0f)
                        ++result.clippedSamples;
                    const auto k = std::int64_t (juce::jlimit (-scale, top, wanted));
                    // 8-bit output is unsigned: -128 becomes 0 and 0 becomes 128.
                    word = bits == 8 ? std::uint32_t (k + 128) : std::uint32_t (k);
                }
                // Low byte first. For 16 or 24 bits the higher bytes of the two's complement value
                // are dropped, leaving the sign in the top byte that is kept.
                for (int b = 0; b < bytesPerSample; ++b)
                    p[b] = std::uint8_t (word >> (8 * b));
            }
        }
        ok = out.write (bytes.data(), size_t (n) * size_t (blockAlign));
    }

    if (ok && pad != 0)
        ok = out.writeByte (0);
    out.flush();
    return ok;
}
} // namespace korv::offline
