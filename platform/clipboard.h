// The clipboard as the program sees it: named formats, each holding bytes.
// The running program installs the toolkit's clipboard; tests and the
// window-free tools use the recording one, which keeps the formats in the
// order they were set.
//
// Writing is one transaction: begin (emptying the clipboard or keeping what
// is there), set formats, commit. Texts under kClipText are in the program's
// code page; the toolkit's side converts them to and from UTF-8.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// Format names. The native format carries the QVF text with a closing NUL;
// the item format a 12-byte palette item (kind, group, item as 32-bit
// little-endian numbers); the picture formats the bytes of a file.
inline constexpr const char* kClipNative = "VI_VIDAZIDID";
inline constexpr const char* kClipItem = "VI_VIDAZIDID_ITEM";
inline constexpr const char* kClipPng = "PNG";
inline constexpr const char* kClipPngMime = "image/png";
inline constexpr const char* kClipText = "CF_TEXT";
// The same text as UTF-8, as the clipboard's owner gave it: what the readers
// are given, so that the characters the code page lacks keep their meaning.
inline constexpr const char* kClipTextUtf8 = "UTF8_STRING";
inline constexpr const char* kClipBitmap = "CF_BITMAP";        // a BMP file's bytes
inline constexpr const char* kClipEmf = "CF_ENHMETAFILE";      // an EMF file's bytes
inline constexpr const char* kClipMetafilePict = "CF_METAFILEPICT";
inline constexpr const char* kClipEmbeddedObject = "Embedded Object";
inline constexpr const char* kClipEmbedSource = "Embed Source";
inline constexpr const char* kClipObjectDescriptor = "Object Descriptor";

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Starts writing; `empty` drops what the clipboard holds first. False when
  // the clipboard cannot be had.
  virtual bool begin_write(bool empty) = 0;
  virtual bool set(const std::string& format, std::string bytes) = 0;
  // Ends writing: what was set becomes the clipboard's.
  virtual void commit() = 0;

  virtual bool has(const std::string& format) = 0;
  // Whether a format is on offer as far as the program knows without
  // asking the clipboard's owner now: what the menus and a drag show. A
  // clipboard whose owner may be slow to answer (another program's)
  // answers from what it last heard; by default it asks.
  virtual bool offers(const std::string& format) { return has(format); }
  // The bytes of a format; false when it is not there.
  virtual bool get(const std::string& format, std::string& out) = 0;
  // The formats on offer, in the order they were set where that is known.
  virtual std::vector<std::string> formats() = 0;
};

// Keeps the formats in memory, in the order they were set (a format set
// again keeps its place). For tests and the window-free tools.
class RecordingClipboard : public Clipboard {
 public:
  bool begin_write(bool empty) override;
  bool set(const std::string& format, std::string bytes) override;
  void commit() override;
  bool has(const std::string& format) override;
  bool get(const std::string& format, std::string& out) override;
  std::vector<std::string> formats() override;

  void clear() { entries.clear(); }
  std::vector<std::pair<std::string, std::string>> entries;
  int writes = 0;     // committed transactions
  bool refuse = false;  // begin_write fails while set
};

// The program's clipboard (a recording one until the program installs its
// own); set_clipboard(nullptr) goes back to that one. The caller keeps
// ownership.
Clipboard& clipboard();
void set_clipboard(Clipboard* c);

}  // namespace qv
