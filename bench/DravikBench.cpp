// CPU cost of the plug-in, in milliseconds of CPU per second of audio, next to JUCE's four-times
// oversampler alone with the module's settings (the floor). Each "pair" case runs the floor and
// the plug-in block by block in turn, timing each block, so both see the same machine at the same
// moment; its ratio is the plug-in's time over the floor's. The summary gives, per configuration,
// the median ratio over the repetitions and the worst one. "first" times the first block of a
// fresh instance against its steady blocks; "memory" gives the resident memory each further
// instance adds. The tail benchmarks compare a decaying tail after a loud burst with steady
// noise: a large ratio there would mean denormals slow the processing down.

#include "plugin/PluginProcessor.h"
#include "modules/DravikFreeModule.h"
#include "modules/DravikFreeParameterIds.h"
#include "support/TestSignals.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>

namespace
{
constexpr float benchRozaz = 0.75f; // shapers busy, middle band compensated

struct Config
{
    double rate;
    int block;
    int channels;

    std::string key() const
    {
        std::ostringstream s;
        s << (int) rate << "/" << block << "/" << (channels == 1 ? "mono" : "stereo");
        return s.str();
    }
};

juce::AudioBuffer<float> makeNoise (int channels, int samples, float level, unsigned seed)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-level, level);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, noise (rng));
    return buffer;
}

// Reported as CPU milliseconds per second of audio: the library divides by the CPU time and
// multiplies by the iterations, the inversion turns audio-per-CPU into CPU-per-audio.
void setCostCounter (benchmark::State& state, const Config& config)
{
    const double blockSeconds = config.block / config.rate;
    state.counters["ms/s"] = benchmark::Counter (blockSeconds / 1000.0,
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each iteration processes the next block of a looped input, copied in first (as a host would).
template <typename Process>
void runBlocks (benchmark::State& state, const Config& config, Process&& process)
{
    const auto input = dravik::test::makeDrumLoop (config.rate, 4.0, 0.6f, config.channels);
    juce::AudioBuffer<float> block (config.channels, config.block);
    int position = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < config.channels; ++ch)
            block.copyFrom (ch, 0, input, ch, position, config.block);
        position += config.block;
        if (position + config.block > input.getNumSamples())
            position = 0;

        process (block);
        benchmark::DoNotOptimize (block.getWritePointer (0));
        benchmark::ClobberMemory();
    }
    setCostCounter (state, config);
}

void setRozaz (DravikAudioProcessor& processor, float value)
{
    auto* parameter = processor.core.getParameterTree().getParameter (korv::kParameter_DravRozaz);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::unique_ptr<DravikAudioProcessor> makeProcessor (const Config& config)
{
    auto processor = std::make_unique<DravikAudioProcessor>();
    if (config.channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        processor->setBusesLayout (mono);
    }
    setRozaz (*processor, benchRozaz);
    processor->prepareToPlay (config.rate, config.block);
    return processor;
}

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

// The floor and the plug-in on the same input, one block each in turn, each block timed.
void pairBench (benchmark::State& state, Config config)
{
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    oversampler.initProcessing ((size_t) config.block);
    auto processor = makeProcessor (config);
    juce::MidiBuffer midi;

    const auto input = dravik::test::makeDrumLoop (config.rate, 4.0, 0.6f, config.channels);
    juce::AudioBuffer<float> floorBlock (config.channels, config.block), pluginBlock (config.channels, config.block);
    int position = 0;
    double floorSeconds = 0.0, pluginSeconds = 0.0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < config.channels; ++ch)
        {
            floorBlock.copyFrom (ch, 0, input, ch, position, config.block);
            pluginBlock.copyFrom (ch, 0, input, ch, position, config.block);
        }
        position += config.block;
        if (position + config.block > input.getNumSamples())
            position = 0;

        auto start = Clock::now();
        {
            // As the processor runs its own blocks.
            juce::ScopedNoDenormals noDenormals;
            juce::dsp::AudioBlock<float> audio (floorBlock);
            oversampler.processSamplesUp (audio);
            oversampler.processSamplesDown (audio);
        }
        floorSeconds += secondsSince (start);
        benchmark::DoNotOptimize (floorBlock.getWritePointer (0));

        start = Clock::now();
        processor->processBlock (pluginBlock, midi);
        pluginSeconds += secondsSince (start);
        benchmark::DoNotOptimize (pluginBlock.getWritePointer (0));
        benchmark::ClobberMemory();
    }

    const double audioSeconds = (double) state.iterations() * config.block / config.rate;
    state.counters["floor ms/s"] = 1000.0 * floorSeconds / audioSeconds;
    state.counters["plugin ms/s"] = 1000.0 * pluginSeconds / audioSeconds;
    state.counters["ratio"] = floorSeconds > 0.0 ? pluginSeconds / floorSeconds : 0.0;
}

