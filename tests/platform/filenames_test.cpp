// The file-name check of names the user types for the program's own files.
#include "platform/filenames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileNames, OneNameInAFolder) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {
      {"Talk", true},           {"My set 2", true},     {"caf\xE9", true},  // a code-page letter
      {"a.b", true},            {".hidden", true},      {"", false},
      {".", false},             {"..", false},          {"a/b", false},
      {"/", false},             {"tab\there", false},   {std::string("nul\0x", 5), false},
      {"del\x7F", false},       {"line\nbreak", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::IsValidFileName(c.name), c.ok) << c.name;
}

}  // namespace
