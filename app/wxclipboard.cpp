#include "app/wxclipboard.h"
#include "platform/codepage.h"

#include <wx/clipbrd.h>
#include <wx/dnd.h>

#include <dlfcn.h>

namespace qvapp {

namespace {

const char* const kProbed[] = {qv::kClipNative, qv::kClipItem,  qv::kClipPng,         qv::kClipPngMime,
                               qv::kClipText,   qv::kClipBitmap, qv::kClipEmf,        qv::kClipMetafilePict,
                               qv::kClipEmbeddedObject, qv::kClipEmbedSource, qv::kClipObjectDescriptor};

bool is_text(const std::string& format) { return format == qv::kClipText; }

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
  for (const auto& [format, bytes] : last_) {
    if (is_text(format)) {
      std::string text = bytes;
      const size_t nul = text.find('\0');
      if (nul != std::string::npos) text.resize(nul);
      const std::string utf8 = qv::narrow_to_utf8(text);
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
  wxTheClipboard->SetData(make_data_object());
}

bool WxClipboard::has(const std::string& format) {
  wxClipboardLocker lock(wxTheClipboard);
  if (!lock) return false;
  if (is_text(format)) return wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT);
  return wxTheClipboard->IsSupported(target_of(format));
}

bool WxClipboard::get(const std::string& format, std::string& out) {
  wxClipboardLocker lock(wxTheClipboard);
  if (!lock) return false;
  if (is_text(format)) {
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT)) return false;
    wxTextDataObject text;
    if (!wxTheClipboard->GetData(text)) return false;
    out = to_code_page(text.GetText());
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
