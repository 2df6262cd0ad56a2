// What the tool does with input meant to hold it: paths that name no regular
// file end every command at once with the reason, and files made to take
// memory out of all proportion (a million colours, a row of millions of
// characters, a picture whose hidden equation unpacks to 64 MiB) are read
// or refused within 20 times their size and 100 MB.
#include "core/blob.h"
#include "document/imagedata.h"
#include "platform/imagecanvas.h"
#include "platform/sixbit.h"
#include "tests/scaling.h"
#include "tests/tools/tool_runner.h"
#include "tests/watched_fifos.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string out_folder(const std::string& name) {
  const std::string dir = std::string(QV_TEST_OUT) + "/" + name;
  std::filesystem::create_directories(dir);
  return dir;
}

// Every command that reads a path refuses a pipe, a link to an endless
// device, a folder and a socket, each named as the command's input would
// be, at once and with the reason; no pipe is opened for reading.
TEST(QvtoolHostileInput, PathsThatNameNoRegularFileEndEveryCommand) {
  const std::string dir = out_folder("hostile-paths");
  qvtest::NonRegularFiles others(dir, {"in.qvf", "in.png", "in.mml", "in.txt"});
  ASSERT_TRUE(others.made());
  std::vector<std::string> commands, errors;
  for (const std::string& path : others.paths()) {
    const std::string stem = path.substr(path.rfind('/') + 1);
    const std::string ending = stem.substr(stem.rfind('.') + 1);
    std::vector<std::string> uses = {"open " + path + " OUT.qvf", "open " + path + " OUT.qvf --filter 13"};
    if (ending == "qvf")
      for (const char* use : {"convert --to mathml", "qvf", "render", "export --to png"})
        uses.push_back(std::string(use) + " " + path + " OUT");
    if (ending == "mml") uses.push_back("convert --from mathml --to qvf " + path + " OUT.qvf");
    if (ending == "txt") uses.push_back("convert --from asciimath --to qvf " + path + " OUT.qvf");
    for (std::string use : uses) {
      const std::string err = dir + "/" + std::to_string(commands.size()) + ".err";
      use.replace(use.find("OUT"), 3, dir + "/out-" + std::to_string(commands.size()));
      commands.push_back(use + " 2>" + err);
      errors.push_back(err);
    }
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "hostile-paths");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 1) << commands[i];
    const std::string said = qvtest::read_all(errors[i]);
    EXPECT_NE(said.find("Not a regular file"), std::string::npos) << commands[i] << ": " << said;
  }
  EXPECT_TRUE(others.opened().empty()) << others.opened()[0] << " was opened";
}

// One run of the tool with `args`: its exit status and the most memory it
// held, as the system counted its resident pages. The count of a child
// starts from the memory it began with: the tool is started by fork and
// exec (a child started as posix_spawn does would begin with the test's
// own peak), after the test gave back what it could.
struct Measured {
  int status = -1;
  long long peak_bytes = 0;
};

Measured RunMeasured(const std::vector<std::string>& args, const std::string& err) {
  malloc_trim(0);
  std::vector<std::string> words{QVTOOL};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Measured m;
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open("/dev/null", O_WRONLY), log = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || log < 0 || dup2(out, 1) < 0 || dup2(log, 2) < 0) _exit(127);
    execv(QVTOOL, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    if (WIFEXITED(status)) m.status = WEXITSTATUS(status);
    m.peak_bytes = static_cast<long long>(usage.ru_maxrss) * 1024;
  }
  return m;
}

// The head of a document the program wrote (information and settings),
// and the text with `settings` put before its background line and
// `content` as its content.
std::string Document(const std::string& settings, const std::string& content, bool with_clr_line = true) {
  std::string head = qvtest::read_all(std::string(QV_TEST_DATA) + "/qvf/kw_C.qvf");
  head.resize(head.find("\\CONTENT"));
  if (!with_clr_line) {
    const size_t clr = head.find("\\CLR(");
    head.erase(clr, head.find(')', clr) + 1 - clr);
  }
  head.insert(head.find("\\BKCLR(0)"), settings);
  return head + "\\CONTENT{" + content + "}";
}

class QvtoolMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sanitizers' shadow memory is no measure of the program's own.
    if (qvtest::kSanitized) GTEST_SKIP() << "memory is not measured under the sanitizers";
    dir_ = out_folder("hostile-memory");
  }
  // Runs the tool on a file of `text` (args name it IN, the output OUT) and
  // checks the bound: at most 20 times the input and 100 MB, and, where the
  // cost is to grow with the input (`growing`), at most 20 times the input
  // more than the same command takes for a file of one character, so that
  // inputs of a few megabytes show a cost that grows faster than that. The
  // text is given up before the tool runs. The run's exit status.
  int Within(const std::string& name, std::string text, const std::vector<std::string>& args, bool growing = true) {
    const long long size = static_cast<long long>(text.size());
    const std::string in = dir_ + "/" + name;
    qvtest::write_all(in, text);
    std::string().swap(text);
    const Measured m = Run(in, args);
    qvtest::write_all(in, Document("", "\\B{\\C(x)}"));
    const Measured small = Run(in, args);
    std::filesystem::remove(in);
    EXPECT_LE(m.peak_bytes, 20 * size + (100LL << 20)) << name << " " << args[0];
    if (growing) {
      EXPECT_LE(m.peak_bytes - small.peak_bytes, 20 * size)
          << name << " " << args[0] << ": " << (m.peak_bytes >> 20) << " MiB against " << (small.peak_bytes >> 20)
          << " MiB for " << (size >> 10) << " KiB";
    }
    return m.status;
  }
  Measured Run(const std::string& in, std::vector<std::string> args) {
    for (std::string& a : args) {
      if (a == "IN") a = in;
      if (a == "OUT") a = in + ".out";
    }
    return RunMeasured(args, in + ".err");
  }
  std::string dir_;
};

