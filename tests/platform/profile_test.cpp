/*
 * Tests the settings stores and the path they default to. The store in memory serves for defaults,
 * key names and number parsing; the one over an INI file is written, then read through a second
 * store on the same path, so that values must have passed through the disk.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string temp_dir() {
  char tmpl[] = "/tmp/qvprofileXXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "/tmp";
}

TEST(Profile, DefaultsWhenAbsentAndCaseInsensitiveNames) {
  qv::MemoryProfileStore p;
  EXPECT_EQ(p.get_int("VEZudiriz", "Western", 7), 7);
  EXPECT_EQ(p.get_string("VEZudiriz", "Face", "Arial"), "Arial");
  EXPECT_TRUE(p.write_int("VEZudiriz", "Western", 0));
  EXPECT_EQ(p.get_int("vezudiriz", "WESTERN", 7), 0);
  // Another spelling of the name replaces the value instead of adding a key, so one key is left.
  EXPECT_TRUE(p.write_string("VEZudiriz", "western", "1"));
  EXPECT_EQ(p.keys("VEZudiriz").size(), 1u);
}

TEST(Profile, IntegersReadStrictly) {
  qv::MemoryProfileStore p;
  // 99 is the default and so marks a refused text: trailing letters refuse the whole number, while
  // 4294967295 (2^32 - 1) wraps to -1 and 99999999999, beyond 32 bits, is refused.
  struct Case { const char* text; int want; } cases[] = {
      {"12", 12}, {" -3 ", -3}, {"0x10", 16}, {"4294967295", -1}, {"12abc", 99},
      {"", 99},   {"abc", 99},  {"99999999999", 99},
  };
  for (auto& c : cases) {
    p.write_string("S", "k", c.text);
    EXPECT_EQ(p.get_int("S", "k", 99), c.want) << c.text;
  }
}

TEST(Profile, IniFileRoundTripWithAwkwardBytes) {
  std::string dir = temp_dir();
  // The folder "sub" does not exist yet; the store has to make it.
  std::string path = dir + "/sub/settings.ini";
  {
    qv::IniProfileStore p(path);
    EXPECT_TRUE(p.write_string("ImpExpOptions", "Text", "a=b\\c\nline2 \xE9"));
    EXPECT_TRUE(p.write_int("VEZudiriz", "Space2", 5));
    EXPECT_TRUE(p.write_binary("VEZudiriz", "Bars", {0, 1, 0xFE}));
    // The key holds the separator, and the outer spaces would be lost to a reader that trims.
    EXPECT_TRUE(p.write_string("VEZudiriz", " key=x", " padded "));
  }
  qv::IniProfileStore q(path);
  EXPECT_EQ(q.get_string("ImpExpOptions", "Text"), "a=b\\c\nline2 \xE9");
  EXPECT_EQ(q.get_int("VEZudiriz", "Space2", 0), 5);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(q.get_binary("VEZudiriz", "Bars", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 0xFE}));
  EXPECT_EQ(q.get_string("VEZudiriz", " key=x"), " padded ");
  // No temporary file is left beside the store.
  EXPECT_NE(access((path + ".tmp." + std::to_string(getpid())).c_str(), F_OK), 0);
  std::system(("rm -rf " + dir).c_str());
}

TEST(Profile, MalformedFileReadsAsDefaults) {
  std::string dir = temp_dir();
  std::string path = dir + "/settings.ini";
  // Three broken lines stand before [S], yet k=3 is found; k2 has no "=" and gives the default.
  std::ofstream(path, std::ios::binary) << "garbage\n[unclosed\n=novalue\n[S]\nk=3\n\x01\x02\xFF\n[\n]x=1\nk2\n";
  qv::IniProfileStore p(path);
  EXPECT_EQ(p.get_int("S", "k", 0), 3);
  EXPECT_EQ(p.get_int("S", "k2", 4), 4);
  EXPECT_EQ(p.get_int("unclosed", "x", 5), 5);
  std::system(("rm -rf " + dir).c_str());
}

TEST(Profile, UnwritableLocationReportsFailure) {
  // Not even root can make folders in /proc, so the write fails for every user.
  qv::IniProfileStore p("/proc/definitely/not/here/settings.ini");
  EXPECT_FALSE(p.write_int("S", "k", 1));
}

TEST(Profile, DefaultPathFollowsXdg) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate what getenv returned.
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
  EXPECT_EQ(qv::default_profile_path(), "/x/cfg/quillvane/settings.ini");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(qv::default_profile_path(), "/home/u/.config/quillvane/settings.ini");
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
