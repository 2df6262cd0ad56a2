#include "platform/speech.h"

#include "platform/dynlib.h"
#include "platform/safefile.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

namespace qv {
namespace {

std::unique_ptr<Voice>& voice_slot() {
  static std::unique_ptr<Voice> v;
  return v;
}

constexpr const char* kVoiceName = "en";
constexpr int kBitsPerSample = 16;
constexpr int kRiffHeaderBytes = 44;
constexpr const char* kEngineLibrary = "libespeak-ng.so.1";

// The engine's entry points, from its library loaded at the first speech:
// the library and its sound stack (PulseAudio, codecs) stay out of the
// program's start.
struct Engine {
  decltype(&espeak_ng_InitializePath) InitializePath = nullptr;
  decltype(&espeak_ng_Initialize) Initialize = nullptr;
  decltype(&espeak_ng_InitializeOutput) InitializeOutput = nullptr;
  decltype(&espeak_ng_SetVoiceByName) SetVoiceByName = nullptr;
  decltype(&espeak_ng_GetSampleRate) GetSampleRate = nullptr;
  decltype(&espeak_ng_Synthesize) Synthesize = nullptr;
  decltype(&espeak_ng_Synchronize) Synchronize = nullptr;
  decltype(&espeak_ng_Cancel) Cancel = nullptr;
  decltype(&espeak_SetSynthCallback) SetSynthCallback = nullptr;
};

Engine g_engine;
std::string g_engine_error;

// The process's engine, loaded and started once.
bool engine_ready() {
  static const bool ready = [] {
    if (!load_speech_engine(kEngineLibrary, &g_engine_error)) return false;
    g_engine.InitializePath(nullptr);
    if (g_engine.Initialize(nullptr) != ENS_OK) {
      g_engine_error = "eSpeak NG did not start (its voice data may be missing)";
      return false;
    }
    return true;
  }();
  return ready;
}

class SystemVoice : public Voice {
 public:
  bool Speak(const std::string& utf8, unsigned flags) override {
    if (flags & kSpeakPurge) g_engine.Cancel();
    if (utf8.empty()) return true;
    const espeak_ng_STATUS s =
        g_engine.Synthesize(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    if (s != ENS_OK) return false;
    if (!(flags & kSpeakAsync)) g_engine.Synchronize();
    return true;
  }
  ~SystemVoice() override { g_engine.Cancel(); }
};

std::vector<int16_t>* g_samples = nullptr;

int collect(short* wav, int n, espeak_EVENT*) {
  if (wav && n > 0 && g_samples) g_samples->insert(g_samples->end(), wav, wav + n);
  return 0;
}

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

class WavFileVoice : public Voice {
 public:
  WavFileVoice(std::string path, int rate) : path_(std::move(path)), rate_(rate) {}
  bool Speak(const std::string& utf8, unsigned flags) override {
    if (flags & kSpeakPurge) samples_.clear();
    if (utf8.empty()) return write();
    samples_.clear();
    g_samples = &samples_;
    g_engine.SetSynthCallback(collect);
    const espeak_ng_STATUS s =
        g_engine.Synthesize(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    g_engine.Synchronize();
    g_samples = nullptr;
    return s == ENS_OK && write();
  }

 private:
  bool write() const {
    // RIFF/WAVE, PCM, mono, 16 bits.
    const uint32_t data = static_cast<uint32_t>(samples_.size() * sizeof(int16_t));
    std::string out;
    out.reserve(kRiffHeaderBytes + data);
    out += "RIFF";
    put32(out, 36 + data);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<uint32_t>(rate_));
    put32(out, static_cast<uint32_t>(rate_) * kBitsPerSample / 8);
    put16(out, kBitsPerSample / 8);
    put16(out, kBitsPerSample);
    out += "data";
    put32(out, data);
    for (int16_t v : samples_) put16(out, static_cast<uint16_t>(v));
    std::string error;
    return write_file_replacing(path_, out, error);
  }

  std::string path_;
  int rate_;
  std::vector<int16_t> samples_;
};

}  // namespace

bool load_speech_engine(const char* library, std::string* error) {
  DynamicLibrary lib = DynamicLibrary::open(library);
  if (!lib.loaded()) {
    *error = std::string("eSpeak NG could not be loaded (") + library + "): " + lib.open_error();
    return false;
  }
  Engine e;
  lib.take(e.InitializePath, "espeak_ng_InitializePath");
  lib.take(e.Initialize, "espeak_ng_Initialize");
  lib.take(e.InitializeOutput, "espeak_ng_InitializeOutput");
  lib.take(e.SetVoiceByName, "espeak_ng_SetVoiceByName");
  lib.take(e.GetSampleRate, "espeak_ng_GetSampleRate");
  lib.take(e.Synthesize, "espeak_ng_Synthesize");
  lib.take(e.Synchronize, "espeak_ng_Synchronize");
  lib.take(e.Cancel, "espeak_ng_Cancel");
  lib.take(e.SetSynthCallback, "espeak_SetSynthCallback");
  if (!lib.complete()) {
    *error = std::string("eSpeak NG (") + library + ") lacks " + lib.missing();
    lib.close();
    return false;
  }
  // The library stays loaded for the rest of the process: the engine runs
  // threads of its own.
  g_engine = e;
  error->clear();
  return true;
}

std::string speech_engine_error() {
  engine_ready();
  return g_engine_error;
}

std::unique_ptr<Voice> CreateSystemVoice() {
  if (!engine_ready()) return nullptr;
  if (g_engine.InitializeOutput(ENOUTPUT_MODE_SPEAK_AUDIO, 0, nullptr) != ENS_OK) return nullptr;
  if (g_engine.SetVoiceByName(kVoiceName) != ENS_OK) return nullptr;
  return std::make_unique<SystemVoice>();
}

std::unique_ptr<Voice> CreateWavFileVoice(const std::string& path) {
  if (!engine_ready()) return nullptr;
  if (g_engine.InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) return nullptr;
  if (g_engine.SetVoiceByName(kVoiceName) != ENS_OK) return nullptr;
  return std::make_unique<WavFileVoice>(path, g_engine.GetSampleRate());
}

namespace {
std::function<std::unique_ptr<Voice>()>& factory_slot() {
  static std::function<std::unique_ptr<Voice>()> f;
  return f;
}
}  // namespace

Voice* voice() {
  if (!voice_slot() && factory_slot()) {
    // Made once: a failed engine is not retried at every command.
    auto make = std::move(factory_slot());
    factory_slot() = nullptr;
    voice_slot() = make();
  }
  return voice_slot().get();
}
void set_voice(std::unique_ptr<Voice> v) {
  factory_slot() = nullptr;
  voice_slot() = std::move(v);
}
void set_voice_factory(std::function<std::unique_ptr<Voice>()> make) {
  voice_slot().reset();
  factory_slot() = std::move(make);
}

}  // namespace qv