// A file of many colours (the program's own head with its colour line,
// then the entries, as a converter's reader and the editor's read them) and
// one with only the entries, which the editor's reader takes as its colour
// table.
TEST_F(QvtoolMemory, ManyColoursAreReadWithinTheBound) {
  for (const bool clr_line : {true, false}) {
    for (const char* command : {"convert", "open"}) {
      std::string colours;
      for (int i = 0; i < 100000; ++i)
        colours += "\\COLOR(" + std::to_string(i) + ",c" + std::to_string(i) + ",0.5,0.5,0.5,1.0)";
      std::string text = Document(colours, "\\B{\\C(x)}", clr_line);
      std::string().swap(colours);
      const std::vector<std::string> args = std::string(command) == "open"
                                                ? std::vector<std::string>{"open", "IN", "OUT"}
                                                : std::vector<std::string>{"convert", "--to", "mathml", "IN", "OUT"};
      EXPECT_EQ(Within(clr_line ? "colours.qvf" : "colours-only.qvf", std::move(text), args), 0) << command;
    }
  }
}

// A row of more characters than a read takes (three million, against a
// million): refused as too large, having listed no more of it than that.
TEST_F(QvtoolMemory, ARowOfMillionsOfCharactersIsRefusedWithinTheBound) {
  for (const char* command : {"convert", "open"}) {
    std::string row = "\\B{";
    row.reserve(16u << 20);
    for (int i = 0; i < 3200000; ++i) row += "\\C(x)";
    row += "}";
    std::string text = Document("", row);
    std::string().swap(row);
    const std::vector<std::string> args = std::string(command) == "open"
                                              ? std::vector<std::string>{"open", "IN", "OUT"}
                                              : std::vector<std::string>{"convert", "--to", "mathml", "IN", "OUT"};
    EXPECT_EQ(Within("row.qvf", std::move(text), args), 1) << command;
  }
}

// A picture, page or drawing of 90 KB whose hidden equation unpacks to
// 64 MiB of one letter (as much as a file may hold): refused, having held
// the text once, not as it grew.
TEST_F(QvtoolMemory, AHiddenEquationThatUnpacksTo64MiBIsRefusedWithinTheBound) {
  std::string blob;
  {
    const std::string text(size_t(64) << 20, 'A');
    size_t n = 0;
    blob_holder* h = compress_blob(text.data(), text.size(), &n);
    ASSERT_NE(h, nullptr);
    blob.assign(reinterpret_cast<const char*>(h->data), n);
    free_blob(h);
  }
  const std::string block = EncodeQvfText(blob), lines = EncodeEpsDataLines(blob);
  std::vector<uint8_t> png;
  ASSERT_TRUE(CImageDataEmbedder().EncodePngWithData(qv::ImageCanvas(10, 10), block, png));
  const std::pair<const char*, std::string> carriers[] = {
      {"bomb.png", std::string(png.begin(), png.end())},
      {"bomb.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><!--QVFDATA" + block +
                       "--></svg>"},
      {"bomb.pdf", "%PDF-1.4\n" + std::string(200, '%') + "\n%%EOF\n" + lines},
      {"bomb.eps", "%!PS-Adobe-3.0 EPSF-3.0\r" + lines + "%%EOF\r"},
  };
  for (const auto& [name, bytes] : carriers) {
    EXPECT_LT(bytes.size(), 110000u) << name;
    EXPECT_EQ(Within(name, bytes, {"open", "IN", "OUT"}, false), 1) << name;
  }
}

// Pictures of a few kilobytes on disk that claim a gigabyte: a PNG whose
// text chunk gives that length (the file made as long, sparse), and a BMP
// whose marker is followed by a gigabyte of zeros. Neither is read beyond
// what a block may hold: the PNG is refused as too large, the BMP holds no
// equation, each within the bound of its bytes on disk.
TEST_F(QvtoolMemory, PicturesThatClaimAGigabyteAreNotReadWhole) {
  std::vector<uint8_t> png;
  ASSERT_TRUE(CImageDataEmbedder().EncodePngWithData(qv::ImageCanvas(10, 10), "QVF.abc.qvf", png));
  std::string claim(png.begin(), png.end());
  const size_t at = claim.find("tEXtQuillvane");
  ASSERT_NE(at, std::string::npos);
  claim.replace(at - 4, 4, std::string("\x40\x00\x00\x0A", 4));  // 1 GiB + 10
  const std::string bmp = "BM" + std::string(60, 'x') + "QuillvanQVF ";
  const struct {
    const char* name;
    const std::string& bytes;
    const char* said;
  } cases[] = {{"claim.png", claim, "too large"}, {"zeros.bmp", bmp, "no equation"}};
  for (const auto& c : cases) {
    const std::string in = dir_ + "/" + c.name;
    qvtest::write_all(in, c.bytes);
    std::filesystem::resize_file(in, (uint64_t(1) << 30) + (uint64_t(64) << 20));
    const Measured m = RunMeasured({"open", in, in + ".qvf"}, in + ".err");
    std::filesystem::remove(in);
    EXPECT_EQ(m.status, 1) << c.name;
    EXPECT_LE(m.peak_bytes, 20 * static_cast<long long>(c.bytes.size()) + (100LL << 20)) << c.name;
    EXPECT_NE(qvtest::read_all(in + ".err").find(c.said), std::string::npos) << c.name << ": "
                                                                              << qvtest::read_all(in + ".err");
  }
}

