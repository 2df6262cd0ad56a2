// Equation objects of other programs on hand-made bytes: the descriptor's
// type name and size decide the kind, our QVF text is cut from the native
// data by its braces, MTEF data is found by the first signature that
// occurs and rebuilt around the directory sector, and every scan stays
// inside its bytes.
#include "convert/mtef/mlmtefconvert.h"
#include "convert/mtef/mtefmarks.h"
#include "document/oletranslate.h"
#include "pictures_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An object descriptor of `size` bytes whose type name follows the 52-byte
// fixed part.
Bytes descriptor(const std::u16string& name, size_t size) {
  Bytes d(52, 0);
  for (char16_t c : name) {
    d.push_back(static_cast<uint8_t>(c & 0xFF));
    d.push_back(static_cast<uint8_t>(c >> 8));
  }
  d.resize(size, 0);
  return d;
}

class Offer : public qv::DataSource {
 public:
  bool get(const std::string& format, Bytes* out) const override {
    auto it = formats.find(format);
    if (it == formats.end()) return false;
    *out = it->second;
    return true;
  }
  std::map<std::string, Bytes> formats;
};

const std::string kQvf = "\\INFORMATION{\\CREATOR(x)}\\SETTING{}\\CONTENT{\\M(0,0){\\B{\\C(\\{x\\})}}}";

// The embedding container: 28-byte header, then the text. Sized once and
// filled: GCC 12 takes an insert after a fixed-size start for an overflow.
Bytes own_object(const std::string& qvf) {
  constexpr size_t kHeader = 28;
  Bytes b(kHeader + qvf.size(), 0);
  b[2] = 1;
  const uint32_t n = static_cast<uint32_t>(qvf.size());
  for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<uint8_t>(n >> (8 * i));
  std::copy(qvf.begin(), qvf.end(), b.begin() + kHeader);
  return b;
}

Bytes mtef_sample() {
  return bytes_of(pt::read_all(std::string(QV_TEST_DATA) + "/convert/mtef/bench_200.mtef"));
}

// The text without its date line, which the converter stamps by the clock: two
// conversions a second boundary apart must still compare equal.
std::string undated(std::string s) {
  const size_t at = s.find("\\DATE(");
  if (at != std::string::npos) s.erase(at, s.find(')', at) + 1 - at);
  return s;
}

std::string converted(const Bytes& mtef) {
  CMlImportOptions o;
  std::string qvf;
  EXPECT_TRUE(ConvertMtefToQvf(mtef.data(), static_cast<int>(mtef.size()), &qvf, &o));
  return undated(qvf);
}

TEST(OleTranslate, OwnObjectYieldsExactlyItsQvfText) {
  Offer offer;
  offer.formats[qv::kObjectDescriptorFormat] = descriptor(u"Quillvane Equation 8", 120);
  Bytes data = own_object(kQvf);
  // Whatever follows the text stays out.
  for (char c : std::string("}}\\CONTENT{junk}")) data.push_back(static_cast<uint8_t>(c));
  offer.formats[qv::kEmbeddedObjectFormat] = data;
  CDataObjectTranslator t;
  std::string out;
  ASSERT_EQ(t.Translate(&offer, &out), 1);
  EXPECT_EQ(out, kQvf);
  // Only "Embedded Object" carries our objects.
  offer.formats.erase(qv::kEmbeddedObjectFormat);
  offer.formats[qv::kEmbedSourceFormat] = data;
  std::string none = "kept";
  EXPECT_EQ(t.Translate(&offer, &none), 0);
  EXPECT_EQ(none, "kept");
}

