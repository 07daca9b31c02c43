// The offline host program, run as a user would run it.

#include "host/HostDoubles.h"
#include "support/SpawnArguments.h"
#include "support/StateChunks.h"
#include "support/TestEnvironment.h"
#include "support/TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dravik::test;

namespace
{
// Result of one run of a program. An exitCode of -1 means the program never started, since
// runCommand returns early when the pipe or the spawn fails.
struct Run
{
    int exitCode = -1;     // 128 + the signal when one ended the program, as a shell reports it
    juce::String output;   // stdout and stderr together
    // False only when runCommand killed the program, at the time limit or after a poll failure.
    bool finishedInTime = true;
};

// Called about every millisecond while the program runs, with its process and its output so far.
using Watch = std::function<void (pid_t, const juce::String&)>;

// The program's own exit status: JUCE's ChildProcess reports a program that a signal ended (the
// out-of-memory killer under load, an abort) as exit code 0. With a time limit, a program still
// running at its end is killed and the run marked late. The command's first entry is a full path;
// the arguments and the working folder are bytes as given.
Run runCommand (const SpawnArguments& argv, const std::string& workingFolder, int timeLimitMs = 0, const Watch& watch = {})
{
    // The program starts as from a shell, whatever this process ignores or blocks.
    posix_spawnattr_t attributes;
    // The attributes clear the signal mask and reset SIGINT, SIGTERM and SIGHUP to their default
    // action in the child, so a signal sent to the program reaches it even when the test runner
    // ignores or blocks those signals.
    posix_spawnattr_init (&attributes);
    sigset_t none, interruptions;
    sigemptyset (&none);
    sigemptyset (&interruptions);
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset (&interruptions, signal);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &interruptions);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    Run run;
    int pipeEnds[2];
    // O_CLOEXEC keeps both ends out of the child except as its duplicated stdout and stderr, so
    // the read end sees end-of-file once the program closes them.
    if (pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    // stdout and stderr share one pipe, so output holds both, interleaved as written.
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);
    // The program resolves relative paths against its working folder.
    posix_spawn_file_actions_addchdir_np (&actions, workingFolder.c_str());
    pid_t pid = 0;
    // posix_spawn takes the program by path without searching PATH, which is why the first entry
    // must be a full path; SpawnArguments gives the argument bytes unchanged.
    const bool started = posix_spawn (&pid, argv.program(), &actions, &attributes, argv.list(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    // The parent's copy of the write end is closed before reading, or read would never see
    // end-of-file.
    close (pipeEnds[1]);
    if (! started)
    {
        close (pipeEnds[0]);
        return run;
    }

    // Without a time limit the deadline is never looked at.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeLimitMs;
    juce::MemoryOutputStream output;
    for (char buffer[4096];;)
    {
        // Polling happens only with a limit or a watch; otherwise read blocks until data or
        // end-of-file.
        if (timeLimitMs > 0 || watch)
        {
            // With no limit, left is set to 1e9 ms, so only the watch decides the poll timeout.
            const auto left = timeLimitMs > 0 ? deadline - juce::Time::getMillisecondCounterHiRes() : 1.0e9;
            pollfd readable { pipeEnds[0], POLLIN, 0 };
            // A watch polls every millisecond; otherwise poll waits out the remaining time plus
            // one millisecond, so a timeout means the limit has passed. Once no time is left,
            // ready is 0 without polling.
            const auto ready = left > 0 ? poll (&readable, 1, watch ? 1 : int (left) + 1) : 0;
            if (ready < 0 && errno == EINTR)
                continue;
            // Nothing to read but time still left: let the watch look, then poll again.
            if (ready == 0 && watch && left > 0)
            {
                watch (pid, output.toString());
                continue;
            }
            // A timeout with no time left, or a poll error other than EINTR, kills the program and
            // marks the run late.
            if (ready <= 0)
            {
                run.finishedInTime = false;
                kill (pid, SIGKILL);
                break;
            }
        }
        // Reads what has arrived, up to 4096 bytes at a time.
        const auto n = read (pipeEnds[0], buffer, sizeof (buffer));
        // n is 0 at end-of-file; a read interrupted by a signal is retried, and any other error
        // ends the loop.
        if (n > 0)
            output.write (buffer, size_t (n));
        else if (n == 0 || errno != EINTR)
            break;
        // The watch also sees the output after each chunk, so it can react to text as soon as it
        // appears.
        if (watch)
            watch (pid, output.toString());
    }
    close (pipeEnds[0]);

    int status = 0;
    // Retried on EINTR so the status is that of the program's end and the child is reaped.
    while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

    run.output = output.toString();
   #if JUCE_DEBUG
    // A Debug build of JUCE prints its version when the program starts; that line is not ours.
    run.output = run.output.replace (juce::SystemStats::getJUCEVersion() + "\n", {});
   #endif
    // A normal exit gives its own status. A death by signal gives 128 plus the signal and adds a
    // line to the output, so a test expecting exact output fails on such a run.
    if (WIFEXITED (status))
        run.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
    {
        run.exitCode = 128 + WTERMSIG (status);
        run.output << "(ended by signal " << WTERMSIG (status) << ")\n";
    }
    return run;
}

Run runCommand (const juce::StringArray& command, const juce::File& workingFolder, int timeLimitMs = 0, const Watch& watch = {})
{
    // The working folder is passed as the bytes of its full path.
    return runCommand (SpawnArguments (command), workingFolder.getFullPathName().toStdString(), timeLimitMs, watch);
}

// The program with the library of this build.
Run runHost (const juce::StringArray& arguments, const juce::File& workingFolder, int timeLimitMs = 0, const Watch& watch = {})
{
    // Every host run names the program and this build's library first, so a --plugin in a test's
    // arguments is a second one.
    juce::StringArray command { DRAVIK_OFFLINE_HOST, "--plugin", DRAVIK_AAX_LIBRARY };
    command.addArray (arguments);
    return runCommand (command, workingFolder, timeLimitMs, watch);
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first;
    // otherwise its bytes would stay in front of the new WAV.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, unsigned (audio.getNumChannels()), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

struct WavContent
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    int bits = 0;
};

WavContent readWav (const juce::File& file)
{
    WavContent content;
    juce::WavAudioFormat wav;
    auto stream = file.createInputStream();   // JUCE's WAV reader takes no missing file
    if (stream == nullptr)
        return content;
    // The reader owns the stream once it is created, and the flag has the stream deleted if
    // opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return content;
    // A missing or unreadable file leaves rate 0 and an empty buffer, which tests see as zero
    // samples.
    content.rate = reader->sampleRate;
    content.bits = int (reader->bitsPerSample);
    content.audio.setSize (int (reader->numChannels), int (reader->lengthInSamples));
    // Reads the whole file from its start; the two flags fill the buffer's first two channels from
    // the file's left and right.
    reader->read (&content.audio, 0, int (reader->lengthInSamples), 0, true, true);
    return content;
}

// The raw bytes of a WAV file, every header field as given, for files no writer would make.
struct RawWav
{
    std::uint16_t tag = 1;
    std::uint32_t channels = 2;
    std::uint32_t rate = 48000;
    std::uint32_t bits = 16;
    std::int64_t blockAlign = -1;          // -1: channels * bits / 8
    std::int64_t declaredDataBytes = -1;   // -1: the bytes given
    std::vector<std::uint8_t> data;

    // Writes the canonical 44-byte layout: RIFF header, a 16-byte fmt chunk, then the data chunk.
    // Each field is written as set and cut to its width, so bad values reach the file unchanged.
    // For example, 32768 channels of 16 bits make a block align of 65536, which as 16 bits is 0,
    // while 32768 channels of 8 bits keep 32768.
    juce::MemoryBlock bytes() const
    {
        juce::MemoryOutputStream out;
        const auto align = blockAlign >= 0 ? std::uint32_t (blockAlign) : channels * bits / 8;
        out.write ("RIFF", 4);
        // The RIFF size counts everything after its own eight bytes: 36 header bytes plus the data
        // actually given, whatever declaredDataBytes says.
        out.writeInt (int (36 + data.size()));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (short (tag));
        out.writeShort (short (channels));
        out.writeInt (int (rate));
        // The byte rate is rate × block align, so a bad block align makes this field bad in step.
        out.writeInt (int (rate * align));
        out.writeShort (short (align));
        out.writeShort (short (bits));
        out.write ("data", 4);
        // A declared size larger than the data makes a file that is cut short.
        out.writeInt (int (declaredDataBytes >= 0 ? std::uint32_t (declaredDataBytes) : std::uint32_t (data.size())));
        out.write (data.data(), data.size());
        return out.getMemoryBlock();
    }

    void writeTo (const juce::File& file) const { file.replaceWithData (bytes().getData(), bytes().getSize()); }
};

// 16-bit little-endian PCM with channels interleaved frame by frame. Samples are clamped just
// under full scale, so 1.0 gives 32767 rather than overflowing, and then rounded: 0.5 gives 16384,
// written as 0x00 then 0x40.
std::vector<std::uint8_t> pcm16 (const juce::AudioBuffer<float>& audio)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const auto k = std::int16_t (std::lround (juce::jlimit (-1.0f, 32767.0f / 32768.0f, audio.getSample (ch, i)) * 32768.0f));
            bytes.push_back (std::uint8_t (k & 0xff));
            bytes.push_back (std::uint8_t ((k >> 8) & 0xff));
        }
    return bytes;
}

// The format tag of a file as this suite's writers and the program write it (canonical header).
int formatTagOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // The tag is bytes 20 and 21, little-endian; a file of 21 bytes or fewer gives -1.
    return bytes.getSize() > 21 ? int (std::uint8_t (bytes[20])) | (int (std::uint8_t (bytes[21])) << 8) : -1;
}

std::vector<juce::String> lines (const juce::String& text)
{
    std::vector<juce::String> result;
    // Trailing line ends are trimmed first, so a final newline does not count as an empty last
    // line.
    for (const auto& line : juce::StringArray::fromLines (text.trimEnd()))
        result.push_back (line);
    return result;
}

// The largest sample difference between two renders; infinite when their shapes differ.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Infinite on a shape mismatch, so an exact-equality check fails instead of comparing part of
    // a buffer.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();
    float difference = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            difference = juce::jmax (difference, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return difference;
}

juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    // Hidden folders are the desktop's caches, not the program's output.
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (! f.getFileName().startsWith ("."))
            names.add (f.getFileName());
    // Sorted with case taken into account, so two listings compare equal only with the same names.
    names.sort (false);
    return names;
}
} // namespace