// Texts of the text readers whose elements cost the most per byte of input:
// a token of ten million letters, an entity that repeats one of 100,000,
// and rows of templates that hold no character (which the element count
// did not see). Each is refused as too large while it is read, within
// max(20 times its size and 100 MB, 300 MB): 600 MB to 1.2 GB when the
// token was cut into a string a character and every template was built
// before the writer counted them.
TEST_F(QvtoolMemory, ReaderTextsBeyondTheElementLimitAreRefusedWithinTheBound) {
  const std::string math = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">";
  const auto repeat = [](const std::string& unit, size_t n) {
    std::string text;
    text.reserve(unit.size() * n);
    for (size_t i = 0; i < n; ++i) text += unit;
    return text;
  };
  const struct {
    const char* name;
    const char* from;
    std::string text;
    bool open;
  } cases[] = {
      {"token.mml", "mathml", math + "<mi>" + std::string(10000000, 'x') + "</mi></math>", false},
      {"entity.mml", "mathml",
       "<!DOCTYPE math [<!ENTITY a \"" + std::string(100000, 'x') + "\">]>" + math + "<mi>" + repeat("&a;", 100) +
           "</mi></math>",
       true},
      {"parens.txt", "asciimath", repeat("()", 1000000), false},
      {"scripts.txt", "asciimath", repeat("()^() ", 500000), false},
      {"roots.tex", "plaintex", "$" + repeat("\\sqrt{}", 2000000) + "$", false},
  };
  for (const auto& c : cases) {
    const std::string in = dir_ + "/" + c.name;
    qvtest::write_all(in, c.text);
    const long long size = static_cast<long long>(c.text.size());
    const long long bound = std::max(20 * size + (100LL << 20), 300LL << 20);
    std::vector<std::vector<std::string>> runs = {{"convert", "--from", c.from, "--to", "qvf", in, in + ".qvf"}};
    if (c.open) runs.push_back({"open", in, in + ".qvf"});
    for (const auto& args : runs) {
      const Measured m = RunMeasured(args, in + ".err");
      const std::string said = qvtest::read_all(in + ".err");
      EXPECT_EQ(m.status, 1) << c.name << " " << args[0];
      EXPECT_NE(said.find("would hold more than"), std::string::npos) << c.name << " " << args[0] << ": " << said;
      EXPECT_LE(m.peak_bytes, bound) << c.name << " " << args[0] << ": " << (m.peak_bytes >> 20) << " MiB";
    }
    std::filesystem::remove(in);
  }
}

// Failures say what went wrong, the code kept and the reason added: a text
// nested past the limit says so in every command that reads it, a path
// that cannot be looked at gives the system's reason, a conversion that
// fails names its file after the program's message, and an empty file is
// said to be empty in both of open's routes.
TEST(QvtoolMessages, FailuresGiveTheReason) {
  const std::string dir = out_folder("messages");
  std::string nested = "\\C(x)";
  for (int i = 0; i < 450; ++i) nested = "\\B{" + nested + "}";
  const std::string deep = dir + "/deep.qvf", loop = dir + "/loop";
  qvtest::write_all(deep, Document("", nested));
  // A matrix of 33 rows: the document's layout holds 32, and a cut one
  // saved over the file would lose the last row.
  std::string column = "\\R(1,0){";
  for (int i = 0; i < 33; ++i) column += "\\B{\\C(x)}";
  column += "}";
  const std::string tall = dir + "/tall.qvf";
  qvtest::write_all(tall, Document("", "\\B{\\T(47,33,2,0,1){" + column + column + "}}"));
  // Past the readers' limits, and markup that lacks a part: each names
  // what and where.
  std::string rows;
  for (int i = 0; i < 40; ++i) rows += "a\\cr ";
  const std::string pmatrix = dir + "/pmatrix.tex", deep_mtef = dir + "/deep.mtef", open_brace = dir + "/brace.tex",
                    stray_brace = dir + "/stray.tex", fraction = dir + "/fraction.mml", fence = dir + "/fence.mml";
  qvtest::write_all(pmatrix, "$\\pmatrix{" + rows + "}$");
  std::string mtef = std::string("\x05\x01\x00\x06\x09KEY\x00\x00", 10);
  for (int i = 0; i < 150; ++i) mtef += std::string("\x01\x00", 2);
  mtef += std::string("\x02\x00\x83\x78\x00", 5) + std::string(151, '\0');
  qvtest::write_all(deep_mtef, mtef);
  qvtest::write_all(open_brace, std::string("$x+{a$"));
  qvtest::write_all(stray_brace, std::string("a}+b"));
  qvtest::write_all(fraction, std::string("<math><mfrac><mi>x</mi></mfrac></math>"));
  qvtest::write_all(fence, std::string("<math><mfenced open=\"q\" close=\"\"><mi>x</mi></mfenced></math>"));
  const std::string cut_tex = dir + "/cut.tex", cut_qvf = dir + "/cut.qvf";
  qvtest::write_all(cut_tex, std::string("\\frac{a"));
  qvtest::write_all(cut_qvf, Document("", "\\B{\\C(x)}").substr(0, 3000));
  std::vector<std::string> empty;
  for (const char* name : {"empty.qvf", "empty.png", "empty.pdf"}) {
    empty.push_back(dir + "/" + name);
    qvtest::write_all(empty.back(), std::string());
  }
  std::filesystem::remove(loop);
  std::filesystem::remove(loop + "2");
  std::filesystem::create_symlink(loop + "2", loop);
  std::filesystem::create_symlink(loop, loop + "2");
  const std::pair<std::string, std::string> cases[] = {
      {"qvf " + deep + " OUT", "(error 2 at byte"},
      {"qvf " + deep + " OUT", "nesting deeper than 400"},
      {"render " + deep + " OUT", "nesting deeper than 400"},
      {"export --to png " + deep + " OUT", "nesting deeper than 400"},
      // A refusal says what is wrong (the limit), then the file it read.
      {"convert --to mathml " + deep + " OUT",
       "The equation nests deeper than 400 levels, the deepest the program reads from " + deep + "."},
      {"open " + deep + " OUT", "This file has incorrect Quillvane Format.\n\nThe equation nests deeper than 400"},
      {"open " + deep + " OUT", deep.c_str()},
      {"open --filter 13 " + deep + " OUT", "The equation nests deeper than 400 levels (error 2 at byte "},
      {"open --filter 13 " + loop + " OUT", "Too many levels of symbolic links"},
      {"qvf " + tall + " OUT", "a matrix holds at most 32 rows and 32 columns, and this one has 33 rows and 2 columns"},
      {"render " + tall + " OUT", "a matrix holds at most 32 rows and 32 columns"},
      {"convert --from plaintex " + pmatrix + " OUT",
       "A matrix holds at most 31 rows and 31 columns, and this one has 40 rows and 1 column (at byte 1) from " +
           pmatrix + "."},
      {"convert --from mtef " + deep_mtef + " OUT",
       "error 15: The equation's records nest deeper than 100 levels, the deepest the program reads (at byte "},
      {"convert --from latex " + open_brace + " OUT",
       "!!\nThe group opened by \"{\" at byte 3 is not closed before the math ends from " + open_brace + "."},
      {"convert --from latex " + stray_brace + " OUT", "!!\nThe \"}\" at byte 1 closes no group from " + stray_brace + "."},
      {"convert --from mathml " + fraction + " OUT",
       "!!\nThe element <mfrac> holds too few child elements: 1 from " + fraction + "."},
      {"convert --from mathml " + fence + " OUT",
       "!!\nThe sign \"q\" of <mfenced> is no fence sign the program draws from " + fence + "."},
      {"open " + tall + " OUT", "This file has incorrect Quillvane Format.\n\nA matrix holds at most 32 rows and 32 columns"},
      {"convert --from latex " + cut_tex + " OUT",
       "!!\nThe group opened by \"{\" at byte 5 is not closed before the math ends from " + cut_tex + ".\n"
                                                  "qvtool convert: no equation could be read from " + cut_tex + "\n"},
      {"convert --to latex " + cut_qvf + " OUT", "!!\nIllegal Qvf format from " + cut_qvf + ".\n"
                                                 "qvtool convert: the equation of " + cut_qvf + " could not be written"},
      // An empty file is refused by every route, as the window refuses it.
      {"open " + empty[0] + " OUT", empty[0] + "\n\nThis file has incorrect Quillvane Format.\n\nThe file is empty.\n"},
      {"open " + empty[1] + " OUT", empty[1] + "\n\nThis file has incorrect Quillvane Format.\n\nThe file is empty.\n"},
      {"open --filter 13 " + empty[1] + " OUT", empty[1] + "\n\nDoes not Support this file format!\n\nThe file is empty.\n"},
      {"open --filter 13 " + empty[2] + " OUT", empty[2] + "\n\nDoes not Support this file format!\n\nThe file is empty.\n"},
  };
  std::vector<std::string> commands;
  for (const auto& [command, said] : cases) {
    std::string c = command;
    c.replace(c.find("OUT"), 3, dir + "/out-" + std::to_string(commands.size()));
    commands.push_back(c + " 2>" + dir + "/" + std::to_string(commands.size()) + ".err");
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "messages");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 1) << commands[i];
    const std::string said = qvtest::read_all(dir + "/" + std::to_string(i) + ".err");
    EXPECT_NE(said.find(cases[i].second), std::string::npos) << commands[i] << ": " << said;
  }
}

