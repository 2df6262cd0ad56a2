#include "platform/qvflimits.h"
#include "platform/sixbit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace std::string_literals;

TEST(SixBit, EncodesKnownBlocks) {
  std::string block = EncodeQvfText("\x00\x10\x83"s);
  EXPECT_EQ(block, "QVF.0123.qvf");
  EXPECT_EQ(block.size(), 12u);

  block = EncodeQvfText("\xFF"s);
  EXPECT_EQ(block, "QVF.o`.qvf");
  EXPECT_EQ(DecodeQvfText(block), "\xFF"s);
  EXPECT_EQ(EncodeQvfText(""), "QVF..qvf");
  EXPECT_EQ(EncodeSixBit(""), "");
}

TEST(SixBit, TaggedBlockSubstitutesFourCharacters) {
  // A lone byte v << 2 encodes as the values (v, 0).
  struct Case { int value; char tagged, bare; } cases[] = {{12, '(', '<'}, {14, ')', '>'}, {16, '*', '@'}, {44, '|', '\\'}};
  for (auto c : cases) {
    std::string byte(1, static_cast<char>(c.value << 2));
    EXPECT_EQ(EncodeQvfText(byte), "QVF."s + c.tagged + "0.qvf") << c.value;
    EXPECT_EQ(EncodeSixBit(byte), (std::string{c.bare, '0'})) << c.value;
    EXPECT_EQ(DecodeQvfText(EncodeQvfText(byte)), byte) << c.value;
  }
}

TEST(SixBit, DecoderSkipsCarrierNoiseOnlyInTaggedBlocks) {
  std::string bytes = "\x01\xFE\x7F\x80\x3C\x3E\x40\x5C"s;
  std::string block = EncodeQvfText(bytes);
  std::string broken = block.substr(0, 4) + "\r\n%% " + block.substr(4, 3) + "\r\n\t%" + block.substr(7);
  EXPECT_EQ(DecodeQvfText(broken), bytes);
  EXPECT_EQ(DecodeQvfText(block.substr(0, block.size() - 4)), bytes);  // no closing tag

  // Without the opening tag every character counts, blanks included.
  EXPECT_EQ(DecodeQvfText("0123"), "\x00\x10\x83"s);
  EXPECT_EQ(DecodeQvfText("01 23").size(), 3u);
  EXPECT_NE(DecodeQvfText("01 23"), "\x00\x10\x83"s);
  // The bare code keeps "<" etc. as raw characters.
  EXPECT_EQ(DecodeQvfText(EncodeSixBit(bytes)), bytes);
}

TEST(SixBit, DecodedLengthFollowsCharacterCount) {
  struct Case { size_t chars, bytes; } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 5}, {8, 6}};
  for (auto c : cases) EXPECT_EQ(DecodeQvfText(std::string(c.chars, '5')).size(), c.bytes) << c.chars;
}

TEST(SixBit, RoundTripsEveryLengthThroughBothLayouts) {
  std::mt19937 rng(11);
  for (size_t n = 0; n <= 300; ++n) {
    std::string bytes(n, '\0');
    for (char& b : bytes) b = static_cast<char>(rng() & 0xFF);
    std::string block = EncodeQvfText(bytes);
    ASSERT_EQ(block.size(), SixBitLength(n) + 8) << n;
    ASSERT_EQ(DecodeQvfText(block), bytes) << n;

    std::string eps = EncodeEpsDataLines(bytes);
    std::string code;
    ASSERT_TRUE(ParseEmbeddedEquation(eps, code)) << n;
    ASSERT_EQ(code, EncodeSixBit(bytes)) << n;
    ASSERT_EQ(DecodeQvfText(code), bytes) << n;
  }
}

TEST(EmbeddedEquation, CollectsDataLinesWhateverTheLineEnds) {
  std::string code(252, 'a');
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<char>('0' + i % 64);
  std::string eps = EncodeEpsDataLines(DecodeQvfText(code));
  // Lines of 100 code characters, each opened by "%% ".
  EXPECT_EQ(eps.substr(0, 15), "%%QVFDataBegin\r");
  EXPECT_EQ(eps.find('\r', 15), 15u + 103);

  for (const char* eol : {"\r", "\n", "\r\n"}) {
    std::string text = "%!PS-Adobe-3.0 EPSF-3.0\r%%Title: x\r";
    for (char c : eps) text += c == '\r' ? std::string(eol) : std::string(1, c);
    text += "%%EndComments";
    std::string out;
    EXPECT_TRUE(ParseEmbeddedEquation(text, out)) << eol;
    EXPECT_EQ(out, code) << eol;
  }
}

TEST(EmbeddedEquation, EdgesOfTheCollector) {
  std::string out = "stale";
  EXPECT_FALSE(ParseEmbeddedEquation("%%QVFData\r%% 0123\r%%QVFDataEnd\r", out));
  EXPECT_EQ(out, "");

  // The begin test is a prefix test; short lines add nothing; no end line
  // ends the collection at the text's end; a last line without a line end
  // is not searched.
  EXPECT_TRUE(ParseEmbeddedEquation("%%QVFDataBeginX\n%%\n%% 01\n%%%\n%% 23\n%% 45", out));
  EXPECT_EQ(out, "0123");
  EXPECT_FALSE(ParseEmbeddedEquation("%%QVFDataBegin", out));

  // At most 1024 characters of a line are taken.
  std::string text = "%%QVFDataBegin\n%% " + std::string(1100, '7') + "\n%%QVFDataEnd\n";
  EXPECT_TRUE(ParseEmbeddedEquation(text, out));
  EXPECT_EQ(out, std::string(1021, '7'));

  // The bound follows what the program reads of a QVF file: twice that
  // holds the lines of any block of a text it reads.
  qv::set_max_qvf_megabytes(1);
  EXPECT_EQ(EmbeddedEquationMaxText(), size_t{2} * (1 << 20) + 4096);
  std::string big = "%%QVFDataBegin\n%% 0123\n%%QVFDataEnd\n";
  big.resize(EmbeddedEquationMaxText(), ' ');
  EXPECT_TRUE(ParseEmbeddedEquation(big, out));
  big += ' ';
  EXPECT_FALSE(ParseEmbeddedEquation(big, out));
  qv::set_max_qvf_megabytes(qv::kDefaultMaxQvfMegabytes);
}

TEST(EmbeddedEquation, LineHelpers) {
  std::string text = "ab\r\ncd\nef";
  EXPECT_EQ(CountLineBreaks(text), 3u);
  EXPECT_EQ(GetTextLine(text, 0), "ab");
  EXPECT_EQ(GetTextLine(text, 1), "");  // between CR and LF
  EXPECT_EQ(GetTextLine(text, 2), "cd");
  EXPECT_EQ(GetTextLine(text, 3), "ef");
  EXPECT_EQ(GetTextLine(text, 4), "");
  EXPECT_TRUE(IsDataBeginLine("%%QVFDataBegin more"));
  EXPECT_FALSE(IsDataBeginLine("%%QVFDataBegi"));
  EXPECT_TRUE(IsDataEndLine("%%QVFDataEnd"));
  std::string out;
  CopyLineData("%% xyz", out);
  CopyLineData("%% ", out);
  CopyLineData("", out);
  EXPECT_EQ(out, "xyz");
}
