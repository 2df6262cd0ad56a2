/*
 * Sets up process-wide fonts and settings for benchmarks, and ends the process with status 1 if
 * the bundled fonts fail to load.
 */
#include "bench_fonts.h"

#include "core/hooks.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace qvbench {

void install_fonts() {
  if (!qv::install_program_fonts(qv::FontSources::Bundled)) {
    std::fprintf(stderr, "the bundled fonts cannot be loaded\n");
    std::exit(1);
  }
}

void install_quiet_program() {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  // Set before LoadAppSettings, so that the load finds the new in-memory store.
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  install_fonts();
}

}  // namespace qvbench