// A conversion's error says what is wrong in the text and where (its line
// and column, a byte, a formula's number), then the file it read: the
// XML parser's own complaint, a limit by its number (no "memory allocation
// error" for a text that is only too large), the formulas a text holds.
// A file name that holds a line end (or a carriage return, or a terminal's
// escape) is written on one line wherever the tool names it, with those
// characters as their escapes: it cannot forge a line of the tool's output.
TEST(QvtoolMessages, AFileNameIsWrittenOnOneLine) {
  const std::string dir = out_folder("messages-names");
  const std::string name = "cut\nqvtool open: forged\r\x1b[2K.qvf";
  const std::string path = dir + "/" + name, missing = dir + "/gone\nqvtool: forged.qvf";
  qvtest::write_all(path, std::string("\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)"));
  const std::string shown = dir + "/cut\\nqvtool open: forged\\r\\x1B[2K.qvf";
  const std::string commands[] = {"open '" + path + "' OUT",       "open --filter 1 '" + path + "' OUT",
                                  "qvf '" + path + "' OUT",        "render '" + path + "' OUT",
                                  "export --to png '" + path + "' OUT", "convert --to latex '" + path + "' OUT",
                                  "qvf '" + missing + "' OUT"};
  for (const std::string& command : commands) {
    std::string c = command;
    c.replace(c.find("OUT"), 3, dir + "/out");
    const std::string err = dir + "/said.err";
    EXPECT_EQ(qvtest::RunQvtool(c, "2>" + err), 1) << command;
    const std::string said = qvtest::read_all(err);
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
      // A forged line would begin where the name's line end is.
      EXPECT_NE(line.rfind("qvtool open: forged", 0), 0u) << command << ": " << said;
      EXPECT_NE(line.rfind("qvtool: forged", 0), 0u) << command << ": " << said;
      EXPECT_EQ(line.find_first_of("\r\x1b"), std::string::npos) << command << ": " << said;
    }
    EXPECT_NE(said.find(command == commands[6] ? dir + "/gone\\nqvtool: forged.qvf" : shown), std::string::npos)
        << command << ": " << said;
  }
}

