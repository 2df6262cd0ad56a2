// The toolkit's clipboard behind the program's clipboard interface: each
// format name is a target of that name, but for the text (UTF-8 text on the
// toolkit's side, offered as UTF8_STRING, STRING, "text/plain;charset=utf-8"
// and "text/plain"; the program's code page inside), the bitmap
// ("image/bmp") and the metafile ("image/x-emf"). What a write sets becomes the
// clipboard's at commit, in the order it was set.
#pragma once

#include "document/oletranslate.h"
#include "platform/clipboard.h"

#include <wx/dataobj.h>

class wxClipboardEvent;
class wxDropTarget;

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvapp {

//
// Asking another program what it offers waits for its answer, and a program
// that never answers (stopped, or busy with a transfer to a reader that went
// away) holds the asker until the toolkit gives up, half a minute a format.
// So the formats on offer are learnt without waiting: whenever the X server
// says the clipboard changed hands, the clipboard is asked once for all its
// formats and the answer comes as an event. The menus' checks (offers) use
// what was last learnt and never wait; has() uses it too while it is known,
// and asks the owner only when it is not.
class WxClipboard : public qv::Clipboard {
 public:
  WxClipboard();
  ~WxClipboard() override;
  bool begin_write(bool empty) override;
  bool set(const std::string& format, std::string bytes) override;
  void commit() override;
  bool has(const std::string& format) override;
  bool offers(const std::string& format) override;
  bool get(const std::string& format, std::string& out) override;
  std::vector<std::string> formats() override;

  // Whether what the clipboard offers is known, no question to its owner
  // being under way (the menus then show what a paste would find).
  bool settled();
  // Whether a question to the clipboard's owner is under way: has() would
  // wait for its answer.
  bool answer_pending();
  // Calls `then` on the main thread once no question is under way any more:
  // the answer came (has() then answers at once), or the toolkit gave the
  // question up (settled() is then false). At once when none is under way.
  void when_answered(std::function<void()> then);

  // The toolkit's data object of what was last committed (for drags).
  wxDataObject* make_data_object() const;
  // The toolkit's format of a format name.
  static wxDataFormat target_of(const std::string& format);

 private:
  struct Learnt;
  // Starts listening for the clipboard's changes of hands (once the
  // toolkit runs); null before.
  Learnt* learnt();
  // Whether a format (in the toolkit's terms) is among those learnt.
  static bool among(const wxClipboardEvent& formats, const std::string& format);

  std::vector<std::pair<std::string, std::string>> pending_;
  std::vector<std::pair<std::string, std::string>> last_;
  std::unique_ptr<Learnt> learnt_;
};

// What a drag offers, by format name, read from the drag while its drop is
// taken: the toolkit hands a drop target only one of the formats, and an
// equation object needs its descriptor and its data. Text (kClipText) comes
// in the program's code page. Nothing is offered outside the drop.
class DragOffer : public qv::DataSource {
 public:
  explicit DragOffer(wxDropTarget& target) : target_(target) {}
  bool offers(const std::string& format) const;
  bool get(const std::string& format, std::vector<uint8_t>* bytes) const override;

 private:
  bool read(const wxDataFormat& target, std::vector<uint8_t>* bytes) const;
  wxDropTarget& target_;
};

// Text of a toolkit text object in the program's code page (characters it
// lacks become its replacement character).
std::string to_code_page(const wxString& text);

}  // namespace qvapp
