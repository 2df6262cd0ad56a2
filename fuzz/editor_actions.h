// The editor fuzz target's action language: one byte chooses a starting
// equation, the others key presses, palette buttons (the fuzzer's own,
// which take any kind with any arguments, and the program's), format and
// template adjustment commands, undo and redo against the editing engine.
// The fuzz target and the generative round trip of the exports share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ceqn_editor;
class DialogHost;

namespace editor_actions {

// A QVF document around `content` (what stands inside \CONTENT{...}).
std::string document(const char* content);
// The starting equation `first` chooses, as a QVF document.
std::string start_document(uint8_t first);
// Palette 0's template and symbol buttons become the fuzzer's own: the
// bytes choose any insert with any arguments, valid or not.
void use_fuzz_palette(ceqn_editor& ed);
// The dialogs the palette buttons open, answering from the input.
DialogHost* dialogs();
// Whether the format commands take only what the menus and dialogs offer
// (the Style menu's styles, point sizes from 1) instead of any value
// (off at start).
void menu_values_only(bool on);
// Runs the action of data[i], with the bytes after it that it takes;
// returns the index of the last byte it used.
size_t run_action(ceqn_editor& ed, const uint8_t* data, size_t size, size_t i);

}  // namespace editor_actions