// What only looks like our text (the keywords and a closing brace) is no
// translation: the model must read it.
TEST(OleTranslate, OnlyTextTheModelReadsIsGiven) {
  for (const std::string& text : {std::string("\\INFORMATION\\CONTENT}{B"),
                                  std::string("\\INFORMATION{}\\CONTENT{\\B{\\C(x)}}"),
                                  std::string("\\INFORMATION{\\VERSION(5,7)}\\SETTING{}\\CONTENT{\\B{}}")}) {
    for (const std::u16string& kind : {std::u16string(u"Quillvane Equation"), std::u16string(mtef_marks::kOleTypeName)}) {
      Offer offer;
      offer.formats[qv::kObjectDescriptorFormat] = descriptor(kind, 120);
      offer.formats[qv::kEmbeddedObjectFormat] = own_object(text);
      std::string out = "kept";
      EXPECT_EQ(CDataObjectTranslator().Translate(&offer, &out), 0) << text;
      EXPECT_EQ(out, "kept") << text;
    }
  }
}

TEST(OleTranslate, DescriptorSizeAndNameDecide) {
  CDataObjectTranslator t;
  struct Case {
    std::u16string name;
    size_t size;
    bool read;
  };
  const Case cases[] = {
      {u"Quillvane Equation", 88, true},
      {u"Quillvane Equation", 87, false},   // one byte short of the fixed part and the name
      {u"Quillvane Equatio", 120, false},
      {u"quillvane Equation", 120, false},
  };
  for (const Case& c : cases) {
    Offer offer;
    offer.formats[qv::kObjectDescriptorFormat] = descriptor(c.name, c.size);
    offer.formats[qv::kEmbeddedObjectFormat] = own_object(kQvf);
    std::string out;
    EXPECT_EQ(t.Translate(&offer, &out), c.read ? 1 : 0) << c.size;
  }
  std::string out;
  EXPECT_EQ(t.Translate(nullptr, &out), 0);
  Offer nothing;
  EXPECT_EQ(t.Translate(&nothing, &out), 0);
}

TEST(OleTranslate, MtefObjectsConvertFromEitherFormat) {
  const Bytes mtef = mtef_sample();
  const std::string expected = converted(mtef);
  // 40 filler bytes, then the MTEF data.
  Bytes data(40 + mtef.size(), 0xAA);
  std::copy(mtef.begin(), mtef.end(), data.begin() + 40);
  struct Case {
    std::u16string name;
    size_t size;
  };
  const Case kinds[] = {
      {std::u16string(mtef_marks::kOleTypeName), 94},
      {std::u16string(mtef_marks::kOleTypeName) + u" (Japanese)", 200},  // a longer name still counts
      {u"Microsoft \u6570\u5f0f 3.0", 82},
  };
  for (const Case& k : kinds) {
    Offer offer;
    offer.formats[qv::kObjectDescriptorFormat] = descriptor(k.name, k.size);
    offer.formats[qv::kEmbedSourceFormat] = data;  // no "Embedded Object"
    CDataObjectTranslator t;
    std::string out;
    ASSERT_EQ(t.Translate(&offer, &out), 1);
    EXPECT_EQ(undated(out), expected);
  }
  Offer short_descriptor;
  short_descriptor.formats[qv::kObjectDescriptorFormat] = descriptor(std::u16string(mtef_marks::kOleTypeName), 93);
  short_descriptor.formats[qv::kEmbeddedObjectFormat] = data;
  std::string out;
  EXPECT_EQ(CDataObjectTranslator().Translate(&short_descriptor, &out), 0);
}

TEST(OleTranslate, SignaturesAreTriedInTheirOrder) {
  const Bytes mtef = mtef_sample();  // begins 05 01 00 06
  ASSERT_EQ(Bytes(mtef.begin(), mtef.begin() + 4), (Bytes{5, 1, 0, 6}));
  Bytes data = {1, 2, 5, 0, 0, 5, 9, 9, 9};
  data.insert(data.end(), mtef.begin(), mtef.end());
  Bytes found;
  ASSERT_TRUE(LocateObjectMtef(data.data(), data.size(), &found));
  EXPECT_EQ(found, mtef);
  // Product byte 1 matches a signature whose product is 0.
  Bytes product = {7, 5, 0, 1, 5, 8};
  ASSERT_TRUE(LocateObjectMtef(product.data(), product.size(), &found));
  EXPECT_EQ(found, Bytes(product.begin() + 1, product.end()));
  Bytes none = {5, 0, 2, 5, 3, 1, 0, 3};
  EXPECT_FALSE(LocateObjectMtef(none.data(), none.size(), &found));
}

