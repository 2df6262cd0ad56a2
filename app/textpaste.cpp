#include "app/textpaste.h"

#include "app/app.h"
#include "app/docview.h"
#include "app/frames.h"
#include "app/wxclipboard.h"
#include "convert/model/mlerror.h"
#include "core/qvfreader.h"
#include "document/doc.h"
#include "editor/paste.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/impexp.h"
#include "platform/numfmt.h"

#include <wx/app.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qvapp {

namespace {

// What the text imports read of a file whole.
constexpr size_t kDefaultLimit = qv::kTextImportMaxBytes;
size_t g_limit = kDefaultLimit;
// The longest an owner may keep the paste waiting for its next piece.
constexpr auto kOwnerPatience = std::chrono::seconds(30);
// How often the status bar shows how far the paste is.
constexpr int kStatusMs = 200;
// The most elements a paste puts into the window. The window builds and
// lays out what a paste inserts at once, some microseconds an element on
// a busy desktop: a few hundred thousand (what the readers take) held it
// well over a second. Hand-made equations hold a few thousand; a larger
// paste is refused with a word rather than let the window stop answering.
constexpr int64_t kMaxPastedNodes = 50000;

std::function<void()>& read_hook() {
  static std::function<void()> hook;
  return hook;
}

enum class ReadResult { ok, no_text, too_large, cancelled, failed };

// One paste: the main thread and the paste's thread share it.
struct Job {
  std::atomic<bool> cancelled{false};
  std::atomic<bool> converting{false};
  bool waiting = false;  // for the clipboard's owner to say what it offers
  std::atomic<size_t> got{0};       // bytes read so far
  std::atomic<size_t> expected{0};  // the size the owner announced (0: not known)
  size_t limit = kDefaultLimit;
  bool as_text = false;
  // The program's own equation data rather than text: read as it is, no
  // converter runs on it.
  bool native = false;
  paste_converters converters;
  ImpExpOptionValues options;
  std::function<void()> hook;
  // Set on the paste's thread before it hands the job back.
  ReadResult read = ReadResult::failed;
  std::string text;
  pasted_text_plan plan;
  int64_t nodes = 0;  // at least how many elements the plan inserts or types
  // Main thread only: the document the paste goes to (null once it closed).
  CQuillvaneDoc* doc = nullptr;
};

std::shared_ptr<Job>& current() {
  static std::shared_ptr<Job> job;
  return job;
}

// Waits for an event of the display that `wanted` accepts, watching the
// job's cancel flag; false on cancel or when the owner stays silent.
template <class Wanted>
bool wait_for(Display* d, XEvent* ev, const Job& job, Wanted wanted) {
  auto last = std::chrono::steady_clock::now();
  for (;;) {
    while (XPending(d) > 0) {
      XNextEvent(d, ev);
      last = std::chrono::steady_clock::now();
      if (wanted(*ev)) return true;
    }
    if (job.cancelled) return false;
    if (std::chrono::steady_clock::now() - last > kOwnerPatience) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 100);
  }
}

// The property's bytes, deleting it (which tells an owner sending pieces
// to send the next); the atom of its type in *type. A property larger than
// `limit` is not fetched: *size tells its size and *bytes stays empty.
bool take_property(Display* d, Window w, Atom prop, Atom* type, std::string* bytes, size_t limit, size_t* size) {
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bytes->clear();
  if (XGetWindowProperty(d, w, prop, 0, 0, False, AnyPropertyType, type, &format, &items, &after, &data) != Success)
    return false;
  if (data) XFree(data);
  *size = after;
  if (after > limit) {
    XDeleteProperty(d, w, prop);
    return true;
  }
  data = nullptr;
  if (XGetWindowProperty(d, w, prop, 0, static_cast<long>((after + 3) / 4), True, AnyPropertyType, type, &format,
                         &items, &after, &data) != Success)
    return false;
  const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
  if (data) bytes->assign(reinterpret_cast<const char*>(data), items * unit);
  else bytes->clear();
  if (data) XFree(data);
  return true;
}

