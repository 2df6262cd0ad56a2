// The limits that a parse of outside XML enforces before the parser sees the
// text: hostile documents that the parser alone would spend seconds to
// minutes and gigabytes on, and the boundaries of each limit.
#include <gtest/gtest.h>

#include <string>

#include "convert/model/mlerror.h"
#include "convert/model/mlxml.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string r;
  r.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

std::string Attributes(int from, int count) {
  std::string r;
  for (int i = from; i < from + count; ++i) r += " a" + std::to_string(i) + "=\"v\"";
  return r;
}

std::string DefaultedAttributes(int count) {
  std::string r = "<!ATTLIST e";
  for (int i = 0; i < count; ++i) r += " d" + std::to_string(i) + " CDATA \"v\"";
  return r + ">";
}

std::string Utf16Le(const std::string& ascii) {
  std::string r = "\xFF\xFE";
  for (char c : ascii) r += std::string{c, '\0'};
  return r;
}

// Entity k holds 200 elements nested round entity k - 1: 64 entities nest
// 12,800 elements in a text of a few kilobytes.
std::string NestedEntities() {
  std::string dtd = "<!DOCTYPE r [<!ENTITY e0 \"x\">";
  for (int k = 1; k <= 64; ++k)
    dtd += "<!ENTITY e" + std::to_string(k) + " \"" + Repeat("<a>", 200) + "&e" + std::to_string(k - 1) + ";" +
           Repeat("</a>", 200) + "\">";
  return dtd + "]><r>&e64;</r>";
}

}  // namespace

TEST(MlXmlLimits, HostileDocumentsAreRefusedBeforeTheParserBuildsThem) {
  const std::string laughs =
      "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
      "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]><r>&h;</r>";
  // The message says what the text passes and where in it; the place is
  // the parse's.
  const std::string large = "The XML text expands to more than 33554432 bytes";
  const std::string nodes = "The XML text holds more than 500000 elements, attributes and texts";
  const std::string attributes = "An XML element holds more than 256 attributes";
  const std::string deep = "The XML elements nest deeper than 10000 levels";
  struct Case {
    const char* name;
    std::string xml;
    CMlXMLRefusal refusal;
    std::string what;
    std::string where;  // "" where the byte is not fixed
  } cases[] = {
      // 40 KB expanding to 100 MB of text.
      {"large entity", "<!DOCTYPE r [<!ENTITY a \"" + std::string(10000, 'x') + "\">]><r>" + Repeat("&a;", 10000) + "</r>",
       kMlXmlTooLarge, large, ""},
      {"billion laughs", laughs, kMlXmlTooLarge, large, "at line 1, byte 350"},
      // Each of 3,000 elements gets 200 attributes from the DTD.
      {"default-attribute bomb", "<!DOCTYPE r [" + DefaultedAttributes(200) + "]><r>" + Repeat("<e/>", 3000) + "</r>",
       kMlXmlTooManyNodes, nodes, ""},
      {"defaults beyond the attribute limit", "<!DOCTYPE r [" + DefaultedAttributes(200) + "]><r><e" + Attributes(0, 100) + "/></r>",
       kMlXmlTooManyAttributes, attributes, ""},
      {"100,000 nested elements", Repeat("<a>", 100000) + Repeat("</a>", 100000), kMlXmlTooDeep, deep,
       "at line 1, byte 30000"},
      {"200,000 attributes", "<r" + Attributes(0, 200000) + "/>", kMlXmlTooManyAttributes, attributes, "at line 1, byte 0"},
      {"nesting inside nested entities", NestedEntities(), kMlXmlTooDeep, deep, ""},
      {"half a million empty elements", "<r>" + Repeat("<a/>", 500000) + "</r>", kMlXmlTooManyNodes, nodes, ""},
      {"deep UTF-16", Utf16Le(Repeat("<a>", 10001)), kMlXmlTooDeep, deep, "at byte 30000 of the text in UTF-8"},
      // The declaration would switch the parser to bytes that the scan cannot read.
      {"EBCDIC declared", "<?xml version=\"1.0\" encoding=\"IBM037\"?>\x4c\x94\x6e", kMlXmlUnsupportedEncoding,
       "The XML text is in an encoding the program does not read", "at line 1, byte 20"},
      {"entity holding itself", "<!DOCTYPE r [<!ENTITY a \"x&a;\">]><r>&a;</r>", kMlXmlMalformed,
       "The text is not well-formed XML", "at line 1, byte 36"},
  };
  for (const Case& c : cases) {
    ClearMlCollectors();
    CMlXMLDocument d;
    EXPECT_FALSE(d.CreateByXML(c.xml)) << c.name;
    EXPECT_EQ(d.GetRefusal(), c.refusal) << c.name;
    const CMlError& e = *CMlError::GetInstance();
    EXPECT_EQ(e.GetCode(), kMlParseError) << c.name;
    EXPECT_EQ(e.GetWhere(), "CMlXMLDocument::CreateByXML") << c.name;
    EXPECT_EQ(e.GetMessage().rfind(c.what, 0), 0u) << c.name << ": " << e.GetMessage();
    const std::string where = c.where.empty() ? "byte " + std::to_string(d.GetRefusalOffset()) + ")" : c.where + ")";
    EXPECT_NE(e.GetMessage().find(where), std::string::npos) << c.name << ": " << e.GetMessage();
  }
}

