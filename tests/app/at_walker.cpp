// A small assistive-technology client, as a screen reader is one: it
// listens to every object, window and focus event of the desktop's
// programs and reads the name, role and states of each event's source, and
// walks the whole accessible tree of the desktop again and again, reading
// the same of every object. Under it a program's toolkit builds the
// accessible objects of all its windows and reports their changes, which is
// where a toolkit's own faults show.
//
// Usage: at_walker READY_FILE STOP_FILE [SECONDS]
// Writes READY_FILE once its listeners are registered and one walk is done;
// ends when STOP_FILE exists or after SECONDS (300). Prints how many
// objects and events it read and the names of the applications it saw.
#include <atspi/atspi.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Counts {
  long objects = 0, events = 0, walks = 0;
};
Counts g_counts;
std::set<std::string> g_apps;  // the names of the desktop's applications
std::string g_stop;
GMainLoop* g_loop = nullptr;

// Reads what a screen reader reads of an object. Errors (an object that went
// away meanwhile) are normal and dropped.
void read_object(AtspiAccessible* a) {
  if (!a) return;
  GError* e = nullptr;
  g_free(atspi_accessible_get_name(a, &e));
  g_clear_error(&e);
  g_free(atspi_accessible_get_role_name(a, &e));
  g_clear_error(&e);
  if (AtspiStateSet* s = atspi_accessible_get_state_set(a)) g_object_unref(s);
  ++g_counts.objects;
}

// Bounds keep one walk short whatever a program shows: as a screen reader
// does, it reads the first items of a long list, not every one. Each window
// has a budget of its own, the newest first (a dialog that has just opened
// is read before the main window's many buttons), and a walk that takes too
// long (a program busy elsewhere answers late) ends and starts afresh later.
constexpr int kMaxDepth = 30;
constexpr long kMaxPerWindow = 1500;
constexpr gint kMaxChildren = 50;
constexpr gint64 kWalkBudgetUs = 3 * G_USEC_PER_SEC;
gint64 g_walk_end = 0;

bool stop_requested() { return !g_stop.empty() && access(g_stop.c_str(), F_OK) == 0; }

bool out_of_time() { return g_get_monotonic_time() > g_walk_end || stop_requested(); }

void walk(AtspiAccessible* a, int depth, long& seen) {
  if (!a || depth > kMaxDepth || seen >= kMaxPerWindow || out_of_time()) return;
  read_object(a);
  ++seen;
  GError* e = nullptr;
  const gint n = atspi_accessible_get_child_count(a, &e);
  g_clear_error(&e);
  for (gint i = 0; i < n && i < kMaxChildren && seen < kMaxPerWindow && !out_of_time(); ++i) {
    AtspiAccessible* c = atspi_accessible_get_child_at_index(a, i, &e);
    g_clear_error(&e);
    if (!c) continue;
    walk(c, depth + 1, seen);
    g_object_unref(c);
  }
}

// Calls `f` with each child of `a`, the last first.
template <class F>
void each_child_newest_first(AtspiAccessible* a, F&& f) {
  GError* e = nullptr;
  const gint n = atspi_accessible_get_child_count(a, &e);
  g_clear_error(&e);
  for (gint i = n - 1; i >= 0 && !out_of_time(); --i) {
    AtspiAccessible* c = atspi_accessible_get_child_at_index(a, i, &e);
    g_clear_error(&e);
    if (!c) continue;
    f(c);
    g_object_unref(c);
  }
}

void walk_desktop() {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (!desktop) return;
  each_child_newest_first(desktop, [](AtspiAccessible* app) {
    GError* e = nullptr;
    if (gchar* name = atspi_accessible_get_name(app, &e)) {
      if (*name) g_apps.insert(name);
      g_free(name);
    }
    g_clear_error(&e);
    read_object(app);
    each_child_newest_first(app, [](AtspiAccessible* window) {
      long seen = 0;
      walk(window, 0, seen);
    });
  });
  g_object_unref(desktop);
  ++g_counts.walks;
}

// The sources of the events since the last tick, read then: reading them
// inside the handler would call the program while the library is still
// delivering its events, and a program that has ended answers each call
// only with an error after the other events.
constexpr size_t kMaxQueued = 200;
std::vector<AtspiAccessible*> g_sources;

void on_event(AtspiEvent* ev, void*) {
  ++g_counts.events;
  if (ev->source && g_sources.size() < kMaxQueued) g_sources.push_back(static_cast<AtspiAccessible*>(g_object_ref(ev->source)));
  g_boxed_free(ATSPI_TYPE_EVENT, ev);
}

void read_sources() {
  std::vector<AtspiAccessible*> sources;
  sources.swap(g_sources);
  for (AtspiAccessible* a : sources) {
    if (!out_of_time() && !stop_requested()) read_object(a);
    g_object_unref(a);
  }
}

gboolean tick(void*) {
  if (stop_requested()) {
    g_main_loop_quit(g_loop);
    return G_SOURCE_REMOVE;
  }
  g_walk_end = g_get_monotonic_time() + kWalkBudgetUs;
  read_sources();
  walk_desktop();
  return G_SOURCE_CONTINUE;
}

gboolean give_up(void*) {
  std::fprintf(stderr, "at_walker: time is up\n");
  g_main_loop_quit(g_loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: at_walker READY_FILE STOP_FILE [SECONDS]\n");
    return 2;
  }
  const std::string ready = argv[1];
  g_stop = argv[2];
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 300;
  if (atspi_init() < 0) {
    std::fprintf(stderr, "at_walker: no accessibility bus\n");
    return 1;
  }
  // A call that gets no answer in time (a program that has ended, or is
  // busy) fails instead of holding the walk.
  atspi_set_timeout(1000, 5000);
  // The events a screen reader follows.
  AtspiEventListener* listener = atspi_event_listener_new(on_event, nullptr, nullptr);
  for (const char* kind : {"object:", "window:", "focus:"}) {
    GError* e = nullptr;
    if (!atspi_event_listener_register(listener, kind, &e)) {
      std::fprintf(stderr, "at_walker: cannot listen to %s: %s\n", kind, e ? e->message : "?");
      g_clear_error(&e);
      return 1;
    }
  }
  g_walk_end = g_get_monotonic_time() + kWalkBudgetUs;
  walk_desktop();
  if (FILE* f = std::fopen(ready.c_str(), "w")) {
    std::fputs("ready\n", f);
    std::fclose(f);
  }
  g_loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(300, tick, nullptr);
  g_timeout_add_seconds(static_cast<guint>(seconds > 0 ? seconds : 300), give_up, nullptr);
  g_main_loop_run(g_loop);
  std::printf("at_walker: %ld walks, %ld objects read, %ld events\n", g_counts.walks, g_counts.objects,
              g_counts.events);
  std::string apps;
  for (const std::string& a : g_apps) apps += (apps.empty() ? "" : ", ") + a;
  std::printf("at_walker: applications seen: %s\n", apps.c_str());
  g_object_unref(listener);
  atspi_exit();
  return 0;
}