TEST(QvtoolMessages, ConversionErrorsSayWhatIsWrongAndWhere) {
  const std::string dir = out_folder("conversion-messages");
  auto file = [&](const std::string& name, const std::string& text) {
    qvtest::write_all(dir + "/" + name, text);
    return dir + "/" + name;
  };
  std::string deep_mathml = "<math>";
  for (int i = 0; i < 1100; ++i) deep_mathml += "<mrow>";
  deep_mathml += "<mi>x</mi>";
  for (int i = 0; i < 1100; ++i) deep_mathml += "</mrow>";
  std::string many = "$";
  for (int i = 0; i < 200000; ++i) many += "x+";
  const std::pair<std::string, std::string> cases[] = {
      {"--from mathml " + file("unclosed.mml", "<math><mi>x</math>"),
       "!!\nThe text is not well-formed XML: expected end of tag 'mi' (at line 1, column 14) from " + dir +
           "/unclosed.mml.\n"},
      {"--from mathml " + file("twice.mml", "<math><mi a=\"1\" a=\"2\">x</mi></math>"),
       "!!\nThe text is not well-formed XML: attribute 'a' is already specified for element 'mi' (at line 1, column "
       "23) from " + dir + "/twice.mml.\n"},
      {"--from mathml " + file("reference.mml", "<math>\n<mi>&#x110000;</mi></math>"),
       "!!\nThe text is not well-formed XML: invalid character reference (at line 2, column 13)"},
      {"--from mathml " + file("deep.mml", deep_mathml),
       "!!\nThe MathML elements nest deeper than 1000 levels, the deepest the program reads (at line 1, byte 6000) "
       "from " + dir + "/deep.mml.\n"},
      {"--from latex --segment 3 " + file("two.tex", "$a$ and $b$"),
       "!!\nThe text holds 2 formulas, and formula 3 was asked for from " + dir + "/two.tex.\n"},
      {"--from mathml --block 2 " + file("one.mml", "<math><mi>a</mi></math>"),
       "!!\nThe text holds 1 <math> block, and block 2 was asked for from " + dir + "/one.mml.\n"},
      {"--from latex " + file("many.tex", many + "$"),
       "!!\nThe equation would hold more than 300000 elements, the most the program reads from " + dir +
           "/many.tex.\n"},
      {"--from plaintex " + file("deep.ptex", "$$" + std::string(1000, '{') + "x" + std::string(1000, '}') + "$$"),
       "!!\nThe groups, arguments and items nest deeper than the 1200 levels the reader takes (at byte 401) from " +
           dir + "/deep.ptex.\n"},
  };
  std::vector<std::string> commands;
  for (const auto& [args, said] : cases)
    commands.push_back("convert " + args + " " + dir + "/out.qvf 2>" + dir + "/" + std::to_string(commands.size()) +
                       ".err");
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "conversion-messages");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 1) << commands[i];
    const std::string said = qvtest::read_all(dir + "/" + std::to_string(i) + ".err");
    EXPECT_NE(said.find(cases[i].second), std::string::npos) << commands[i] << ": " << said;
    EXPECT_EQ(said.find("memory allocation error"), std::string::npos) << said;
  }
}

struct BadPicture {
  const char* name;
  std::string bytes;
  const char* reason;
};

// Writes each picture into `dir` and opens it in the open handler's route
// and in File Open's: both fail and say the path, the message and the reason.
template <size_t N>
void ExpectOpenReasons(const std::string& dir, const BadPicture (&cases)[N], const std::string& batch) {
  std::vector<std::string> commands, expected;
  for (const BadPicture& c : cases) {
    const std::string in = dir + "/" + c.name;
    qvtest::write_all(in, c.bytes);
    for (const bool file_open : {false, true}) {
      const std::string n = std::to_string(commands.size());
      commands.push_back(std::string("open ") + (file_open ? "--filter 13 " : "") + in + " " + dir + "/out-" + n +
                         ".qvf 2>" + dir + "/" + n + ".err");
      expected.push_back(file_open ? "no equation could be read from " + in + ": " + c.reason
                                   : in + "\n\nThis file has incorrect Quillvane Format.\n\n" + c.reason);
    }
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, batch);
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 1) << commands[i];
    const std::string said = qvtest::read_all(dir + "/" + std::to_string(i) + ".err");
    EXPECT_NE(said.find(expected[i]), std::string::npos) << commands[i] << ": " << said;
  }
}

// A picture whose hidden equation cannot be read says what was wrong with
// it, under the path and the usual message, in the open handler's route
// and in File Open's: no block, a block cut short or damaged, code that
// does not unpack, and text that is no equation (the reader's error).
TEST(QvtoolMessages, ABadHiddenEquationGivesTheReason) {
  const std::string dir = out_folder("messages-hidden");
  const auto png_with = [](std::string_view block) {
    std::vector<uint8_t> png;
    EXPECT_TRUE(CImageDataEmbedder().EncodePngWithData(qv::ImageCanvas(10, 10), block, png));
    return std::string(png.begin(), png.end());
  };
  const auto packed = [](const std::string& text) {
    size_t n = 0;
    blob_holder* h = compress_blob(text.data(), text.size(), &n);
    std::string bytes(reinterpret_cast<const char*>(h->data), n);
    free_blob(h);
    return EncodeQvfText(bytes);
  };
  std::string cut = png_with(packed(Document("", "\\B{\\C(x)}")));
  const size_t at = cut.find("tEXtQuillvane");
  cut.replace(at - 4, 4, std::string("\x00\x10\x00\x00", 4));  // 1 MiB in a file of a few KB
  const BadPicture cases[] = {
      {"plain.bmp", "BM" + std::string(60, 'x'), "The file holds no hidden equation."},
      {"plain.pdf", "%PDF-1.4\n" + std::string(200, '%') + "\n%%EOF\n", "The file holds no hidden equation."},
      {"cut.png", cut, "The hidden equation is cut short: its block claims 1048566 bytes"},
      {"moved.gif", "GIF89a" + std::string(40, 'x') + "QuillvanQVF" + std::string(40, 'x'),
       "The block that holds the hidden equation is damaged: the bytes before its marker"},
      {"code.png", png_with("QVF.abcdefgh.qvf"), "The hidden equation's code is damaged: it does not unpack."},
      {"text.png", png_with(packed("\\INFORMATION{garbage")), "The hidden equation's text cannot be read (error "},
  };
  ExpectOpenReasons(dir, cases, "messages-hidden");
}