// Reads the clipboard's text as UTF-8 (or as Latin-1 text, made UTF-8),
// or the program's own equation data as its bytes, over a connection of its
// own, in the pieces the owner sends.
ReadResult read_clipboard(Job& job, std::string* out) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return ReadResult::failed;
  struct Closer {
    Display* d;
    ~Closer() { XCloseDisplay(d); }
  } closer{d};
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, w, PropertyChangeMask);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  const Atom prop = XInternAtom(d, "QUILLVANE_PASTE", False);
  std::vector<Atom> targets;
  if (job.native) targets = {XInternAtom(d, qv::kClipNative, False)};
  else targets = {XInternAtom(d, "UTF8_STRING", False), XA_STRING};
  for (const Atom target : targets) {
    XConvertSelection(d, clipboard, target, prop, w, CurrentTime);
    XFlush(d);
    XEvent ev;
    if (!wait_for(d, &ev, job, [&](const XEvent& e) { return e.type == SelectionNotify; }))
      return job.cancelled ? ReadResult::cancelled : ReadResult::failed;
    if (ev.xselection.property == None) continue;
    Atom type = None;
    std::string first;
    size_t size = 0;
    if (!take_property(d, w, prop, &type, &first, job.limit, &size)) return ReadResult::failed;
    std::string text;
    if (type == incr) {
      // Pieces: the owner announced a lower bound of the size, then sends
      // piece after piece, each after the last was taken; an empty piece
      // ends the text.
      size_t announced = 0;
      if (first.size() >= sizeof(long)) announced = static_cast<size_t>(*reinterpret_cast<const long*>(first.data()));
      job.expected = announced;
      if (announced > job.limit) return ReadResult::too_large;
      for (;;) {
        if (!wait_for(d, &ev, job, [&](const XEvent& e) {
              return e.type == PropertyNotify && e.xproperty.atom == prop && e.xproperty.state == PropertyNewValue;
            }))
          return job.cancelled ? ReadResult::cancelled : ReadResult::failed;
        std::string piece;
        if (!take_property(d, w, prop, &type, &piece, job.limit, &size)) return ReadResult::failed;
        if (size > job.limit) {
          job.got = text.size() + size;
          return ReadResult::too_large;
        }
        if (piece.empty()) break;
        if (text.size() + piece.size() > job.limit) {
          job.got = text.size() + piece.size();
          return ReadResult::too_large;
        }
        text += piece;
        job.got = text.size();
      }
    } else {
      job.expected = size;
      if (size > job.limit) return ReadResult::too_large;
      text = std::move(first);
      job.got = text.size();
    }
    if (!job.native && target == XA_STRING) {
      std::string utf8;
      for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) utf8 += c;
        else {
          utf8 += static_cast<char>(0xC0 | (byte >> 6));
          utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
      }
      text = std::move(utf8);
    }
    *out = std::move(text);
    return ReadResult::ok;
  }
  return ReadResult::no_text;
}

void finish(const std::shared_ptr<Job>& job);

// At least how many elements a QVF text's content holds, the count walked
// no further than just past the paste's bound.
int64_t nodes_in(const std::string& qvf) {
  const size_t at = qvf.find("\\CONTENT");
  if (at == std::string::npos) return 0;
  try {
    return qvf_content_node_floor(reinterpret_cast<const unsigned char*>(qvf.data()) + at, qvf.size() - at,
                                  kMaxPastedNodes);
  } catch (unsigned) {
    // A text the walk cannot follow: the editor's reader refuses it.
    return 0;
  }
}

// The program's own data: the equation as it came, counted.
void plan_native(Job& job, std::string data) {
  // Everything up to the closing NUL (or the end of the data).
  const size_t nul = data.find('\0');
  if (nul != std::string::npos) data.resize(nul);
  if (job.hook) job.hook();
  job.converting = true;
  job.plan.what = pasted_text_plan::step::insert;
  job.plan.native = true;
  job.plan.qvf = std::move(data);
  job.nodes = nodes_in(job.plan.qvf);
}

// The paste's thread: the text, then what the converters make of it, with
// converters of its own: a conversion the window starts meanwhile (a Copy
// with a text form) does not wait for the paste's, which may take seconds.
void run(const std::shared_ptr<Job>& job) {
  const MlOwnConverter own;
  std::string utf8;
  job->read = read_clipboard(*job, &utf8);
  if (job->read == ReadResult::ok && !job->cancelled && job->native) {
    plan_native(*job, std::move(utf8));
  } else if (job->read == ReadResult::ok && !job->cancelled) {
    job->text = qv::utf8_to_narrow(utf8);
    if (job->hook) job->hook();
    job->converting = true;
    separate_at_nuls(job->text);
    // Paste as Text and a lone character are typed; the rest is read (the
    // LaTeX reader keeps the characters the code page lacks).
    if (!job->as_text && job->text.size() != 1 && !job->cancelled)
      job->plan = plan_pasted_text(job->text, job->converters, job->options, &utf8);
    using step = pasted_text_plan::step;
    // A "$$" segment for the dialect's reader holds about what its LaTeX
    // reading, which stands in where that reader refuses it, holds.
    if (job->plan.what == step::insert || job->plan.what == step::plain_tex_or_insert)
      job->nodes = nodes_in(job->plan.qvf);
    // What no reader took is typed in, a node a character.
    if (job->plan.what == step::plain_tex_or_type) job->nodes = static_cast<int64_t>(job->plan.text.size());
  }
  if (wxApp* app = wxTheApp) app->CallAfter([job] { finish(job); });
}

