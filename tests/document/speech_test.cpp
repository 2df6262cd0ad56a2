// Speaking equations: the eSpeak NG voice rendered into a WAV file, the
// purge before each text, the missing voice, and the two web choices
// through a recording browser launcher.
#include "document_helpers.h"

#include "document/speech.h"
#include "platform/browser.h"
#include "platform/impexp.h"
#include "platform/speech.h"
#include "tests/read_all.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using qvtest::read_all;
uint32_t u32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t u16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// Seconds of sound in a 16-bit mono RIFF/WAVE file and its loudest sample;
// -1 when the file is not one.
double wav_seconds(const std::string& wav, int* peak) {
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 8, "WAVEfmt ") != 0 ||
      wav.compare(36, 4, "data") != 0)
    return -1;
  if (u32(wav, 4) != wav.size() - 8 || u16(wav, 20) != 1 || u16(wav, 22) != 1 || u16(wav, 34) != 16) return -1;
  const uint32_t rate = u32(wav, 24), bytes = u32(wav, 40);
  if (rate == 0 || bytes != wav.size() - 44) return -1;
  *peak = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) *peak = std::max(*peak, std::abs(static_cast<int16_t>(u16(wav, i))));
  return static_cast<double>(bytes / 2) / rate;
}

class RecordingVoice : public qv::Voice {
 public:
  bool Speak(const std::string& text, unsigned flags) override {
    calls.push_back({text, flags});
    return true;
  }
  std::vector<std::pair<std::string, unsigned>> calls;
};

class Speech : public dt::DocTest {
 protected:
  void SetUp() override {
    dt::DocTest::SetUp();
    qv::impexp_options() = CImportExportOptions();
    ImpExpOptionValues v;
    CImportExportOptions::GetDefaults(v);
    qv::impexp_options().SetOptionValues(v);
    qv::set_browser_launcher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    qv::set_voice(nullptr);
    qv::set_browser_launcher(nullptr);
    dt::DocTest::TearDown();
  }
  void use_link(int choice, const std::string& own = "") {
    ImpExpOptionValues v = qv::impexp_options().GetOptionValues();
    v.MathSpeechUseLink = static_cast<int16_t>(choice);
    if (!own.empty()) v.SpeechDefaultLink = own;
    qv::impexp_options().SetOptionValues(v);
  }
  std::vector<std::string> opened;
};

TEST_F(Speech, WavVoiceSpeaksAndASecondSpeakReplacesTheFirst) {
  const std::string wav = tmp + "/speech.wav";
  std::unique_ptr<qv::Voice> v = qv::CreateWavFileVoice(wav);
  ASSERT_TRUE(v) << "eSpeak NG did not start";
  ASSERT_TRUE(v->Speak("a plus b equals c", qv::kSpeakAsync | qv::kSpeakIsNotXml));
  int peak = 0;
  const double long_one = wav_seconds(read_all(wav), &peak);
  EXPECT_GE(long_one, 0.5);
  EXPECT_GT(peak, 1000) << "silent";
  // A purge and a short text: the file holds the short text alone.
  ASSERT_TRUE(v->Speak("", qv::kSpeakPurge));
  ASSERT_TRUE(v->Speak("x", qv::kSpeakAsync | qv::kSpeakIsNotXml));
  const double short_one = wav_seconds(read_all(wav), &peak);
  EXPECT_GT(short_one, 0.0);
  EXPECT_LT(short_one, long_one);
}

