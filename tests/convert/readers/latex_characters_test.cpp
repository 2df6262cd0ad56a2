// The LaTeX writer's table of characters with a standard command
// (convert/model/mllatexchars.h, generated from outside sources) against TeX
// Live's own list of commands (tests/data/convert/latex/math-commands.tsv)
// and the LaTeX reader: each command is one of the list that takes no
// argument, needs the packages of the file that defines it, and reads back
// as the character itself does, without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/model/mllatexchars.h"
#include "convert/model/mloptions.h"
#include "convert/readers/latex/latexconvert.h"
#include "platform/numfmt.h"
#include "readers_helpers.h"

namespace {

// The files of the list whose commands need amsmath and amssymb.
bool AmsFile(const std::string& source) {
  return source.rfind("ams", 0) == 0;
}

// Command -> the file that defines it, for the commands without arguments.
std::map<std::string, std::string> ListedWithoutArguments() {
  std::ifstream in(std::string(QV_TEST_DATA) + "/convert/latex/math-commands.tsv");
  std::map<std::string, std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, arguments, source;
    std::getline(fields, name, '\t');
    std::getline(fields, arguments, '\t');
    std::getline(fields, source, '\t');
    if (arguments == "0") out[name] = source;
  }
  return out;
}

// The content block of the document's QVF text of a formula, and the
// warnings of its reading.
std::string Read(const std::string& formula, std::string* warnings) {
  CMlImportOptions o;
  std::string qvf, handed;
  bool plain_tex = false;
  if (!ConvertLatexToQvf("\\[" + formula + "\\]", &qvf, &o, &plain_tex, &handed)) return "";
  *warnings = CMlWarning::GetInstance()->GetText();
  const std::string document = AsDocumentQvf(qvf);
  return document.substr(std::min(document.find("\\CONTENT"), document.size()));
}

}  // namespace

TEST(LatexCharacters, EachCommandIsStandardAndReadsAsItsCharacter) {
  const std::map<std::string, std::string> listed = ListedWithoutArguments();
  ASSERT_GT(listed.size(), 600u) << "the list of commands is missing or cut short";
  ASSERT_GE(LatexCharacters().size(), 15u);
  for (const MlLatexCharacter& row : LatexCharacters()) {
    const auto it = listed.find(row.command);
    ASSERT_NE(it, listed.end()) << row.command << " is no command of the list without arguments";
    EXPECT_EQ(row.package_mask, AmsFile(it->second) ? kLatexAms : 0) << row.command << " of " << it->second;
    std::string said, said_of_character;
    const std::string command = Read(row.command, &said);
    const std::string character = Read(qv::format("\\symbol{\"%04X}", static_cast<unsigned>(row.code_point)), &said_of_character);
    EXPECT_NE(command.find(qv::format("(%u)", static_cast<unsigned>(row.code_point))), std::string::npos)
        << row.command << ": " << command;
    EXPECT_EQ(command, character) << row.command;
    EXPECT_EQ(said, "") << row.command;
  }
}
