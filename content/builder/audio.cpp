// Effects and music made from sines, noise and envelopes, written as 16-bit mono WAV at 22.05 kHz:
// small files that decode instantly. See audio.hpp.
#include "content/builder/audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

namespace content::audio {

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buf = std::vector<double>;

void write_wav(const std::string& path, const Buf& b) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  uint32_t data = static_cast<uint32_t>(b.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  // The format chunk: its length, PCM, one channel, sample rate, bytes per second (22050 * 2 =
  // 44100), bytes per frame, bits per sample. These must agree with the int16_t samples written
  // below.
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data);
  std::vector<int16_t> pcm(b.size());
  // Clamping comes before the conversion, since a value past the int16_t range would not survive
  // it. Full scale is 32000, so a peak of 0.8 is stored as 25600.
  for (size_t i = 0; i < b.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(std::clamp(b[i], -1.0, 1.0) * 32000));
  std::fwrite(pcm.data(), 2, pcm.size(), f);
  std::fclose(f);
}

Buf make(double seconds) { return Buf(static_cast<size_t>(seconds * kRate), 0.0); }

// Scales the peak to `peak` so every effect sits at a similar loudness.
void normalize(Buf& b, double peak) {
  // The tiny floor keeps a silent buffer from dividing by zero; it stays silent.
  double m = 1e-9;
  for (double v : b) m = std::max(m, std::abs(v));
  for (double& v : b) v *= peak / m;
}

// Equal temperament: note 69 is 440 Hz and 12 notes double it, so 81 is 880 Hz.
double midi(double n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

// A tone with exponential decay and a short attack, partials given as (ratio, gain).
void tone(Buf& b, double start, double freq, double dur, double gain, double decay,
          std::initializer_list<std::pair<double, double>> partials = {{1, 1}}, double attack = 0.004) {
  // Samples are added to what the buffer already holds, so calls layer into one sound, and
  // whatever runs past its end is dropped.
  size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(dur * kRate);
  for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Linear rise over the attack, times the decay: at a decay of 22 the level is about 0.11 after
    // 0.1 s.
    double env = std::min(1.0, t / attack) * std::exp(-t * decay);
    // The last 20 ms fade to zero, because the decay alone may leave an audible level at the cut,
    // which would click.
    double rel = std::min(1.0, (dur - t) / 0.02);
    double v = 0;
    for (auto [r, g] : partials) v += g * std::sin(2 * kPi * freq * r * t);
    b[s0 + i] += gain * env * rel * v;
  }
}

// Band-limited noise burst: white noise through a two-pole resonator around `centre`.
void noise(Buf& b, double start, double dur, double gain, double centre, double q, double decay, uint32_t seed,
           double sweep_to = 0) {
  // A fixed seed makes repeated builds with the same library give the same noise; bursts within
  // one effect use different seeds so that they don't copy each other.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(dur * kRate);
  double y1 = 0, y2 = 0;
  for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // With a target, the centre glides linearly over the duration: 420 to 650 passes 535 halfway.
    // Zero holds it still.
    double f = sweep_to > 0 ? centre + (sweep_to - centre) * t / dur : centre;
    // Pole radius for a bandwidth of f / q: 900 Hz at q 4 gives 225 Hz and an r of about 0.968. It
    // must stay below 1 for the filter to settle, and f / q under about 7000 Hz keeps it positive.
    double r = 1 - kPi * f / (q * kRate);
    double c = 2 * r * std::cos(2 * kPi * f / kRate);
    double x = u(rng);
    double y = x * (1 - r) + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    double env = std::min(1.0, t / 0.003) * std::exp(-t * decay) * std::min(1.0, (dur - t) / 0.01);
    b[s0 + i] += gain * env * y * 6;
  }
}

