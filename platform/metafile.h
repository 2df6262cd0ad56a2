// Enhanced metafiles (EMF) in memory, the Windows metafiles (WMF) that
// convert into them, and the reference device the program's metafiles are
// made for.
//
// The program writes its equation pictures as EMF records (EmfCanvas,
// platform/emfcanvas.h) and reads EMF, plain WMF and placeable WMF files
// back to find the data it hid in a GDI comment. A Windows metafile is
// converted the way the program needs it: the header's picture frame from
// the picture description, and each comment escape (MFCOMMENT) as a GDI
// comment record; its drawing records are not carried over, since nothing
// here plays metafiles back.
//
// Everything read is checked before it is used: a record is at least 8
// bytes, a multiple of 4 (EMF) and lies inside the data; a header is as
// long as it says; sizes that do not fit give no metafile, never a read
// outside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// Record types of the enhanced-metafile format that the program writes or
// looks at.
enum : uint32_t {
  EMR_HEADER = 1,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_LINETO = 54,
  EMR_ARCTO = 55,
  EMR_SETARCDIRECTION = 57,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64,
  EMR_ABORTPATH = 68,
  EMR_GDICOMMENT = 70,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
};

// Map modes.
enum : int { MM_TEXT = 1, MM_ANISOTROPIC = 8 };

// The signature of an EMF header (" EMF").
constexpr uint32_t kEmfSignature = 0x464D4520;
// The key of a placeable Windows metafile's 22-byte header.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderSize = 22;
// The larger metafile files are not read (a picture of an equation is a
// few kilobytes).
constexpr size_t kMaxMetafileBytes = size_t(64) << 20;

// The device a metafile is made for and measured against: a fixed display
// of 96 pixels per inch, so that a picture's frame in hundredths of a
// millimetre is the same on every machine.
struct ReferenceDevice {
  int horz_res;   // pixels
  int vert_res;
  int horz_size;  // millimetres
  int vert_size;
};
constexpr ReferenceDevice kReferenceDevice{1920, 1440, 508, 381};

struct MetafileRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One record of an enhanced metafile: its type and its whole bytes (type
// and size fields included).
struct EmfRecord {
  uint32_t type;
  const uint8_t* data;
  uint32_t size;
};

// An enhanced metafile held in memory.
class EnhMetafile {
 public:
  // Checks the bytes as an EMF: a header record with the signature, then
  // records that each fit; the records end at EOF or at the end of the
  // bytes. Null when anything does not fit.
  static std::unique_ptr<EnhMetafile> FromBytes(std::vector<uint8_t> bytes);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // The header's bounds (device pixels, inclusive) and frame (0.01 mm).
  const MetafileRect& bounds() const { return bounds_; }
  const MetafileRect& frame() const { return frame_; }
  size_t record_count() const { return records_.size(); }

  // Calls `visit` for each record in order until it returns false.
  void Enumerate(const std::function<bool(const EmfRecord&)>& visit) const;

 private:
  EnhMetafile() = default;
  std::vector<uint8_t> bytes_;
  std::vector<EmfRecord> records_;
  MetafileRect bounds_, frame_;
};

// A Windows metafile's bits (from its 18-byte header on) converted into an
// enhanced metafile whose picture is width x height hundredths of a
// millimetre, carrying its comment escapes as GDI comments. Null when the
// header or a record does not fit.
std::unique_ptr<EnhMetafile> ConvertWindowsMetafile(const uint8_t* bits, size_t size, int32_t width_hmm,
                                                    int32_t height_hmm);

// Little-endian readers and writers of the metafile formats.
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace qv