TEST(OleTranslate, StreamIsRebuiltAroundTheDirectorySector) {
  const Bytes mtef = mtef_sample();
  const size_t split = 100;
  auto build = [&](uint16_t size, size_t tail) {
    Bytes d(mtef.begin(), mtef.begin() + split);
    const size_t entry = d.size();
    for (char c : std::string("Equation")) d.push_back(static_cast<uint8_t>(c)), d.push_back(0);
    d.resize(entry + 120, 0);
    d.push_back(static_cast<uint8_t>(size & 0xFF));
    d.push_back(static_cast<uint8_t>(size >> 8));
    d.resize(entry + 512, 0);
    d.insert(d.end(), mtef.begin() + split, mtef.begin() + split + tail);
    return d;
  };
  const size_t rest = mtef.size() - split;
  Bytes found;
  Bytes whole = build(static_cast<uint16_t>(rest), rest);
  ASSERT_TRUE(LocateObjectMtef(whole.data(), whole.size(), &found));
  EXPECT_EQ(found, mtef);
  std::string out;
  ASSERT_EQ(CDataObjectTranslator().ConvertMtef(whole.data(), whole.size(), &out), 1);
  EXPECT_EQ(undated(out), converted(mtef));
  // A size beyond the data is cut at its end; an entry whose size field
  // lies beyond the data adds nothing.
  Bytes cut = build(60000, 10);
  ASSERT_TRUE(LocateObjectMtef(cut.data(), cut.size(), &found));
  EXPECT_EQ(found.size(), split + 10);
  Bytes truncated(whole.begin(), whole.begin() + split + 16 + 50);
  ASSERT_TRUE(LocateObjectMtef(truncated.data(), truncated.size(), &found));
  EXPECT_EQ(found, Bytes(mtef.begin(), mtef.begin() + split));
}

TEST(OleTranslate, MtefThatDoesNotConvertFallsBackToTheScan) {
  Bytes data = {5, 1, 0, 6, 0xFF, 0xFF, 0xFF};
  Offer offer;
  offer.formats[qv::kObjectDescriptorFormat] = descriptor(std::u16string(mtef_marks::kOleTypeName), 94);
  offer.formats[qv::kEmbeddedObjectFormat] = data;
  std::string out;
  EXPECT_EQ(CDataObjectTranslator().Translate(&offer, &out), 0);
  const Bytes qvf = bytes_of(kQvf);
  data.insert(data.end(), qvf.begin(), qvf.end());
  offer.formats[qv::kEmbeddedObjectFormat] = data;
  ASSERT_EQ(CDataObjectTranslator().Translate(&offer, &out), 1);
  EXPECT_EQ(out, kQvf);
}

TEST(OleTranslate, QvfScanNeedsBothKeywordsAndClosedBraces) {
  CDataObjectTranslator t;
  struct Case {
    std::string data;
    const char* expect;
  };
  const Case cases[] = {
      {"xx\\INFORMATION{}\\CONTENT{a{b}c}yy", "\\INFORMATION{}\\CONTENT{a{b}c}"},
      {"\\CONTENT{a}\\INFORMATION{}", nullptr},  // "\CONTENT" must follow
      {"\\INFORMATION{}\\CONTENT{a{b}", nullptr},  // never closed
      {"\\INFORMATION{}\\CONTENT", nullptr},
      {"\\INFORMATIO", nullptr},
      {"\\INFORMATION\\CONTENT}{B", nullptr},  // closes before it opens
      {"\\INFORMATION\\CONTENT}{a}", nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    const int got = t.ExtractQvfText(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size(), &out);
    EXPECT_EQ(got, c.expect ? 1 : 0) << c.data;
    if (c.expect) {
      EXPECT_EQ(out, c.expect);
    }
  }
}

}  // namespace
