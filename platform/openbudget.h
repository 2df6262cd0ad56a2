// How much the documents kept open at once may hold together, in elements
// of their equations (a character, a box, a template and each of its
// parts). Each file is bounded on its own (qvflimits.h); this bounds what
// all the open ones keep, so that opening many large files together stops
// where the machine's memory would run out, with the files past it named,
// instead of ending the program in the middle of an open.
//
// The budget is the user's setting "MaxOpenElements" where it is set, else
// what the machine's memory leaves room for when the program starts: half of
// its physical memory (the rest is the other programs'), or what is left
// below an address-space limit the program runs under, whichever is less,
// less what the program needs besides its documents and the peak of one
// open of the largest file it reads.
#pragma once

#include <cstdint>

namespace qv {

// What an element of an open document keeps in memory: its node with its
// layout, and its share of the tree's allocator blocks. bench_open_budget
// measures the heap an open document holds at 240 to 300 bytes an element
// (rows of characters and of fractions, read from an equation file, LaTeX
// or MathML); in the window, with what the allocator leaves between blocks
// and the window's own, the address space taken grew by some 380 bytes an
// element (LargeFilesUnderALimit).
constexpr int64_t kOpenElementBytes = 512;
// The most an open takes for each element it reads, at its peak: the file's
// text, a converter's model (a MathML page's XML tree) and its QVF text,
// the new tree and its layout. bench_open_budget: up to some 390 bytes an
// element, for MathML.
constexpr int64_t kReadElementBytes = 1024;
// What the program needs besides its documents, kept free: the toolkit's
// windows and message boxes, fonts, the pictures of the window shown, the
// threads it starts and their stacks.
constexpr int64_t kProgramReserveBytes = int64_t{512} << 20;
// The least budget, however little memory there is: some hand-made
// equations open anywhere.
constexpr int64_t kMinOpenElements = 20000;
// The setting's bounds.
constexpr int64_t kMaxOpenElementsSetting = 2000000000;

// The memory the program may count on, in bytes.
struct MemoryRoom {
  int64_t physical = -1;            // the machine's memory; -1 when not known
  int64_t address_space_left = -1;  // below the process's address-space or data limit; -1 when none
  int64_t address_space_used = 0;   // what the process maps now
};
MemoryRoom machine_memory_room();

// The budget for that room, when an open may read `largest_read` elements.
int64_t element_budget_for(const MemoryRoom& room, int64_t largest_read);

// The budget in force: the setting's when one was given (set_max_open_elements
// with a value above 0), else the one taken from the machine's memory by the
// last take_element_budget_from_memory (the program's start).
void set_max_open_elements(int64_t setting);
int64_t max_open_elements_setting();
void take_element_budget_from_memory();
int64_t open_element_budget();

}  // namespace qv
