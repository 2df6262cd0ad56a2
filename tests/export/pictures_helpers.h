// Pictures for the consumer checks of the vector writers: the equation as
// the program draws it, pictures read back from PNG files, their ink, and
// how well two pictures' ink agrees once their ink boxes are aligned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ceq;
class ceqn_editor_state;

namespace et {

// The program's pictures are drawn and compared by the normal build; the
// sanitizer build writes and reads the files only (drawing is its fuzz
// targets' part there, and slow).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kComparePictures = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kComparePictures = false;
#else
constexpr bool kComparePictures = true;
#endif
#else
constexpr bool kComparePictures = true;
#endif

// Symbols that only a template sizes, standing elsewhere, and templates
// whose layout is still to be built: their children stand where nothing
// placed them.
bool unplaced(const ceq* n);
// Whether any node of the run or below it is nudged.
bool nudged(const ceq* n);

struct Gray {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // 0 black .. 255 white, rows of w
  uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// The document drawn as `qvtool render` draws it (bounding margins around
// the union of box and ink), laid out at a view rate and drawn in tiles,
// then reduced by averaging `shrink` x `shrink` pixels into one (so that a
// layout at the vector writers' rate 3200 can be looked at at 4 pixels per
// point, with lines at their real widths as in a metafile); written to
// `png` when given.
Gray render_equation(ceqn_editor_state& doc, int rate, const std::string& png = "", int shrink = 1);
bool read_png_gray(const std::string& path, Gray& out);

struct Ink {
  bool empty = true;
  int left = 0, top = 0, right = 0, bottom = 0;  // inclusive pixel edges
  int count = 0;
};
// Pixels darker than the middle grey.
Ink ink_of(const Gray& g);
// The share of a's ink pixels that have ink of b within one pixel, with the
// ink boxes' top-left corners put on each other and then the pictures moved
// against each other by up to `shift` pixels each way, the best place
// taken (a stroke that one picture has and the other lacks moves an ink
// box's corner).
double ink_match(const Gray& a, const Ink& ia, const Gray& b, const Ink& ib, int shift = 0);

// Runs a shell command; its exit code, with standard output and error in
// `output`.
int run_command(const std::string& command, std::string* output);
// Runs the commands as run_command does, as many at once as the machine
// has processors; each command's exit status, and its output in `outputs`.
std::vector<int> run_commands(const std::vector<std::string>& commands, std::vector<std::string>* outputs);
// Whether a program can be found on PATH.
bool have_program(const std::string& name);
// Fails the test when a consumer is missing in a CI run (which announces
// itself), skips it elsewhere.
bool need_program(const std::string& name);

// A Ghostscript font map of the bundled fonts by PostScript name, written
// into `dir`; its path.
std::string write_fontmap(const std::string& dir);

}  // namespace et
