// CPU cost of the plug-in, in milliseconds of CPU per second of audio, next to JUCE's four-times
// oversampler alone with the module's settings (the floor that any version of the module pays).
// Every plug-in and module figure is also given as a ratio to the floor measured in the same run
// for the same rate, block size and channel count, so a figure still means something on a busy
// machine. The tail benchmarks compare a decaying tail after a loud burst with steady noise: a
// large ratio there would mean denormals slow the processing down.

#include "plugin/PluginProcessor.h"
#include "modules/DravikFreeModule.h"
#include "modules/DravikFreeParameterIds.h"
#include "support/TestSignals.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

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

void floorBench (benchmark::State& state, Config config)
{
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    oversampler.initProcessing ((size_t) config.block);
    juce::ScopedNoDenormals noDenormals;

    runBlocks (state, config, [&] (juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> audio (block);
        oversampler.processSamplesUp (audio);
        oversampler.processSamplesDown (audio);
    });
}

void pluginBench (benchmark::State& state, Config config)
{
    auto processor = makeProcessor (config);
    juce::MidiBuffer midi;
    runBlocks (state, config, [&] (juce::AudioBuffer<float>& block) { processor->processBlock (block, midi); });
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

// The console table with one more column, the ratio to the floor of the same configuration
// ("tail/silence" is given as a ratio to "tail/noise"), and a summary of the medians at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        std::vector<Run> withRatios (runs);

        for (auto& run : withRatios)
        {
            const auto name = run.run_name.function_name;
            const auto slash = name.find ('/');
            const auto kind = name.substr (0, slash);
            const auto key = slash == std::string::npos ? std::string() : name.substr (slash + 1);
            const auto cost = run.counters.find ("ms/s");
            if (cost == run.counters.end() || run.error_occurred)
                continue;

            const double value = cost->second.value;
            // Already divided by the library; shown as a plain number, not as a time.
            cost->second = benchmark::Counter (value);
            const bool representative = runs.size() == 1 || run.aggregate_name == "median";

            if (kind == "floor" && representative)
                floors[key] = value;
            if (kind == "tail" && key == "noise" && representative)
                floors["tail"] = value;

            const auto base = floors.find (kind == "tail" ? std::string ("tail") : key);
            if (kind != "floor" && ! (kind == "tail" && key == "noise") && base != floors.end() && base->second > 0.0)
            {
                const double ratio = value / base->second;
                run.counters["x floor"] = benchmark::Counter (ratio);
                if (representative)
                    summary.push_back ({ name, value, ratio });
            }
        }

        ConsoleReporter::ReportRuns (withRatios);
    }

    void printSummary() const
    {
        if (summary.empty())
            return;

        std::cout << "\nMedian CPU cost per second of audio (ratio: to the oversampler floor; tail: silence to noise)\n"
                  << std::left << std::setw (30) << "benchmark" << std::right << std::setw (10) << "ms/s"
                  << std::setw (10) << "ratio" << "\n";
        for (const auto& line : summary)
            std::cout << std::left << std::setw (30) << line.name << std::right << std::fixed << std::setprecision (2)
                      << std::setw (10) << line.cost << std::setw (10) << line.ratio << "\n";
    }

private:
    struct Line
    {
        std::string name;
        double cost;
        double ratio;
    };

    std::map<std::string, double> floors;
    std::vector<Line> summary;
};

void registerBenchmarks()
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int block : { 32, 64, 512, 2048 })
        {
            for (int channels : { 2, 1 })
            {
                const Config config { rate, block, channels };
                benchmark::RegisterBenchmark (("floor/" + config.key()).c_str(), floorBench, config);
                benchmark::RegisterBenchmark (("plugin/" + config.key()).c_str(), pluginBench, config);
                if (rate == 48000.0)
                    benchmark::RegisterBenchmark (("module/" + config.key()).c_str(), moduleBench, config);
            }
        }
    }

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
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks (&reporter);
            reporter.printSummary();
        }
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return status;
}
