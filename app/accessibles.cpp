#include "app/accessibles.h"

#include <atk/atk.h>
#include <dlfcn.h>

#include <array>
#include <cstddef>
#include <utility>

namespace qvapp {

namespace {

// The toolkit calls, looked up among the libraries the program has loaded
// already (wxWidgets brings GTK).
struct GtkCalls {
  GType (*accessible_type)() = nullptr;
  GType (*window_type)() = nullptr;
  void* (*widget_of)(void* accessible) = nullptr;

  bool complete() const { return accessible_type && window_type && widget_of; }
};

GtkCalls& calls() {
  static GtkCalls c = [] {
    GtkCalls k;
    k.accessible_type = reinterpret_cast<decltype(k.accessible_type)>(dlsym(RTLD_DEFAULT, "gtk_accessible_get_type"));
    k.window_type = reinterpret_cast<decltype(k.window_type)>(dlsym(RTLD_DEFAULT, "gtk_window_get_type"));
    k.widget_of = reinterpret_cast<decltype(k.widget_of)>(dlsym(RTLD_DEFAULT, "gtk_accessible_get_widget"));
    return k;
  }();
  return c;
}

using StateSetCall = AtkStateSet* (*)(AtkObject*);

// Each kind's own state call stays behind a slot of its own, so that a
// kind's call of its parent kind's (through the parent's class) reaches the
// parent's own call and not its own again. Kinds that inherit their
// parent's call share its slot.
constexpr std::size_t kSlots = 96;
std::array<StateSetCall, kSlots> g_own{};
std::size_t g_used = 0;

AtkStateSet* gone_states() {
  AtkStateSet* set = atk_state_set_new();
  atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
  return set;
}

template <std::size_t N>
AtkStateSet* states_at(AtkObject* object) {
  if (!calls().widget_of(object)) return gone_states();
  AtkStateSet* set = g_own[N](object);
  return set ? set : gone_states();
}

template <std::size_t... N>
constexpr std::array<StateSetCall, kSlots> make_slots(std::index_sequence<N...>) {
  return {&states_at<N>...};
}
constexpr std::array<StateSetCall, kSlots> kSlotCalls = make_slots(std::make_index_sequence<kSlots>{});

bool is_slot(StateSetCall call) {
  for (StateSetCall s : kSlotCalls)
    if (s == call) return true;
  return false;
}

// Puts a kind's state call behind a slot; a parent kind first, so that a
// kind made after it takes the parent's slot with the rest of its class.
void answer_for_gone(GType type) {
  // A class made here stays for the process, as the toolkit's classes do.
  auto* klass = static_cast<AtkObjectClass*>(g_type_class_peek(type));
  if (!klass) klass = static_cast<AtkObjectClass*>(g_type_class_ref(type));
  const StateSetCall own = klass->ref_state_set;
  if (own && !is_slot(own)) {
    std::size_t i = 0;
    while (i < g_used && g_own[i] != own) ++i;
    if (i == g_used && g_used < kSlots) g_own[g_used++] = own;
    if (i < g_used) klass->ref_state_set = kSlotCalls[i];
  }
  guint n = 0;
  GType* kinds = g_type_children(type, &n);
  for (guint k = 0; k < n; ++k) answer_for_gone(kinds[k]);
  g_free(kinds);
}

// Runs when a widget is shown; for a window, its widgets' accessible kinds
// are known by then, before a screen reader reads it. Returns true to stay.
gboolean on_shown(GSignalInvocationHint*, guint n_params, const GValue* params, gpointer) {
  GtkCalls& c = calls();
  GObject* widget = n_params > 0 ? static_cast<GObject*>(g_value_get_object(params)) : nullptr;
  if (widget && G_TYPE_CHECK_INSTANCE_TYPE(widget, c.window_type())) answer_for_gone(c.accessible_type());
  return TRUE;
}

}  // namespace

void AnswerForGoneWidgets() {
  static bool installed = false;
  if (installed) return;
  GtkCalls& c = calls();
  if (!c.complete()) return;
  answer_for_gone(c.accessible_type());
  const GType window = c.window_type();
  g_type_class_ref(window);
  // The signal is every widget's; the hook looks at windows only.
  const guint shown = g_signal_lookup("map", window);
  if (shown == 0) return;
  g_signal_add_emission_hook(shown, 0, on_shown, nullptr, nullptr);
  installed = true;
}

}  // namespace qvapp
