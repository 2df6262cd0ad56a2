#include "app/wxclipboard.h"
#include "platform/codepage.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace qvapp {

namespace {

const char* const kProbed[] = {qv::kClipNative, qv::kClipItem,  qv::kClipPng,         qv::kClipPngMime,
                               qv::kClipText,   qv::kClipBitmap, qv::kClipEmf,        qv::kClipMetafilePict,
                               qv::kClipEmbeddedObject, qv::kClipEmbedSource, qv::kClipObjectDescriptor};

// The clipboard's text, in the code page or as UTF-8.
bool is_text(const std::string& format) { return format == qv::kClipText || format == qv::kClipTextUtf8; }

const char* const kTextTargets[] = {"text/plain;charset=utf-8", "text/plain"};

// The toolkit's calls for a drag's formats, looked up in the GTK and GDK
// libraries the program has loaded (it links only wxWidgets). A drag is
// offered on an X selection of its own, which is read by format as the
// clipboard is.
struct DragCalls {
  struct List {
    void* data;
    List* next;
    List* prev;
  };
  List* (*list_targets)(void* context) = nullptr;
  void* (*drag_selection)(void* context) = nullptr;
  void* (*clipboard_get)(void* selection) = nullptr;
  void* (*wait_for_contents)(void* clipboard, void* target) = nullptr;
  const unsigned char* (*data_of)(const void* selection_data) = nullptr;
  int (*length_of)(const void* selection_data) = nullptr;
  void (*free_data)(void* selection_data) = nullptr;

  bool complete() const {
    return list_targets && drag_selection && clipboard_get && wait_for_contents && data_of && length_of && free_data;
  }
};

const DragCalls& drag_calls() {
  static const DragCalls c = [] {
    DragCalls k;
    void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* gdk = dlopen("libgdk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gtk || !gdk) return k;
    k.list_targets = reinterpret_cast<decltype(k.list_targets)>(dlsym(gdk, "gdk_drag_context_list_targets"));
    k.drag_selection = reinterpret_cast<decltype(k.drag_selection)>(dlsym(gdk, "gdk_drag_get_selection"));
    k.clipboard_get = reinterpret_cast<decltype(k.clipboard_get)>(dlsym(gtk, "gtk_clipboard_get"));
    k.wait_for_contents =
        reinterpret_cast<decltype(k.wait_for_contents)>(dlsym(gtk, "gtk_clipboard_wait_for_contents"));
    k.data_of = reinterpret_cast<decltype(k.data_of)>(dlsym(gtk, "gtk_selection_data_get_data"));
    k.length_of = reinterpret_cast<decltype(k.length_of)>(dlsym(gtk, "gtk_selection_data_get_length"));
    k.free_data = reinterpret_cast<decltype(k.free_data)>(dlsym(gtk, "gtk_selection_data_free"));
    return k;
  }();
  return c;
}

// The toolkit's calls that tell of the clipboard changing hands, looked up
// as the drag's are.
struct OwnerCalls {
  void* (*atom_intern)(const char* name, int only_if_exists) = nullptr;
  void* (*clipboard_get)(void* selection) = nullptr;
  void* (*display_default)() = nullptr;
  int (*request_notification)(void* display, void* selection) = nullptr;
  unsigned long (*signal_connect)(void* instance, const char* signal, void (*handler)(), void* data, void* destroy,
                                  int flags) = nullptr;

  bool complete() const {
    return atom_intern && clipboard_get && display_default && request_notification && signal_connect;
  }
};

const OwnerCalls& owner_calls() {
  static const OwnerCalls c = [] {
    OwnerCalls k;
    void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* gdk = dlopen("libgdk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* gobject = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gtk || !gdk || !gobject) return k;
    k.atom_intern = reinterpret_cast<decltype(k.atom_intern)>(dlsym(gdk, "gdk_atom_intern"));
    k.clipboard_get = reinterpret_cast<decltype(k.clipboard_get)>(dlsym(gtk, "gtk_clipboard_get"));
    k.display_default = reinterpret_cast<decltype(k.display_default)>(dlsym(gdk, "gdk_display_get_default"));
    k.request_notification = reinterpret_cast<decltype(k.request_notification)>(
        dlsym(gdk, "gdk_display_request_selection_notification"));
    k.signal_connect = reinterpret_cast<decltype(k.signal_connect)>(dlsym(gobject, "g_signal_connect_data"));
    return k;
  }();
  return c;
}

// The drag under way at the drop target (null outside a drag).
void* drag_context(wxDropTarget& target) {
#ifdef __WXGTK__
  return target.m_dragContext;
#else
  (void)target;
  return nullptr;
#endif
}

// The X atom of a toolkit format.
void* atom_of(const wxDataFormat& format) { return reinterpret_cast<void*>(format.GetFormatId()); }

bool drag_lists(const DragCalls& c, void* context, void* atom) {
  for (DragCalls::List* t = c.list_targets(context); t; t = t->next)
    if (t->data == atom) return true;
  return false;
}

}  // namespace

namespace {

// The toolkit's formats of every format name the program asks of.
const std::vector<wxDataFormat>& all_formats() {
  static const std::vector<wxDataFormat> all = [] {
    std::vector<wxDataFormat> f = {wxDataFormat(wxDF_UNICODETEXT), wxDataFormat(wxDF_TEXT)};
    for (const char* name : kProbed)
      if (!is_text(name)) f.push_back(WxClipboard::target_of(name));
    return f;
  }();
  return all;
}

}  // namespace

// What is known of the clipboard's formats, and the one question to its
// owner that may be under way.
struct WxClipboard::Learnt : wxEvtHandler {
  std::unique_ptr<wxClipboardEvent> formats = std::make_unique<wxClipboardEvent>();
  bool known = false;
  bool asking = false;
  bool ask_again = false;  // it changed hands again while the question was out
  bool told = false;       // the X server tells of changes of hands
  // Who waits for the answer under way, and how the toolkit's giving the
  // question up is noticed meanwhile (it says nothing of it).
  std::vector<std::function<void()>> waiters;
  wxTimer watch;

  Learnt() {
    Bind(wxEVT_CLIPBOARD_CHANGED, [this](wxClipboardEvent& e) {
      asking = false;
      if (ask_again) {
        ask_again = false;
        ask();
        return;
      }
      formats = std::make_unique<wxClipboardEvent>();
      for (const wxDataFormat& f : all_formats())
        if (e.SupportsFormat(f)) formats->AddFormat(f);
      known = true;
      // The toolbar's Paste button follows at the next idle time.
      wxWakeUpIdle();
      tell_waiters();
    });
    watch.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (asking && given_up()) asking = ask_again = known = false;
      if (!asking) tell_waiters();
    });
  }

