// The one reset of what the program keeps for the whole process.
//
// The program is single-threaded, and some state outlives the call that set
// it: the converters' error collectors, the QVF writer's font table, the
// core's hooks, one-time flags. Each library that owns such state registers,
// next to it, how to put it back as it was when the process started; an
// entry point (a start of the program, a test's fixture) calls
// reset_process_state() so that it never sees what an earlier run left.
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

// Runs every registered reset, lower layers first.
void reset_process_state();

}  // namespace qv
