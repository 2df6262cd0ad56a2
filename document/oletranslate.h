// Equation objects of other programs, as a peer offers them when pasting or
// dropping: the object descriptor names the kind (our own equations,
// MTEF 6 equations and the Japanese-named Microsoft equation objects),
// and the equation is dug out of the object's native bytes without opening
// them as a compound file: our QVF text as plain text, the MTEF data
// (MTEF) by its header and converted to QVF text.
//
// Every scan stays inside the bytes it was given: names inside the
// descriptor, directory entries inside the data, the rebuilt stream cut at
// the data's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// What a peer offers, by format name.
class DataSource {
 public:
  virtual ~DataSource() = default;
  // False when the format is not offered.
  virtual bool get(const std::string& format, std::vector<uint8_t>* bytes) const = 0;
};

class Clipboard;

// What the clipboard offers.
class ClipboardOffer : public DataSource {
 public:
  explicit ClipboardOffer(Clipboard& clipboard) : clipboard_(clipboard) {}
  bool get(const std::string& format, std::vector<uint8_t>* bytes) const override;

 private:
  Clipboard& clipboard_;
};

constexpr const char* kObjectDescriptorFormat = "Object Descriptor";
constexpr const char* kEmbeddedObjectFormat = "Embedded Object";
constexpr const char* kEmbedSourceFormat = "Embed Source";

}  // namespace qv

class CDataObjectTranslator {
 public:
  virtual ~CDataObjectTranslator() = default;

  // QVF text of the equation object a peer offers; 1 with the text, else 0
  // (out unchanged). Only text the model reads as an equation is given. A
  // null source gives 0.
  int Translate(const qv::DataSource* source, std::string* out);
  // The QVF text that stands anywhere in the bytes: from "\INFORMATION" to
  // the brace that closes the block after "\CONTENT".
  int ExtractQvfText(const uint8_t* bytes, size_t length, std::string* out);
  // The first MTEF data of the bytes, converted to QVF text.
  int ConvertMtef(const uint8_t* bytes, size_t length, std::string* out);
};

// The MTEF data of an object's native bytes (the stream rebuilt around the
// directory sector that interrupts it); false when no header is found.
bool LocateObjectMtef(const uint8_t* bytes, size_t length, std::vector<uint8_t>* mtef);
