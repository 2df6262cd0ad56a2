// Conversions that run out of memory, under an address-space limit (which
// the sanitizers' shadow memory leaves no room for).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/model/mloptions.h"
#include "convert/qvf/mlconvert.h"
#include "tests/convert/qvf/qvf_helpers.h"

namespace {

// Runs one conversion with at most 160 MiB of address space and ends the
// process: 0 when it failed with the memory error.
[[noreturn]] void ConvertUnderLimit(bool (*convert)(const std::string&, std::string*), const std::string& qvf) {
  constexpr rlim_t kLimit = rlim_t(160) << 20;
  rlimit limit{kLimit, kLimit};
  setrlimit(RLIMIT_AS, &limit);
  std::string out;
  bool ok = convert(qvf, &out);
  std::_Exit(!ok && CMlError::GetInstance()->GetCode() == kMlMemoryError ? 0 : 1);
}

}  // namespace

TEST(QvfReaderDeathTest, FailedAllocationIsAnErrorNotAnAbort) {
  // Under a small address-space limit the conversion of a large equation
  // runs out of memory: every entry point reports error 1 with its place.
  std::string content = "\\B{";
  for (int i = 0; i < 200000; ++i) content += "\\C(x)\\B{\\C(y)}";
  content += "}";
  const std::string qvf = MakeQvf(content);
  using Convert = bool (*)(const std::string&, std::string*);
  const Convert converts[] = {
      [](const std::string& q, std::string* o) { CMlMathMLExportOptions op; return ConvertQvfToMathML(q, o, &op); },
      [](const std::string& q, std::string* o) { CMlLatexExportOptions op; return ConvertQvfToLatex(q, o, &op); },
      [](const std::string& q, std::string* o) { CMlAsciiMathExportOptions op; return ConvertQvfToAsciiMath(q, o, &op); },
      [](const std::string& q, std::string* o) { CMlSpeechExportOptions op; return ConvertQvfToSpeech(q, o, &op); },
  };
  for (Convert convert : converts) EXPECT_EXIT(ConvertUnderLimit(convert, qvf), ::testing::ExitedWithCode(0), "");
}
