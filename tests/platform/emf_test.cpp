// The metafile backend and the metafile reader: the records the canvas
// writes (checked field by field against the record layouts, not against
// our own output), the header's totals, the lazy objects, and the files
// the reader refuses.
#include "platform/emfcanvas.h"
#include "platform/fontlibrary.h"
#include "platform/metafile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qv::EmfCanvas;
using qv::EmfRecord;
using qv::EnhMetafile;
using qv::le16;
using qv::le32;

struct Rec {
  uint32_t type;
  std::vector<uint8_t> bytes;  // the whole record
  uint32_t at(size_t offset) const { return le32(bytes.data() + offset); }
};

std::vector<Rec> records_of(const std::vector<uint8_t>& emf) {
  std::unique_ptr<EnhMetafile> m = EnhMetafile::FromBytes(emf);
  EXPECT_TRUE(m);
  std::vector<Rec> out;
  if (m) m->Enumerate([&](const EmfRecord& r) {
    out.push_back({r.type, std::vector<uint8_t>(r.data, r.data + r.size)});
    return true;
  });
  return out;
}

std::vector<uint32_t> types_of(const std::vector<Rec>& recs) {
  std::vector<uint32_t> t;
  for (const Rec& r : recs) t.push_back(r.type);
  return t;
}

std::vector<uint32_t> drawing_types(const std::vector<Rec>& recs) {
  std::vector<uint32_t> t = types_of(recs);
  // Without the header and EOF.
  return std::vector<uint32_t>(t.begin() + 1, t.end() - 1);
}

TEST(EmfCanvas, HeaderRecordsAndEof) {
  EmfCanvas dc(200, 100, {0, 0, 5291, 2645});
  dc.SetBkMode(qv::TRANSPARENT);
  dc.MoveTo(1, 2);
  dc.LineTo(30, 2);
  const std::vector<uint8_t> emf = dc.Finish();
  ASSERT_GE(emf.size(), 108u);
  // Header: type 1, size, bounds (device, inclusive), frame (0.01 mm), the
  // signature " EMF", version, total bytes, record count, handle count,
  // the reference device in pixels and millimetres.
  EXPECT_EQ(le32(&emf[0]), 1u);
  EXPECT_EQ(le32(&emf[4]), 108u);
  EXPECT_EQ(le32(&emf[16]), 199u);
  EXPECT_EQ(le32(&emf[20]), 99u);
  EXPECT_EQ(le32(&emf[32]), 5291u);
  EXPECT_EQ(le32(&emf[36]), 2645u);
  EXPECT_EQ(le32(&emf[40]), 0x464D4520u);
  EXPECT_EQ(le32(&emf[44]), 0x10000u);
  EXPECT_EQ(le32(&emf[48]), emf.size());
  EXPECT_EQ(le32(&emf[72]), 1920u);
  EXPECT_EQ(le32(&emf[80]), 508u);
  EXPECT_EQ(le32(&emf[100]), 508000u);
  const std::vector<Rec> recs = records_of(emf);
  EXPECT_EQ(le32(&emf[52]), recs.size());
  size_t total = 0;
  for (const Rec& r : recs) {
    EXPECT_EQ(r.bytes.size() % 4, 0u) << r.type;
    total += r.bytes.size();
  }
  EXPECT_EQ(total, emf.size());
  // EOF: no palette, its offset 16, and its own size last.
  const Rec& eof = recs.back();
  EXPECT_EQ(eof.type, qv::EMR_EOF);
  EXPECT_EQ(eof.bytes.size(), 20u);
  EXPECT_EQ(eof.at(8), 0u);
  EXPECT_EQ(eof.at(12), 16u);
  EXPECT_EQ(eof.at(16), 20u);
  // The stock black pen is the device context's own: a line needs no
  // object, only the mode that changed.
  EXPECT_EQ(drawing_types(recs),
            (std::vector<uint32_t>{qv::EMR_MOVETOEX, qv::EMR_SETBKMODE, qv::EMR_LINETO}));
}