double megabytes(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The status bar's first pane: how far the paste is, or again what the
// bars show once it ended.
void show_status() {
  CQuillvaneApp* app = static_cast<CQuillvaneApp*>(wxTheApp);
  if (!app || !app->main_frame) return;
  wxStatusBar* bar = app->main_frame->GetStatusBar();
  if (!current() || !bar) app->main_frame->SyncBars();
  else bar->SetStatusText(wxString::FromUTF8(text_paste_status()), 0);
}

wxTimer& status_timer() {
  static wxTimer* timer = [] {
    auto* t = new wxTimer;
    t->Bind(wxEVT_TIMER, [](wxTimerEvent&) { show_status(); });
    return t;
  }();
  return *timer;
}

bool document_open(CQuillvaneDoc* doc) {
  CQuillvaneApp* app = static_cast<CQuillvaneApp*>(wxTheApp);
  if (!doc || !app || !app->doc_manager) return false;
  for (CMyDocument* d : app->doc_manager->AllDocuments())
    if (d->core.get() == doc) return true;
  return false;
}

void start_status(const std::shared_ptr<Job>& job) {
  current() = job;
  status_timer().Start(kStatusMs);
  show_status();
}

void end_status() {
  current().reset();
  status_timer().Stop();
  show_status();
}

// The clipboard's owner has said what it offers (or the toolkit stopped
// asking): the paste that waited for it is made now, as it was asked for.
void resume(const std::shared_ptr<Job>& job) {
  if (current() != job) return;  // stopped meanwhile
  end_status();
  if (!document_open(job->doc)) return;
  auto* wx = dynamic_cast<WxClipboard*>(&qv::clipboard());
  if (wx && !wx->settled()) {
    qv::host().message_box("The program that holds the clipboard did not answer: nothing was pasted.", "",
                           qv::MB_OK);
    return;
  }
  CQuillvaneDoc& d = *job->doc;
  d.paste_modes = {};
  d.paste_modes.as_text = job->as_text;
  const bool pasted = d.paste();
  d.paste_modes = {};
  // The toolkit answers for an owner that never did as for one that
  // offers nothing.
  if (!pasted && !current() && wx && wx->formats().empty())
    qv::host().message_box("The clipboard holds nothing to paste, or the program that holds it did not answer.", "",
                           qv::MB_OK);
  d.SetModifiedFlag(d.modified != 0);
  d.scroll_caret_into_view();
  d.OnRefresh();
}

bool start(ceqn_editor& editor, bool as_text) {
  auto* doc = dynamic_cast<CQuillvaneDoc*>(&editor);
  if (!doc || !wxTheApp) return false;
  qv::Clipboard& cb = qv::clipboard();
  // What the clipboard offers decides what a paste does. While its owner
  // has not said it yet, the paste waits for the answer without holding
  // the window (an owner that has stopped keeps the toolkit asking for
  // half a minute); Escape stops it.
  if (auto* wx = dynamic_cast<WxClipboard*>(&cb); wx && wx->answer_pending()) {
    if (current()) {
      qv::host().beep();
      return true;
    }
    auto job = std::make_shared<Job>();
    job->waiting = true;
    job->as_text = as_text;
    job->doc = doc;
    start_status(job);
    wx->when_answered([job] {
      if (wxApp* app = wxTheApp) app->CallAfter([job] { resume(job); });
    });
    return true;
  }
  // Another program's text and the program's own equation data are read
  // so: the own data comes first, as in a paste made at once, and may hold
  // as many elements as a text's equation. An object or a picture on the
  // clipboard is pasted at once, as is everything when no X server answers
  // (the toolkit's clipboard then reads it).
  if (const char* display = std::getenv("DISPLAY"); !display || !*display) return false;
  const bool native = !as_text && cb.has(qv::kClipNative);
  if (!as_text && !native) {
    for (const char* f : {qv::kClipObjectDescriptor, qv::kClipMetafilePict, qv::kClipPng, qv::kClipPngMime})
      if (cb.has(f)) return false;
  }
  if (!native && !cb.has(qv::kClipText)) return false;
  if (current()) {
    // One paste at a time: the one under way goes on.
    qv::host().beep();
    return true;
  }
  auto job = std::make_shared<Job>();
  job->limit = g_limit;
  job->as_text = as_text;
  job->native = native;
  job->converters = paste_converter_table();
  job->options = qv::impexp_options().GetOptionValues();
  job->hook = read_hook();
  job->doc = doc;
  start_status(job);
  std::thread([job] { run(job); }).detach();
  return true;
}

// An equation of more elements than the window inserts at once.
void refuse_too_many(const char* what) {
  qv::host().message_box(qv::format("The %s on the clipboard is too large to paste at once: %s more than %lld "
                                    "elements, the most one paste puts into the window. Paste it in smaller parts.",
                                    what, std::string_view(what) == "text" ? "its equation holds" : "it holds",
                                    static_cast<long long>(kMaxPastedNodes)),
                         "", qv::MB_OK);
}

void finish(const std::shared_ptr<Job>& job) {
  if (current() == job) end_status();
  if (job->cancelled || !document_open(job->doc)) return;
  CQuillvaneDoc& d = *job->doc;
  const char* const what = job->native ? "equation" : "text";
  switch (job->read) {
    case ReadResult::ok: break;
    case ReadResult::too_large:
      qv::host().message_box(qv::format("The %s on the clipboard is too large to paste: %s%.1f MB, and the program "
                                        "reads at most %.1f MB.",
                                        what, job->expected > job->limit || job->got > job->limit ? "more than " : "",
                                        megabytes(std::max<size_t>(job->expected, job->got)), megabytes(job->limit)),
                             "", qv::MB_OK);
      return;
    case ReadResult::no_text:
    case ReadResult::failed:
    case ReadResult::cancelled: qv::host().beep(); return;
  }
  pasted_text_plan plan;
  if (job->native) {
    if (job->nodes > kMaxPastedNodes) {
      refuse_too_many(what);
      return;
    }
    plan = std::move(job->plan);
  } else if (job->as_text) {
    if (job->text.size() > kPasteAsTextMax) {
      qv::host().message_box(
          "Can not Paste as Text. Text is too long.\nPlease try again with 500 bytes or shorter text.", "", qv::MB_OK);
      return;
    }
    plan.what = pasted_text_plan::step::type;
    plan.text = std::move(job->text);
  } else if (job->text.size() == 1) {
    plan.what = pasted_text_plan::step::type;
    plan.text = std::move(job->text);
  } else {
    if (job->nodes > kMaxPastedNodes) {
      refuse_too_many(what);
      return;
    }
    plan = std::move(job->plan);
  }
  d.paste_modes = {};
  d.paste_modes.planned = &plan;
  d.paste();
  d.paste_modes = {};
  d.SetModifiedFlag(d.modified != 0);
  d.scroll_caret_into_view();
  d.OnRefresh();
}

}  // namespace

