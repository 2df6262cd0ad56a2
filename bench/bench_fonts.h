// The measuring context of the layout and drawing benchmarks.
#pragma once

namespace qvbench {
// Installs the program's font backend over the bundled fonts.
void install_fonts();
}  // namespace qvbench
