// Equations through AsciiMath and speech text and back: every template
// fixture and every equation of the QVF corpus that the writer can express
// goes QVF -> text -> QVF -> text, and the second text equals the first.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/speech/speechconvert.h"
#include "readers_helpers.h"

namespace {

std::vector<std::string> CorpusNames() {
  std::string folder = std::string(QV_TEST_DATA) + "/qvf";
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".qvf") == 0) names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Target {
  const char* name;
  bool (*write)(const std::string& qvf, std::string* text);
  bool (*read)(const std::string& text, std::string* qvf);
};

bool WriteAsciiMath(const std::string& qvf, std::string* text) {
  CMlAsciiMathExportOptions o;
  return ConvertQvfToAsciiMath(qvf, text, &o);
}
bool ReadAsciiMath(const std::string& text, std::string* qvf) {
  CMlImportOptions o;
  return ConvertAsciiMathToQvf(text, qvf, &o);
}
bool WriteSpeech(const std::string& qvf, std::string* text) {
  CMlSpeechExportOptions o;
  return ConvertQvfToSpeech(qvf, text, &o);
}
bool WriteSpeechEnds(const std::string& qvf, std::string* text) {
  CMlSpeechExportOptions o;
  o.all_end_clause = 1;
  return ConvertQvfToSpeech(qvf, text, &o);
}
bool ReadSpeech(const std::string& text, std::string* qvf) {
  CMlImportOptions o;
  return ConvertSpeechToQvf(text, qvf, &o);
}

struct LeftOut {
  const char* name;
  const char* reason;
};

// What AsciiMath cannot carry, and so comes back otherwise.
const LeftOut kAsciiMathLeftOut[] = {
    {"kw_A.qvf", "a prime accent is written \"'\", which reads as the prime symbol"},
    {"kw_HF.qvf", "a fill is not written; the characters around it then make one run"},
    {"kw_M.qvf", "the lines of an equation are written on one line"},
    {"kw_SP.qvf", "a space of an unknown kind is not written"},
    {"kw_W.qvf", "double-byte characters: AsciiMath text is ASCII"},
    {"kw_align.qvf", "lines and alignment marks"},
    {"settings_compact.qvf", "colours: the characters then make one run"},
    {"settings_long.qvf", "colours"},
    {"template_18.qvf", "scripts before a base read as scripts after an empty base"},
    {"template_19.qvf", "scripts before a base"},
    {"template_20.qvf", "scripts before a base"},
    {"template_50.qvf", "a prime accent"},
};

// What speech text cannot carry, with either option set.
const LeftOut kSpeechLeftOut[] = {
    {"kw_C.qvf", "style words style one character: \"bold left parenthesis\" is a bold l and more letters"},
    {"kw_W.qvf", "double-byte characters are no words"},
};

// Every corpus equation whose text the writer gives goes through the reader
// and the document and is written again; the names whose second text
// differs must be the left-out list, and a third pass changes nothing.
void CheckRoundTrips(const Target& t, const LeftOut* left_out, size_t left_out_count) {
  std::vector<std::string> expected, changed;
  for (size_t i = 0; i < left_out_count; ++i) expected.push_back(left_out[i].name);
  int written = 0;
  for (const std::string& name : CorpusNames()) {
    std::string qvf = ReadFileBytes(std::string(QV_TEST_DATA) + "/qvf/" + name);
    std::string first;
    // An equation the writer cannot express gives no text (with its
    // warning).
    if (!t.write(qvf, &first) || first.empty()) continue;
    ++written;
    std::string back, second;
    bool read = t.read(first, &back);
    std::string doc = read ? AsDocumentQvf(back) : "";
    if (doc.empty() || !t.write(doc, &second) || second != first) {
      changed.push_back(name);
      if (std::find(expected.begin(), expected.end(), name) == expected.end())
        ADD_FAILURE() << t.name << " " << name << ":\n" << first << "\nbecame\n" << second << "\n"
                      << CMlError::GetInstance()->GetWhere();
      continue;
    }
    std::string back2, third;
    ASSERT_TRUE(t.read(second, &back2)) << name;
    ASSERT_TRUE(t.write(AsDocumentQvf(back2), &third)) << name;
    EXPECT_EQ(third, second) << t.name << " " << name;
  }
  EXPECT_GT(written, 50) << t.name;
  // A fixture that now comes back is taken off the list.
  EXPECT_EQ(changed, expected) << t.name;
}

}  // namespace

TEST(TextRoundTrip, AsciiMathOfTheCorpusComesBack) {
  CheckRoundTrips({"asciimath", WriteAsciiMath, ReadAsciiMath}, kAsciiMathLeftOut, std::size(kAsciiMathLeftOut));
}

TEST(TextRoundTrip, SpeechOfTheCorpusComesBack) {
  CheckRoundTrips({"speech", WriteSpeech, ReadSpeech}, kSpeechLeftOut, std::size(kSpeechLeftOut));
  CheckRoundTrips({"speech with end clauses", WriteSpeechEnds, ReadSpeech}, kSpeechLeftOut, std::size(kSpeechLeftOut));
}
