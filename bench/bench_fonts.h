// The measuring context of the layout and drawing benchmarks.
#pragma once

namespace qvbench {
// Installs the program's font backend over the bundled fonts.
void install_fonts();
// The program's settings as on a first start, kept in memory only, no style
// sets, and the bundled fonts: what a benchmark of a whole program part
// needs so that nothing of the machine's own settings changes its figures.
void install_quiet_program();
}  // namespace qvbench
