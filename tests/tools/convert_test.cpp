/*
 * Runs the qvtool program on sample files and checks its exit statuses and the files it writes.
 * Single conversions go through the local RunQvtool, while the corpus-wide tests build lists of
 * command lines and hand each list to qvtest::RunQvtoolBatch. The batch's statuses are then
 * matched to the commands by index, so the order in which commands are pushed is part of each
 * check. Output goes below QV_TEST_OUT, in a file or directory of each test's own, and a later
 * step often reads what an earlier one wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"
#include "tests/read_all.h"

namespace {
// Returns what std::system gives, which on POSIX is a wait status and not the exit code: exit code
// 2 comes back as 2 << 8, or 512, while success is 0 either way. The arguments reach the shell
// unquoted, so a path in them must hold no blanks.
int RunQvtool(const std::string& args) { return std::system((std::string(QVTOOL) + " " + args + " >/dev/null 2>&1").c_str()); }
// The QVF corpus (tests/data/qvf): its file names, in order, and a file's path.
std::vector<std::string> CorpusNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(QV_TEST_DATA) + "/qvf"))
    if (entry.path().extension() == ".qvf") names.push_back(entry.path().filename().string());
  // A directory iterator gives entries in no set order; sorting makes the batches and their
  // failure messages the same on every run.
  std::sort(names.begin(), names.end());
  return names;
}
std::string Corpus(const std::string& name) { return std::string(QV_TEST_DATA) + "/qvf/" + name; }

using qvtest::read_all;
}  // namespace

TEST(QvtoolConvert, MathMLAndPage) {
  std::string in = std::string(QV_TEST_DATA) + "/convert/qvf/simple.qvf";
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_convert.xml";
  ASSERT_EQ(RunQvtool("convert --to mathml " + in + " " + out), 0);
  // With a start position of 0, rfind can match only at the front, so a result of 0 means the file
  // starts with this text.
  EXPECT_EQ(read_all(out).rfind("<math><semantics><mstyle mathsize=\"12.0pt\">", 0), 0u);
  ASSERT_EQ(RunQvtool("convert --to xhtml " + in + " " + out), 0);
  EXPECT_EQ(read_all(out).rfind("<!DOCTYPE html PUBLIC", 0), 0u);
  EXPECT_NE(RunQvtool("convert --to nosuchformat " + in + " " + out), 0);
  EXPECT_NE(RunQvtool("convert --to mathml " + std::string(QV_TEST_DATA) + "/convert/qvf/missing.qvf " + out), 0);
}

TEST(QvtoolConvert, WhatTheQvfCommandWritesConverts) {
  // Every corpus file that converts also converts once the QVF command has
  // written it back in its default settings form, which may use the other
  // keyword form; the escapes of kw_C and the compact keywords read as well.
  const std::vector<std::string> names = CorpusNames();
  const std::string out = std::string(QV_TEST_OUT) + "/qvtool_roundtrip/";
  std::filesystem::create_directories(out);
  std::vector<std::string> first;
  for (const std::string& name : names)
    first.push_back("convert --to mathml " + Corpus(name) + " " + out + name + ".xml 2>/dev/null");
  const std::vector<int> converts = qvtest::RunQvtoolBatch(first, "qvtool_roundtrip_first");
  // The loops below use one index for both lists, so a batch of another length must end the test
  // here.
  ASSERT_EQ(converts.size(), names.size());
  std::vector<std::string> converted, again;
  for (size_t i = 0; i < names.size(); ++i) {
    // A refused file adds nothing to either list, which keeps converted[i] in step with its pair
    // of commands in again.
    if (converts[i] != 0) {
      EXPECT_EQ(names[i], "kw_SP.qvf");  // a space kind outside the table: refused
      continue;
    }
    converted.push_back(names[i]);
    // Each file adds two commands, the rewrite first, as the conversion after it reads the
    // rewritten file. File i thus has its statuses at 2 * i and 2 * i + 1: file 3 has 6 and 7.
    again.push_back("qvf " + Corpus(names[i]) + " " + out + names[i] + " 2>/dev/null");
    again.push_back("convert --to mathml " + out + names[i] + " " + out + names[i] + ".again.xml 2>/dev/null");
  }
  // Without this floor, an empty or mostly refused corpus would leave the loop below little to
  // check and still pass.
  EXPECT_GT(converted.size(), 100u);
  const std::vector<int> rc = qvtest::RunQvtoolBatch(again, "qvtool_roundtrip_again");
  ASSERT_EQ(rc.size(), again.size());
  for (size_t i = 0; i < converted.size(); ++i) {
    ASSERT_EQ(rc[2 * i], 0) << converted[i];
    EXPECT_EQ(rc[2 * i + 1], 0) << converted[i];
  }
}

TEST(QvtoolConvert, AFileWithAnEmptySettingsBlockConvertsAsTheEditorSavesIt) {
  // The editor opens a file whose settings block is empty with its default
  // settings; the converters read it so, and give what they give for the
  // file the editor saves (all its settings written out).
  const std::string in = std::string(QV_TEST_DATA) + "/layout/spaces.qvf";
  const std::string out = std::string(QV_TEST_OUT) + "/qvtool_empty_settings/";
  std::filesystem::create_directories(out);
  // This must succeed before the batch, since half of its commands read saved.qvf.
  ASSERT_EQ(qvtest::RunQvtool("qvf " + in + " " + out + "saved.qvf"), 0);
  const std::vector<std::string> formats = {"latex", "amslatex", "mathml", "asciimath", "speech", "plaintex"};
  std::vector<std::string> commands;
  for (const std::string& f : formats) {
    // The error text of the unsaved file's conversion is kept, so that a failure below can print
    // it.
    commands.push_back("convert --from qvf --to " + f + " " + in + " " + out + "file." + f + " 2>" + out + f + ".err");
    commands.push_back("convert --from qvf --to " + f + " " + out + "saved.qvf " + out + "saved." + f + " 2>/dev/null");
  }
  const std::vector<int> rc = qvtest::RunQvtoolBatch(commands, "qvtool_empty_settings");
  ASSERT_EQ(rc.size(), commands.size());
  for (size_t i = 0; i < formats.size(); ++i) {
    EXPECT_EQ(rc[2 * i], 0) << formats[i] << ": " << read_all(out + formats[i] + ".err");
    EXPECT_EQ(rc[2 * i + 1], 0) << formats[i];
    EXPECT_EQ(read_all(out + "file." + formats[i]), read_all(out + "saved." + formats[i])) << formats[i];
  }
  // Italic letters as the editor's variables are.
  EXPECT_NE(read_all(out + "file.mathml").find("<mi mathvariant=\"italic\">a</mi>"), std::string::npos);
}

TEST(QvtoolConvert, TextTargetsAndTheirSwitches) {
  std::string in = std::string(QV_TEST_DATA) + "/convert/qvf/simple.qvf";
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_text";
  // Each conversion here overwrites the same output file, so a failed run has to stop the test
  // before the text of the run before is checked.
  ASSERT_EQ(RunQvtool("convert --to latex --document --packages 0x3 --line-end crlf " + in + " " + out), 0);
  std::string doc = read_all(out);
  EXPECT_EQ(doc.rfind("\\documentclass[12pt]{article}\r\n\\usepackage{amsmath}\r\n", 0), 0u) << doc;
  EXPECT_NE(doc.find("\\end{document}\r\n"), std::string::npos) << doc;
  ASSERT_EQ(RunQvtool("convert --to mediawiki --document " + in + " " + out), 0);
  EXPECT_EQ(read_all(out).rfind("<math>\n", 0), 0u);
  ASSERT_EQ(RunQvtool("convert --to asciimath --delimiter 1 " + in + " " + out), 0);
  EXPECT_EQ(read_all(out).front(), '`');
  ASSERT_EQ(RunQvtool("convert --to speech --dash-between " + in + " " + out), 0);
  EXPECT_EQ(read_all(out), "x equals 2 alpha\n");
  // A bad switch value must give exit code 2 exactly, seen here as 512; any other failure does not
  // pass.
  for (const char* bad : {"--to latex --packages 0x1000", "--to latex --line-end nl", "--to asciimath --delimiter 4"})
    EXPECT_EQ(RunQvtool(std::string("convert ") + bad + " " + in + " " + out), 2 << 8) << bad;
}

TEST(QvtoolConvert, WrittenLatexReadsBack) {
  // The LaTeX documents the writer makes are read by the LaTeX reader.
  const std::vector<std::string> names = CorpusNames();
  const std::string out = std::string(QV_TEST_OUT) + "/qvtool_latex_back/";
  std::filesystem::create_directories(out);
  std::vector<std::string> writes;
  for (const std::string& name : names)
    writes.push_back("convert --to latex --document " + Corpus(name) + " " + out + name + ".tex 2>/dev/null");
  const std::vector<int> written = qvtest::RunQvtoolBatch(writes, "qvtool_latex_back_write");
  ASSERT_EQ(written.size(), names.size());
  std::vector<std::string> files, reads;
  for (size_t i = 0; i < names.size(); ++i) {
    // Files that could not be written as LaTeX are passed over whatever their name; the count
    // below limits how many may be.
    if (written[i] != 0) continue;
    files.push_back(names[i]);
    reads.push_back("convert --from latex " + out + names[i] + ".tex " + out + names[i] + " 2>/dev/null");
  }
  EXPECT_GT(files.size(), 100u);
  const std::vector<int> read = qvtest::RunQvtoolBatch(reads, "qvtool_latex_back_read");
  ASSERT_EQ(read.size(), files.size());
  // Only the reader's exit status is checked, not the equation it read.
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(read[i], 0) << files[i];
}