// Pairs each file name stem with a function that builds its samples. Levels inside one effect
// matter only relative to each other, since add_jobs scales the finished buffer to a common peak.
std::vector<std::pair<std::string, std::function<Buf()>>> effects() {
  return {
      {"se_OpenWood",
       [] {
         Buf b = make(0.42);
         noise(b, 0.0, 0.12, 0.8, 900, 4, 30, 1);
         tone(b, 0.0, 140, 0.2, 0.7, 22, {{1, 1}, {2.1, 0.3}});
         noise(b, 0.1, 0.3, 0.35, 420, 12, 9, 2, 650);
         tone(b, 0.26, 110, 0.14, 0.6, 30);
         return b;
       }},
      {"se_DoorNotOpen",
       [] {
         Buf b = make(0.45);
         for (double t : {0.0, 0.13}) {
           noise(b, t, 0.1, 0.7, 1800, 6, 40, static_cast<uint32_t>(t * 100 + 3));
           tone(b, t, 210, 0.1, 0.4, 40, {{1, 1}, {2.76, 0.4}});
         }
         tone(b, 0.27, 98, 0.16, 0.5, 20, {{1, 1}, {3, 0.2}});
         return b;
       }},
      {"se_ItemGet",
       [] {
         Buf b = make(0.7);
         double notes[] = {76, 79, 83, 88};
         for (int i = 0; i < 4; ++i) tone(b, i * 0.07, midi(notes[i]), 0.5, 0.5, 7, {{1, 1}, {2, 0.25}, {3, 0.1}});
         return b;
       }},
      {"se_Ending",
       [] {
         Buf b = make(1.6);
         double notes[] = {72, 76, 79, 84, 88};
         for (int i = 0; i < 5; ++i) tone(b, i * 0.09, midi(notes[i]), 1.2, 0.45, 3.2, {{1, 1}, {2, 0.3}, {4, 0.08}});
         // The chord starts at 0.45 s, after the last of the five rising notes at 4 * 0.09 = 0.36
         // s, and its slower 0.05 s attack lets it swell under them.
         for (double n : {60.0, 64.0, 67.0}) tone(b, 0.45, midi(n), 1.1, 0.25, 2.0, {{1, 1}, {2, 0.2}}, 0.05);
         return b;
       }},
      {"se_OpenMetal",
       [] {
         Buf b = make(0.6);
         noise(b, 0, 0.05, 0.5, 5000, 3, 60, 7);
         tone(b, 0.0, 620, 0.55, 0.5, 8, {{1, 1}, {2.41, 0.5}, {3.93, 0.3}, {5.4, 0.15}});
         tone(b, 0.12, 830, 0.4, 0.3, 10, {{1, 1}, {2.7, 0.4}});
         return b;
       }},
      {"se_Move",
       [] {
         Buf b = make(0.55);
         noise(b, 0, 0.5, 0.8, 300, 3, 3, 9, 1400);
         tone(b, 0.02, 80, 0.45, 0.35, 5, {{1, 1}, {1.5, 0.3}}, 0.08);
         return b;
       }},
      {"se_Cut",
       [] {
         Buf b = make(0.3);
         noise(b, 0.0, 0.06, 0.8, 6000, 5, 50, 11);
         tone(b, 0.0, 2400, 0.05, 0.3, 60);
         noise(b, 0.12, 0.07, 0.9, 5200, 5, 45, 12);
         tone(b, 0.12, 2100, 0.06, 0.3, 60);
         return b;
       }},
      {"se_Jya",
       [] {
         Buf b = make(0.4);
         // Remainders of i vary loudness, noise centre and pitch so the seven hits don't sound
         // alike: i = 5 gives gain 0.6, centre 3400 and pitch 1540.
         for (int i = 0; i < 7; ++i) {
           double t = i * 0.045;
           noise(b, t, 0.05, 0.5 + 0.05 * (i % 3), 3000 + 400 * (i % 4), 8, 55, 20 + i);
           tone(b, t, 1200 + 170 * (i % 3), 0.05, 0.2, 70, {{1, 1}, {2.3, 0.5}});
         }
         return b;
       }},
      {"se_Paper",
       [] {
         Buf b = make(0.45);
         for (int i = 0; i < 6; ++i) noise(b, i * 0.06, 0.09, 0.5 + 0.1 * (i % 2), 2500 + 700 * (i % 3), 2, 25, 30 + i);
         return b;
       }},
      {"se_Cloth",
       [] {
         Buf b = make(0.45);
         noise(b, 0, 0.42, 0.9, 700, 1.5, 6, 40, 1500);
         return b;
       }},
      {"se_Screw",
       [] {
         Buf b = make(0.6);
         for (int i = 0; i < 8; ++i) {
           noise(b, i * 0.07, 0.03, 0.6, 4200, 10, 90, 50 + i);
           tone(b, i * 0.07, 1700, 0.03, 0.25, 90, {{1, 1}, {2.9, 0.5}});
         }
         return b;
       }},
      {"se_Water",
       [] {
         Buf b = make(0.9);
         noise(b, 0, 0.85, 0.25, 1200, 1.2, 2.5, 60);
         std::mt19937 rng(61);
         std::uniform_real_distribution<double> u(0, 1);
         for (int i = 0; i < 14; ++i) {
           double t = u(rng) * 0.75, f = 500 + u(rng) * 900;
           size_t s0 = static_cast<size_t>(t * kRate);
           for (size_t k = 0; k < 0.06 * kRate && s0 + k < b.size(); ++k) {
             double tt = static_cast<double>(k) / kRate;
             // The phase grows with the square of tt, so the pitch climbs by 12000 Hz per second:
             // a drop that starts at 500 Hz ends near 1220 after 0.06 s.
             b[s0 + k] += 0.3 * std::exp(-tt * 50) * std::sin(2 * kPi * (f + 6000 * tt) * tt);
           }
         }
         return b;
       }},
      {"se_KeyOpen",
       [] {
         Buf b = make(0.7);
         noise(b, 0, 0.08, 0.5, 3500, 6, 40, 70);
         noise(b, 0.1, 0.05, 0.8, 2500, 8, 70, 71);
         tone(b, 0.1, 300, 0.08, 0.4, 50);
         tone(b, 0.22, midi(84), 0.45, 0.4, 7, {{1, 1}, {2, 0.3}});
         tone(b, 0.3, midi(91), 0.4, 0.35, 7, {{1, 1}, {2, 0.3}});
         return b;
       }},
      {"se_NumberSet",
       [] {
         Buf b = make(0.09);
         noise(b, 0, 0.03, 0.6, 3800, 8, 120, 80);
         tone(b, 0, 1500, 0.05, 0.4, 80, {{1, 1}, {2.4, 0.3}});
         return b;
       }},
  };
}

