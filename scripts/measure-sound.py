#!/usr/bin/env python3
"""Measures what the plug-in does to a WAV file, through the offline program.

Renders each input (32-bit float output) at Rozaz 0, 0.25, 0.5, 0.75 and 1, at 1 with input gain
-10 dB, at 0.5 with input gain +15 dB, and with the bypass, and prints per input:
  - the largest sample difference to the input at 0.5, and with the bypass (0 means exact);
  - the sign of the low band (below 100 Hz) at 0.5 against the input's (-1: the low body comes
    out inverted), and the low band's level change when the render at 0.5 is mixed half and
    half with the input (parallel processing in a host);
  - for the input and each render: peak (above 0 dBFS is an over), samples above full scale,
    RMS, peak-to-RMS, the RMS change, and where the cross-correlation with the input peaks
    (samples the output is late).
--table ends with one row per input in the README's form. Steady material (noise, a sine)
shows the level change by itself.

  python3 scripts/measure-sound.py [--offline PATH] [--table] INPUT.wav...
  python3 scripts/measure-sound.py --assemble-kit SAMPLE_DIR OUT.wav [--peak DBFS]
        [--kick GLOB] [--snare GLOB] [--hat GLOB] [--parts kick,snare,hat]
        # a 4-bar loop of one-shots, peak -0.3 dBFS unless --peak
  python3 scripts/measure-sound.py --noise OUT.wav        # 4 s of noise at -20 dBFS RMS
  python3 scripts/measure-sound.py --sine OUT.wav [--peak DBFS]   # 4 s of 1 kHz, peak -6 dBFS

Needs numpy (Debian: python3-numpy). Reads and writes 8/16/24/32-bit PCM and 32-bit float WAV;
one-shots in other formats (FLAC, Ogg Vorbis) are read with python3-soundfile.
"""
import argparse
import math
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parent.parent