// The first block of a fresh instance against the same instance's steady blocks, in the time of
// one block each: a fresh processor is built and prepared for every iteration (not timed).
void firstBlockBench (benchmark::State& state, Config config)
{
    const auto input = dravik::test::makeDrumLoop (config.rate, 1.0, 0.6f, config.channels);
    juce::AudioBuffer<float> block (config.channels, config.block);
    juce::MidiBuffer midi;
    double firstSeconds = 0.0, steadySeconds = 0.0;
    int steadyBlocks = 0;

    auto nextBlock = [&] (int index)
    {
        const int start = (index * config.block) % (input.getNumSamples() - config.block);
        for (int ch = 0; ch < config.channels; ++ch)
            block.copyFrom (ch, 0, input, ch, start, config.block);
    };

    for (auto _ : state)
    {
        auto processor = makeProcessor (config);

        nextBlock (0);
        auto start = Clock::now();
        processor->processBlock (block, midi);
        const double first = secondsSince (start);
        firstSeconds += first;
        state.SetIterationTime (first);

        for (int i = 1; i < 200; ++i)
        {
            nextBlock (i);
            start = Clock::now();
            processor->processBlock (block, midi);
            if (i >= 100)
            {
                steadySeconds += secondsSince (start);
                ++steadyBlocks;
            }
        }
    }

    const double iterations = (double) state.iterations();
    state.counters["first us"] = 1.0e6 * firstSeconds / iterations;
    state.counters["steady us"] = 1.0e6 * steadySeconds / std::max (1, steadyBlocks);
    state.counters["x steady"] = (firstSeconds / iterations) / (steadySeconds / std::max (1, steadyBlocks));
}

long residentKilobytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (long) (sysconf (_SC_PAGESIZE) / 1024);
}

// Resident memory each further instance adds once prepared and run for a few blocks: the growth
// from the second to the last of several instances, per instance.
void memoryBench (benchmark::State& state, Config config)
{
    constexpr int instances = 16;
    double perInstance = 0.0;

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<DravikAudioProcessor>> processors;
        juce::AudioBuffer<float> block (config.channels, config.block);
        block.clear();
        juce::MidiBuffer midi;
        long before = 0;

        for (int i = 0; i < instances; ++i)
        {
            if (i == 1)
                before = residentKilobytes();
            processors.push_back (makeProcessor (config));
            for (int k = 0; k < 8; ++k)
                processors.back()->processBlock (block, midi);
        }

        perInstance = (double) (residentKilobytes() - before) / (instances - 1);
    }

    state.counters["kB per instance"] = perInstance;
}

// The module as the core drives it, without the core's gains, dry path and meter.
struct ModuleRig
{
    explicit ModuleRig (const Config& config)
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            values[i] = 0.0f;
            module.getModuleInfo().parameterValues.push_back (&values[i]);
        }
        values[korv::dravRozaz] = benchRozaz;
        info.allocateScratch();
        korv::RenderSpec spec { config.rate, 2, config.block };
        module.prepare (spec);
    }

    std::array<std::atomic<float>, korv::numDravikParameters> values;
    korv::DravikFreeModule module;
    korv::RenderInfo info;
};

