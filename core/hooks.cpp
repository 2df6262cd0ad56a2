/*
 * Answers the core's questions about its surroundings through four replaceable functions. Each
 * getter calls its hook when one is set and otherwise uses the platform's answer, or an empty name
 * for the style set. All hooks live in one shared object, so a reset drops them together.
 */
#include "core/hooks.h"

#include "platform/fontlibrary.h"
#include "platform/impexp.h"
#include "platform/userdata.h"
#include "platform/processstate.h"

namespace qv {
namespace {
struct Hooks {
  std::function<std::string()> style_sets;
  std::function<bool(const std::string&)> font_available;
  std::function<std::string()> style_set_name;
  std::function<bool()> compact;
};
Hooks& hooks() {
  // Built on the first call, so a hook can be set even while other static objects are still being
  // constructed.
  static Hooks h;
  return h;
}
}  // namespace

std::string style_sets_folder() {
  // Tests whether a hook is set, not what it returns: an empty folder from the hook is passed on
  // without a fallback.
  if (hooks().style_sets) return hooks().style_sets();
  return GetStyleSetsFolder();
}
void set_style_sets_folder_hook(std::function<std::string()> hook) { hooks().style_sets = std::move(hook); }

bool is_font_available(const std::string& face) {
  if (hooks().font_available) return hooks().font_available(face);
  return IsFontAvailable(face);
}
void set_font_available_hook(std::function<bool(const std::string&)> hook) {
  hooks().font_available = std::move(hook);
}

std::string current_style_set_name() { return hooks().style_set_name ? hooks().style_set_name() : std::string(); }
void set_style_set_name_hook(std::function<std::string()> hook) { hooks().style_set_name = std::move(hook); }

bool compact_settings_format() {
  if (hooks().compact) return hooks().compact();
  return impexp_options().GetOptionValues().CompactFormat != 0;
}
void set_compact_format_hook(std::function<bool()> hook) { hooks().compact = std::move(hook); }

void reset_core_hooks() { hooks() = Hooks{}; }

}  // namespace qv

namespace {
const qv::ProcessStateReset kReset(qv::StateLayer::Core, "the core's hooks", qv::reset_core_hooks);
}  // namespace