  // The toolkit gave the question up without a word: nothing is known.
  bool given_up() const {
#ifdef __WXGTK__
    const bool answered = m_pendingEvents && !m_pendingEvents->IsEmpty();
    return !answered && !wxTheClipboard->m_sink.get();
#else
    return false;
#endif
  }

  void tell_waiters() {
    watch.Stop();
    std::vector<std::function<void()>> told_now;
    told_now.swap(waiters);
    for (auto& w : told_now) w();
  }

  void add_waiter(std::function<void()> then) {
    waiters.push_back(std::move(then));
    if (!watch.IsRunning()) watch.Start(100);
  }

  void ask() {
    if (asking) {
      ask_again = true;
      return;
    }
    known = false;
    if (wxTheClipboard->IsSupportedAsync(this)) asking = true;
  }

  // Waits for the answer under way, if any, as the toolkit waits for one:
  // for a paste, which must know.
  void wait() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (asking && loop) {
      const bool answered = m_pendingEvents && !m_pendingEvents->IsEmpty();
      if (answered) ProcessPendingEvents();
      if (!asking) break;
      if (!answered && given_up()) {
        asking = ask_again = known = false;
        break;
      }
      loop->YieldFor(wxEVT_CATEGORY_CLIPBOARD);
    }
  }

  static void changed_hands(void* /*clipboard*/, void* /*event*/, void* self) { static_cast<Learnt*>(self)->ask(); }
};

WxClipboard::WxClipboard() = default;
WxClipboard::~WxClipboard() = default;

