#include "convert/qvf/qvfspeech.h"

CMlQvfMathSpeech::CMlQvfMathSpeech(const CMlSpeechExportOptions* options)
    : CMlQvfReader(kQvfSpeechRules, 0), options_(options ? *options : CMlSpeechExportOptions()) {}

bool CMlQvfMathSpeech::OutputSpeech(std::string* out) {
  *out = root_->GenerateSpeech(&options_);
  return true;
}