TEST_F(Speech, CommandSpeaksTheEquationOrTheSelection) {
  auto* voice = new RecordingVoice;
  qv::set_voice(std::unique_ptr<qv::Voice>(voice));
  qv::CmdUI ui;
  // An empty equation: the command is grey.
  ASSERT_TRUE(router.update(qv::ID_SPEAK, ui));
  EXPECT_FALSE(ui.enabled);
  press("a+b");
  ui = qv::CmdUI();
  ASSERT_TRUE(router.update(qv::ID_SPEAK, ui));
  EXPECT_TRUE(ui.enabled);
  EXPECT_EQ(ui.text.value_or(""), "Sp&eak All\tShift+Ctrl+Alt+T");
  EXPECT_EQ(qv::SpeakSelection(*doc), qv::SpeakOutcome::Voice);
  ASSERT_EQ(voice->calls.size(), 2u);
  // What was being said stops first; the text goes asynchronously.
  EXPECT_EQ(voice->calls[0], (std::pair<std::string, unsigned>{"", qv::kSpeakPurge}));
  EXPECT_EQ(voice->calls[1].second, qv::kSpeakAsync | qv::kSpeakIsNotXml);
  EXPECT_NE(voice->calls[1].first.find("a plus b"), std::string::npos) << voice->calls[1].first;
  // Only the selection: the last character.
  press("<S-LEFT>");
  ui = qv::CmdUI();
  router.update(qv::ID_SPEAK, ui);
  EXPECT_EQ(ui.text.value_or(""), "Sp&eak Selection\tShift+Ctrl+Alt+T");
  voice->calls.clear();
  EXPECT_EQ(qv::SpeakSelection(*doc), qv::SpeakOutcome::Voice);
  ASSERT_EQ(voice->calls.size(), 2u);
  EXPECT_EQ(voice->calls[1].first, "b");
}

// The engine's library is loaded at the first speech; one that is missing,
// or is not the engine, is named in the reason instead of ending the
// program at its start.
TEST(SpeechEngine, AMissingOrWrongLibraryGivesItsReason) {
  std::string why;
  EXPECT_FALSE(qv::load_speech_engine("libqv-no-such-engine.so.1", &why));
  EXPECT_NE(why.find("eSpeak NG could not be loaded (libqv-no-such-engine.so.1)"), std::string::npos) << why;
  EXPECT_FALSE(qv::load_speech_engine("libz.so.1", &why));
  EXPECT_NE(why.find("lacks espeak_ng_InitializePath"), std::string::npos) << why;
  EXPECT_EQ(qv::speech_engine_error(), "") << "the installed engine must load";
}

TEST_F(Speech, NoVoiceSaysSo) {
  press("x");
  EXPECT_EQ(qv::SpeakSelection(*doc), qv::SpeakOutcome::NoVoice);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, qv::kNoVoiceMessage);
}

// The speech text is UTF-8: the voice and the address get it as it is, a
// letter of the code page and one the page lacks alike (converted again, the
// e acute became two other letters; left out, the zhe was not said).
TEST_F(Speech, ALetterBeyondTheCodePageIsSaidAsItself) {
  const std::string document = read_all(std::string(QV_TEST_DATA) + "/qvf/kw_B.qvf");
  const std::string qvf = document.substr(0, document.find("\\CONTENT")) + "\\CONTENT{\\B{\\u(233)\\u(1078)}}";
  ASSERT_TRUE(doc->LoadQvfStream(qvf.data(), qvf.size()));
  auto* voice = new RecordingVoice;
  qv::set_voice(std::unique_ptr<qv::Voice>(voice));
  EXPECT_EQ(qv::SpeakSelection(*doc), qv::SpeakOutcome::Voice);
  ASSERT_EQ(voice->calls.size(), 2u);
  EXPECT_EQ(voice->calls[1].first, "\xC3\xA9 \xD0\xB6");
  use_link(2, "https://speak.example.net/say?q=");
  EXPECT_EQ(qv::SpeakSelection(*doc), qv::SpeakOutcome::WebAddress);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://speak.example.net/say?q=%C3%A9%20%D0%B6");
}

TEST_F(Speech, WebChoicesOpenTheEncodedAddress) {
  press("a+b");
  use_link(1);
  EXPECT_EQ(qv::SpeakSelection(*doc), qv::SpeakOutcome::WebAddress);
  use_link(2, "https://speak.example.net/say?q=");
  EXPECT_EQ(qv::SpeakSelection(*doc), qv::SpeakOutcome::WebAddress);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], std::string(CImportExportOptions::kDefaultSpeechLink) + "a%20plus%20b");
  EXPECT_EQ(opened[1], "https://speak.example.net/say?q=a%20plus%20b");
  // Anything but a web address is refused with a message, never opened.
  for (const char* bad : {"file:///etc/passwd?", "javascript:alert(1)//", "xdg-open https://x/?t=", "; rm -rf ~ #"}) {
    use_link(2, bad);
    host.messages.clear();
    EXPECT_EQ(qv::SpeakSelection(*doc), qv::SpeakOutcome::BadAddress) << bad;
    EXPECT_EQ(host.messages.size(), 1u);
  }
  EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