TEST(EmfCanvas, ObjectsAreWrittenWhenADrawingUsesThem) {
  EmfCanvas dc(100, 100, {0, 0, 2645, 2645});
  // Selections taken back before any drawing leave nothing.
  const qv::Pen old = dc.SelectPen({qv::PS_SOLID, 3, RGB(255, 0, 0)});
  dc.SelectPen(old);
  const qv::Pen red{qv::PS_SOLID, 3, RGB(255, 0, 0)};
  dc.SelectPen(red);
  dc.SelectBrush({qv::BS_SOLID, RGB(0, 0, 255)});
  dc.Rectangle(1, 2, 30, 40);
  dc.SelectPen({qv::PS_SOLID, 1, RGB(0, 255, 0)});
  dc.Ellipse(0, 0, 10, 10);
  dc.SelectStockObject(qv::NULL_BRUSH);
  dc.Polygon({{0, 0}, {5, 0}, {5, 5}});
  const std::vector<Rec> recs = records_of(dc.Finish());
  const std::vector<uint32_t> want = {
      qv::EMR_CREATEPEN, qv::EMR_SELECTOBJECT, qv::EMR_CREATEBRUSHINDIRECT, qv::EMR_SELECTOBJECT,
      qv::EMR_RECTANGLE,
      // The second pen takes a new slot, then the first pen's slot is freed.
      qv::EMR_CREATEPEN, qv::EMR_SELECTOBJECT, qv::EMR_DELETEOBJECT, qv::EMR_ELLIPSE,
      // The stock null brush replaces the blue brush, which is deleted.
      qv::EMR_SELECTOBJECT, qv::EMR_DELETEOBJECT, qv::EMR_POLYGON};
  ASSERT_EQ(drawing_types(recs), want);
  // LOGPEN: handle, style, width, colour.
  EXPECT_EQ(recs[1].at(8), 1u);
  EXPECT_EQ(recs[1].at(12), uint32_t(qv::PS_SOLID));
  EXPECT_EQ(recs[1].at(16), 3u);
  EXPECT_EQ(recs[1].at(24), RGB(255, 0, 0));
  // LOGBRUSH: handle, style, colour.
  EXPECT_EQ(recs[3].at(8), 2u);
  EXPECT_EQ(recs[3].at(16), RGB(0, 0, 255));
  // The rectangle as given.
  EXPECT_EQ(recs[5].at(8), 1u);
  EXPECT_EQ(recs[5].at(20), 40u);
  EXPECT_EQ(recs[6].at(8), 3u);  // the green pen: a new slot
  EXPECT_EQ(recs[8].at(8), 1u);  // the red pen deleted
  EXPECT_EQ(recs[10].at(8), 0x80000005u);
  // The handle table: slots 1 to 3 and the reserved slot 0.
  EXPECT_EQ(le16(recs[0].bytes.data() + 56), 4u);
}

TEST(EmfCanvas, FillRectIsAPolygonUnderTheNullPen) {
  EmfCanvas dc(50, 50, {0, 0, 1322, 1322});
  dc.FillRect({2, 3, 12, 8}, qv::StockBrush(qv::BLACK_BRUSH));
  dc.LineTo(1, 1);
  const std::vector<Rec> recs = records_of(dc.Finish());
  ASSERT_EQ(drawing_types(recs),
            (std::vector<uint32_t>{qv::EMR_SELECTOBJECT, qv::EMR_SELECTOBJECT, qv::EMR_POLYGON,
                                   qv::EMR_SELECTOBJECT, qv::EMR_LINETO}));
  EXPECT_EQ(recs[1].at(8), 0x80000008u);  // null pen
  EXPECT_EQ(recs[2].at(8), 0x80000004u);  // black brush
  // Bounds, count, then the corners: exactly the rectangle's edges.
  const Rec& poly = recs[3];
  EXPECT_EQ(poly.at(24), 4u);
  const uint32_t corners[] = {2, 3, 12, 3, 12, 8, 2, 8};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(poly.at(28 + 4 * i), corners[i]) << i;
  EXPECT_EQ(recs[4].at(8), 0x80000007u);  // the black pen back for the line
}

TEST(EmfCanvas, TextIsUtf16WithTheMeasuredAdvances) {
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  EmfCanvas dc(300, 100, {0, 0, 7937, 2645});
  qv::LogFont font;
  font.height = -24;
  font.face = "Times New Roman";
  dc.SelectFont(font);
  dc.SetTextColor(RGB(10, 20, 30));
  const std::string text = "a\x80\xE9";  // a, euro sign, e acute
  dc.TextOut(5, 7, text);
  const std::vector<Rec> recs = records_of(dc.Finish());
  ASSERT_EQ(drawing_types(recs), (std::vector<uint32_t>{qv::EMR_SETTEXTCOLOR, qv::EMR_EXTCREATEFONTINDIRECTW,
                                                        qv::EMR_SELECTOBJECT, qv::EMR_EXTTEXTOUTW}));
  // The font record as the system writes it: handle and a 320-byte font.
  const Rec& f = recs[2];
  EXPECT_EQ(f.bytes.size(), 332u);
  EXPECT_EQ(static_cast<int32_t>(f.at(12)), -24);
  EXPECT_EQ(le16(f.bytes.data() + 40), u'T');
  const Rec& t = recs[4];
  EXPECT_EQ(t.at(24), 1u);        // compatible graphics mode
  EXPECT_EQ(t.at(36), 5u);        // reference point
  EXPECT_EQ(t.at(40), 7u);
  EXPECT_EQ(t.at(44), 3u);        // characters
  const uint32_t str = t.at(48), dx = t.at(72);
  EXPECT_EQ(str, 76u);
  EXPECT_EQ(le16(t.bytes.data() + str), u'a');
  EXPECT_EQ(le16(t.bytes.data() + str + 2), 0x20ACu);
  EXPECT_EQ(le16(t.bytes.data() + str + 4), 0x00E9u);
  EXPECT_EQ(dx % 4, 0u);
  qv::GlyphMetrics gm;
  ASSERT_TRUE(dc.GetGlyphMetrics('a', gm));
  EXPECT_EQ(t.at(dx), uint32_t(gm.cell_inc_x));
  EXPECT_EQ(t.bytes.size(), dx + 12);
}