def read_wav(path):
    data = Path(path).read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            tag, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif kind == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    if fmt is None or frames is None:
        sys.exit(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        samples = np.frombuffer(frames, "<f4").astype(np.float64)
    elif tag == 1 and bits == 8:
        samples = (np.frombuffer(frames, np.uint8).astype(np.float64) - 128.0) / 128.0
    elif tag == 1 and bits in (16, 32):
        samples = np.frombuffer(frames, f"<i{bits // 8}").astype(np.float64) / 2.0 ** (bits - 1)
    elif tag == 1 and bits == 24:
        raw = np.frombuffer(frames[:len(frames) // 3 * 3], np.uint8).reshape(-1, 3).astype(np.int32)
        value = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)
        samples = np.where(value >= 1 << 23, value - (1 << 24), value) / 2.0 ** 23
    else:
        sys.exit(f"{path}: unsupported sample format (tag {tag}, {bits} bits)")
    samples = samples[:len(samples) // channels * channels]
    return samples.reshape(-1, channels), rate


def read_one_shot(path):
    """A WAV file with the reader above, anything else with libsndfile when it is installed."""
    with open(path, "rb") as file:
        is_wav = file.read(4) == b"RIFF"
    if is_wav:
        return read_wav(path)
    try:
        import soundfile
    except ImportError:
        sys.exit(f"{path}: not WAV; reading it needs python3-soundfile")
    audio, rate = soundfile.read(str(path), dtype="float64", always_2d=True)
    return audio, rate


def write_wav(path, audio, rate):
    """Writes 16-bit PCM (the form most sample libraries come in)."""
    pcm = np.clip(np.round(audio * 32767.0), -32768, 32767).astype("<i2")
    channels = audio.shape[1]
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    data = pcm.tobytes()
    Path(path).write_bytes(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
                           + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def db(value):
    return 20.0 * math.log10(value) if value > 0 else float("-inf")


def render(offline, source, target, settings, bypass=False):
    command = [str(offline), "--float", "--force"]
    for key, value in settings.items():
        command += ["--set", f"{key}={value}"]
    if bypass:
        command.append("--bypass")
    subprocess.run(command + [str(source), str(target)], check=True, stdout=subprocess.DEVNULL)
    return read_wav(target)[0]


def low_band(audio, rate, cutoff=100.0):
    """Two one-pole low-passes run forwards and backwards: no phase shift of their own."""
    mono = audio.mean(axis=1)
    a = math.exp(-2.0 * math.pi * cutoff / rate)
    for _ in range(2):
        for direction in (1, -1):
            x = mono[::direction]
            y = np.empty_like(x)
            state = 0.0
            for i, v in enumerate(x):
                state = (1.0 - a) * v + a * state
                y[i] = state
            mono = y[::direction]
    return mono


def correlation_peak(out, dry, max_lag=400):
    """The lag (samples the output is late) where the cross-correlation's magnitude peaks."""
    o, d = out.mean(axis=1), dry.mean(axis=1)
    n = len(d)
    spectrum = np.fft.rfft(o, 2 * n) * np.conj(np.fft.rfft(d, 2 * n))
    full = np.fft.irfft(spectrum, 2 * n)
    lags = np.concatenate([np.arange(0, max_lag + 1), np.arange(-max_lag, 0)])
    values = np.concatenate([full[:max_lag + 1], full[-max_lag:]])
    best = int(np.argmax(np.abs(values)))
    return int(lags[best]), float(np.sign(values[best]))


def levels(audio):
    peak = float(np.max(np.abs(audio)))
    rms = float(np.sqrt(np.mean(audio ** 2)))
    return peak, rms


RENDERS = (
    ("Rozaz 0", {"DravRozaz": 0}),
    ("Rozaz 0.25", {"DravRozaz": 0.25}),
    ("Rozaz 0.5", {"DravRozaz": 0.5}),
    ("Rozaz 0.75", {"DravRozaz": 0.75}),
    ("Rozaz 1", {"DravRozaz": 1}),
    ("Rozaz 1, input -10 dB", {"DravRozaz": 1, "InputGain": -10}),
    ("Rozaz 0.5, input +15 dB", {"DravRozaz": 0.5, "InputGain": 15}),
)


def rms_of(signal):
    return float(np.sqrt(np.mean(signal ** 2)))


def measure(offline, path):
    dry, rate = read_wav(path)
    print(f"\n{path}: {dry.shape[1]} channel(s), {rate} Hz, {len(dry) / rate:.2f} s")
    renders = {}
    with tempfile.TemporaryDirectory() as folder:
        target = Path(folder) / "out.wav"
        for name, settings in RENDERS:
            renders[name] = render(offline, path, target, settings)
        bypassed = render(offline, path, target, {}, bypass=True)

    half = renders["Rozaz 0.5"]
    difference = db(float(np.max(np.abs(half - dry))))
    print(f"  largest difference to the input at 0.5: {difference:+.2f} dBFS"
          f" ({difference - db(float(np.max(np.abs(dry)))):+.2f} dB against the input's peak)")
    print(f"  largest difference to the input with the bypass: {float(np.max(np.abs(bypassed - dry))):.3g}")
    low_out, low_in = low_band(half, rate), low_band(dry, rate)
    low_sign = np.sign(np.dot(low_out, low_in))
    print(f"  low band below 100 Hz at 0.5 against the input's: sign {low_sign:+.0f}")
    low_mix = low_band(0.5 * (half + dry), rate)
    print(f"  low band below 100 Hz, 0.5 mixed half and half with the input: "
          f"{db(rms_of(low_mix)) - db(rms_of(low_in)):+.1f} dB")

    print(f"  {'':26}{'peak dBFS':>10}{'overs':>7}{'RMS dBFS':>10}{'peak/RMS dB':>13}"
          f"{'RMS change dB':>15}{'lag':>6}")
    in_peak, in_rms = levels(dry)
    print(f"  {'input':26}{db(in_peak):10.2f}{int(np.sum(np.abs(dry) > 1.0)):7d}{db(in_rms):10.2f}"
          f"{db(in_peak / in_rms):13.2f}")
    row = {"name": Path(path).stem, "input peak": db(in_peak), "input crest": db(in_peak / in_rms)}
    for name, audio in renders.items():
        peak, rms = levels(audio)
        lag, _ = correlation_peak(audio, dry)
        overs = int(np.sum(np.abs(audio) > 1.0))
        print(f"  {name:26}{db(peak):10.2f}{overs:7d}{db(rms):10.2f}{db(peak / rms):13.2f}"
              f"{db(rms) - db(in_rms):15.2f}{lag:6d}")
        row[name] = (db(peak), db(peak / rms), db(rms) - db(in_rms), lag)
    return row


def print_table(rows):
    """The README's table: RMS change, peak-to-RMS per setting, the output peak at 0.75."""
    header = ("material", "input peak dBFS", "RMS change at 0", "at 1", "peak-to-RMS: input", "0",
              "0.25", "0.5", "0.75", "1", "1, input -10 dB", "output peak at 0.75")
    print("\n| " + " | ".join(header) + " |")
    print("|" + "|".join(" --- " for _ in header) + "|")
    for r in rows:
        cells = [r["name"], f"{r['input peak']:.1f}", f"{r['Rozaz 0'][2]:+.1f} dB", f"{r['Rozaz 1'][2]:+.1f} dB",
                 f"{r['input crest']:.1f}"]
        cells += [f"{r[name][1]:.1f}" for name in ("Rozaz 0", "Rozaz 0.25", "Rozaz 0.5", "Rozaz 0.75", "Rozaz 1",
                                                   "Rozaz 1, input -10 dB")]
        cells.append(f"{r['Rozaz 0.75'][0]:+.2f} dBFS")
        print("| " + " | ".join(cells) + " |")


def assemble_kit(folder, target, patterns, parts, peak_db, rate=44100, bars=4):
    """Kick on 1 and 3, snare on 2 and 4, closed hat on the eighths, 120 BPM, hat a little right;
    each part is the first file (by name) that its pattern matches; normalised to peak_db."""
    folder = Path(folder)

    def one_shot(pattern):
        matches = sorted(folder.glob(pattern))
        if not matches:
            sys.exit(f"{folder}: no {pattern}")
        audio, sample_rate = read_one_shot(matches[0])
        if sample_rate != rate:
            sys.exit(f"{matches[0]}: {sample_rate} Hz, not {rate}")
        print(f"  {matches[0].name}")
        return audio.mean(axis=1)

    sounds = {part: one_shot(patterns[part]) for part in parts}
    eighth = int(rate * 0.25)
    out = np.zeros((eighth * 8 * bars + rate, 2))

    def place(part, start, gains):
        if part not in sounds:
            return
        sound = sounds[part]
        end = min(len(out), start + len(sound))
        for ch, gain in enumerate(gains):
            out[start:end, ch] += sound[:end - start] * gain

    for e in range(8 * bars):
        start = e * eighth
        if e % 4 == 0:
            place("kick", start, (1.0, 1.0))
        if e % 4 == 2:
            place("snare", start, (0.9, 0.9))
        place("hat", start, (0.35, 0.5))
    out *= 10 ** (peak_db / 20) / np.max(np.abs(out))
    write_wav(target, out, rate)
    print(f"{target}: {len(out) / rate:.2f} s, peak {peak_db:.1f} dBFS")


def noise(target, rate=44100, seconds=4.0):
    generator = np.random.default_rng(7)
    audio = generator.standard_normal((int(rate * seconds), 2))
    audio *= 10 ** (-20 / 20) / np.sqrt(np.mean(audio ** 2))
    write_wav(target, audio, rate)
    print(f"{target}: {seconds} s of noise at -20 dBFS RMS")


def sine(target, peak_db, rate=44100, seconds=4.0, frequency=1000.0):
    t = np.arange(int(rate * seconds)) / rate
    wave = 10 ** (peak_db / 20) * np.sin(2.0 * math.pi * frequency * t)
    write_wav(target, np.stack([wave, wave], axis=1), rate)
    print(f"{target}: {seconds} s of {frequency:.0f} Hz, peak {peak_db:.1f} dBFS")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--offline", default=str(ROOT / "build" / "host" / "offline" / "dravik-offline"))
    parser.add_argument("--table", action="store_true", help="end with a summary row per input")
    parser.add_argument("--assemble-kit", nargs=2, metavar=("SAMPLE_DIR", "OUT.wav"))
    parser.add_argument("--kick", default="Kick-Hard*.wav", metavar="GLOB")
    parser.add_argument("--snare", default="Snare-Hard*.wav", metavar="GLOB")
    parser.add_argument("--hat", default="HatClosed-Med*.wav", metavar="GLOB")
    parser.add_argument("--parts", default="kick,snare,hat", help="which parts the loop plays")
    parser.add_argument("--noise", metavar="OUT.wav")
    parser.add_argument("--sine", metavar="OUT.wav")
    parser.add_argument("--peak", type=float, metavar="DBFS",
                        help="peak level of an assembled loop (-0.3) or a sine (-6)")
    parser.add_argument("inputs", nargs="*")
    args = parser.parse_args()
    if args.assemble_kit:
        parts = [part for part in args.parts.split(",") if part]
        unknown = set(parts) - {"kick", "snare", "hat"}
        if unknown or not parts:
            sys.exit(f"--parts takes kick, snare and hat, not {args.parts}")
        patterns = {"kick": args.kick, "snare": args.snare, "hat": args.hat}
        assemble_kit(*args.assemble_kit, patterns, parts, -0.3 if args.peak is None else args.peak)
    if args.noise:
        noise(args.noise)
    if args.sine:
        sine(args.sine, -6.0 if args.peak is None else args.peak)
    rows = [measure(args.offline, path) for path in args.inputs]
    if args.table and rows:
        print_table(rows)


if __name__ == "__main__":
    main()
