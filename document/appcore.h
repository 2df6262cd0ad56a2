// The start of a run without the toolkit: what the command line asks for,
// and the settings every part of the program reads, loaded once.
#pragma once

#include <string>
#include <vector>

namespace qv {

struct CommandLine {
  // Only an argument that is exactly "/reg" ends the run (registration
  // has nothing to do on this system).
  bool reg = false;
  // The file to open (the first other argument), or empty for a new
  // document.
  std::string file;
};

CommandLine parse_command_line(const std::vector<std::string>& args);

// The start-up loads in order: the "VEZudiriz" settings, the import/export
// options and the list of installed fonts.
void load_startup_settings();
// The end of a run: the import/export options are saved.
void save_exit_settings();

// The program's caption.
extern const char* const kProductTitle;  // "Quillvane Sorrel v8.32"

}  // namespace qv