// A text file that its format's reader cannot read says so once, with the
// reader's reason and the file's name, in the open handler's route (the command
// line, a later start, the recent files) and in File Open's, and no reader
// of another format makes an equation of its characters: the reader the
// file's ending selects has the word. The rows differ only in the input.
TEST(QvtoolMessages, ATextFileItsReaderCannotReadGivesThatReadersReason) {
  const std::string dir = out_folder("messages-text");
  struct Case {
    const char* name;
    const char* text;
    const char* said;  // the one message, after "Error while Importing "
  };
  const Case cases[] = {
      {"display.tex", "\\[\\frac{a}{\\]", "LaTeX!!\nThe group opened by \"{\" at byte 10 is not closed before the math "
                                        "ends from "},
      {"inline.latex", "$a}$", "LaTeX!!\nThe \"}\" at byte 2 closes no group from "},
      {"dollars.lat", "$${a$$", "LaTeX!!\nThe group opened by \"{\" at byte 2 is not closed before the math ends"},
      {"open.tex", "\\(a}\\)", "LaTeX!!\nThe \"}\" at byte 3 closes no group from "},
      // Math opened and never closed names its opening, not the "$" the
      // reader of a bare formula would put around it.
      {"display-open.tex", "\\[x+1", "LaTeX!!\nThe math opened by \"\\[\" at byte 0 is not closed by \"\\]\" from "},
      {"inline-open.tex", "$x+y", "LaTeX!!\nThe math opened by \"$\" at byte 0 is not closed by \"$\" from "},
      // No formula, and no one formula either when read as one.
      {"bare.tex", "\\alpha}", "LaTeX!!\nThe \"}\" at byte 6 closes no group from "},
      {"control.amath", "a+\x01" "b", "AsciiMath!!\nThe text holds a control character, U+0001 (at line 1, column 3) "},
      {"table.mathtxt", "x plus table with 1 row and 1 column row 2 column 1 a end table",
       "Speech!!\nNot a math speech data (at byte 7) from "},
      {"cut.mml", "<math><mi>x</math>", "MathML!!\nThe text is not well-formed XML: expected end of tag 'mi' (at line 1, "
                                      "column 14) from "},
  };
  std::vector<std::string> commands, ins;
  std::vector<const Case*> of;
  for (const Case& c : cases) {
    const std::string in = dir + "/" + c.name;
    qvtest::write_all(in, c.text);
    // AsciiMath under File Open goes on to LaTeX, as its type's readers do.
    for (const bool file_open : {false, true}) {
      if (file_open && std::string(c.name).find(".amath") != std::string::npos) continue;
      const std::string n = std::to_string(commands.size());
      std::filesystem::remove(dir + "/out-" + n + ".qvf");
      commands.push_back(std::string("open ") + (file_open ? "--filter 13 " : "") + in + " " + dir + "/out-" + n +
                         ".qvf 2>" + dir + "/" + n + ".err");
      of.push_back(&c);
      ins.push_back(in);
    }
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "messages-text");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 1) << commands[i];
    const std::string said = qvtest::read_all(dir + "/" + std::to_string(i) + ".err");
    EXPECT_EQ(said.rfind(std::string("Error while Importing ") + of[i]->said, 0), 0u) << commands[i] << ":\n" << said;
    // The file is named, not the reader's place in the program.
    EXPECT_NE(said.find(" from " + ins[i] + ".\n"), std::string::npos) << commands[i] << ":\n" << said;
    // Said once: no second message without the reason.
    EXPECT_EQ(said.find("Error while Importing", 1), std::string::npos) << said;
    EXPECT_EQ(said.find("incorrect Quillvane Format"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out-" + std::to_string(i) + ".qvf")) << commands[i];
  }
  // The formulas before a broken one open, and the rest is not left out
  // without a word.
  const std::string two = dir + "/two.tex";
  qvtest::write_all(two, "$a$ and $b");
  ASSERT_EQ(qvtest::RunQvtoolBatch({"open " + two + " " + two + ".qvf 2>" + two + ".err"}, "messages-text-two"),
            std::vector<int>{0});
  EXPECT_EQ(qvtest::read_all(two + ".err"), two + "\n\nFormula 2 and what follows it were not read: The math opened by "
                                                 "\"$\" at byte 8 is not closed by \"$\".\n");
}

// An SVG file whose equation stands past what the XML parse takes (after
// 10,000 nested groups, an element of too many attributes, in a file over
// 16 MiB) says that it holds one and why it is not read; one without the
// equation's comment still says it holds none.
TEST(QvtoolMessages, AnSvgBeyondTheParsersLimitsSaysWhy) {
  const std::string dir = out_folder("messages-svg");
  const std::string in = dir + "/in.qvf", small = dir + "/small.svg";
  qvtest::write_all(in, Document("", "\\B{\\C(x)}"));
  ASSERT_EQ(qvtest::RunQvtoolBatch({"export --to svg " + in + " " + small}, "messages-svg-export"),
            std::vector<int>{0});
  const std::string svg = qvtest::read_all(small);
  const size_t from = svg.find("<!--QVFDATA"), to = svg.find("-->", from) + 3;
  ASSERT_NE(from, std::string::npos);
  const std::string comment = svg.substr(from, to - from);
  const std::string head = svg.substr(0, svg.find('>', svg.find("<svg")) + 1);
  auto nested = [](int n) {
    std::string open, close;
    for (int i = 0; i < n; ++i) open += "<g>", close += "</g>";
    return open + close;
  };
  std::string attributes = "<g";
  for (int i = 0; i < 300; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
  attributes += "/>";
  std::string path = "<path d=\"M0 0";
  while (path.size() < (size_t{17} << 20)) path += " L1 1";
  path += "\"/>";
  const BadPicture cases[] = {
      {"deep.svg", head + nested(10000) + comment + "</svg>",
       "The file holds a hidden equation that cannot be read: its XML nests elements deeper than 10000 levels (at byte "},
      {"attributes.svg", head + attributes + comment + "</svg>",
       "The file holds a hidden equation that cannot be read: an element of its XML has more than 256 attributes"},
      {"large.svg", head + path + comment + "</svg>",
       "The file holds a hidden equation but is larger than 16 MiB, the most that is parsed for one."},
      {"none.svg", head + nested(10000) + "</svg>", "The file holds no hidden equation."},
  };
  ExpectOpenReasons(dir, cases, "messages-svg");
  // One group fewer is read.
  const std::string fewer = dir + "/fewer.svg";
  qvtest::write_all(fewer, head + nested(9999) + comment + "</svg>");
  EXPECT_EQ(qvtest::RunQvtoolBatch({"open " + fewer + " " + dir + "/fewer.qvf"}, "messages-svg-fewer"),
            std::vector<int>{0});
}

// A picture of a gigabyte without a block (sparse: it takes no room) says
// it holds no equation in the open handler's route, after a look at the
// parts of it where a carrier stands, not that it is too large (which it
// said after searching all of it).
TEST(QvtoolMessages, ALongPictureWithoutABlockSaysSo) {
  const std::string dir = out_folder("messages-long");
  std::vector<std::string> commands, errors, pictures;
  for (const auto& [name, head] : {std::pair<const char*, const char*>{"long.png", "\x89PNG\r\n\x1a\n"}, {"long.bmp", "BM"}}) {
    pictures.push_back(dir + "/" + name);
    qvtest::write_all(pictures.back(), std::string(head));
    std::filesystem::resize_file(pictures.back(), uintmax_t(1) << 30);
    errors.push_back(dir + "/" + std::to_string(commands.size()) + ".err");
    commands.push_back("open " + pictures.back() + " " + dir + "/out.qvf 2>" + errors.back());
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "messages-long");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 1) << commands[i];
    const std::string said = qvtest::read_all(errors[i]);
    EXPECT_NE(said.find("The file holds no hidden equation."), std::string::npos) << commands[i] << ": " << said;
    EXPECT_EQ(said.find("too large"), std::string::npos) << commands[i] << ": " << said;
  }
  for (const std::string& p : pictures) std::filesystem::remove(p);
}

