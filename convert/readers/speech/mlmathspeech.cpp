// The speech-text reader's conversion frame, the check of pasted text, the
// lines of a text, the output, and the entry point.
#include "convert/readers/speech/mlmathspeech.h"

#include <algorithm>

#include "convert/model/mlerror.h"
#include "convert/model/mlmultiline.h"
#include "convert/model/mltables.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/speech/speechconvert.h"
#include "convert/readers/speech/speechwords.h"
#include "platform/codepage.h"

CMlMathSpeech::CMlMathSpeech(const CMlImportOptions& options)
    : frame_(options), speech_file_(static_cast<short>(options.speech_flag & 0xFFFF)) {}

namespace {

// What pasted speech text may hold: letters and digits of the code page,
// blanks, line ends, tabs and the punctuation the speech writer puts.
bool allowed_in_pasted_text(unsigned char c) {
  return MlIsLetter(c) || MlIsDigit(c) || c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ',' ||
         c == '.' || c == '?';
}

}  // namespace

bool CMlMathSpeech::ReadMathSpeech(const std::string& text) {
  if (!frame_.Start("CMlMathSpeech::ReadMathSpeech")) return false;
  CMlAttribute start = frame_.RootAndStartAttributes();
  too_deep_ = false;
  // A dash is a pause between words, not a minus.
  std::string words = text;
  std::replace(words.begin(), words.end(), '-', ' ');
  if (!speech_file_) {
    // A character the page lacks counts as one of its letters would: a
    // "?" stood there before it was kept.
    for (size_t i = 0; i < words.size(); ++i) {
      size_t end = 0;
      if (SpeechCodePointAt(words, i, nullptr, &end)) {
        i = end - 1;
        continue;
      }
      if (!allowed_in_pasted_text(static_cast<unsigned char>(words[i]))) {
        SetErrorWithReason(kMlNotMathSpeech, "CMlMathSpeech::ReadTop",
                           GetMlErrorMessage(kMlNotMathSpeech) + " (at byte " + std::to_string(i) + ")");
        return false;
      }
    }
  }
  if (!ReadTop(words, start, frame_.Root())) return false;
  frame_.GiveEmptyRootABox();
  return true;
}

bool CMlMathSpeech::ReadTop(const std::string& text, const CMlAttribute& a, CMlTemplate* root) {
  // Lines end at the word "newline", wherever it stands, also inside a
  // longer word; the blank the writer puts before it is not part of the line.
  std::vector<std::string> lines;
  std::vector<size_t> starts;  // of each line in the text
  const std::string word = kSpeechLineWord;
  size_t start = 0;
  for (size_t i = text.find(word); i != std::string::npos; i = text.find(word, start)) {
    if (i > start) {
      lines.push_back(text.substr(start, i - 1 - start));
      starts.push_back(start);
    }
    start = i + word.size();
  }
  if (start < text.size()) {
    lines.push_back(text.substr(start));
    starts.push_back(start);
  }
  if (lines.empty()) {
    SetError(kMlNotMathSpeech, "CMlMathSpeech::ReadTop");
    return false;
  }
  line_start_ = starts[0];
  if (lines.size() == 1) return ReadLine(lines[0], a, root, true);
  auto* m = new CMlMultiLine(0, 0, static_cast<int>(lines.size()));
  root->AddChild(m);
  for (size_t i = 0; i < lines.size(); ++i) {
    line_start_ = starts[i];
    if (!ReadLine(lines[i], a, m->GetLine(static_cast<int>(i)), false)) return false;
  }
  return true;
}

bool CMlMathSpeech::ReadLine(const std::string& line, const CMlAttribute& a, CMlTemplate* box, bool forgive_last) {
  found_.clear();
  ended_table_.set = false;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t at = pos;
    SpeechSkipBlanks(line, at);
    if (ReadElement(line, &pos, a, box)) continue;
    // A construct that fails at the very end of a one-line text (its end
    // word missing) still leaves what it read; a refused text does not.
    if (forgive_last && pos >= line.size() && !too_deep_ && !CMlError::GetInstance()->IsRefusal()) return true;
    // A failure that says no more than its code says where the words that
    // do not read begin, counted in the whole text.
    CMlError* e = CMlError::GetInstance();
    if (e->GetCode() == kMlNotMathSpeech && e->GetReason().empty())
      SetErrorWithReason(kMlNotMathSpeech, e->GetWhere(),
                         GetMlErrorMessage(kMlNotMathSpeech) + " (at byte " + std::to_string(line_start_ + at) + ")");
    return false;
  }
  return true;
}

bool CMlMathSpeech::OutputQvf(std::string* qvf) {
  return frame_.Output(qvf, kMlNotMathSpeech, "CMlMathSpeech::OutputQvf");
}

bool ConvertSpeechToQvf(const std::string& text, std::string* qvf, const CMlImportOptions* options) {
  const MlConversionLock lock;
  BeginMlConversion();
  return MlRunGuarded("CMlMathSpeech::ReadMathSpeech", [&] {
    CMlMathSpeech reader(*options);
    return reader.ReadMathSpeech(text) && reader.OutputQvf(qvf);
  });
}

std::string SpeechTextInCodePage(std::string_view text) {
  return qv::text_file_in_code_page(text, SpeechCodePointSpelling);
}

std::string SpeechTextFromUtf8(std::string_view utf8) { return qv::utf8_to_narrow(utf8, SpeechCodePointSpelling); }
