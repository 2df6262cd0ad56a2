/*
 * Runs the font command through a shell and checks its printed text: the face file, the metrics,
 * the advances per code, and the failures.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Runs qvtool and returns its standard output, or "exit N" on failure.
std::string Output(const std::string& args) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen((std::string(QVTOOL) + " " + args + " 2>/dev/null").c_str(), "r"),
                                          pclose);
  char buf[512];
  while (p && fgets(buf, sizeof buf, p.get())) out += buf;
  // Releasing first leaves the deleter nothing to close, so the pipe is closed once and its status
  // is kept.
  int rc = pclose(p.release());
  // The number is a wait status: exit code 1 reads "exit 256".
  return rc == 0 ? out : "exit " + std::to_string(rc);
}

}  // namespace

TEST(QvtoolFont, MeasuresAFaceAndItsCodes) {
  std::string out = Output("font QVTimes --size 12 --rate 400 n 208");
  EXPECT_NE(out.find("QVTimes.ttf"), std::string::npos) << out;
  EXPECT_NE(out.find("font ascent 43 descent 11"), std::string::npos) << out;
  // The dash code measures as wide as n.
  auto advance = [&](const std::string& code) {
    size_t p = out.find("code " + code + " advance ");
    // 14 is "code " (5) plus " advance " (9); for "110" the value starts at p + 17 and ends before
    // the next space.
    return p == std::string::npos ? std::string() : out.substr(p + code.size() + 14, out.find(' ', p + code.size() + 14) - p - code.size() - 14);
  };
  // Without this, two missing codes would compare equal as empty strings.
  EXPECT_FALSE(advance("110").empty()) << out;
  EXPECT_EQ(advance("110"), advance("208")) << out;
  // An unknown face still exits with 0, or its text would be lost.
  EXPECT_NE(Output("font NoSuchFace").find("missing, fallback"), std::string::npos);
  EXPECT_EQ(Output("font").rfind("exit", 0), 0u);
  EXPECT_EQ(Output("font QVTimes --size -3").rfind("exit", 0), 0u);
}