TEST(MlXmlLimits, EachLimitHoldsAtItsBoundary) {
  auto limits = [](int depth, int attributes, std::size_t bytes, std::size_t nodes) {
    CMlXMLLimits l;
    l.max_depth = depth;
    l.max_attributes = attributes;
    l.max_expanded_bytes = bytes;
    l.max_nodes = nodes;
    return l;
  };
  const CMlXMLLimits depth3 = limits(3, 1000, 1 << 20, 1000);
  const CMlXMLLimits attributes2 = limits(100, 2, 1 << 20, 1000);
  const CMlXMLLimits bytes120 = limits(100, 100, 120, 1000);
  const CMlXMLLimits nodes5 = limits(100, 100, 1 << 20, 5);
  const std::string ten = "<!DOCTYPE r [<!ENTITY t \"xxxxxxxxxx\">]>";  // 38 bytes
  struct Case {
    const char* name;
    std::string xml;
    CMlXMLLimits limits;
    CMlXMLRefusal refusal;
    std::size_t offset;
  } cases[] = {
      {"three levels", "<a><b><c/></b></a>", depth3, kMlXmlAccepted, 0},
      {"four levels", "<a><b><c><d/></c></b></a>", depth3, kMlXmlTooDeep, 9},
      {"end tags close levels", "<a><b/><b><c/></b><b><c/></b></a>", depth3, kMlXmlAccepted, 0},
      {"markup in literals, comments and CDATA", "<a t=\"<b><c>\"><!-- <b><c><d> --><![CDATA[<b><c><d>]]><?p <b>?></a>",
       limits(1, 1000, 1 << 20, 1000), kMlXmlAccepted, 0},
      {"elements from an entity", "<!DOCTYPE a [<!ENTITY e \"<b><c/></b>\">]><a>&e;</a>", depth3, kMlXmlAccepted, 0},
      {"elements from an entity one level deeper", "<!DOCTYPE a [<!ENTITY e \"<b><c/></b>\">]><a><x>&e;</x></a>", depth3,
       kMlXmlTooDeep, 46},
      // Character references to "<" and ">" make markup once the entity is used.
      {"markup made of character references", "<!DOCTYPE a [<!ENTITY e \"&#60;b&#62;&#60;c/&#62;&#60;/b&#62;\">]><a><x>&e;</x></a>",
       depth3, kMlXmlTooDeep, 70},
      {"two attributes", "<a x=\"1\" y='2'/>", attributes2, kMlXmlAccepted, 0},
      {"three attributes", "<r><a x=\"1\" y=\"2\" z=\"3\"/></r>", attributes2, kMlXmlTooManyAttributes, 3},
      {"a defaulted third", "<!DOCTYPE a [<!ATTLIST a z CDATA \"3\">]><a x=\"1\" y=\"2\"/>", attributes2,
       kMlXmlTooManyAttributes, 39},
      {"implied attributes get no value", "<!DOCTYPE a [<!ATTLIST a z CDATA #IMPLIED w (p|q) #REQUIRED>]><a x=\"1\" y=\"2\"/>",
       attributes2, kMlXmlAccepted, 0},
      {"entity text within the size", ten + "<r>&t;&t;&t;&t;&t;&t;</r>", bytes120, kMlXmlAccepted, 0},
      {"entity text beyond the size", ten + "<r>&t;&t;&t;&t;&t;&t;&t;&t;</r>", bytes120, kMlXmlTooLarge, 63},
      {"references in attribute values", ten + "<r a=\"&t;&t;&t;&t;&t;&t;&t;&t;\"/>", bytes120, kMlXmlTooLarge, 39},
      {"an entity declared through a parameter entity",
       "<!DOCTYPE r [<!ENTITY % d \"<!ENTITY t 'xxxxxxxxxx'>\"> %d;]><r>&t;&t;&t;&t;&t;&t;&t;&t;</r>", bytes120,
       kMlXmlTooLarge, 71},
      {"five nodes", "<r><a/>x<a/><!--c--></r>", nodes5, kMlXmlAccepted, 0},
      {"six nodes", "<r><a/>x<a/><!--c--><?p?></r>", nodes5, kMlXmlTooManyNodes, 20},
      // Files that say UTF-16 but hold bytes are read as bytes by the parser too.
      {"a mislabelled encoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a><b><c/></b></a>", depth3, kMlXmlAccepted, 0},
      {"a byte-order mark", "\xEF\xBB\xBF<a><b><c><d/></c></b></a>", depth3, kMlXmlTooDeep, 9},
  };
  for (const Case& c : cases) {
    CMlXMLPreScan scan = PreScanXML(c.xml, c.limits);
    EXPECT_EQ(scan.refusal, c.refusal) << c.name;
    EXPECT_EQ(scan.offset, c.offset) << c.name;
  }
}