WxClipboard::Learnt* WxClipboard::learnt() {
  if (learnt_) return learnt_.get();
  if (!wxTheApp || !wxTheClipboard) return nullptr;
  learnt_ = std::make_unique<Learnt>();
  const OwnerCalls& c = owner_calls();
  void* display = c.complete() ? c.display_default() : nullptr;
  if (display) {
    void* selection = c.atom_intern("CLIPBOARD", 0);
    void* clipboard = c.clipboard_get(selection);
    if (clipboard && c.request_notification(display, selection)) {
      c.signal_connect(clipboard, "owner-change", reinterpret_cast<void (*)()>(&Learnt::changed_hands),
                       learnt_.get(), nullptr, 0);
      learnt_->told = true;
    }
  }
  learnt_->ask();
  return learnt_.get();
}

bool WxClipboard::among(const wxClipboardEvent& formats, const std::string& format) {
  auto in = [&](const wxDataFormat& f) { return formats.SupportsFormat(f); };
  if (is_text(format)) return in(wxDataFormat(wxDF_UNICODETEXT)) || in(wxDataFormat(wxDF_TEXT));
  return in(target_of(format));
}

std::string to_code_page(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return qv::utf8_to_narrow(std::string_view(utf8.data(), utf8.length()));
}

wxDataFormat WxClipboard::target_of(const std::string& format) {
  if (format == qv::kClipBitmap) return wxDataFormat("image/bmp");
  if (format == qv::kClipEmf) return wxDataFormat("image/x-emf");
  return wxDataFormat(wxString::FromUTF8(format));
}

bool WxClipboard::begin_write(bool empty) {
  pending_.clear();
  // Without emptying, what this program put there last stays under ours.
  if (!empty) pending_ = last_;
  return true;
}

bool WxClipboard::set(const std::string& format, std::string bytes) {
  for (auto& e : pending_) {
    if (e.first == format) {
      e.second = std::move(bytes);
      return true;
    }
  }
  pending_.emplace_back(format, std::move(bytes));
  return true;
}

wxDataObject* WxClipboard::make_data_object() const {
  auto* all = new wxDataObjectComposite;
  // The text is offered once, in its place among the formats: as UTF-8
  // where the writer set that form, else from the code page's.
  auto text_of = [this](const char* format) -> const std::string* {
    for (const auto& [f, bytes] : last_)
      if (f == format) return &bytes;
    return nullptr;
  };
  bool text_offered = false;
  for (const auto& [format, bytes] : last_) {
    if (is_text(format)) {
      if (std::exchange(text_offered, true)) continue;
      const std::string* utf8_set = text_of(qv::kClipTextUtf8);
      std::string text = utf8_set ? *utf8_set : bytes;
      const size_t nul = text.find('\0');
      if (nul != std::string::npos) text.resize(nul);
      const std::string utf8 = utf8_set ? text : qv::narrow_to_utf8(text);
      all->Add(new wxTextDataObject(wxString::FromUTF8(utf8)));
      // The toolkit's text offers UTF8_STRING and STRING; programs that ask
      // by media type get the same text as UTF-8.
      for (const char* target : kTextTargets) {
        auto* typed = new wxCustomDataObject(wxDataFormat(target));
        typed->SetData(utf8.size(), utf8.data());
        all->Add(typed);
      }
    } else {
      auto* custom = new wxCustomDataObject(target_of(format));
      custom->SetData(bytes.size(), bytes.data());
      all->Add(custom);
    }
  }
  return all;
}

void WxClipboard::commit() {
  last_ = pending_;
  pending_.clear();
  wxClipboardLocker lock(wxTheClipboard);
  if (!lock) return;
  wxTheClipboard->UsePrimarySelection(false);
  wxDataObject* offered = make_data_object();
  if (Learnt* l = learnt()) {
    // What the program itself offers is known without asking; an answer
    // still out is of the clipboard before.
    const size_t n = offered->GetFormatCount(wxDataObject::Get);
    std::vector<wxDataFormat> all(n);
    if (n) offered->GetAllFormats(all.data(), wxDataObject::Get);
    l->formats = std::make_unique<wxClipboardEvent>();
    for (const wxDataFormat& f : all) l->formats->AddFormat(f);
    l->known = true;
    if (l->asking) l->ask_again = true;
  }
  wxTheClipboard->SetData(offered);
}

