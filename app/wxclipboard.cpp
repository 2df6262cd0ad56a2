#include "app/wxclipboard.h"
#include "platform/codepage.h"

#include <wx/clipbrd.h>

namespace qvapp {

namespace {

const char* const kProbed[] = {qv::kClipNative, qv::kClipItem,  qv::kClipPng,         qv::kClipPngMime,
                               qv::kClipText,   qv::kClipBitmap, qv::kClipEmf,        qv::kClipMetafilePict,
                               qv::kClipEmbeddedObject, qv::kClipEmbedSource, qv::kClipObjectDescriptor};

bool is_text(const std::string& format) { return format == qv::kClipText; }

const char* const kTextTargets[] = {"text/plain;charset=utf-8", "text/plain"};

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

std::vector<std::string> WxClipboard::formats() {
  std::vector<std::string> names;
  for (const char* f : kProbed)
    if (has(f)) names.push_back(f);
  return names;
}

}  // namespace qvapp