TEST(MlXmlLimits, DocumentsWithinTheLimitsParseAsBefore) {
  // Entities, defaults and parameter entities that stay within the limits
  // reach the parser and come out expanded.
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByXML(
      "<!DOCTYPE r [<!ENTITY % d \"<!ENTITY t 'ab'>\"> %d; <!ATTLIST e k CDATA \"&t;\">]><r><e>&t;&#60;</e></r>"));
  EXPECT_EQ(d.GetRefusal(), kMlXmlAccepted);
  EXPECT_EQ(d.GetXML(false), "<r><e k=\"ab\">ab&lt;</e></r>");
  CMlXMLDocument w;
  ASSERT_TRUE(w.CreateByXML(Utf16Le("<r><a>x</a></r>")));
  EXPECT_EQ(w.GetXML(false), "<r><a>x</a></r>");
}

TEST(MlXmlLimits, ThePreScanTellsWhetherAnExternalDtdIsNeeded) {
  const CMlXMLLimits limits;
  CMlXMLPreScan own = PreScanXML("<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&amp;\">&e;&#x3b1;&lt;</r>", limits);
  EXPECT_FALSE(own.undeclared_entities);
  EXPECT_EQ(own.doctype_system, "");
  CMlXMLPreScan named = PreScanXML("<!DOCTYPE math PUBLIC \"-//W3C//DTD MathML 2.0//EN\" 'x/mathml2.dtd'><math>&alpha;</math>", limits);
  EXPECT_TRUE(named.undeclared_entities);
  EXPECT_EQ(named.doctype_public, "-//W3C//DTD MathML 2.0//EN");
  EXPECT_EQ(named.doctype_system, "x/mathml2.dtd");
  // A name used only inside a declared entity's text counts too.
  EXPECT_TRUE(PreScanXML("<!DOCTYPE r [<!ENTITY e \"&beta;\">]><r>&e;</r>", limits).undeclared_entities);
  // Skipping the DTD changes nothing of what a text gives.
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByXML("<!DOCTYPE math SYSTEM \"mathml.dtd\"><math><mi>&#x3b1;x</mi></math>"));
  EXPECT_EQ(d.GetRootElement().GetChildNodes().Item(0).GetChildNodes().Item(0).GetNodeValue(), "?x");
}