void moduleBench (benchmark::State& state, Config config)
{
    auto rig = std::make_unique<ModuleRig> (config);
    juce::ScopedNoDenormals noDenormals; // as the processor runs it

    runBlocks (state, config, [&] (juce::AudioBuffer<float>& block)
    {
        rig->info.numSamples = block.getNumSamples();
        rig->module.render (block, rig->info);
    });
}

// One iteration: a loud burst (not timed), then four seconds of silence or of noise (timed),
// long enough for every filter and envelope of the module to decay to nothing.
void tailBench (benchmark::State& state, Config config, bool silence)
{
    auto processor = makeProcessor (config);
    juce::MidiBuffer midi;
    const int tailSamples = (int) (config.rate * 4.0);
    const auto burst = makeNoise (config.channels, (int) (config.rate * 0.25), 1.0f, 3);
    auto tail = makeNoise (config.channels, tailSamples, 0.1f, 4);
    if (silence)
        tail.clear();

    juce::AudioBuffer<float> block (config.channels, config.block);
    auto play = [&] (const juce::AudioBuffer<float>& source)
    {
        for (int start = 0; start + config.block <= source.getNumSamples(); start += config.block)
        {
            for (int ch = 0; ch < config.channels; ++ch)
                block.copyFrom (ch, 0, source, ch, start, config.block);
            processor->processBlock (block, midi);
            benchmark::DoNotOptimize (block.getWritePointer (0));
        }
    };

    for (auto _ : state)
    {
        state.PauseTiming();
        play (burst);
        state.ResumeTiming();
        play (tail);
    }

    const double tailSeconds = (tailSamples / config.block) * config.block / config.rate;
    state.counters["ms/s"] = benchmark::Counter (tailSeconds / 1000.0,
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The console table, plus a summary at the end: per configuration the floor and the plug-in
// (medians over the repetitions) and the median and worst ratio; the module's cost as a ratio to
// the same configuration's floor; the first block and the memory per instance.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        std::vector<Run> shown (runs);

        for (auto& run : shown)
        {
            if (run.error_occurred)
                continue;

            const auto name = run.run_name.function_name;
            const auto slash = name.find ('/');
            const auto kind = name.substr (0, slash);
            const auto key = slash == std::string::npos ? std::string() : name.substr (slash + 1);
            const bool single = run.aggregate_name.empty();
            const bool representative = run.aggregate_name == "median" || (single && runs.size() == 1);

            auto counter = [&run] (const char* counterName)
            {
                const auto found = run.counters.find (counterName);
                return found == run.counters.end() ? 0.0 : found->second.value;
            };

            if (kind == "pair")
            {
                auto& pair = pairs[key];
                if (single)
                    pair.ratios.push_back (counter ("ratio"));
                if (representative)
                {
                    pair.floor = counter ("floor ms/s");
                    pair.plugin = counter ("plugin ms/s");
                    pair.medianRatio = counter ("ratio");
                    if (std::find (order.begin(), order.end(), key) == order.end())
                        order.push_back (key);
                }
                continue;
            }

            const auto cost = run.counters.find ("ms/s");
            if (cost != run.counters.end())
            {
                // Already divided by the library; shown as a plain number, not as a time.
                const double value = cost->second.value;
                cost->second = benchmark::Counter (value);

                if (kind == "tail" && key == "noise" && representative)
                    tailNoise = value;

                double base = 0.0;
                if (kind == "module" && pairs.count (key) != 0)
                    base = pairs[key].floor;
                if (kind == "tail" && key == "silence")
                    base = tailNoise;

                if (base > 0.0)
                {
                    run.counters["x floor"] = benchmark::Counter (value / base);
                    if (representative)
                        others.push_back ({ name, value, value / base });
                }
            }

            if (kind == "first" && representative)
                addNote (name + ": first block " + format (counter ("first us")) + " us, steady block "
                                 + format (counter ("steady us")) + " us, " + format (counter ("x steady")) + "x steady");
            if (kind == "memory" && representative)
                addNote (name + ": " + format (counter ("kB per instance")) + " kB resident per further instance");
        }

        ConsoleReporter::ReportRuns (shown);
    }

    void printSummary() const
    {
        if (! order.empty())
        {
            std::cout << "\nPlug-in against JUCE's 4x oversampler alone, interleaved block by block (ms of CPU per s of audio)\n"
                      << std::left << std::setw (24) << "configuration" << std::right << std::setw (10) << "floor"
                      << std::setw (10) << "plug-in" << std::setw (10) << "median" << std::setw (10) << "worst" << "\n";

            std::string worstKey;
            double worst = 0.0;
            for (const auto& key : order)
            {
                const auto& pair = pairs.at (key);
                const double worstHere = pair.ratios.empty() ? pair.medianRatio
                                                             : *std::max_element (pair.ratios.begin(), pair.ratios.end());
                if (worstHere > worst)
                {
                    worst = worstHere;
                    worstKey = key;
                }
                std::cout << std::left << std::setw (24) << key << std::right << std::fixed << std::setprecision (2)
                          << std::setw (10) << pair.floor << std::setw (10) << pair.plugin << std::setw (10)
                          << pair.medianRatio << std::setw (10) << worstHere << "\n";
            }
            std::cout << "worst ratio of any repetition: " << std::fixed << std::setprecision (2) << worst << " (" << worstKey << ")\n";
        }

        if (! others.empty())
        {
            std::cout << "\nOther costs (ratio: module to the floor of its configuration; tail: silence to noise)\n";
            for (const auto& line : others)
                std::cout << std::left << std::setw (30) << line.name << std::right << std::fixed << std::setprecision (2)
                          << std::setw (10) << line.cost << std::setw (10) << line.ratio << "\n";
        }

        for (const auto& note : notes)
            std::cout << note << "\n";
    }

private:
    void addNote (const std::string& note)
    {
        if (std::find (notes.begin(), notes.end(), note) == notes.end())
            notes.push_back (note);
    }

    static std::string format (double value)
    {
        std::ostringstream s;
        s << std::fixed << std::setprecision (value < 10.0 ? 2 : 0) << value;
        return s.str();
    }

    struct Pair
    {
        double floor = 0.0, plugin = 0.0, medianRatio = 0.0;
        std::vector<double> ratios;
    };

    struct Line
    {
        std::string name;
        double cost;
        double ratio;
    };

    std::map<std::string, Pair> pairs;
    std::vector<std::string> order;
    std::vector<Line> others;
    std::vector<std::string> notes;
    double tailNoise = 0.0;
};