// ---- music: pad chords, a soft bass and a bell melody over a fixed progression; the tail of the
// last bar is folded onto the start so the loop has no seam.

struct Song {
  double bpm;
  int bars;
  std::vector<std::vector<int>> chords;        // one per bar, midi notes
  std::vector<int> bass;                       // one per bar
  std::vector<std::pair<double, int>> melody;  // (beat, midi), 0 = rest
  double bell_decay;
};

// The order matters: notes, echo, fold, then normalizing. The echo must be in the tail before the
// tail is folded, and folding adds samples that can raise the peak.
Buf render(const Song& s) {
  double beat = 60.0 / s.bpm;
  double len = s.bars * 4 * beat;
  // The extra 3 s hold what rings on past the last bar. The song itself must be at least that
  // long, or the fold would write beyond the end of out.
  Buf b = make(len + 3.0);
  for (int bar = 0; bar < s.bars; ++bar) {
    double t0 = bar * 4 * beat;
    for (int n : s.chords[bar % s.chords.size()]) {
      // pad: two detuned sines, slow attack, held through the bar
      tone(b, t0, midi(n), 4 * beat + 0.6, 0.055, 0.35, {{1, 1}, {1.003, 0.8}, {2, 0.12}}, 0.35);
    }
    // The root sounds on the first beat, then the fifth, 7 semitones up, on the third: 36 is
    // followed by 43.
    int bn = s.bass[bar % s.bass.size()];
    tone(b, t0, midi(bn), 1.6 * beat, 0.22, 2.2, {{1, 1}, {2, 0.25}}, 0.01);
    tone(b, t0 + 2 * beat, midi(bn + 7), 1.4 * beat, 0.14, 2.6, {{1, 1}, {2, 0.2}}, 0.01);
  }
  for (auto [bt, n] : s.melody)
    if (n > 0) tone(b, bt * beat, midi(n), 1.8, 0.16, s.bell_decay, {{1, 1}, {2, 0.35}, {3, 0.12}, {4.2, 0.05}}, 0.003);
  // a light echo for space
  size_t d = static_cast<size_t>(beat * 0.75 * kRate);
  // Reading b[i - d] after it has itself been changed makes the echo feed on itself: repeats come
  // at 0.28, then 0.078, then 0.022. Running the loop backwards would leave a single repeat.
  for (size_t i = d; i < b.size(); ++i) b[i] += 0.28 * b[i - d];
  size_t n = static_cast<size_t>(len * kRate);
  Buf out(b.begin(), b.begin() + static_cast<long>(n));
  for (size_t i = n; i < b.size(); ++i) out[i - n] += b[i];
  normalize(out, 0.72);
  return out;
}