// The same for a metafile, whose route also tries the MTEF readers after
// the program's own block: their silence keeps the block's reason.
TEST(QvtoolMessages, ABadHiddenEquationInAMetafileGivesTheReason) {
  const std::string dir = out_folder("messages-metafile");
  const std::string in = dir + "/in.qvf", good = dir + "/good.wmf";
  qvtest::write_all(in, Document("", "\\B{\\C(x)}"));
  ASSERT_EQ(qvtest::RunQvtoolBatch({"export --to wmf " + in + " " + good}, "messages-metafile-export"),
            std::vector<int>{0});
  const std::string bytes = qvtest::read_all(good);
  const size_t at = bytes.find("Quillvane", 100);  // the block's signature, after the header's own name
  ASSERT_NE(at, std::string::npos);
  std::string unsigned_block = bytes, bad_code = bytes;
  unsigned_block[at] = 'X';
  bad_code.replace(at + 13, 16, std::string(16, '\xff'));
  const BadPicture cases[] = {
      {"nosig.wmf", unsigned_block, "The file holds no hidden equation."},
      {"code.wmf", bad_code, "The hidden equation's code is damaged: it does not unpack."},
  };
  ExpectOpenReasons(dir, cases, "messages-metafile");
}

// Outputs are regular files or standard output, as inputs are: a pipe (its
// reader held by the test, so that a tool that wrote it would not hang), a
// folder, a link to a device and a socket named as the output end every
// command with the reason, and nothing reaches the pipe.
TEST(QvtoolHostileOutput, OutputsThatAreNoRegularFileAreRefused) {
  const std::string dir = out_folder("hostile-outputs");
  const std::string in = dir + "/in.qvf";
  qvtest::write_all(in, Document("", "\\B{\\C(x)}"));
  const std::string pipe = dir + "/pipe";
  ::unlink(pipe.c_str());
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  qvtest::NonRegularFiles others(dir, {"out"});
  ASSERT_TRUE(others.made());
  std::vector<std::string> outputs = {pipe};
  for (const std::string& p : others.paths())
    if (p.find("/pipe-") == std::string::npos) outputs.push_back(p);
  std::vector<std::string> commands, errors;
  for (const std::string& out : outputs)
    for (const char* use : {"qvf", "convert --to mathml", "render", "export --to png", "export --to pdf",
                            "export --to svg", "export --to eps", "export --to latex"}) {
      const std::string err = dir + "/" + std::to_string(commands.size()) + ".err";
      commands.push_back(std::string(use) + " " + in + " " + out + " 2>" + err);
      errors.push_back(err);
    }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "hostile-outputs");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 1) << commands[i];
    const std::string said = qvtest::read_all(errors[i]);
    EXPECT_NE(said.find("Not a regular file"), std::string::npos) << commands[i] << ": " << said;
  }
  char byte;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "the pipe was written";
  ::close(reader);
  ::unlink(pipe.c_str());
}

