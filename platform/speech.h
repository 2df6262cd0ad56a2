// The text-to-speech voice the program speaks equations with. The system
// voice is eSpeak NG playing through the sound system, asynchronously: the
// call returns at once and the voice speaks in the background. A WAV-file
// voice renders what it is asked to say into a file instead (tests, and
// machines without sound). Without a usable engine there is no voice, and
// the speak command says so.
//
// eSpeak NG keeps one engine per process: one voice at a time may exist.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qv {

// Flags of Speak.
constexpr unsigned kSpeakAsync = 1;     // return before the speech ends
constexpr unsigned kSpeakPurge = 2;     // stop what is being said first
constexpr unsigned kSpeakIsNotXml = 16; // the text is plain text

class Voice {
 public:
  virtual ~Voice() = default;
  // Speaks UTF-8 text. With kSpeakPurge whatever is being said stops first;
  // an empty text then only stops it. False when the engine refused.
  virtual bool Speak(const std::string& utf8, unsigned flags) = 0;
};

// eSpeak NG through the sound system, or null when it cannot start.
std::unique_ptr<Voice> CreateSystemVoice();
// eSpeak NG into a 16-bit mono RIFF/WAVE file at `path`: each Speak
// writes the file anew with what it said (a purge empties it first).
std::unique_ptr<Voice> CreateWavFileVoice(const std::string& path);

// Why the engine cannot start, "" when it can (the first call tries it).
std::string speech_engine_error();
// Loads the engine's library and takes its entry points; false with the
// reason in `error` when the library or one of them is missing. The
// process's engine is the first library that loads (libespeak-ng.so.1).
bool load_speech_engine(const char* library, std::string* error);

// The process's voice (null: none), released at exit. The engine takes
// tens of milliseconds to start, so the start-up installs a factory and the
// voice is made at the first command that speaks (once: a failure is kept).
Voice* voice();
void set_voice(std::unique_ptr<Voice> v);
void set_voice_factory(std::function<std::unique_ptr<Voice>()> make);

}  // namespace qv
