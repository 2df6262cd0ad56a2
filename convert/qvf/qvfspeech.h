// The QVF reader on the way to English speech text, and the text it writes.
#pragma once

#include <string>

#include "convert/model/mloptions.h"
#include "convert/qvf/qvfreader.h"

class CMlQvfMathSpeech : public CMlQvfReader {
 public:
  explicit CMlQvfMathSpeech(const CMlSpeechExportOptions* options);

  // The speech text of the tree read by ReadQvf: the content alone, words as
  // the options join them. Always true (an empty text too).
  bool OutputSpeech(std::string* out);

 private:
  CMlSpeechExportOptions options_;
};
