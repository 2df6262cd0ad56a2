// The largest equation the program holds (near its limit of elements, with
// little that compresses) written as every picture that carries it: each
// opens again to the same equation, or the export is refused with its reason
// and writes nothing. Drawn by the normal build only: the sanitizer build
// would spend minutes on the pictures, and the readers' sizes are the same
// there.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/qvflimits.h"
#include "tests/scaling.h"

namespace {

const std::string kDir = std::string(QV_TEST_OUT) + "/largest-pictures";

// A pile of lines of random letters, digits and symbols, `lines` by
// `width` characters: a hidden block of hundreds of kilobytes. At 3 points
// its pictures stay within the sizes a picture may have.
std::string LargestEquation(int lines, int width) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 random(7);
  std::string content = "\\M(0,0){";
  for (int i = 0; i < lines; ++i) {
    content += "\\B{";
    std::string run;
    for (int j = 0; j < width; ++j) {
      if (random() % 2) {
        run += kLetters[random() % (sizeof kLetters - 1)];
        continue;
      }
      if (!run.empty()) content += "\\C(" + run + ")";
      run.clear();
      content += "\\S(" + std::to_string(1 + random() % 699) + ")";
    }
    if (!run.empty()) content += "\\C(" + run + ")";
    content += "}";
  }
  return "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5,7,0)}\\SETTING{\\SIZE(0,2,3)\\SIZE(1,1,50)"
         "\\SIZE(2,1,35)}\\CONTENT{" +
         content + "}}";
}

std::string ContentOf(const std::string& qvf) {
  const size_t at = qvf.find("\\CONTENT");
  return at == std::string::npos ? std::string() : qvf.substr(at);
}

}  // namespace

TEST(QvtoolLargestPictures, EveryCarrierOpensAgainOrIsRefusedWhenWritten) {
  if (qvtest::kSanitized) GTEST_SKIP() << "the pictures of the largest equation are drawn by the normal build";
  std::filesystem::create_directories(kDir);
  // 545 lines of 549: as many elements as the program holds, less the few
  // the lines take.
  constexpr int kLines = 545, kWidth = 549;
  static_assert(int64_t{kLines} * (kWidth + 1) + 2 <= qv::kDefaultMaxQvfNodes);
  const std::string in = qvtest::WriteOut("largest-pictures/largest.qvf", LargestEquation(kLines, kWidth));
  ASSERT_EQ(qvtest::RunQvtool("qvf " + in + " " + kDir + "/source.qvf"), 0);
  const std::string expected = ContentOf(qvtest::read_all(kDir + "/source.qvf"));
  ASSERT_GT(expected.size(), size_t{1} << 20);

  const char* formats[] = {"eps", "pdf", "svg", "png", "gif", "bmp", "jpeg", "wmf", "emf"};
  std::vector<std::string> commands;
  for (const char* f : formats) {
    const std::string out = kDir + "/largest." + f;
    std::filesystem::remove(out);
    commands.push_back("export --to " + std::string(f) + " " + in + " " + out + " 2>" + out + ".err");
    commands.push_back("open " + out + " " + out + ".qvf 2>" + out + ".open.err");
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "largest-pictures");
  ASSERT_EQ(status.size(), commands.size());
  int opened = 0;
  for (size_t i = 0; i < std::size(formats); ++i) {
    const std::string f = formats[i];
    const std::string out = kDir + "/largest." + f;
    if (status[2 * i] == 0) {
      // Written: it opens again to the same equation.
      EXPECT_EQ(status[2 * i + 1], 0) << f << ": " << qvtest::read_all(out + ".open.err");
      EXPECT_TRUE(ContentOf(qvtest::read_all(out + ".qvf")) == expected) << f << " opens to another equation";
      ++opened;
    } else {
      // Refused when written: with its reason, and no file.
      const std::string why = qvtest::read_all(out + ".err");
      EXPECT_TRUE(why.find("too long to be kept") != std::string::npos || why.find("too large") != std::string::npos)
          << f << ": " << why;
      EXPECT_FALSE(std::filesystem::exists(out)) << f;
    }
  }
  // The pages and the lossless pictures carry any equation the program holds.
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(status[2 * i], 0) << formats[i] << ": " << qvtest::read_all(kDir + "/largest." + formats[i] + ".err");
  EXPECT_GE(opened, 6);
}
