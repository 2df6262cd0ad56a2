// What the core asks of the program around it, each with a setter so that
// the shell, the main window and tests can answer. Defaults: the style-set
// folder of the user-data folders, the installed-font list of the shell, no
// style-set name (until the main window sets it), the compact settings form
// from the import/export options.
#pragma once

#include <functional>
#include <string>

namespace qv {

// The folder (ending in "/") in which "DefaultSetting7.5.qvd" is looked
// for; empty when there is none.
std::string style_sets_folder();
void set_style_sets_folder_hook(std::function<std::string()> hook);

// Whether a font family is installed.
bool is_font_available(const std::string& face);
void set_font_available_hook(std::function<bool(const std::string&)> hook);

// The name of the style set selected in the main window (empty without a
// main window or selection).
std::string current_style_set_name();
void set_style_set_name_hook(std::function<std::string()> hook);

// Whether settings are written with the compact keywords.
bool compact_settings_format();
void set_compact_format_hook(std::function<bool()> hook);

// Restores all defaults (for tests).
void reset_core_hooks();

}  // namespace qv