Song title_song() {
  Song s;
  s.bpm = 92;
  s.bars = 8;
  s.chords = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60, 64}, {55, 59, 62}};
  s.bass = {36, 33, 29, 31};
  const int mel[8][4] = {{76, 79, 81, 79}, {76, 72, 74, 76}, {77, 76, 72, 69}, {71, 74, 79, 0},
                         {76, 79, 84, 83}, {81, 79, 76, 72}, {74, 76, 77, 81}, {79, 74, 72, 0}};
  for (int bar = 0; bar < 8; ++bar)
    for (int k = 0; k < 4; ++k) s.melody.push_back({bar * 4 + k, mel[bar][k]});
  s.bell_decay = 3.0;
  return s;
}

Song stage_song() {
  Song s;
  s.bpm = 76;
  s.bars = 8;
  s.chords = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 55, 59}};
  s.bass = {33, 29, 31, 28};
  // a sparse music-box line on off-beats
  const int mel[8][4] = {{69, 0, 72, 76}, {0, 77, 76, 72}, {74, 0, 71, 67}, {0, 71, 72, 74},
                         {76, 0, 79, 81}, {0, 77, 76, 74}, {71, 0, 74, 76}, {0, 72, 71, 0}};
  // Odd k lands half a beat late, at beats 1.5 and 3.5 of the bar, counted from zero.
  for (int bar = 0; bar < 8; ++bar)
    for (int k = 0; k < 4; ++k) s.melody.push_back({bar * 4 + k + 0.5 * (k % 2), mel[bar][k] + 12 * (k == 3)});
  s.bell_decay = 2.2;
  return s;
}

}  // namespace

void add_jobs(const std::string& out, Jobs& jobs) {
  for (auto& [name, make_fx] : effects()) {
    std::string path = out + "/Audio/" + name + ".wav";
    // The job holds its own copies of the path and the generator, because the list from effects()
    // is gone once the loop ends.
    auto f = make_fx;
    jobs.add([path, f] {
      Buf b = f();
      normalize(b, 0.8);
      write_wav(path, b);
    });
  }
  // No normalize here, as render has already scaled the loop to 0.72. Each job builds its own
  // buffer and writes its own path, so the jobs share no changing state.
  jobs.add([out] { write_wav(out + "/Audio/bgm_title.wav", render(title_song())); });
  jobs.add([out] { write_wav(out + "/Audio/bgm_stage.wav", render(stage_song())); });
}

}  // namespace content::audio
