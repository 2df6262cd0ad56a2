// The start of a run without the toolkit: what the command line asks for,
// and the settings every part of the program reads, loaded once.
#pragma once

#include <string>
#include <vector>

namespace qv {

// What the command line asks for. Switches start with "/" or "-" and are
// matched without regard to case; every other argument is a file name, so a
// file whose name looks like a switch is given as "./name".
struct CommandLine {
  // The run ends at once: "/reg" exactly, or the framework's registration
  // switches "/Register", "/Regserver", "/Unregister" and "/Unregserver"
  // (registration has nothing to do on this system).
  bool reg = false;
  // "/p" and "/pt" (print, print to printer, driver and port): the file is
  // opened; printing it from the command line waits for printing itself.
  bool print = false;
  bool print_to = false;
  std::string printer, driver, port;
  // "/Embedding", "/Automation" and "/dde": switches of an OLE container or
  // of the shell's DDE open, which have no counterpart here; accepted and
  // otherwise ignored, so the program starts as it does without them (a
  // file for a program already running reaches it through the runtime
  // folder's link, platform/instancelink.h).
  bool ignored_switch = false;
  // The file to open (the first file name), or empty for a new document.
  std::string file;
  // Every file name, the first one first: a start with several opens them
  // all (printing takes only the first).
  std::vector<std::string> files;
};

CommandLine parse_command_line(const std::vector<std::string>& args);

// The start-up loads in order: the "VEZudiriz" settings and the
// import/export options (the list of installed fonts comes when it is first
// asked for).
void load_startup_settings();
// The end of a run: the import/export options are saved.
void save_exit_settings();

// The program's caption.
extern const char* const kProductTitle;  // "Quillvane Sorrel v8.32"

}  // namespace qv