TEST(EmfCanvas, CommentIsPaddedToFourBytes) {
  EmfCanvas dc(10, 10, {0, 0, 264, 264});
  const uint8_t data[] = {'Q', 'u', 'i', 'l', 'l'};
  dc.Comment(data, sizeof data);
  const std::vector<Rec> recs = records_of(dc.Finish());
  ASSERT_EQ(recs[1].type, qv::EMR_GDICOMMENT);
  EXPECT_EQ(recs[1].bytes.size(), 20u);
  EXPECT_EQ(recs[1].at(8), 5u);
  EXPECT_EQ(std::memcmp(recs[1].bytes.data() + 12, data, 5), 0);
}

// A valid metafile to spoil.
std::vector<uint8_t> small_emf() {
  EmfCanvas dc(10, 10, {0, 0, 264, 264});
  dc.MoveTo(0, 0);
  return dc.Finish();
}

TEST(EnhMetafile, RefusesWhatDoesNotFit) {
  const std::vector<uint8_t> good = small_emf();
  ASSERT_TRUE(EnhMetafile::FromBytes(good));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  auto with = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  const size_t second = 108;  // the record after the header
  std::vector<Case> cases = {
      {"empty", {}},
      {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 80)},
      {"no signature", with(40, 0x12345678)},
      {"not a header first", with(0, 2)},
      {"record of size 0", with(second + 4, 0)},
      {"record size not a multiple of 4", with(second + 4, 18)},
      {"record beyond the file", with(second + 4, 4096)},
      {"header shorter than 88 bytes", with(4, 40)},
      {"cut in a record", std::vector<uint8_t>(good.begin(), good.end() - 24)},
  };
  for (const Case& c : cases) EXPECT_FALSE(EnhMetafile::FromBytes(c.bytes)) << c.name;
}

// A plain Windows metafile: the 18-byte header, records of (size in words,
// function, parameters), the end record.
std::vector<uint8_t> wmf(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> out = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  const uint8_t end[] = {3, 0, 0, 0, 0, 0};
  out.insert(out.end(), end, end + 6);
  return out;
}

std::vector<uint8_t> escape(const std::string& data, int count_delta = 0) {
  // Size in words: 3 (size and function) + 2 (escape and count) + data.
  const size_t words = 5 + (data.size() + 1) / 2;
  std::vector<uint8_t> r;
  qv::put32(r, static_cast<uint32_t>(words));
  qv::put16(r, 0x0626);
  qv::put16(r, 0x000F);
  qv::put16(r, static_cast<uint32_t>(static_cast<int>(data.size()) + count_delta));
  r.insert(r.end(), data.begin(), data.end());
  r.resize(words * 2, 0);
  return r;
}

TEST(WindowsMetafile, CommentEscapesBecomeGdiComments) {
  const std::vector<uint8_t> bits = wmf({escape("first"), {4, 0, 0, 0, 0x01, 0x02, 0, 0}, escape("second!")});
  std::unique_ptr<EnhMetafile> emf = qv::ConvertWindowsMetafile(bits.data(), bits.size(), 2540, 1270);
  ASSERT_TRUE(emf);
  EXPECT_EQ(emf->frame().right, 2540);
  EXPECT_EQ(emf->frame().bottom, 1270);
  std::vector<std::string> comments;
  emf->Enumerate([&](const EmfRecord& r) {
    if (r.type == qv::EMR_GDICOMMENT) comments.emplace_back(reinterpret_cast<const char*>(r.data + 12), le32(r.data + 8));
    return true;
  });
  EXPECT_EQ(comments, (std::vector<std::string>{"first", "second!"}));
}

TEST(WindowsMetafile, RefusesWhatDoesNotFit) {
  std::vector<uint8_t> zero_record = wmf({});
  zero_record[18] = 0;  // the end record of size 0
  std::vector<uint8_t> beyond = wmf({escape("x")});
  beyond[18] = 0xFF;
  const std::vector<uint8_t> long_count = wmf({escape("abc", 10)});
  std::vector<uint8_t> not_wmf = wmf({});
  not_wmf[2] = 7;
  for (const auto& bits : {zero_record, beyond, long_count, not_wmf, std::vector<uint8_t>(10, 1)})
    EXPECT_FALSE(qv::ConvertWindowsMetafile(bits.data(), bits.size(), 1000, 1000));
}

}  // namespace