bool WxClipboard::settled() {
  Learnt* l = learnt();
  return l && l->known && !l->asking;
}

bool WxClipboard::answer_pending() {
  Learnt* l = learnt();
  return l && l->told && l->asking;
}

void WxClipboard::when_answered(std::function<void()> then) {
  Learnt* l = learnt();
  if (!l || !l->asking) {
    then();
    return;
  }
  l->add_waiter(std::move(then));
}

bool WxClipboard::offers(const std::string& format) {
  Learnt* l = learnt();
  if (!l) return false;
  // Without word of changes of hands, what was learnt may be old: it is
  // asked again, and the menus follow the answer the next time.
  if (!l->told && !l->asking) l->ask();
  // While the answer is under way every format may be there: a Paste
  // chosen then waits for the answer rather than being refused, as a
  // Ctrl+V typed just after another program's copy would be.
  return !l->known || among(*l->formats, format);
}

bool WxClipboard::has(const std::string& format) {
  if (Learnt* l = learnt(); l && l->told) {
    l->wait();
    if (l->known) return among(*l->formats, format);
  }
  wxClipboardLocker lock(wxTheClipboard);
  if (!lock) return false;
  if (is_text(format)) return wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT);
  return wxTheClipboard->IsSupported(target_of(format));
}

bool WxClipboard::get(const std::string& format, std::string& out) {
  // A format the owner did not offer (or an owner that did not answer what
  // it offers) is not asked for: the question would wait for it again.
  if (Learnt* l = learnt(); l && l->told && l->known && !l->asking && !among(*l->formats, format)) return false;
  wxClipboardLocker lock(wxTheClipboard);
  if (!lock) return false;
  if (is_text(format)) {
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT)) return false;
    wxTextDataObject text;
    if (!wxTheClipboard->GetData(text)) return false;
    if (format == qv::kClipTextUtf8) {
      const wxString got = text.GetText();
      const wxScopedCharBuffer utf8 = got.utf8_str();
      out.assign(utf8.data(), utf8.length());
    } else {
      out = to_code_page(text.GetText());
    }
    return true;
  }
  const wxDataFormat target = target_of(format);
  if (!wxTheClipboard->IsSupported(target)) return false;
  wxCustomDataObject data(target);
  if (!wxTheClipboard->GetData(data)) return false;
  out.assign(static_cast<const char*>(data.GetData()), data.GetSize());
  return true;
}

bool DragOffer::offers(const std::string& format) const {
  const DragCalls& c = drag_calls();
  void* context = drag_context(target_);
  return c.complete() && context && drag_lists(c, context, atom_of(WxClipboard::target_of(format)));
}

bool DragOffer::read(const wxDataFormat& target, std::vector<uint8_t>* bytes) const {
  const DragCalls& c = drag_calls();
  void* context = drag_context(target_);
  void* const atom = atom_of(target);
  if (!c.complete() || !context || !drag_lists(c, context, atom)) return false;
  void* selection = c.clipboard_get(c.drag_selection(context));
  void* data = selection ? c.wait_for_contents(selection, atom) : nullptr;
  if (!data) return false;
  const int n = c.length_of(data);
  const unsigned char* p = c.data_of(data);
  const bool got = n >= 0 && (p || n == 0);
  if (got) bytes->assign(p, p + n);
  c.free_data(data);
  return got;
}

bool DragOffer::get(const std::string& format, std::vector<uint8_t>* bytes) const {
  if (!is_text(format)) return read(WxClipboard::target_of(format), bytes);
  for (const char* target : {"UTF8_STRING", kTextTargets[0]}) {
    std::vector<uint8_t> utf8;
    if (!read(wxDataFormat(target), &utf8)) continue;
    if (format == qv::kClipTextUtf8) {
      *bytes = std::move(utf8);
      return true;
    }
    const std::string text =
        qv::utf8_to_narrow(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    bytes->assign(text.begin(), text.end());
    return true;
  }
  return false;
}

std::vector<std::string> WxClipboard::formats() {
  std::vector<std::string> names;
  for (const char* f : kProbed)
    if (has(f)) names.push_back(f);
  return names;
}

}  // namespace qvapp
