// The text converters' options as the Import/Export options give them, for
// every route that writes text (files, the clipboard, speaking).
#pragma once

#include "convert/model/mloptions.h"
#include "platform/impexp.h"

inline CMlAsciiMathExportOptions AsciiMathOptionsOf(const ImpExpOptionValues& v) {
  CMlAsciiMathExportOptions o;
  o.compact = static_cast<short>(v.CompactFormat);
  o.delimiter = v.AsciiMathDelimiter;
  return o;
}

inline CMlSpeechExportOptions SpeechOptionsOf(const ImpExpOptionValues& v) {
  CMlSpeechExportOptions o;
  o.compact = static_cast<short>(v.CompactFormat);
  o.read_by_word = v.MathSpeechReadByWord;
  o.read_by_whole_number = v.MathSpeechReadByWholeNumber;
  o.all_end_clause = v.MathSpeechAllEndClause;
  o.end_clause = v.MathSpeechEndClause;
  o.dash_between = v.MathSpeechDashBetween;
  return o;
}