void registerBenchmarks()
{
    // First, while the heap holds nothing freed by other cases that new instances could reuse.
    const Config typical { 48000.0, 512, 2 };
    benchmark::RegisterBenchmark (("memory/" + typical.key()).c_str(), memoryBench, typical)->Iterations (1)->Repetitions (1);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int block : { 32, 64, 512, 2048 })
        {
            for (int channels : { 2, 1 })
            {
                const Config config { rate, block, channels };
                benchmark::RegisterBenchmark (("pair/" + config.key()).c_str(), pairBench, config);
                if (rate == 48000.0)
                    benchmark::RegisterBenchmark (("module/" + config.key()).c_str(), moduleBench, config);
            }
        }
    }

    const Config small { 48000.0, 64, 2 };
    benchmark::RegisterBenchmark (("first/" + small.key()).c_str(), firstBlockBench, small)->UseManualTime()->Iterations (40)->Repetitions (1);

    const Config tail { 48000.0, 512, 2 };
    benchmark::RegisterBenchmark ("tail/noise", tailBench, tail, false)->Iterations (3);
    benchmark::RegisterBenchmark ("tail/silence", tailBench, tail, true)->Iterations (3);
}

// Presets and preferences go to a folder of the run's own, never to the user's.
juce::File makePrivateHome()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("dravik-bench-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    return home;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = makePrivateHome();
    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            status = 1;
        else
        {
            registerBenchmarks();
            SummaryReporter reporter;
            benchmark::RunSpecifiedBenchmarks (&reporter);
            reporter.printSummary();
        }
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return status;
}