// Each shape uses noise seeded with its length; the file is written and read back, so the
// comparison is with the samples as the file stores them, not the floats before quantising.
TEST (OfflineHost, OutputLinesUpWithTheInputAndBypassedIsTheInput)
{
    const struct
    {
        int channels;
        double rate;
        int bits;
        int length;
    } shapes[] = { { 2, 48000.0, 32, 5000 }, { 1, 44100.0, 32, 777 }, { 2, 96000.0, 24, 4100 }, { 1, 22050.0, 16, 3000 } };

    const auto folder = testHome();
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (juce::String (shape.channels) + " channels, " + juce::String (shape.bits) + " bits");
        const auto input = noise (shape.channels, shape.length, shape.length);
        writeWav (folder.getChildFile ("in.wav"), input, shape.rate, shape.bits);
        const auto original = readWav (folder.getChildFile ("in.wav"));   // as quantised in the file

        // The instance's bypass gives the input back, in time and to the bit.
        auto run = runHost ({ "--force", "--set", "DravRozaz=0.9", "--set", "GlobalBypass=1", "--block", "300",
                              "in.wav", "out.wav" }, folder);
        // A bypassed render succeeds and prints nothing at all.
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.output, "");
        auto out = readWav (folder.getChildFile ("out.wav"));
        ASSERT_EQ (out.audio.getNumChannels(), shape.channels);
        ASSERT_EQ (out.audio.getNumSamples(), shape.length);
        EXPECT_EQ (out.rate, shape.rate);
        EXPECT_EQ (out.bits, shape.bits);
        // 32-bit output is float (tag 3), other depths integer PCM (tag 1), the same as the input
        // was written.
        EXPECT_EQ (formatTagOf (folder.getChildFile ("out.wav")), shape.bits == 32 ? 3 : 1);
        for (int ch = 0; ch < shape.channels; ++ch)
            for (int i = 0; i < shape.length; ++i)
                ASSERT_EQ (out.audio.getSample (ch, i), original.audio.getSample (ch, i)) << "channel " << ch << " sample " << i;

        // --keep-latency writes the stream as it comes: 61 samples late, the end cut off.
        run = runHost ({ "--force", "--keep-latency", "--set", "GlobalBypass=1", "--block", "300", "in.wav", "out.wav" }, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        out = readWav (folder.getChildFile ("out.wav"));
        // The length stays the input's, so the stream's last 61 samples are dropped and the first
        // 61 are the delay's silence.
        ASSERT_EQ (out.audio.getNumSamples(), shape.length);
        for (int ch = 0; ch < shape.channels; ++ch)
            for (int i = 0; i < shape.length; ++i)
                ASSERT_EQ (out.audio.getSample (ch, i), i < 61 ? 0.0f : original.audio.getSample (ch, i - 61))
                    << "channel " << ch << " sample " << i;
    }
}

TEST (OfflineHost, AnImpulseComesOutAtItsOwnIndex)
{
    // Bypassed, exactly there. Processed, the band split's crossovers add their own phase delay
    // (about 23 microseconds: one sample at 48 kHz) to the latency the plug-in reports.
    const struct
    {
        const char* setting;
        int lateBy;
    } settings[] = { { "GlobalBypass=1", 0 }, { "DravRozaz=0.5", 1 }, { "DravRozaz=1", 1 } };

    const auto folder = testHome();
    // Impulses at the start, in the middle, and late enough that kept latency plus one sample of
    // phase delay still fits in 5000: 4799 + 62 = 4861.
    for (const int at : { 0, 1000, 4799 })
    {
        juce::AudioBuffer<float> impulse (2, 5000);
        impulse.clear();
        impulse.setSample (0, at, 0.5f);
        impulse.setSample (1, at, -0.5f);
        writeWav (folder.getChildFile ("impulse.wav"), impulse, 48000.0, 32);

        for (const auto& setting : settings)
            for (const bool keepLatency : { false, true })
            {
                juce::StringArray arguments { "--force", "--set", setting.setting, "--block", "512", "impulse.wav", "out.wav" };
                if (keepLatency)
                    arguments.add ("--keep-latency");
                const auto run = runHost (arguments, folder);
                ASSERT_EQ (run.exitCode, 0) << run.output;
                const auto out = readWav (folder.getChildFile ("out.wav"));
                ASSERT_EQ (out.audio.getNumSamples(), 5000);
                for (int ch = 0; ch < 2; ++ch)
                {
                    // The first sample of the largest magnitude wins, since only a strictly larger
                    // one replaces it.
                    int loudest = 0;
                    for (int i = 0; i < 5000; ++i)
                        if (std::abs (out.audio.getSample (ch, i)) > std::abs (out.audio.getSample (ch, loudest)))
                            loudest = i;
                    // Expected index: where the impulse was, plus one sample when processed, plus
                    // the 61 reported samples when latency is kept.
                    EXPECT_EQ (loudest, at + setting.lateBy + (keepLatency ? 61 : 0))
                        << setting.setting << (keepLatency ? ", latency kept" : "") << ", channel " << ch;
                }
            }
    }
}