size_t text_paste_limit() { return g_limit; }
void set_text_paste_limit(size_t bytes) { g_limit = bytes ? bytes : kDefaultLimit; }

void install_text_paste() {
  set_clipboard_text_paste(start);
  // What a paste could not keep is told once the event that pasted has run
  // to its end: the equation is in place and shown, and the step is on the
  // undo list, before the message holds the window.
  set_paste_notice([](const std::string& text) {
    auto tell = [text] { qv::host().message_box(text, "", qv::MB_OK | qv::MB_ICONWARNING); };
    if (wxApp* app = wxTheApp) app->CallAfter(tell);
    else tell();
  });
}

bool text_paste_running() { return current() != nullptr; }

std::string text_paste_status() {
  const std::shared_ptr<Job>& job = current();
  if (!job) return "";
  if (job->waiting) return "Pasting: waiting for the program that holds the clipboard (Esc stops)";
  if (job->converting) return qv::format("Pasting: reading the equation of %.1f MB (Esc stops)", megabytes(job->got));
  if (job->expected > 0)
    return qv::format("Pasting: %.1f of %.1f MB taken from the clipboard (Esc stops)", megabytes(job->got),
                      megabytes(std::max<size_t>(job->expected, job->got)));
  return qv::format("Pasting: %.1f MB taken from the clipboard (Esc stops)", megabytes(job->got));
}

void cancel_text_paste() {
  std::shared_ptr<Job> job = current();
  if (!job) return;
  // The paste's thread ends by itself (a conversion under way runs to its
  // end); what it read is dropped.
  job->cancelled = true;
  end_status();
}

void forget_text_paste_of(CQuillvaneDoc* doc) {
  if (current() && current()->doc == doc) cancel_text_paste();
}

void set_text_paste_read_hook(std::function<void()> hook) { read_hook() = std::move(hook); }

}  // namespace qvapp
