#include "bench_fonts.h"

#include "platform/fontlibrary.h"

#include <cstdio>
#include <cstdlib>

namespace qvbench {

void install_fonts() {
  if (!qv::install_program_fonts(qv::FontSources::Bundled)) {
    std::fprintf(stderr, "the bundled fonts cannot be loaded\n");
    std::exit(1);
  }
}

}  // namespace qvbench