// Under a file-size limit a write fails with the reason, the file that was
// there keeps its bytes and no temporary file stays; standard output says
// the same.
TEST(QvtoolHostileOutput, AFileSizeLimitEndsInAMessageWithoutATemporaryFile) {
  const std::string dir = out_folder("hostile-file-size");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string row = "\\B{";
  for (int i = 0; i < 5000; ++i) row += "\\C(x)";
  const std::string in = dir + "/in.qvf", out = dir + "/out";
  qvtest::write_all(in, Document("", row + "}"));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"qvf", in, out}, {"convert", "--to", "mathml", in, out}, {"export", "--to", "svg", in, out},
           {"export", "--to", "eps", in, out}, {"convert", "--to", "mathml", in, "-"}}) {
    qvtest::write_all(out, std::string("old"));
    const std::string err = dir + "/err";
    std::vector<std::string> words{QVTOOL};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const rlimit limit{2048, 2048};
      const int stdout_file = open((dir + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int log = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (stdout_file < 0 || log < 0 || dup2(stdout_file, 1) < 0 || dup2(log, 2) < 0 ||
          setrlimit(RLIMIT_FSIZE, &limit) != 0)
        _exit(127);
      execv(QVTOOL, argv.data());
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string said = qvtest::read_all(err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << args[0] << " " << args.back() << ": " << said;
    EXPECT_NE(said.find("File too large"), std::string::npos) << args[0] << ": " << said;
    EXPECT_EQ(qvtest::read_all(out), "old") << args[0];
    std::vector<std::string> left;
    for (const auto& f : std::filesystem::directory_iterator(dir)) left.push_back(f.path().filename().string());
    EXPECT_EQ(left.size(), 4u) << args[0] << ": a temporary file stayed beside in.qvf, out, stdout and err";
  }
}

// Runs "qvtool batch LIST" under a file-size limit (0: none); its standard
// output (the statuses) and error.
struct BatchRun {
  std::string statuses, said;
};
BatchRun RunBatch(const std::string& dir, const std::vector<std::string>& commands, rlim_t file_size = 0) {
  const std::string list = dir + "/list", statuses = dir + "/statuses", err = dir + "/batch.err";
  std::string text;
  for (const std::string& c : commands) text += c + "\n";
  qvtest::write_all(list, text);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{file_size, file_size};
    const int out = open(statuses.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int log = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || log < 0 || dup2(out, 1) < 0 || dup2(log, 2) < 0 || (file_size && setrlimit(RLIMIT_FSIZE, &limit)))
      _exit(127);
    execl(QVTOOL, QVTOOL, "batch", list.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return {qvtest::read_all(statuses), qvtest::read_all(err)};
}

// A batch command's ">FILE" and "2>FILE" follow the rules of the tool's own
// outputs: a pipe (which held the batch for ever) and a link to a device
// (which was written) are refused before the command runs; a file-size
// limit keeps the old file instead of leaving it cut; a command that fails
// leaves its standard output's file as it was and says why in its
// standard error's; "/dev/null" drops.
TEST(QvtoolHostileOutput, BatchRedirectionsFollowTheToolsRules) {
  const std::string dir = out_folder("hostile-batch");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string row = "\\B{";
  for (int i = 0; i < 5000; ++i) row += "\\C(x)";
  const std::string in = dir + "/in.qvf", big = dir + "/big.qvf";
  qvtest::write_all(in, Document("", "\\B{\\C(x)}"));
  qvtest::write_all(big, Document("", row + "}"));
  const std::string pipe = dir + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string device = dir + "/device";
  std::filesystem::create_symlink("/dev/zero", device);
  const std::string kept = dir + "/kept.tex", said = dir + "/said.err", good = dir + "/good.tex";
  qvtest::write_all(kept, std::string("old"));
  const BatchRun run = RunBatch(dir, {
      "convert --to latex " + in + " >" + pipe,
      "convert --to latex " + in + " 2>" + device,
      "convert --to latex " + dir + "/missing.qvf >" + kept + " 2>" + said,
      "convert --to latex " + in + " >" + good + " 2>/dev/null",
  });
  EXPECT_EQ(run.statuses, "2\n2\n1\n0\n");
  EXPECT_NE(run.said.find("cannot write " + pipe + ": Not a regular file"), std::string::npos) << run.said;
  EXPECT_NE(run.said.find("cannot write " + device + ": Not a regular file"), std::string::npos) << run.said;
  char byte;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "the pipe was written";
  ::close(reader);
  EXPECT_EQ(qvtest::read_all(kept), "old");
  EXPECT_NE(qvtest::read_all(said).find("missing.qvf"), std::string::npos);
  EXPECT_EQ(qvtest::read_all(good).rfind("$", 0), 0u);

  // Under a file-size limit: the old file stays whole, no temporary file
  // stays, and the command's line says it failed.
  const std::string cut = dir + "/cut.tex";
  qvtest::write_all(cut, std::string("old"));
  const BatchRun limited = RunBatch(dir, {"convert --to latex " + big + " >" + cut}, 2048);
  EXPECT_EQ(limited.statuses, "1\n");
  EXPECT_NE(limited.said.find("cannot write " + cut + ": File too large"), std::string::npos) << limited.said;
  EXPECT_EQ(qvtest::read_all(cut), "old");
  for (const auto& f : std::filesystem::directory_iterator(dir))
    EXPECT_NE(f.path().filename().string().rfind(".qv", 0), 0u) << "a temporary file stayed: " << f.path();
}

}  // namespace

// Runs the tool with `args`, its standard output and error on the given
// descriptors; its exit status (-1 when it did not exit by itself).
int RunOnStreams(const std::vector<std::string>& args, int out, int err) {
  std::vector<std::string> words{QVTOOL};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execv(QVTOOL, argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// An output path that names one of the tool's own streams is written where
// the stream stands: a log the caller appends to keeps its earlier lines
// (and stays the same file), and a pipe gets the text. In a batch,
// "2>/dev/stderr" appends to the batch's own standard error.
TEST(QvtoolHostileOutput, OwnStreamsNamedAsPathsAreWrittenInPlace) {
  const std::string dir = out_folder("hostile-own-streams");
  const std::string in = dir + "/in.qvf", log = dir + "/log.txt", err = dir + "/err.txt";
  qvtest::write_all(in, Document("", "\\B{\\C(x)}"));
  const std::string old_lines = "line1 of an old log\nline2\n";
  for (const char* path : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    qvtest::write_all(log, old_lines);
    struct stat before{}, after{};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    const int out = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const int said = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    ASSERT_GE(said, 0);
    EXPECT_EQ(RunOnStreams({"convert", "--to", "latex", in, path}, out, said), 0) << path << ": " << qvtest::read_all(err);
    ::close(out);
    ::close(said);
    const std::string text = qvtest::read_all(log);
    EXPECT_EQ(text.rfind(old_lines, 0), 0u) << path << ": " << text;
    EXPECT_NE(text.find("x", old_lines.size()), std::string::npos) << path << ": " << text;
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << path << ": the log was replaced by a new file";
  }

  // Standard output a pipe: the text comes through it.
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  const int said = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_EQ(RunOnStreams({"convert", "--to", "latex", in, "/dev/stdout"}, pipe_fds[1], said), 0)
      << qvtest::read_all(err);
  ::close(pipe_fds[1]);
  ::close(said);
  std::string piped;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) piped.append(buf, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  EXPECT_NE(piped.find("x"), std::string::npos) << piped;

  // A batch whose standard error a caller appends to.
  const std::string list = dir + "/list", statuses = dir + "/statuses";
  qvtest::write_all(list, "convert --to latex " + dir + "/missing.qvf 2>/dev/stderr\n");
  qvtest::write_all(err, std::string("BEFORE\n"));
  const int status_fd = ::open(statuses.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err_fd = ::open(err.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  EXPECT_EQ(RunOnStreams({"batch", list}, status_fd, err_fd), 0);
  ::close(status_fd);
  ::close(err_fd);
  const std::string batch_err = qvtest::read_all(err);
  EXPECT_EQ(batch_err.rfind("BEFORE\n", 0), 0u) << batch_err;
  EXPECT_NE(batch_err.find("missing.qvf"), std::string::npos) << batch_err;
  EXPECT_EQ(qvtest::read_all(statuses), "1\n");
}
