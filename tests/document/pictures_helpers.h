// Shared pieces of the picture tests: files in and out, small pictures, and
// the outside programs that must accept what the program writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/qvf_text.h"
#include "tests/read_all.h"

namespace pt {

using qvtest::read_all;
using qvtest::write_all;
void write_all(const std::string& path, const std::vector<uint8_t>& bytes);
std::string as_string(const std::vector<uint8_t>& v);
// A QVF text without its \DATE and \TITLE entries (an opened document
// takes the file's name as its title).
using qvtest::without_date;
// A block of n printable characters, as the 6-bit code gives.
std::string block_of(size_t n);
// Runs a shell command; its exit status.
int shell(const std::string& command);
// Whether a program is installed; in CI (CI set) a missing one fails the
// test instead.
bool have_tool(const char* name);

}  // namespace pt