TEST (OfflineHost, MasterBypassGivesTheInputBack)
{
    const auto folder = testHome();
    // A quarter second of stereo noise at 48 kHz: 12000 samples.
    const auto input = noise (2, 48000 / 4, 3);
    writeWav (folder.getChildFile ("in.wav"), input, 48000.0, 32);

    // The host's bypass delays by the latency the instance reports, which the render compensates.
    const auto run = runHost ({ "--bypass", "--set", "DravRozaz=1", "in.wav", "bypassed.wav" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto bypassed = readWav (folder.getChildFile ("bypassed.wav"));
    // The same length and every sample equal: the compensation leaves neither a shift nor a tail.
    ASSERT_EQ (bypassed.audio.getNumSamples(), input.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (bypassed.audio.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST (OfflineHost, IntegerOutputThatClipsIsReportedAndFloatOutputKeepsThePeaks)
{
    const auto folder = testHome();
    // The drum loop is written as 24-bit integers, and an integer output keeps that depth, so it
    // cannot hold peaks above full scale.
    writeWav (folder.getChildFile ("drums.wav"), makeDrumLoop (48000.0, 1.0, 0.5f), 48000.0, 24);

    auto run = runHost ({ "--set", "DravRozaz=1", "drums.wav", "fixed.wav" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Exactly one warning line, which must name both ways out: --float and the output volume
    // parameter.
    const auto warning = lines (run.output);
    ASSERT_EQ (warning.size(), 1u) << run.output;
    EXPECT_TRUE (warning[0].startsWith ("dravik-offline: warning: ")) << run.output;
    EXPECT_TRUE (warning[0].contains ("--float") && warning[0].contains ("GlobalOutputVolume")) << run.output;

    // The count is that of the samples pinned at full scale, the peak that of the render.
    const auto fixed = readWav (folder.getChildFile ("fixed.wav"));
    int pinned = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < fixed.audio.getNumSamples(); ++i)
            pinned += std::abs (fixed.audio.getSample (ch, i)) >= 8388607.0f / 8388608.0f ? 1 : 0;
    EXPECT_GT (pinned, 10);
    // The warning's count must match the count found in the file exactly.
    EXPECT_TRUE (warning[0].contains (juce::String (pinned) + " samples over full scale")) << pinned << "\n" << run.output;

    run = runHost ({ "--set", "DravRozaz=1", "--float", "drums.wav", "float.wav" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "");
    // With --float the output is float (tag 3), keeps the peaks above 1 and gives no warning.
    EXPECT_EQ (formatTagOf (folder.getChildFile ("float.wav")), 3);
    const auto floating = readWav (folder.getChildFile ("float.wav"));
    const auto peak = floating.audio.getMagnitude (0, floating.audio.getNumSamples());
    EXPECT_GT (peak, 1.0f);
    // The integer run's warning must give the same render's peak, in dBFS to two decimals, as this
    // float run measures.
    EXPECT_TRUE (warning[0].contains ("(peak +" + juce::String (juce::Decibels::gainToDecibels (peak), 2) + " dBFS)"))
        << run.output;
}

TEST (OfflineHost, SampleFormatsAreKept)
{
    const auto folder = testHome();
    const auto input = noise (1, 3000, 9);
    // Each row gives the input's tag and depth, an option put before the other arguments, and the
    // tag and depth expected out; only --float changes them, turning 16-bit PCM into 32-bit float.
    const struct
    {
        int tag, bits;
        const char* option;
        int expectedTag, expectedBits;
    } cases[] = { { 1, 8, nullptr, 1, 8 },   { 1, 16, nullptr, 1, 16 }, { 1, 24, nullptr, 1, 24 },
                  { 1, 32, nullptr, 1, 32 }, { 3, 32, nullptr, 3, 32 }, { 1, 16, "--float", 3, 32 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bits) + " bits, tag " + juce::String (c.tag));
        RawWav wav;
        wav.tag = std::uint16_t (c.tag);
        wav.channels = 1;
        wav.bits = std::uint32_t (c.bits);
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto x = double (input.getSample (0, i));
            // Float samples are written as their raw IEEE bytes, little-endian.
            if (c.tag == 3)
            {
                const auto f = float (x);
                std::uint32_t word;
                std::memcpy (&word, &f, 4);
                for (int b = 0; b < 4; ++b)
                    wav.data.push_back (std::uint8_t (word >> (8 * b)));
            }
            else
            {
                // Integers are the sample × 2^(bits - 1), floored: at 16 bits 0.5 gives 16384 and
                // -0.5 gives -16384. 8-bit WAV is unsigned, so 128 is added. Only the low bits/8
                // bytes are written, which keeps the two's-complement pattern of negative values.
                const auto k = std::int64_t (std::floor (x * double (std::int64_t (1) << (c.bits - 1))));
                const auto word = std::uint32_t (c.bits == 8 ? k + 128 : k);
                for (int b = 0; b < c.bits / 8; ++b)
                    wav.data.push_back (std::uint8_t (word >> (8 * b)));
            }
        }
        wav.writeTo (folder.getChildFile ("in.wav"));

        juce::StringArray arguments { "--force", "--set", "GlobalBypass=1", "in.wav", "out.wav" };
        if (c.option != nullptr)
            arguments.insert (0, c.option);
        const auto run = runHost (arguments, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (formatTagOf (folder.getChildFile ("out.wav")), c.expectedTag);
        // Compared with the input as JUCE reads it back, since an integer file holds quantised
        // values.
        const auto in = readWav (folder.getChildFile ("in.wav"));
        const auto out = readWav (folder.getChildFile ("out.wav"));
        EXPECT_EQ (out.bits, c.expectedBits);
        ASSERT_EQ (out.audio.getNumSamples(), input.getNumSamples());
        // Bypassed, the samples come back as the file held them (32-bit integers to float precision).
        const float tolerance = c.bits == 32 && c.tag == 1 ? 1.0e-7f : 0.0f;
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (out.audio.getSample (0, i), in.audio.getSample (0, i), tolerance) << "sample " << i;
    }
}

TEST (OfflineHost, AFileCutShortIsRenderedForWhatItHolds)
{
    const auto folder = testHome();
    RawWav wav;
    wav.data = pcm16 (noise (2, 1000, 4));

    // One declared data size of 4000 frames (16-bit stereo is 4 bytes a frame) and one of the
    // largest 32-bit value, against the 1000 frames present.
    for (const std::int64_t declared : { std::int64_t (4000 * 4), std::int64_t (0xffffffff) })
    {
        SCOPED_TRACE (declared);
        wav.declaredDataBytes = declared;
        wav.writeTo (folder.getChildFile ("short.wav"));
        const auto started = juce::Time::getMillisecondCounter();
        const auto run = runHost ({ "--force", "short.wav", "out.wav" }, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // The run must end within twenty seconds even for the largest declared size.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 20000u);
        const auto warning = lines (run.output);
        ASSERT_EQ (warning.size(), 1u) << run.output;
        // The declared sample count in the warning is bytes / 4 in integer division, so 0xffffffff
        // gives 1073741823.
        EXPECT_TRUE (warning[0].contains ("warning: ") && warning[0].contains ("cut short")
                     && warning[0].contains ("holds 1000 of the " + juce::String (declared / 4) + " samples"))
            << run.output;
        EXPECT_EQ (readWav (folder.getChildFile ("out.wav")).audio.getNumSamples(), 1000);
    }
}

TEST (OfflineHost, EightKilohertzFilesComeOutFinite)
{
    const auto folder = testHome();
    // The output must keep the input's 8000 samples, be finite throughout, and not be silent: RMS
    // above 0.01 on the first channel.
    writeWav (folder.getChildFile ("low.wav"), makeDrumLoop (8000.0, 1.0, 0.3f, 1), 8000.0, 32);
    const auto run = runHost ({ "low.wav", "out.wav" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = readWav (folder.getChildFile ("out.wav"));
    ASSERT_EQ (out.audio.getNumSamples(), 8000);
    for (int i = 0; i < 8000; ++i)
        ASSERT_TRUE (std::isfinite (out.audio.getSample (0, i))) << i;
    EXPECT_GT (out.audio.getRMSLevel (0, 0, 8000), 0.01f);
}

TEST (OfflineHost, ProgressShowsOnATerminalOrWhenAsked)
{
    // Eleven seconds: long enough that a terminal would get the bar.
    const auto folder = testHome();
    writeWav (folder.getChildFile ("long.wav"), noise (1, 8000 * 11, 5), 8000.0, 32);
    // Output goes to a pipe, not a terminal, so without --progress nothing is printed.
    auto run = runHost ({ "long.wav", "quiet.wav" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "");
    run = runHost ({ "--progress", "long.wav", "shown.wav" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // With --progress the bar is printed even to a pipe, and it reaches 100%.
    EXPECT_TRUE (run.output.contains ("100%")) << run.output;
}

TEST (OfflineHost, ForceReplacesTheOutputs)
{
    const auto folder = testHome();
    writeWav (folder.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 16);
    // Both outputs already exist as text; --force replaces them with a 2000-sample WAV and a state
    // file.
    folder.getChildFile ("out.wav").replaceWithText ("old");
    folder.getChildFile ("state.bin").replaceWithText ("old");

    const auto run = runHost ({ "--force", "--set", "DravRozaz=0.7", "--state-out", "state.bin", "in.wav", "out.wav" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readWav (folder.getChildFile ("out.wav")).audio.getNumSamples(), 2000);
    EXPECT_GT (folder.getChildFile ("state.bin").getSize(), 3);
    // No backup or temporary file stays behind, hidden or not.
    juce::StringArray all;
    // findFiles lists hidden names too, so a leftover backup or temporary file would change the
    // joined names.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        all.add (f.getFileName());
    all.sort (false);
    EXPECT_EQ (all.joinIntoString (" "), "in.wav out.wav state.bin");
}

TEST (OfflineHost, StateFilesCarryTheSettings)
{
    const auto folder = testHome();
    const auto input = noise (2, 48000 / 2, 3);
    writeWav (folder.getChildFile ("in.wav"), input, 48000.0, 32);

    // Settings saved with one render and restored in the next give the same audio; a state at
    // the defaults is a state like any other, and so is one saved under a home folder whose name
    // is no text (the preset location the state would hold lies there).
    const juce::StringArray set { "--set", "DravRozaz=0.9", "--set", "InputGain=3" };
    const struct
    {
        juce::StringArray settings;
        bool homeIsText;
    } cases[] = { { set, true }, { {}, true }, { set, false }, { {}, false } };
    for (const auto& c : cases)
    {
        if (! c.homeIsText)
            useHomeThatIsNoText();
        SCOPED_TRACE ((c.settings.isEmpty() ? "defaults" : c.settings.joinIntoString (" "))
                      + (c.homeIsText ? "" : ", home folder that is no text"));
        auto arguments = c.settings;
        // The first run saves the state with the settings applied; the second gives no --set and
        // restores them from the file.
        arguments.addArray ({ "--force", "--state-out", "state.bin", "in.wav", "a.wav" });
        auto run = runHost (arguments, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        run = runHost ({ "--force", "--state-in", "state.bin", "in.wav", "b.wav" }, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // At most one line, since a state at the defaults gets a warning that it changes no
        // parameter.
        EXPECT_LE (lines (run.output).size(), 1u) << run.output;

        const auto a = readWav (folder.getChildFile ("a.wav"));
        const auto b = readWav (folder.getChildFile ("b.wav"));
        ASSERT_EQ (a.audio.getNumSamples(), b.audio.getNumSamples());
        ASSERT_EQ (a.audio.getNumSamples(), input.getNumSamples());
        // The two renders are bit-equal, and both differ from the input by more than 0.01
        // somewhere, so the state carried something audible.
        EXPECT_EQ (maxDifference (a.audio, b.audio), 0.0f);
        EXPECT_GT (maxDifference (a.audio, input), 0.01f);   // the settings, or the defaults, did something
    }
}

TEST (OfflineHost, AStateOfThisPlugInIsTakenWhateverItHolds)
{
    const auto folder = testHome();
    writeWav (folder.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 32);
    // A state at the defaults, saved by the program itself, is the model for the rewritten files.
    ASSERT_EQ (runHost ({ "--state-out", "defaults.bin", "in.wav", "a.wav" }, folder).exitCode, 0);

    // The program's own state with its XML rewritten: the same envelope and root element holding
    // nothing, and the same content under another root element.
    juce::MemoryBlock own;
    ASSERT_TRUE (folder.getChildFile ("defaults.bin").loadFileAsData (own));
    ASSERT_GT (own.getSize(), 8u);
    // The XML text starts eight bytes in, after four leading bytes and a 32-bit length.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (own.getData()) + 8, int (own.getSize()) - 8));
    ASSERT_NE (xml, nullptr);
    // Rebuilds a file: the original's first four bytes as they are, then the UTF-8 length plus one
    // for the terminating zero, then the text with that zero.
    auto rewrap = [&] (const juce::XmlElement& element, const char* name) {
        const auto text = element.toString();
        juce::MemoryOutputStream out;
        out.write (own.getData(), 4);
        out.writeInt (int (text.getNumBytesAsUTF8() + 1));
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
        folder.getChildFile (name).replaceWithData (out.getData(), out.getDataSize());
    };
    // bare keeps only the root element's name; other keeps the content under a different root
    // name.
    rewrap (juce::XmlElement (xml->getTagName()), "bare.bin");
    auto renamed = *xml;
    renamed.setTagName ("Other" + xml->getTagName());
    rewrap (renamed, "other.bin");

    auto run = runHost ({ "--state-in", "bare.bin", "in.wav", "b.wav" }, folder);
    // A bare root is accepted with one warning line, and the output is still written.
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
    EXPECT_TRUE (run.output.startsWith ("dravik-offline: warning: the state file ")
                 && run.output.contains ("bare.bin changes no parameter")) << run.output;
    EXPECT_TRUE (folder.getChildFile ("b.wav").existsAsFile());

    run = runHost ({ "--state-in", "other.bin", "in.wav", "c.wav" }, folder);
    // A different root is refused with exit code 1, and no output file is made.
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("other.bin is no state of this plug-in")) << run.output;
    EXPECT_FALSE (folder.getChildFile ("c.wav").exists());
}

TEST (OfflineHost, AStateFileIsReadAsThePlugInReadsIt)
{
    // A saved state edited by hand keeps its stored text length: the plug-in reads at most that
    // much, so a longer text is cut and refused, while a shorter one is read whole. The program
    // says so rather than rendering at the defaults.
    const auto folder = testHome();
    writeWav (folder.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 32);
    ASSERT_EQ (runHost ({ "--set", "DravRozaz=0.8", "--state-out", "saved.bin", "in.wav", "at-0.8.wav" }, folder).exitCode, 0);
    ASSERT_EQ (runHost ({ "--set", "DravRozaz=0.85", "in.wav", "at-0.85.wav" }, folder).exitCode, 0);
    ASSERT_EQ (runHost ({ "in.wav", "defaults.wav" }, folder).exitCode, 0);
    ASSERT_EQ (runHost ({ "--state-out", "defaults.bin", "in.wav", "unused.wav" }, folder).exitCode, 0);

    // The text from byte 8 up to the first zero byte, or empty for a file too short to hold any.
    const auto textOf = [&] (const char* name) {
        juce::MemoryBlock bytes;
        folder.getChildFile (name).loadFileAsData (bytes);
        return bytes.getSize() > 8 ? std::string (static_cast<const char*> (bytes.getData()) + 8) : std::string();
    };
    const auto saved = textOf ("saved.bin");
    // The length the saved file stores, reused for cases whose text changes but whose stored
    // length does not.
    const auto storedLength = juce::uint32 (saved.size());
    // Replaces the value attribute that follows the DravRozaz ID, from just after value=" (seven
    // characters) up to the closing quote, so only the digits change.
    const auto withRozaz = [&] (const std::string& value) {
        const auto at = saved.find ("value=\"", saved.find ("id=\"DravRozaz\""));
        const auto from = at + 7;
        return saved.substr (0, from) + value + saved.substr (saved.find ('"', from));
    };
    // Without the ID, find would give npos and withRozaz could not point at the right attribute.
    ASSERT_NE (saved.find ("id=\"DravRozaz\""), std::string::npos) << saved;
    ASSERT_LT (withRozaz ("0.85").size(), saved.size()) << saved;   // the saved value is written out in full
    const auto root = juce::parseXML (saved);
    ASSERT_NE (root, nullptr);
    const auto tag = root->getTagName().toStdString();
    // A root of the saved state's own name holding only an empty Parameters element.
    const auto noSettings = "<" + tag + "><Parameters/></" + tag + ">";
    const auto atDefaults = textOf ("defaults.bin");
    auto damaged = saved;
    // The root's '<' becomes '[', so the length stays the same but the text no longer parses.
    damaged[damaged.find ("<" + tag)] = '[';   // the same length, no longer XML

    enum class Outcome { renders, refused, warns };
    const struct
    {
        const char* name;
        std::string text;
        juce::uint32 storedLength;
        Outcome outcome;
        const char* expected;   // the render it equals, or what the one line says
        const char* message = "";
    } cases[] = {
        { "as saved", saved, storedLength, Outcome::renders, "at-0.8.wav" },
        { "a newline after the text", saved + std::string (1, '\0') + "\n", storedLength, Outcome::renders, "at-0.8.wav" },
        { "a longer value typed in", withRozaz ("0.8500000000000000000000001"), storedLength, Outcome::refused,
          "its text no longer matches the length stored in its first bytes, as after editing it by hand" },
        { "a shorter value typed in", withRozaz ("0.85"), storedLength, Outcome::renders, "at-0.85.wav" },
        { "a stored length past the end of the file", withRozaz ("0.85"), storedLength + 100000, Outcome::renders, "at-0.85.wav" },
        { "a stored length of 0", saved, 0, Outcome::refused, "the text length stored in its first bytes is 0" },
        { "damaged text", damaged, storedLength, Outcome::refused,
          "is no state of this plug-in: its text is damaged or not the plug-in's" },
        { "no settings", noSettings, juce::uint32 (noSettings.size()), Outcome::warns, "defaults.wav",
          "changes no parameter: it holds no parameter settings" },
        { "settings at the defaults", atDefaults, juce::uint32 (atDefaults.size()), Outcome::warns, "defaults.wav",
          "changes no parameter: its settings are the defaults" },
    };
    // Each case writes state.bin with savedStateChunk from its text and stored length, so the two
    // can disagree. A stored length past the file's end still renders, text longer than the stored
    // length is refused, and a stored length of 0 is refused.
    const auto out = folder.getChildFile ("out.wav");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = savedStateChunk (c.text, c.storedLength);
        ASSERT_TRUE (folder.getChildFile ("state.bin").replaceWithData (bytes.data(), bytes.size()));
        out.deleteFile();

        const auto run = runHost ({ "--state-in", "state.bin", "in.wav", "out.wav" }, folder);
        // A refusal means exit 1 and one line naming the state file's full path and the reason,
        // and no output is written.
        if (c.outcome == Outcome::refused)
        {
            EXPECT_EQ (run.exitCode, 1) << run.output;
            EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
            EXPECT_TRUE (run.output.contains (folder.getChildFile ("state.bin").getFullPathName())) << run.output;
            EXPECT_TRUE (run.output.contains (c.expected)) << run.output;
            EXPECT_FALSE (out.exists());
            continue;
        }
        ASSERT_EQ (run.exitCode, 0) << run.output;
        if (c.outcome == Outcome::warns)
        {
            EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
            EXPECT_TRUE (run.output.contains (c.message)) << run.output;
            // A state without values of its own says nothing about defaults.
            if (juce::String (c.message).contains ("holds no"))
            {
                EXPECT_FALSE (run.output.contains ("default")) << run.output;
            }
        }
        else
        {
            EXPECT_EQ (run.output, "") << run.output;
        }
        // Every render that goes ahead must match its named reference render exactly.
        EXPECT_EQ (maxDifference (readWav (out).audio, readWav (folder.getChildFile (c.expected)).audio), 0.0f);
    }
}

TEST (OfflineHost, AStateFileWhosePresetLocationAloneIsDamagedLoadsItsValues)
{
    const auto folder = testHome();
    writeWav (folder.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 32);
    ASSERT_EQ (runHost ({ "--set", "DravRozaz=0.9", "in.wav", "expected.wav" }, folder).exitCode, 0);
    const auto expected = readWav (folder.getChildFile ("expected.wav"));
    const auto out = folder.getChildFile ("out.wav");
    // Writes the state through stateChunk and deletes any earlier output, so each case's out.wav
    // is its own.
    const auto writeState = [&] (const std::string& text) {
        const auto bytes = stateChunk (text);
        ASSERT_TRUE (folder.getChildFile ("state.bin").replaceWithData (bytes.data(), bytes.size()));
        out.deleteFile();
    };

    // Each entry says whether it should load; those that load must render exactly as --set
    // DravRozaz=0.9 does.
    for (const auto& c : damagedStates())
    {
        SCOPED_TRACE (c.name);
        writeState (c.text);
        const auto run = runHost ({ "--state-in", "state.bin", "in.wav", "out.wav" }, folder);
        if (! c.loads)
        {
            EXPECT_EQ (run.exitCode, 1) << run.output;
            EXPECT_TRUE (run.output.contains ("state.bin is no state of this plug-in")) << run.output;
            EXPECT_FALSE (out.exists());
            continue;
        }
        EXPECT_EQ (run.exitCode, 0) << run.output;
        const auto got = readWav (out);
        EXPECT_EQ (got.audio.getNumSamples(), expected.audio.getNumSamples());
        EXPECT_EQ (maxDifference (got.audio, expected.audio), 0.0f);
    }

    // At the defaults nothing changes, and the program's own look at the state takes it too.
    writeState ("<Dravik PresetLocation=\"/home/&#55296;/x.kv\"><Parameters/></Dravik>");
    const auto run = runHost ({ "--state-in", "state.bin", "in.wav", "out.wav" }, folder);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    // A state with no parameter settings renders, with the warning that it changes no parameter.
    EXPECT_TRUE (run.output.contains ("state.bin changes no parameter")) << run.output;
    EXPECT_TRUE (out.existsAsFile());
}

TEST (OfflineHost, SettingsAreInForceFromTheFirstSample)
{
    // A render equals that of the same file with a second of silence in front, from the end of
    // the silence on: nothing moves from the defaults towards the settings at the start.
    const auto folder = testHome();
    writeWav (folder.getChildFile ("any.wav"), noise (2, 1000, 7), 48000.0, 32);
    // Saves rozaz.bin for the cases that restore a state.
    ASSERT_EQ (runHost ({ "--set", "DravRozaz=1", "--state-out", "rozaz.bin", "any.wav", "any-out.wav" }, folder).exitCode, 0);

    const struct
    {
        double rate;
        int channels;
        juce::StringArray settings;
    } cases[] = { { 44100.0, 1, { "--set", "DravRozaz=1" } },
                  { 44100.0, 2, { "--state-in", "rozaz.bin" } },
                  { 96000.0, 1, { "--state-in", "rozaz.bin", "--set", "InputGain=6" } },
                  { 96000.0, 2, { "--set", "DravRozaz=0.8", "--block", "4096" } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels, " + c.settings.joinIntoString (" "));
        // The noise lasts a fifth of a second and the silence a full second: 8820 and 44100
        // samples at 44.1 kHz.
        const int length = int (c.rate / 5), silence = int (c.rate);
        const auto input = noise (c.channels, length, 11);
        juce::AudioBuffer<float> late (c.channels, silence + length);
        late.clear();
        for (int ch = 0; ch < c.channels; ++ch)
            late.copyFrom (ch, silence, input, ch, 0, length);
        writeWav (folder.getChildFile ("in.wav"), input, c.rate, 32);
        writeWav (folder.getChildFile ("late.wav"), late, c.rate, 32);

        for (const auto* name : { "in", "late" })
        {
            auto arguments = c.settings;
            // Each file renders with the case's settings into name-out.wav.
            arguments.addArray ({ "--force", juce::String (name) + ".wav", juce::String (name) + "-out.wav" });
            const auto run = runHost (arguments, folder);
            ASSERT_EQ (run.exitCode, 0) << run.output;
        }

        const auto now = readWav (folder.getChildFile ("in-out.wav"));
        const auto later = readWav (folder.getChildFile ("late-out.wav"));
        ASSERT_EQ (now.audio.getNumSamples(), length);
        ASSERT_EQ (later.audio.getNumSamples(), silence + length);
        float difference = 0.0f;
        int worst = 0;
        // Compares the short render with the long one from the end of the silence on, keeping the
        // worst sample for the message.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < length; ++i)
                if (const auto d = std::abs (now.audio.getSample (ch, i) - later.audio.getSample (ch, silence + i)); d > difference)
                {
                    difference = d;
                    worst = i;
                }
        // 1e-5 allows float rounding but not a ramp from the defaults towards the settings.
        EXPECT_LT (difference, 1.0e-5f) << "at sample " << worst;
    }
}

TEST (OfflineHost, MistakesAndHostileFilesGetOneLineAndLeaveNoFileBehind)
{
    const auto folder = testHome();
    writeWav (folder.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 32);
    // Three channels, where the plug-in takes one or two.
    writeWav (folder.getChildFile ("three.wav"), noise (3, 2000), 48000.0, 32);
    folder.getChildFile ("text.wav").replaceWithText ("this is not audio\n");
    folder.getChildFile ("empty.bin").create();
    folder.getChildFile ("junk.bin").replaceWithText ("<not a state/>");
    folder.getChildFile ("existing.wav").replaceWithText ("keep me");
    folder.getChildFile ("folder.wav").createDirectory();
    // alias.wav is a link to in.wav, for the case that names the input through a link.
    folder.getChildFile ("in.wav").createSymbolicLink (folder.getChildFile ("alias.wav"), true);

    const auto someAudio = pcm16 (noise (2, 500, 2));
    // Writes a RawWav with the given header fields over 500 frames of 16-bit stereo data, whatever
    // the header says the data holds.
    auto hostile = [&] (const char* name, std::uint16_t tag, std::uint32_t channels, std::uint32_t bits,
                        std::int64_t blockAlign = -1) {
        RawWav wav;
        wav.tag = tag;
        wav.channels = channels;
        wav.bits = bits;
        wav.blockAlign = blockAlign;
        wav.data = someAudio;
        wav.writeTo (folder.getChildFile (name));
    };
    hostile ("mulaw.wav", 7, 2, 8);
    hostile ("alaw.wav", 6, 1, 8);
    // 12 bits with a block align of 4.
    hostile ("12bit.wav", 1, 2, 12, 4);
    hostile ("64float.wav", 3, 1, 64);
    // These channel counts push block align past 16 bits: 65535 × 2 = 131070 is written as 65534,
    // and 32768 × 2 = 65536 as 0. At 8 bits, 32768 channels keep a block align that matches, so
    // that file passes the format check and is refused for its channel count instead.
    hostile ("65535ch.wav", 1, 65535, 16);
    hostile ("32768ch.wav", 1, 32768, 16);
    hostile ("32768ch-8bit.wav", 1, 32768, 8);
    // Zero channels with a block align of 0, and 2 channels of 16 bits with 3 where 4 would match.
    hostile ("zero-ch.wav", 1, 0, 16, 0);
    hostile ("bad-align.wav", 1, 2, 16, 3);
    // Only the 12-byte RIFF/WAVE header, with no chunks.
    folder.getChildFile ("riff-only.wav").replaceWithData ("RIFF\0\0\0\0WAVE", 12);

    // The names before any case; every refused run must leave them exactly so.
    const auto before = fileNamesIn (folder);
    const auto inPath = folder.getChildFile ("in.wav").getFullPathName();

    const struct
    {
        const char* name;
        juce::StringArray arguments;
        const char* message;
        // When set, text the message must not contain, such as "nearest" when no ID is close
        // enough to suggest.
        const char* absent = nullptr;
    } cases[] = {
        { "missing input", { "missing.wav", "out.wav" }, "no such input file" },
        { "not a WAV file", { "text.wav", "out.wav" }, "is not a WAV file" },
        { "header only", { "riff-only.wav", "out.wav" }, "is not a WAV file" },
        { "mu-law", { "mulaw.wav", "out.wav" }, "is in mu-law encoding, which is not supported" },
        { "A-law", { "alaw.wav", "out.wav" }, "is in A-law encoding, which is not supported" },
        { "12-bit", { "12bit.wav", "out.wav" }, "has 12-bit samples, which is not supported" },
        { "64-bit float", { "64float.wav", "out.wav" }, "has 64-bit float samples, which is not supported" },
        { "65,535 channels", { "65535ch.wav", "out.wav" }, "has a broken format chunk (65535 channels" },
        { "32,768 channels", { "32768ch.wav", "out.wav" }, "has a broken format chunk (32768 channels" },
        { "32,768 channels of 8 bits", { "32768ch-8bit.wav", "out.wav" }, "unsupported channel count 32768 (the plug-in takes 1 or 2)" },
        { "no channels", { "zero-ch.wav", "out.wav" }, "broken format chunk" },
        { "frame size off", { "bad-align.wav", "out.wav" }, "broken format chunk" },
        { "three channels", { "three.wav", "out.wav" }, "unsupported channel count 3" },
        { "unknown parameter", { "--set", "DravRozas=1", "in.wav", "out.wav" }, "unknown parameter ID \"DravRozas\" (nearest: DravRozaz; --info" },
        { "unknown parameter, case slipped", { "--set", "inputgain=1", "in.wav", "out.wav" }, "(nearest: InputGain; --info" },
        { "unknown parameter, two letters swapped", { "--set", "InputGian=1", "in.wav", "out.wav" }, "(nearest: InputGain; --info" },
        { "unknown parameter near none", { "--set", "Foo=1", "in.wav", "out.wav" }, "unknown parameter ID \"Foo\" (--info lists them all)", "nearest" },
        { "unknown parameter, three slips", { "--set", "DravRoxyq=1", "in.wav", "out.wav" }, "(--info lists them all)", "nearest" },
        { "value above range", { "--set", "DravRozaz=1.5", "in.wav", "out.wav" }, "out of range" },
        { "value below range", { "--set", "InputGain=-16", "in.wav", "out.wav" }, "out of range" },
        { "value not a number", { "--set", "DravRozaz=lots", "in.wav", "out.wav" }, "not a number" },
        { "missing state file", { "--state-in", "nowhere.bin", "in.wav", "out.wav" }, "cannot read the state file" },
        { "empty state file", { "--state-in", "empty.bin", "in.wav", "out.wav" }, "cannot read the state file" },
        { "state file is a folder", { "--state-in", ".", "in.wav", "out.wav" }, "cannot read the state file" },
        { "state file of junk", { "--state-in", "junk.bin", "in.wav", "out.wav" }, "is no state of this plug-in" },
        { "state file that is audio", { "--state-in", "in.wav", "in.wav", "out.wav" }, "is no state of this plug-in" },
        { "block of zero", { "--block", "0", "in.wav", "out.wav" }, "--block" },
        { "no output folder", { "in.wav", "nowhere/out.wav" }, "no folder for the output file" },
        { "output exists", { "in.wav", "existing.wav" }, "existing.wav exists; give --force to replace it" },
        { "output is the input", { "--force", "in.wav", "in.wav" }, "is the input file" },
        { "output is the input, spelt otherwise", { "--force", "in.wav", "../" + folder.getFileName() + "/./in.wav" }, "is the input file" },
        { "output is the input by its full path", { "--force", "in.wav", inPath }, "is the input file" },
        { "output is a link to the input", { "--force", "in.wav", "alias.wav" }, "is the input file" },
        { "output is a folder", { "--force", "in.wav", "folder.wav" }, "is a folder" },
        { "state out is the input", { "--force", "--state-out", "in.wav", "in.wav", "out.wav" }, "is the input file" },
        { "state out is the output", { "--state-out", "out.wav", "in.wav", "out.wav" }, "are both" },
        { "state out is a folder", { "--force", "--state-out", "folder.wav", "in.wav", "out.wav" }, "is a folder" },
        { "state out exists", { "--state-out", "existing.wav", "in.wav", "out.wav" }, "exists; give --force" },
        { "state out with unknown parameter", { "--state-out", "s.bin", "--set", "X=1", "in.wav", "out.wav" }, "unknown parameter" },
        { "output without input", { "in.wav" }, "give an input and an output" },
        { "info with set", { "--info", "--set", "DravRozaz=1" }, "--set does not go with --info" },
        { "info with files", { "--info", "in.wav", "out.wav" }, "does not go with --info" },
        { "demo with set", { "--set", "DravRozaz=1" }, "--set goes with an input and an output file" },
        { "demo folder with files", { "--demo", "d", "in.wav", "out.wav" }, "are for the demo" },
        { "unknown option", { "--frobnicate" }, "unknown option --frobnicate" },
        { "state out twice", { "--state-out", "a.bin", "--state-out", "b.bin", "in.wav", "out.wav" }, "option --state-out is given twice" },
        { "force twice", { "--force", "--force", "in.wav", "out.wav" }, "option --force is given twice" },
        { "block twice", { "--block", "64", "--block", "128", "in.wav", "out.wav" }, "option --block is given twice" },
        { "plug-in twice", { "--plugin", DRAVIK_AAX_LIBRARY, "--info" }, "option --plugin is given twice" },
        { "demo folder twice", { "--demo", "a", "--out-dir", "b" }, "options --demo and --out-dir are one option, given twice" },
        { "snapshot with files", { "--editor-snapshot", "s.png", "in.wav", "out.wav" }, "a file does not go with --editor-snapshot" },
        { "snapshot with a state in", { "--editor-snapshot", "s.png", "--state-in", "junk.bin" }, "--state-in does not go with --editor-snapshot" },
        { "snapshot with a state out", { "--state-out", "s.bin", "--editor-snapshot", "s.png" }, "--state-out does not go with --editor-snapshot" },
        { "snapshot with --float", { "--editor-snapshot", "s.png", "--float" }, "--float does not go with --editor-snapshot" },
        { "snapshot with --bypass", { "--editor-snapshot", "s.png", "--bypass" }, "--bypass does not go with --editor-snapshot" },
        { "snapshot with --block", { "--editor-snapshot", "s.png", "--block", "64" }, "--block does not go with --editor-snapshot" },
        { "snapshot with --keep-latency", { "--keep-latency", "--editor-snapshot", "s.png" }, "--keep-latency does not go with --editor-snapshot" },
        { "snapshot with --progress", { "--editor-snapshot", "s.png", "--progress" }, "--progress does not go with --editor-snapshot" },
        { "snapshot with a demo folder", { "--editor-snapshot", "s.png", "--demo", "d" }, "--demo does not go with --editor-snapshot" },
    };

    // For each case: a nonzero exit below 128, so not ended by a signal; one line with the
    // program's prefix and the expected text; and no name added to or taken from the folder.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runHost (c.arguments, folder);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_LT (run.exitCode, 128) << "killed by a signal";
        EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
        EXPECT_TRUE (run.output.startsWith ("dravik-offline: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        if (c.absent != nullptr)
        {
            EXPECT_FALSE (run.output.contains (c.absent)) << run.output;
        }
        EXPECT_EQ (fileNamesIn (folder).joinIntoString (" "), before.joinIntoString (" "));
    }
    // The refused replace kept existing.wav, and no case wrote over the input.
    EXPECT_EQ (folder.getChildFile ("existing.wav").loadFileAsString(), "keep me");
    EXPECT_EQ (readWav (folder.getChildFile ("in.wav")).audio.getNumSamples(), 2000);
}

TEST (OfflineHost, SpecialFilesAreRefusedAtOnce)
{
    // A FIFO with no writer would block an ordinary open for good; a device would be read without
    // end. Each is named in one line at once (well under a second on an idle machine; the limit
    // leaves room for a loaded one and still tells a refusal from a hang), and nothing is written.
    const auto folder = testHome();
    writeWav (folder.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 32);
    const auto fifo = folder.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    folder.getChildFile ("folder").createDirectory();
    // Sparse: no disk is spent on it.
    ASSERT_TRUE (folder.getChildFile ("huge.bin").create());
    // 64 MiB set by truncate, so the file reports a large size with no data written.
    ASSERT_EQ (::truncate (folder.getChildFile ("huge.bin").getFullPathName().toRawUTF8(), 64 << 20), 0);
    const auto before = fileNamesIn (folder);

    const struct
    {
        const char* name;
        juce::StringArray arguments;
        juce::String message;
    } cases[] = {
        { "state from a FIFO", { "--state-in", "fifo", "in.wav", "out.wav" },
          "cannot read the state file " + fifo.getFullPathName() + ": it is a FIFO, not a regular file" },
        { "state from /dev/zero", { "--state-in", "/dev/zero", "in.wav", "out.wav" },
          "cannot read the state file /dev/zero: it is a device, not a regular file" },
        { "state from /dev/urandom", { "--state-in", "/dev/urandom", "in.wav", "out.wav" },
          "cannot read the state file /dev/urandom: it is a device, not a regular file" },
        { "state from a folder", { "--state-in", "folder", "in.wav", "out.wav" }, "it is a folder" },
        { "state larger than any", { "--state-in", "huge.bin", "in.wav", "out.wav" }, "it is larger than any state" },
        { "input from a FIFO", { "fifo", "out.wav" }, "the input file " + fifo.getFullPathName() + " is a FIFO, not a regular file" },
        { "input from /dev/zero", { "/dev/zero", "out.wav" }, "the input file /dev/zero is a device, not a regular file" },
        { "input from a folder", { "folder", "out.wav" }, "the input file " + folder.getChildFile ("folder").getFullPathName() + " is a folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A five-second limit: a program blocked on the FIFO would be killed and counted late.
        const auto run = runHost (c.arguments, folder, 5000);
        if (! run.finishedInTime)
        {
            ADD_FAILURE() << "still running after five seconds";
            continue;
        }
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
        EXPECT_TRUE (run.output.startsWith ("dravik-offline: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (fileNamesIn (folder).joinIntoString (" "), before.joinIntoString (" "));
    }
}

TEST (OfflineHost, PrintsTheRegistrationAndWhichParametersChangeTheSound)
{
    // --info needs no files; its output is checked for fixed registration lines and for a table
    // with one row per parameter.
    const auto run = runHost ({ "--info" }, testHome());
    ASSERT_EQ (run.exitCode, 0) << run.output;
    for (const auto* text : { "com.Korvane.DravikFree", "manufacturer:    Korvane", "package name:    \"Dravik-Free\"\n",
                              "0x10001 (1.0.1)", "Dynamics", "meters:        none",
                              "component 1:   mono -> mono, native 'jcbb', offline 'jybb'",
                              "component 2:   stereo -> stereo, native 'jccc', offline 'jycc'" })
        EXPECT_TRUE (run.output.contains (text)) << text << "\n" << run.output;

    // One row per parameter: ID, name, range, default, and a mark on those that change nothing.
    std::map<juce::String, juce::String> rows;
    // A row starts with exactly two spaces, and its key is the first word, the ID; lines indented
    // further are not rows.
    for (const auto& line : lines (run.output))
        if (line.startsWith ("  ") && ! line.startsWith ("   "))
            rows[line.trim().upToFirstOccurrenceOf (" ", false, false)] = line;

    // Parameters expected to affect the audio; every one in the second list must carry the mark
    // "does not change the sound".
    const char* const sounding[] = { "GlobalBypass", "InputGain", "GlobalOutputVolume", "DravRozaz", "MasterBypassID" };
    const char* const silent[] = { "GlobalUISize", "GlobalAB", "DravStereoLink", "DravSoftClip", "DravSolo", "DravStereoMode",
                                   "DravMode", "DravAttack", "DravLowFrequency", "DravHighFrequency", "DravSmoother", "DravMix" };
    for (const auto* id : sounding)
    {
        ASSERT_EQ (rows.count (id), 1u) << id << "\n" << run.output;
        EXPECT_FALSE (rows[id].contains ("does not change the sound")) << rows[id];
    }
    for (const auto* id : silent)
    {
        ASSERT_EQ (rows.count (id), 1u) << id << "\n" << run.output;
        EXPECT_TRUE (rows[id].contains ("does not change the sound")) << rows[id];
    }

    // Columns never run together: the longest name still has two spaces after it.
    EXPECT_TRUE (rows["GlobalOutputVolume"].contains ("GlobalOutputVolume  GlobalOutputVolume  -15 to 15")) << rows["GlobalOutputVolume"];
    // DravRozaz's default shows as 0.5 together with its bipolar text, 0 %.
    EXPECT_TRUE (rows["DravRozaz"].contains ("0.5 (0 %)")) << rows["DravRozaz"];

    const auto version = runHost ({ "--version" }, testHome());
    EXPECT_EQ (version.exitCode, 0);
    // --version prints one line, the program's name and version.
    EXPECT_EQ (version.output.trimEnd(), "dravik-offline 1.0.1");
}

TEST (OfflineHost, DemoRendersTheDrumLoopAtSeveralSettings)
{
    // --demo writes into the named folder: the dry input and one render for each DravRozaz
    // setting.
    const auto run = runHost ({ "--demo", "demo" }, testHome());
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto folder = testHome().getChildFile ("demo");
    const auto dry = readWav (folder.getChildFile ("demo-input.wav"));
    ASSERT_EQ (dry.audio.getNumChannels(), 2);

    // Crest factor: the largest absolute sample over the RMS of every sample of every channel.
    auto crest = [] (const juce::AudioBuffer<float>& audio) {
        double sum = 0.0;
        float peak = 0.0f;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                peak = juce::jmax (peak, std::abs (audio.getSample (ch, i)));
                sum += audio.getSample (ch, i) * audio.getSample (ch, i);
            }
        return peak / std::sqrt (sum / (audio.getNumChannels() * audio.getNumSamples()));
    };

    std::vector<double> crests;
    for (const auto* setting : { "0.00", "0.50", "1.00" })
    {
        const auto name = juce::String ("demo-rozaz-") + setting + ".wav";
        const auto wet = readWav (folder.getChildFile (name));
        ASSERT_EQ (wet.audio.getNumSamples(), dry.audio.getNumSamples()) << name;
        crests.push_back (crest (wet.audio));
        EXPECT_TRUE (run.output.contains (name)) << run.output;
    }
    // Crest factor must rise with the setting: 0.00 below 0.50, and 1.00 above 0.50.
    EXPECT_LT (crests[0], crests[1]);
    EXPECT_GT (crests[2], crests[1]);
    EXPECT_TRUE (run.output.contains ("latency"));
    // The table includes the latency, 61 samples.
    EXPECT_TRUE (run.output.contains (" 61\n")) << run.output;

    // A peak over full scale is marked (Rozaz 1 lifts the loop's transients past 0 dBFS).
    for (const auto& line : lines (run.output))
    {
        if (line.contains ("demo-rozaz-"))
        {
            // Only the 1.00 render's line carries the mark for a peak above full scale.
            EXPECT_EQ (line.contains (" *"), line.contains ("demo-rozaz-1.00")) << line;
        }
    }
    EXPECT_TRUE (run.output.contains ("* peak above full scale")) << run.output;
}

TEST (OfflineHost, EditorSnapshotPaintsThePanelAtEveryGuiSizeWithoutADisplay)
{
    // Snapshots go in a folder of their own under testConfigHome.
    const auto folder = testConfigHome().getChildFile ("snapshots");
    ASSERT_TRUE (folder.createDirectory());

    // The editor is drawn off-screen: the program gets no display at all.
    struct NoDisplay
    {
        // Unsets DISPLAY for the object's life and sets it back afterwards if it held text; an
        // empty or missing DISPLAY stays unset.
        NoDisplay() { unsetenv ("DISPLAY"); }
        ~NoDisplay()
        {
            if (display.isNotEmpty())
                setenv ("DISPLAY", display.toRawUTF8(), 1);
        }
        // Read when the object is built, before the constructor body unsets it, since members are
        // initialised first.
        const juce::String display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    };
    // Held in an optional so it can be reset, restoring DISPLAY, before the error cases at the
    // end.
    std::optional<NoDisplay> noDisplay (std::in_place);

    const struct
    {
        const char* size;   // the GlobalUISize choice, none for the default
        int width, height;
        // The size is 383 × 444 scaled and truncated: 0.8 gives 306.4 × 355.2, so 306 × 355; 1.25
        // gives 478.75 × 555, so 478 × 555; 1.5 gives 574.5 × 666, so 574 × 666. Choice 1 matches
        // the default.
        float scale;
    } cases[] = { { nullptr, 383, 444, 1.0f }, { "0", 306, 355, 0.8f }, { "1", 383, 444, 1.0f },
                  { "2", 478, 555, 1.25f }, { "3", 574, 666, 1.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size != nullptr ? c.size : "default");
        const auto png = folder.getChildFile ("editor.png");
        png.deleteFile();
        juce::StringArray arguments { "--editor-snapshot", "editor.png" };
        if (c.size != nullptr)
            arguments.addArray ({ "--set", juce::String ("GlobalUISize=") + c.size });

        const auto run = runHost (arguments, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.isEmpty()) << run.output;

        const auto image = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);

        // A probe on the Rozaz knob's gold arc (left of its centre, at 0 %), in design
        // coordinates scaled to the size.
        const auto probe = image.getPixelAt (juce::roundToInt (125.0f * c.scale), juce::roundToInt (158.0f * c.scale));
        EXPECT_EQ (probe.getARGB(), 0xffbfa575u) << probe.toDisplayString (true);
    }

    noDisplay.reset();

    // These two run with DISPLAY restored: a missing folder and a GlobalUISize past the last
    // choice are each refused with exit 1.
    const auto bad = runHost ({ "--editor-snapshot", "no-such-folder/editor.png" }, folder);
    EXPECT_EQ (bad.exitCode, 1);
    EXPECT_TRUE (bad.output.contains ("no folder")) << bad.output;
    const auto badSize = runHost ({ "--force", "--editor-snapshot", "editor.png", "--set", "GlobalUISize=9" }, folder);
    EXPECT_EQ (badSize.exitCode, 1);
    EXPECT_TRUE (badSize.output.contains ("out of range")) << badSize.output;
}

namespace
{
// What stands at a path, to tell that a refused run left it as it was.
struct Entry
{
    // What lstat reports: type bits, the device a node stands for, the inode, and a link's target.
    // A replacement under the same name would show as a new inode or type.
    bool exists = false;
    mode_t type = 0;
    dev_t device = 0;
    ino_t inode = 0;
    juce::String linksTo;

    bool operator== (const Entry& other) const
    {
        return exists == other.exists && type == other.type && device == other.device && inode == other.inode
            && linksTo == other.linksTo;
    }
};

Entry entryAt (const juce::File& file)
{
    Entry entry;
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return entry;
    entry.exists = true;
    entry.type = info.st_mode & S_IFMT;
    // st_rdev has meaning only for a device node; comparing it catches a node swapped for another
    // device.
    entry.device = info.st_rdev;
    entry.inode = info.st_ino;
    if (S_ISLNK (info.st_mode))
        entry.linksTo = file.getLinkedTarget().getFullPathName();
    return entry;
}

struct SpecialKind
{
    // A kind of file that is not a regular file: its name, which also names its test folder, how
    // to make one at a path, and text the refusal must contain.
    const char* name;
    std::function<bool (const juce::File&)> make;
    const char* message;
};

// Every command that writes a file, pointed at something that is no regular file: each is
// refused in one line, --force or not, and the thing stays as it was.
void expectNeverReplaced (const SpecialKind& kind)
{
    SCOPED_TRACE (kind.name);
    // Each kind gets its own folder, so kinds do not see each other's leftovers.
    const auto folder = testHome().getChildFile (kind.name);
    ASSERT_TRUE (folder.getChildFile ("demo").createDirectory());
    writeWav (folder.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 32);
    const auto target = folder.getChildFile ("target");
    const auto demoTarget = folder.getChildFile ("demo/demo-rozaz-0.50.wav");
    ASSERT_TRUE (kind.make (target));
    // Both the plain output target and one of the demo's output names are made into this kind of
    // file.
    ASSERT_TRUE (kind.make (demoTarget));
    const auto before = entryAt (target), demoBefore = entryAt (demoTarget);
    const auto names = fileNamesIn (folder), demoNames = fileNamesIn (folder.getChildFile ("demo"));

    // Render and state-out, each with and without --force, plus the snapshot and the demo with
    // --force. The demo meets its special file inside the demo folder.
    const juce::StringArray commands[] = { { "in.wav", "target" },
                                           { "--force", "in.wav", "target" },
                                           { "--state-out", "target", "in.wav", "out.wav" },
                                           { "--force", "--state-out", "target", "in.wav", "out.wav" },
                                           { "--force", "--editor-snapshot", "target" },
                                           { "--force", "--demo", "demo" } };
    for (const auto& command : commands)
    {
        SCOPED_TRACE (command.joinIntoString (" "));
        // Twenty seconds: opening a FIFO to write blocks until a reader comes, and the limit turns
        // such a hang into a failure.
        const auto run = runHost (command, folder, 20000);
        ASSERT_TRUE (run.finishedInTime);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
        EXPECT_TRUE (run.output.startsWith ("dravik-offline: ") && run.output.contains (kind.message)) << run.output;
        // The same type, device and inode: the special file was neither replaced nor written
        // through.
        EXPECT_TRUE (entryAt (target) == before);
        EXPECT_TRUE (entryAt (demoTarget) == demoBefore);
        EXPECT_EQ (fileNamesIn (folder), names);
        EXPECT_EQ (fileNamesIn (folder.getChildFile ("demo")), demoNames);
    }
}

bool makeFifo (const juce::File& file) { return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; }

bool linkTo (const juce::File& file, const std::function<bool (const juce::File&)>& make)
{
    // The real object sits next to the link under a hidden name, which fileNamesIn leaves out, and
    // the link points to it by full path.
    const auto real = file.getSiblingFile ("." + file.getFileName() + ".real");
    return make (real) && file.getFullPathName() != real.getFullPathName()
        && ::symlink (real.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
}
} // namespace

TEST (OfflineHost, FoldersFifosAndSocketsAreNeverReplaced)
{
    const auto makeFolder = [] (const juce::File& file) { return file.createDirectory().wasOk(); };

    const SpecialKind kinds[] = {
        { "fifo", makeFifo, "is a FIFO, not a regular file; only a regular file is ever replaced" },
        { "socket", makeSocket, "is a socket, not a regular file" },
        { "folder", makeFolder, "is a folder" },
        { "link-to-fifo", [] (const juce::File& f) { return linkTo (f, makeFifo); }, "is a link to a FIFO, not a regular file" },
        { "link-to-folder", [&] (const juce::File& f) { return linkTo (f, makeFolder); }, "is a link to a folder" },
    };
    for (const auto& kind : kinds)
        expectNeverReplaced (kind);
}

TEST (OfflineHost, DeviceNodesAreNeverReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node takes root; run as root to cover it (FIFOs and sockets are covered anyway)";

    // The null device's numbers: harmless whatever reaches it.
    const auto makeNode = [] (const juce::File& file) {
        return ::mknod (file.getFullPathName().toRawUTF8(), S_IFCHR | 0600, makedev (1, 3)) == 0;
    };
    const SpecialKind kinds[] = {
        { "device", makeNode, "is a device, not a regular file; only a regular file is ever replaced" },
        { "link-to-device", [&] (const juce::File& f) { return linkTo (f, makeNode); }, "is a link to a device" },
    };
    for (const auto& kind : kinds)
        expectNeverReplaced (kind);
}

TEST (OfflineHost, DemoAndSnapshotReplaceAFileOnlyWithForce)
{
    const auto folder = testHome();
    ASSERT_TRUE (folder.getChildFile ("demo").createDirectory());
    // One of the demo's output names, made to exist before the run.
    const auto demoFile = folder.getChildFile ("demo/demo-rozaz-0.50.wav");
    const auto image = folder.getChildFile ("editor.png");

    const struct
    {
        juce::StringArray arguments;
        juce::File kept;
    } cases[] = { { { "--demo", "demo" }, demoFile }, { { "--editor-snapshot", "editor.png" }, image } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        // The file to keep is reset before each case.
        c.kept.replaceWithText ("keep me");
        const auto names = fileNamesIn (folder), demoNames = fileNamesIn (folder.getChildFile ("demo"));

        // Refused before anything is written: the demo's other files are not made either.
        auto run = runHost (c.arguments, folder);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
        EXPECT_TRUE (run.output.contains (c.kept.getFullPathName() + " exists; give --force to replace it")) << run.output;
        EXPECT_EQ (c.kept.loadFileAsString(), "keep me");
        EXPECT_EQ (fileNamesIn (folder), names);
        EXPECT_EQ (fileNamesIn (folder.getChildFile ("demo")), demoNames);

        auto forced = c.arguments;
        forced.insert (0, "--force");
        run = runHost (forced, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // When forced, the placeholder is replaced by real output of more than 1000 bytes.
        EXPECT_GT (c.kept.getSize(), 1000);
    }
    // After the forced demo the folder holds six files: the input and the five settings.
    EXPECT_EQ (fileNamesIn (folder.getChildFile ("demo")).size(), 6);
}

TEST (OfflineHost, ALinkIsReplacedItselfAndNeverWrittenThrough)
{
    const auto folder = testHome();
    writeWav (folder.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 32);
    folder.getChildFile ("real.wav").replaceWithText ("linked");
    // Both links have relative targets; dangling.wav leads to a file that does not exist.
    ASSERT_EQ (::symlink ("real.wav", folder.getChildFile ("link.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("nowhere.wav", folder.getChildFile ("dangling.wav").getFullPathName().toRawUTF8()), 0);

    for (const auto* name : { "link.wav", "dangling.wav" })
    {
        SCOPED_TRACE (name);
        const auto link = folder.getChildFile (name);
        // A link counts as a file that is there, wherever it leads.
        auto run = runHost ({ "in.wav", name }, folder);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.output.contains (link.getFullPathName() + " exists; give --force")) << run.output;
        EXPECT_TRUE (link.isSymbolicLink());

        run = runHost ({ "--force", "in.wav", name }, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // --force replaces the link itself with a regular file, so real.wav keeps its text and
        // nowhere.wav is never made.
        EXPECT_FALSE (link.isSymbolicLink());
        EXPECT_EQ (readWav (link).audio.getNumSamples(), 2000);
    }
    EXPECT_EQ (folder.getChildFile ("real.wav").loadFileAsString(), "linked");
    EXPECT_FALSE (folder.getChildFile ("nowhere.wav").exists());
}

namespace
{
// One failing command: its arguments after the launcher, the file its message names and the reason
// text.
struct FailedWrite
{
    const char* name;
    juce::StringArray arguments;
    juce::File named;    // the file the message names
    juce::String reason;
};

// Runs each case through the launcher with a one-minute limit. Each must exit 1 with one line
// naming the file and the reason, and must not mention a .partial name. Every watched folder's
// listing must stay as it was.
void expectFailedWrites (const juce::StringArray& launcher, const juce::File& folder, const std::vector<FailedWrite>& cases,
                         const std::vector<juce::File>& watched)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<juce::StringArray> before;
        for (const auto& f : watched)
            before.push_back (allNamesIn (f));

        auto command = launcher;
        command.addArray (c.arguments);
        const auto run = runCommand (command, folder, 60000);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
        EXPECT_TRUE (run.output.contains ("cannot write " + c.named.getFullPathName() + ": " + c.reason)) << run.output;
        EXPECT_FALSE (run.output.contains (".partial")) << run.output;
        for (size_t i = 0; i < watched.size(); ++i)
            EXPECT_EQ (allNamesIn (watched[i]).joinIntoString (" "), before[i].joinIntoString (" ")) << watched[i].getFullPathName();
    }
}
} // namespace

TEST (OfflineHost, AFailedWriteNamesTheFileAndTheReason)
{
    // A limit on file size fails every write past a few kilobytes part way, as a full disk does.
    // A folder of its own: the home gets the desktop's caches.
    const auto folder = testHome().getChildFile ("work");
    ASSERT_TRUE (folder.createDirectory());
    writeWav (folder.getChildFile ("in.wav"), noise (2, 48000), 48000.0, 32);
    ASSERT_TRUE (folder.getChildFile ("demo").createDirectory());
    // sh -c gives its script the next argument as $0 and the rest as $@, so exec starts the host
    // with its own arguments. trap '' XFSZ ignores the file-size signal, so a write past the limit
    // fails with EFBIG instead of killing the program.
    const juce::StringArray limited { "/bin/sh", "-c", "trap '' XFSZ; ulimit -f 16 && exec \"$0\" \"$@\"", DRAVIK_OFFLINE_HOST,
                                      "--plugin", DRAVIK_AAX_LIBRARY };
    // The expected reason is the system's text for EFBIG in lower case.
    const auto tooLarge = juce::String (std::strerror (EFBIG)).toLowerCase();
    // In the demo case the first file, demo-input.wav, is the one named; nothing new may stay in
    // work or demo.
    expectFailedWrites (limited, folder,
                        { { "render", { "in.wav", "out.wav" }, folder.getChildFile ("out.wav"), tooLarge },
                          { "demo", { "--demo", "demo" }, folder.getChildFile ("demo/demo-input.wav"), tooLarge },
                          { "snapshot", { "--editor-snapshot", "editor.png" }, folder.getChildFile ("editor.png"), tooLarge } },
                        { folder, folder.getChildFile ("demo") });
}

TEST (OfflineHost, AFullDiskAndAReadOnlyFolderAreNamedWithTheOutput)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small or a read-only file system takes root (a failing write is covered by the file size limit)";

    // Detaches the mount lazily when the scope ends, even after a failed assertion, so no tmpfs
    // stays mounted inside the test home.
    struct Mount
    {
        juce::File at;
        bool mounted = false;
        ~Mount()
        {
            if (mounted)
                ::umount2 (at.getFullPathName().toRawUTF8(), MNT_DETACH);
        }
    };
    const auto folder = testHome().getChildFile ("work");
    ASSERT_TRUE (folder.createDirectory());
    writeWav (folder.getChildFile ("in.wav"), noise (2, 48000), 48000.0, 32);
    Mount full { folder.getChildFile ("full") }, readOnly { folder.getChildFile ("read-only") };
    ASSERT_TRUE (full.at.createDirectory() && readOnly.at.createDirectory());
    // A 256 KiB tmpfs to fill and a read-only one; if either fails to mount, the test is skipped.
    full.mounted = ::mount ("tmpfs", full.at.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=256k") == 0;
    readOnly.mounted = ::mount ("tmpfs", readOnly.at.getFullPathName().toRawUTF8(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (! full.mounted || ! readOnly.mounted)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror (errno);

    // Filled to the last byte.
    {
        const int fd = ::open (full.at.getChildFile ("filler").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE (fd, 0);
        const std::vector<char> block (4096, 'x');
        // Writes 4 KiB blocks until a write stores nothing or fails, leaving the file system full.
        while (::write (fd, block.data(), block.size()) > 0) {}
        ::close (fd);
    }

    const auto noSpace = juce::String (std::strerror (ENOSPC)).toLowerCase();
    const auto readOnlyText = juce::String (std::strerror (EROFS)).toLowerCase();
    const juce::StringArray host { DRAVIK_OFFLINE_HOST, "--plugin", DRAVIK_AAX_LIBRARY };
    // Every kind of output into each mount: the full-disk cases name the file in full/ with the
    // ENOSPC text, and the read-only ones with the EROFS text.
    expectFailedWrites (host, folder,
                        { { "render onto a full disk", { "in.wav", "full/out.wav" }, full.at.getChildFile ("out.wav"), noSpace },
                          { "state onto a full disk", { "--state-out", "full/state.bin", "in.wav", "out.wav" },
                            full.at.getChildFile ("state.bin"), noSpace },
                          { "demo onto a full disk", { "--demo", "full" }, full.at.getChildFile ("demo-input.wav"), noSpace },
                          { "snapshot onto a full disk", { "--editor-snapshot", "full/editor.png" }, full.at.getChildFile ("editor.png"), noSpace },
                          { "render into a read-only folder", { "in.wav", "read-only/out.wav" }, readOnly.at.getChildFile ("out.wav"), readOnlyText },
                          { "snapshot into a read-only folder", { "--editor-snapshot", "read-only/editor.png" },
                            readOnly.at.getChildFile ("editor.png"), readOnlyText } },
                        { folder, full.at, readOnly.at });

    // A demo folder that cannot be made is named with the reason too.
    const auto run = runHost ({ "--demo", "read-only/demo" }, folder);
    EXPECT_EQ (run.exitCode, 1);
    // A demo folder under the read-only mount cannot be created, and the message names it with the
    // EROFS text.
    EXPECT_TRUE (run.output.contains ("cannot create the folder " + readOnly.at.getChildFile ("demo").getFullPathName() + ": "
                                      + readOnlyText)) << run.output;
}

TEST (OfflineHost, SampleRatesOutsideEightTo768KilohertzAreRefusedAtOnce)
{
    const auto folder = testHome();
    RawWav wav;
    wav.data = pcm16 (noise (2, 2000, 6));

    // Rates just outside 8000 and 768000, one at 2^31, which would be negative read as a signed
    // 32-bit int, and one near the 32-bit top.
    for (const std::uint32_t rate : { 1u, 7999u, 768001u, 2147483648u, 4000000000u })
    {
        SCOPED_TRACE (rate);
        wav.rate = rate;
        wav.writeTo (folder.getChildFile ("in.wav"));
        const auto run = runHost ({ "in.wav", "out.wav" }, folder, 5000);
        ASSERT_TRUE (run.finishedInTime);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
        // The rate is turned into text through int64, so 2147483648 shows as written.
        EXPECT_TRUE (run.output.contains ("says its sample rate is " + juce::String (juce::int64 (rate))
                                          + " Hz; the program takes 8000 to 768000 Hz")) << run.output;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }

    // The two limits themselves are accepted and kept in the output.
    for (const std::uint32_t rate : { 8000u, 768000u })
    {
        SCOPED_TRACE (rate);
        wav.rate = rate;
        wav.writeTo (folder.getChildFile ("in.wav"));
        const auto run = runHost ({ "--force", "in.wav", "out.wav" }, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (readWav (folder.getChildFile ("out.wav")).rate, double (rate));
    }
}

TEST (OfflineHost, AnOutputNotNamedWavGetsAWarning)
{
    const auto folder = testHome();
    writeWav (folder.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 32);
    const struct
    {
        const char* name;
        // The extension check ignores case: OUT.WAV and take.Wav pass with no warning, while
        // .wav.txt and a bare name warn.
        bool warned;
    } cases[] = { { "out.mp3", true }, { "outfile", true }, { "out.wav.txt", true }, { "OUT.WAV", false }, { "take.Wav", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runHost ({ "in.wav", c.name }, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // A warned name is still written as WAV.
        EXPECT_EQ (readWav (folder.getChildFile (c.name)).audio.getNumSamples(), 2000);
        if (c.warned)
        {
            EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
            EXPECT_TRUE (run.output.startsWith ("dravik-offline: warning: the output file " + folder.getChildFile (c.name).getFullPathName()
                                                + " does not end in .wav")) << run.output;
        }
        else
            EXPECT_EQ (run.output, "");
    }
}

TEST (OfflineHost, APlugInPathThatIsNoLibraryIsNamedAsSuch)
{
    const auto folder = testHome();
    folder.getChildFile ("text.wav").replaceWithText ("this is not a library\n");
    ASSERT_TRUE (folder.getChildFile ("lib.so").createDirectory());
    ASSERT_EQ (::mkfifo (folder.getChildFile ("fifo.so").getFullPathName().toRawUTF8(), 0600), 0);
    const auto text = folder.getChildFile ("text.wav").getFullPathName();

    const struct
    {
        const char* given;
        juce::String message;
    } cases[] = {
        // A bare name is a file here, not a name for the loader to search its path with.
        { "text.wav", text + " is not a loadable plug-in library (" },
        { "./text.wav", text + " is not a loadable plug-in library (" },
        { "missing.so", "no plug-in library at " + folder.getChildFile ("missing.so").getFullPathName() },
        { "lib.so", "the plug-in library " + folder.getChildFile ("lib.so").getFullPathName() + " is a folder" },
        { "fifo.so", "the plug-in library " + folder.getChildFile ("fifo.so").getFullPathName() + " is a FIFO" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given);
        // runCommand is used directly because runHost would add this build's --plugin first.
        const auto run = runCommand ({ DRAVIK_OFFLINE_HOST, "--plugin", c.given, "--info" }, folder, 5000);
        ASSERT_TRUE (run.finishedInTime);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // The loader's reason is given, and it is not that the file is missing.
        EXPECT_FALSE (run.output.contains ("No such file")) << run.output;
    }

   #if defined(DRAVIK_LV2_LIBRARY) && defined(DRAVIK_VST3_LIBRARY)
    // The installed plug-ins, library or bundle folder, are named as such, with the library to give.
    const juce::File lv2 (DRAVIK_LV2_LIBRARY), vst3 (DRAVIK_VST3_LIBRARY);
    const struct
    {
        juce::File given;
        const char* format;
    } installed[] = { { lv2, "LV2" }, { lv2.getParentDirectory(), "LV2" }, { vst3, "VST3" },
                      { vst3.getParentDirectory().getParentDirectory().getParentDirectory(), "VST3" } };
    for (const auto& c : installed)
    {
        SCOPED_TRACE (c.given.getFullPathName());
        // Each installed form, a library or a bundle folder above it, is refused in one line that
        // names the library to give with --plugin.
        const auto run = runCommand ({ DRAVIK_OFFLINE_HOST, "--plugin", c.given.getFullPathName(), "--info" }, folder, 20000);
        ASSERT_TRUE (run.finishedInTime);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
        EXPECT_TRUE (run.output.contains (c.given.getFullPathName() + " is the installed " + c.format
                                          + " plug-in, for hosts, not the library this program loads; give --plugin"))
            << run.output;
        EXPECT_TRUE (run.output.contains (juce::String (DRAVIK_AAX_LIBRARY) + ")")) << run.output;
        EXPECT_FALSE (run.output.contains ("exports no")) << run.output;
    }
   #endif

    // Help says which library is loaded without --plugin: this build's, by its full path.
    const auto help = runCommand ({ DRAVIK_OFFLINE_HOST, "--help" }, folder);
    EXPECT_EQ (help.exitCode, 0);
    // The help text names this build's library path at the end of a line.
    EXPECT_TRUE (help.output.contains (juce::String (DRAVIK_AAX_LIBRARY) + "\n")) << help.output;
}

TEST (OfflineHost, ASignalReplacesNothingAndLeavesNoTemporaryFile)
{
    // Three minutes of stereo float to write: long enough that a watch catches the program at it.
    const auto folder = testHome().getChildFile ("work");
    const auto demo = folder.getChildFile ("demo");
    ASSERT_TRUE (demo.createDirectory());
    // Three minutes of 48 kHz stereo noise written as 16-bit; with --float the output is larger
    // still.
    writeWav (folder.getChildFile ("long.wav"), noise (2, 48000 * 180, 8), 48000.0, 16);
    const auto out = folder.getChildFile ("out.wav"), state = folder.getChildFile ("state.bin");
    std::vector<juce::File> olds { out, state };
    // Every file a run could replace, including all six demo outputs, gets known text first.
    for (const auto* name : { "demo-input.wav", "demo-rozaz-0.00.wav", "demo-rozaz-0.25.wav", "demo-rozaz-0.50.wav",
                              "demo-rozaz-0.75.wav", "demo-rozaz-1.00.wav" })
        olds.push_back (demo.getChildFile (name));

    const juce::StringArray render { "--force", "--bypass", "--float", "long.wav", "out.wav" };
    const juce::StringArray renderWithState { "--force", "--bypass", "--float", "--state-out", "state.bin", "long.wav", "out.wav" };
    const struct
    {
        int signal;
        const char* name;
        juce::StringArray arguments;
        juce::File watched;
        const char* sendAt;   // when a hidden name starting so appears there; none: once the render shows progress
    } cases[] = {
        { SIGINT, "SIGINT", renderWithState, folder, ".out.wav." },
        { SIGTERM, "SIGTERM", render, folder, ".out.wav." },
        { SIGHUP, "SIGHUP", renderWithState, folder, ".out.wav." },
        { SIGTERM, "SIGTERM", { "--force", "--bypass", "--progress", "long.wav", "out.wav" }, folder, nullptr },
        // The demo's first files are written by then.
        { SIGINT, "SIGINT", { "--force", "--demo", "demo" }, demo, ".demo-rozaz-0.50.wav." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " at " + (c.sendAt != nullptr ? c.sendAt : "progress") + ": "
                      + c.arguments.joinIntoString (" "));
        for (const auto& file : olds)
            ASSERT_TRUE (file.replaceWithText ("old " + file.getFileName()));
        const auto names = allNamesIn (folder), demoNames = allNamesIn (demo);

        bool sent = false;
        // The watch sends the signal once. In the progress case that is when the output shows a
        // percent sign; otherwise it is when a hidden name with the given start and .partial at
        // its end appears in the watched folder. The run's limit is two minutes.
        const auto run = runHost (c.arguments, folder, 120000, [&] (pid_t pid, const juce::String& output) {
            if (sent)
                return;
            if (c.sendAt == nullptr)
                sent = output.contains ("%");
            else
                for (const auto& name : allNamesIn (c.watched))
                    sent = sent || (name.startsWith (c.sendAt) && name.endsWith (".partial"));
            if (sent)
                kill (pid, c.signal);
        });
        // The signal must have been sent; otherwise the run finished before the watch found its
        // moment.
        ASSERT_TRUE (sent) << run.output;
        // runCommand adds a line of its own when a signal ends a program, so the checks below pass
        // only if the program exits with status 128 plus the signal itself, its line last.
        EXPECT_EQ (run.exitCode, 128 + c.signal) << run.output;
        // One line of the program's own, the last (the demo's table and the progress bar come before).
        const auto said = "dravik-offline: interrupted (" + juce::String (c.name) + "); nothing was replaced\n";
        EXPECT_TRUE (run.output == said || run.output.endsWith ("\n" + said)) << run.output;
        // The program's prefix appears once, so no other message of its own came first.
        EXPECT_EQ (run.output.indexOf ("dravik-offline:"), run.output.lastIndexOf ("dravik-offline:")) << run.output;
        // Stopped where it was: the render did not run on to its end first.
        EXPECT_FALSE (run.output.contains ("100%")) << run.output;
        // Every old file keeps its text, and no name was added or removed.
        for (const auto& file : olds)
            EXPECT_EQ (file.loadFileAsString(), "old " + file.getFileName());
        EXPECT_EQ (allNamesIn (folder).joinIntoString (" "), names.joinIntoString (" "));
        EXPECT_EQ (allNamesIn (demo).joinIntoString (" "), demoNames.joinIntoString (" "));
    }
}

TEST (OfflineHost, ANameThatIsNotUtf8IsRefusedBeforeAnythingIsTouched)
{
    // JUCE reads the overlong C0 AF as '/': unchecked, "zz<C0 AF>..<C0 AF>..<C0 AF>VICTIM.wav" in
    // a sub-folder was the file VICTIM.wav one folder up.
    const auto home = testHome().getFullPathName().toStdString();
    const auto sub = home + "/sub";
    ASSERT_TRUE (juce::File (sub + "/x").createDirectory());
    writeWav (juce::File (sub + "/in.wav"), noise (2, 2000), 48000.0, 32);
    writeWav (juce::File (sub + "/x/in.wav"), noise (2, 2000), 48000.0, 32);
    // Makes x/state.bin, the file the state-in case's name would reach if its overlong pair were
    // read as '/'.
    ASSERT_EQ (runHost ({ "--state-out", "x/state.bin", "in.wav", "first.wav" }, juce::File (sub)).exitCode, 0);
    // VICTIM.wav one folder above sub is the file the first case's name would reach if read the
    // same way.
    ASSERT_TRUE (juce::File (home + "/VICTIM.wav").replaceWithText ("keep me"));

    const std::string overlongSlash = "\xC0\xAF";
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        { "output leading up and out", { "--force", "in.wav", "zz" + overlongSlash + ".." + overlongSlash + ".." + overlongSlash + "VICTIM.wav" },
          R"(the output file name "zz\xC0\xAF..\xC0\xAF..\xC0\xAFVICTIM.wav" is not valid UTF-8)" },
        { "output at the root", { "in.wav", overlongSlash + "x.wav" }, R"(the output file name "\xC0\xAFx.wav" is not valid UTF-8)" },
        { "input in a folder", { "x" + overlongSlash + "in.wav", "out.wav" }, R"(the input file name "x\xC0\xAFin.wav" is not valid UTF-8)" },
        { "state in", { "--state-in", "x" + overlongSlash + "state.bin", "in.wav", "out.wav" }, R"(the --state-in file name "x\xC0\xAFstate.bin")" },
        { "state out, a surrogate", { "--state-out", "s\xED\xA0\x80.bin", "in.wav", "out.wav" }, R"(the --state-out file name "s\xED\xA0\x80.bin")" },
        { "demo folder, a lone continuation byte", { "--demo", "d\x80" }, R"(the --demo folder name "d\x80")" },
        { "demo folder by its other name, a cut sequence", { "--out-dir", "d\xE2\x82" }, R"(the --out-dir folder name "d\xE2\x82")" },
        { "snapshot", { "--editor-snapshot", "p" + overlongSlash + ".png" }, R"(the --editor-snapshot file name "p\xC0\xAF.png")" },
        { "plug-in, a byte never in UTF-8", { "--plugin", "lib\xFF.so", "--info" }, R"(the --plugin library name "lib\xFF.so")" },
        { "a control character shown too", { "in.wav", "a\nb\xC0\xAF.wav" }, R"(the output file name "a\x0Ab\xC0\xAF.wav")" },
    };

    // The root, home, sub and sub/x are listed as raw bytes before and after each case, and none
    // may change.
    const std::vector<std::string> watched { "/", home, sub, sub + "/x" };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::vector<std::string>> before;
        for (const auto& folder : watched)
            before.push_back (rawNamesIn (folder));

        std::vector<std::string> command { DRAVIK_OFFLINE_HOST };
        // A case about --plugin gives its own; every other case gets this build's library first.
        if (c.arguments.front() != "--plugin")
            command.insert (command.end(), { "--plugin", DRAVIK_AAX_LIBRARY });
        command.insert (command.end(), c.arguments.begin(), c.arguments.end());
        // SpawnArguments passes the strings as bytes, so the invalid sequences reach the program
        // unchanged; sub is the working folder.
        const auto run = runCommand (SpawnArguments (command), sub, 20000);
        ASSERT_TRUE (run.finishedInTime);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_LT (run.exitCode, 128) << "killed by a signal";
        EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
        // The message shows each invalid byte, and each control character, as the text \xNN, as in
        // the \x0A for the newline.
        EXPECT_TRUE (run.output.startsWith ("dravik-offline: ") && run.output.contains (c.message)) << run.output;
        for (size_t i = 0; i < watched.size(); ++i)
            EXPECT_EQ (rawNamesIn (watched[i]), before[i]) << watched[i];
    }
    EXPECT_EQ (juce::File (home + "/VICTIM.wav").loadFileAsString(), "keep me");
}

TEST (OfflineHost, ValidNamesWorkAndAWorkingFolderThatIsNotUtf8NeedsFullPaths)
{
    // Non-ASCII names, from two to four bytes a character, work as any other.
    const auto home = testHome();
    const auto folder = home.getChildFile (juce::CharPointer_UTF8 ("\xC3\x9C" "bung"));
    ASSERT_TRUE (folder.createDirectory());
    const juce::String input (juce::CharPointer_UTF8 ("dr\xC3\xB6hn \xE2\x9C\x93 \xF0\x9F\xA5\x81.wav"));
    const juce::String state (juce::CharPointer_UTF8 ("zustand \xC3\xA9.bin"));
    writeWav (folder.getChildFile (input), noise (2, 2000), 48000.0, 32);
    // Relative non-ASCII names for state out, input and output, then a restore from that state
    // into another such name.
    auto run = runHost ({ "--set", "DravRozaz=0.8", "--state-out", state, input, juce::CharPointer_UTF8 ("sortie \xC3\xA9.wav") }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    run = runHost ({ "--state-in", state, input, juce::CharPointer_UTF8 ("\xE5\x87\xBA.wav") }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readWav (folder.getChildFile (juce::CharPointer_UTF8 ("\xE5\x87\xBA.wav"))).audio.getNumSamples(), 2000);
    EXPECT_EQ (readWav (folder.getChildFile (juce::CharPointer_UTF8 ("sortie \xC3\xA9.wav"))).audio.getNumSamples(), 2000);

    // Run from a folder whose path JUCE would read as its parent: a relative name is refused,
    // full paths still work.
    const auto odd = home.getFullPathName().toStdString() + "/w\xC0\xAF..";
    ASSERT_EQ (::mkdir (odd.c_str(), 0700), 0);
    writeWav (home.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 32);
    const auto before = rawNamesIn (home.getFullPathName().toStdString());
    const std::string host = DRAVIK_OFFLINE_HOST, library = DRAVIK_AAX_LIBRARY;
    // With a relative output name the program exits with 2 and one line quoting the working
    // folder's path, and writes nothing in home or in the odd folder.
    run = runCommand (SpawnArguments (std::vector<std::string> { host, "--plugin", library, home.getChildFile ("in.wav").getFullPathName().toStdString(), "out.wav" }), odd);
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_EQ (lines (run.output).size(), 1u) << run.output;
    EXPECT_TRUE (run.output.contains (R"(the working folder's path ")" + juce::String (home.getFullPathName()) + R"(/w\xC0\xAF.." is not valid UTF-8; give full paths)"))
        << run.output;
    EXPECT_EQ (rawNamesIn (home.getFullPathName().toStdString()), before);
    EXPECT_TRUE (rawNamesIn (odd).empty());

    const auto output = home.getChildFile ("full.wav");
    // With full paths for both files, the same working folder works.
    run = runCommand (SpawnArguments (std::vector<std::string> { host, "--plugin", library, home.getChildFile ("in.wav").getFullPathName().toStdString(),
                                        output.getFullPathName().toStdString() }), odd);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readWav (output).audio.getNumSamples(), 2000);
}
