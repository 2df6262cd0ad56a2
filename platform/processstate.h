// The one reset of what the program keeps for the whole process.
//
// The program's state is used by one thread at a time: the one that runs
// the windows, or a command of qvtool. Two threads are started beside it and
// touch none of it: the font set-up's, which reads the system's font
// configuration and is joined before that configuration is first used, and
// one that waits for the opener of a web browser to end. A conversion may
// run on a thread other than the first, one at a time (the tests do so):
// what the converters and the core keep from one call for the next is kept
// per thread, under the rule of platform/threadcache.h, and every reset here
// empties it on every thread.
//
// Some state outlives the call that set it: the converters' error
// collectors, the QVF writer's font table, the core's hooks, one-time flags.
// Each library that owns such state registers, next to it, how to put it
// back as it was when the process started; an entry point (a start of the
// program, a test's fixture) calls reset_process_state() so that it never
// sees what an earlier run left.
// A library that is not linked owns no state and registers nothing.
//
// What is installed rather than left behind stays: the settings store, the
// host, the clipboard, the program's fonts (and the PostScript names read
// from them, which only change with the fonts), the element and command
// tables.
#pragma once

namespace qv {

// The layers in the order their resets run: a layer's reset may re-install
// what a lower one has just cleared (the document's paste converters over
// the editor's default table).
enum class StateLayer { Platform, Core, Layout, Convert, Editor, Export, Document };

// A static object of this type, in the file that owns the state, registers
// its reset; `what` names the state, for whoever reads the registrations.
struct ProcessStateReset {
  ProcessStateReset(StateLayer layer, const char* what, void (*reset)());
};

// Empties every thread's caches (at each one's next use) and runs every
// registered reset, lower layers first.
void reset_process_state();

}  // namespace qv
