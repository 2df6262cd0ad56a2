// The 6-bit text code that carries an equation (its compressed QVF text)
// inside exported files and clipboard texts.
//
// Each 6-bit value v is written as the byte v + 48, so the raw alphabet is
// the 64 characters "0" to "o". Input bytes are taken three at a time, high
// bits first, as four values; a final group of one or two bytes gives two or
// three values, and no filler is added.
//
// Two forms exist:
//  - the tagged block: "QVF." + code + ".qvf", where the raw characters
//    "<", ">", "@" and "\" are written as "(", ")", "*" and "|" so that the
//    block survives markup carriers. Carriers may break it into lines after
//    the opening tag: the decoder skips line breaks, blanks, tabs and "%".
//  - the bare code, without tags or substitutions, which the EPS writer lays
//    out in comment lines between "%%QVFDataBegin" and "%%QVFDataEnd".
//
// This is a pure byte codec; compressing the QVF text is the caller's job.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The number of code characters that n input bytes give:
// 4 * (n / 3) + (n % 3 ? n % 3 + 1 : 0).
size_t SixBitLength(size_t n);

// The raw code characters of the bytes (offset 48, no substitutions, no
// tags). Empty input gives an empty text.
std::string EncodeSixBit(std::string_view bytes);

// The tagged block of the bytes: "QVF." + code with substitutions + ".qvf".
// Its size is SixBitLength(n) + 8 (the string's terminating NUL is not
// counted, as in every std::string).
std::string EncodeQvfText(std::string_view bytes);

// Decodes a tagged block or bare code back into bytes. A text that begins
// with "QVF." is read as a tagged block (line breaks, blanks, tabs and "%"
// skipped, substitutions undone, a trailing ".qvf" dropped); any other text
// is taken character by character. Characters outside the alphabet are not
// rejected: they give wrong bits, which the uncompression after it refuses.
// 4k characters give 3k bytes, 4k+1 give 3k, 4k+2 give 3k+1, 4k+3 give 3k+2.
std::string DecodeQvfText(std::string_view text);

// The bare code of the bytes laid out as the EPS writer stores it: the line
// "%%QVFDataBegin", the code in lines of at most 100 characters each opened
// by "%% ", and the line "%%QVFDataEnd"; every line ends with one CR.
std::string EncodeEpsDataLines(std::string_view bytes);

// Texts larger than this are refused by ParseEmbeddedEquation unread:
// twice what the program reads of a QVF file (qv::max_qvf_bytes()), which
// the lines of the code of any text the program reads stay within (a
// blob holds little more than its text, the code is four characters for
// three bytes, a line four more for 100), so that every block the program
// writes of an equation it reads is read back.
size_t EmbeddedEquationMaxText();

// Collects the bare code between the "%%QVFDataBegin" and "%%QVFDataEnd"
// lines of an EPS text into `out` (each data line without its first three
// characters). Every CR and every LF ends a line, so a CR LF pair leaves an
// empty line between them, which adds nothing. Returns true when a begin
// line was found, also when nothing was collected or no end line follows
// (collection then stops at the end of the text); false when there is no
// begin line or the text is larger than EmbeddedEquationMaxText().
bool ParseEmbeddedEquation(std::string_view text, std::string& out);

// The steps of ParseEmbeddedEquation, usable on their own.
//
// Lines are numbered from 0: line k starts after the k-th CR or LF and runs
// to the next one (or to the end of the text, or a NUL byte). Only lines
// 0 .. CountLineBreaks(text) - 1 are searched, so a last line without a line
// end is not part of the block.
constexpr size_t kMaxTextLine = 1024;  // characters taken from one line
size_t CountLineBreaks(std::string_view text);
// Line k, at most kMaxTextLine characters; empty when there is no line k.
std::string GetTextLine(std::string_view text, size_t k);
bool IsDataBeginLine(std::string_view line);  // begins with "%%QVFDataBegin"
bool IsDataEndLine(std::string_view line);    // begins with "%%QVFDataEnd"
// Appends the line without its first three characters (nothing for a line
// of three characters or fewer).
void CopyLineData(std::string_view line, std::string& out);
