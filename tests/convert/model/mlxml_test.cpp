#include "convert/model/mlxml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "convert/model/mlerror.h"
#include "platform/processstate.h"

namespace {

std::string Xml(CMlXMLDocument& d) { return d.GetXML(false); }

}  // namespace

TEST(MlXml, BuildAndSerialiseWithoutDeclaration) {
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByRoot("root", ""));
  CMlXMLElement root = d.GetRootElement();
  d.SetPrefix("m");
  CMlXMLElement math = d.CreateElement("math");
  root.AppendChild(math);
  math.SetAttribute("xmlns:m", "http://www.w3.org/1998/Math/MathML");
  math.AppendChild(d.CreateTextNode("&#x3b1;<"));
  math.InsertFirstChild(d.CreateComment("a--b-"));
  std::string flat = Xml(d);
  EXPECT_EQ(flat,
            "<root><m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><!--a- -b- -->&amp;#x3b1;&lt;</m:math></root>");
  std::string pretty = d.GetXML(true);
  EXPECT_NE(pretty, flat);
  EXPECT_EQ(pretty.rfind("<?xml", 0), std::string::npos);
  std::string squeezed;
  for (char c : pretty)
    if (c != '\n' && c != ' ') squeezed += c;
  std::string flat_squeezed;
  for (char c : flat)
    if (c != '\n' && c != ' ') flat_squeezed += c;
  EXPECT_EQ(squeezed, flat_squeezed);
}

// A reset gives the thread a new store of names; a document made before it
// keeps the names it took from the old one, and a document of another thread
// its own.
TEST(MlXml, DocumentsKeepTheirNamesAcrossAResetAndThreads) {
  auto build = [](CMlXMLDocument& d) {
    ASSERT_TRUE(d.CreateByRoot("math", ""));
    CMlXMLElement root = d.GetRootElement();
    d.AppendElement(root, "mi").SetAttribute("mathvariant", "bold");
  };
  CMlXMLDocument before;
  build(before);
  qv::reset_process_state();
  CMlXMLDocument after;
  build(after);
  std::string elsewhere;
  std::thread([&] {
    CMlXMLDocument d;
    build(d);
    elsewhere = Xml(d);
  }).join();
  const std::string want = "<math><mi mathvariant=\"bold\"/></math>";
  EXPECT_EQ(Xml(before), want);
  EXPECT_EQ(Xml(after), want);
  EXPECT_EQ(elsewhere, want);
}

TEST(MlXml, Windows1252SurvivesTheDom) {
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByRoot("r", ""));
  CMlXMLElement r = d.GetRootElement();
  r.SetAttribute("a", "\xE9\x80");
  CMlXMLNode t = r.AppendChild(d.CreateTextNode("caf\xE9 \x80"));
  EXPECT_EQ(t.GetNodeValue(), "caf\xE9 \x80");
  EXPECT_EQ(r.GetAttribute("a"), "\xE9\x80");
  EXPECT_TRUE(t.HasNonAsciiValue());
  // Serialised text is narrow again, and control characters never reach it raw.
  r.AppendChild(d.CreateTextNode(std::string("x\x01y")));
  EXPECT_EQ(Xml(d), "<r a=\"\xE9\x80\">caf\xE9 \x80x?y</r>");
}

// A MathML file whose XML declaration names an encoding of bytes reaches
// the reader (which drops the declaration behind its own DOCTYPE) in UTF-8,
// its declaration saying so; any other text as it is.
TEST(MlXml, AFileInTheEncodingItsDeclarationNamesReachesTheReaderInUtf8) {
  const std::string body = "<math><mi>\xE6</mi></math>";
  const struct {
    std::string file, read;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><math><mi>\xC3\xA6</mi></math>"},
      {"\n <?xml version='1.0' encoding = 'ISO-8859-1' ?>\n<!DOCTYPE math>" + body,
       "\n <?xml version='1.0' encoding = 'UTF-8' ?>\n<!DOCTYPE math><math><mi>\xC3\xA6</mi></math>"},
      {"<?xml version=\"1.0\" encoding=\"x-cp1252\"?><math><mi>\x80</mi></math>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><math><mi>\xE2\x82\xAC</mi></math>"},
      // UTF-8, a family of wider units on a text of bytes, an encoding the
      // parser refuses, a byte the encoding lacks, no declaration: as it is.
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body, ""},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, ""},
      {"<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + body, ""},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><math><mi>\x81</mi></math>", ""},
      {body, ""},
      {"<!-- first --><?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body, ""},
  };
  for (const auto& c : cases) {
    const std::string read = XmlFileTextInUtf8(c.file);
    EXPECT_EQ(read, c.read.empty() ? c.file : c.read) << c.file;
    if (c.read.empty()) continue;
    // The reader's entry points skip the blanks before the declaration.
    CMlXMLDocument d;
    ASSERT_TRUE(d.CreateByXML(read.substr(read.find('<')))) << read;
    EXPECT_EQ(d.GetRootElement().GetChildNodes().Item(0).GetChildNodes().Item(0).GetNodeValue(),
              c.file.find('\x80') != std::string::npos ? "\x80" : "\xE6")
        << read;
  }
}

TEST(MlXml, ParseRoundTripAndNameRules) {
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByXML("<m:math xmlns:m=\"urn:x\"><m:mi a=\"v\">x</m:mi><m>y</m></m:math>"));
  CMlXMLElement root = d.GetRootElement();
  CMlXMLNode::SetNamePrefix("");
  EXPECT_EQ(root.GetNodeName(), "m:math");
  CMlXMLNode::SetNamePrefix("m:");
  CMlXMLNodeList kids = root.GetChildNodes();
  ASSERT_EQ(kids.GetLength(), 2);
  EXPECT_EQ(kids.Item(0).GetNodeName(), "mi");
  EXPECT_EQ(kids.Item(1).GetNodeName(), "m");
  EXPECT_TRUE(kids.Item(5).IsNull());
  EXPECT_EQ(kids.Item(0).GetAttribute("a"), "v");
  EXPECT_EQ(kids.Item(0).GetAttribute("b"), "");
  EXPECT_EQ(kids.Item(0).GetAttributeChar("a"), 'v');
  EXPECT_EQ(kids.Item(0).GetAttributeChar("b"), 0);
  EXPECT_FALSE(kids.Item(0).HasAttribute("b"));
  EXPECT_EQ(kids.Item(0).GetParentNode().GetNodeName(), "math");
  EXPECT_EQ(kids.Item(1).GetPreviousSibling().GetNodeName(), "mi");
  CMlXMLNode::SetNamePrefix("");
  EXPECT_EQ(Xml(d), "<m:math xmlns:m=\"urn:x\"><m:mi a=\"v\">x</m:mi><m>y</m></m:math>");
}

TEST(MlXml, InvisibleTimesAndValueWalk) {
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByXML("<r><a>&#x2062;b</a><b>a&#x2062;</b><c>  a&#x2062;b</c></r>"));
  CMlXMLNodeList kids = d.GetRootElement().GetChildNodes();
  EXPECT_EQ(kids.Item(0).GetChildNodes().Item(0).GetNodeValue(), "");
  EXPECT_EQ(kids.Item(1).GetChildNodes().Item(0).GetNodeValue(), "a?");  // U+2062 has no Windows-1252 byte
  CMlXMLNode v = kids.Item(2).GetChildNodes().Item(0);
  bool non_ascii = true;
  unsigned short unit = 0;
  std::string text;
  int pos = 0;
  EXPECT_FALSE(v.GetNextValueChar(&non_ascii, &unit, &text, &pos));
  EXPECT_EQ(unit, 'a');
  EXPECT_FALSE(non_ascii);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(pos, 3);
  EXPECT_FALSE(v.GetNextValueChar(&non_ascii, &unit, &text, &pos));
  EXPECT_EQ(unit, 0x2062);
  EXPECT_TRUE(non_ascii);
  EXPECT_EQ(text, "");
  EXPECT_EQ(pos, 4);
  EXPECT_FALSE(v.GetNextValueChar(&non_ascii, &unit, &text, &pos));
  EXPECT_EQ(pos, 5);
  EXPECT_TRUE(v.GetNextValueChar(&non_ascii, &unit, &text, &pos));
  EXPECT_EQ(pos, 5);
}

TEST(MlXml, BundledDtdResolvesMathEntities) {
  ASSERT_GT(GetMathMLEntityDtdLength(), 1000u);
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByXML("<!DOCTYPE math SYSTEM \"C:\\Users\\x\\MATHML.DTD\"><math><mi>&alpha;&InvisibleTimes;&Ropf;</mi></math>"));
  CMlXMLNode t = d.GetRootElement().GetChildNodes().Item(0).GetChildNodes().Item(0);
  EXPECT_EQ(t.GetNodeValue(), "???");  // three characters outside Windows-1252
  CMlXMLDocument w;
  ASSERT_TRUE(w.CreateByXML(
      "<!DOCTYPE math PUBLIC \"-//W3C//DTD MathML 2.0//EN\" \"http://www.w3.org/Math/DTD/mathml2/mathml2.dtd\">"
      "<math><mo>&le;</mo></math>"));
}

TEST(MlXml, HostileInputIsRefusedWithoutFileOrNetworkAccess) {
  std::string secret = std::string(QV_TEST_OUT) + "/xml_secret.txt";
  {
    std::ofstream(secret) << "SECRET";
  }
  struct Case {
    const char* name;
    std::string xml;
  } cases[] = {
      {"file entity", "<!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + secret + "\">]><r>&s;</r>"},
      {"network dtd", "<!DOCTYPE r SYSTEM \"http://192.0.2.1/evil.dtd\"><r/>"},
      {"parameter entity",
       "<!DOCTYPE r [<!ENTITY % p SYSTEM \"http://192.0.2.1/p.ent\"> %p;]><r/>"},
      {"billion laughs",
       "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
       "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]><r>&h;</r>"},
      {"malformed", "<r><a></r>"},
      {"not xml", "hello"},
      {"empty", ""},
      {"schema", "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"http://192.0.2.1/s.xsd\"><x/></r>"},
  };
  for (const Case& c : cases) {
    ClearMlCollectors();
    CMlXMLDocument d;
    bool ok = d.CreateByXML(c.xml);
    if (std::string(c.name) == "schema") {
      // Schema hints are ignored, never loaded.
      EXPECT_TRUE(ok) << c.name;
      continue;
    }
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlParseError) << c.name;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere().rfind("CMlXMLDocument::CreateByXML", 0), 0u) << c.name;
  }
  std::remove(secret.c_str());
}

TEST(MlXml, EmptyWrappersAreHarmless) {
  CMlXMLNode n;
  EXPECT_EQ(n.GetNodeType(), 0);
  EXPECT_EQ(n.GetNodeName(), "");
  EXPECT_EQ(n.GetChildNodes().GetLength(), 0);
  CMlXMLDocument d;
  ClearMlCollectors();
  EXPECT_TRUE(d.GetRootElement().IsNull());
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlXMLDocument::GetRootElement");
  bool ok = true;
  EXPECT_EQ(d.GetXML(false, &ok), "");
  EXPECT_FALSE(ok);
}

TEST(MlXml, AttributesKeepTheOrderSetAndNodesMove) {
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByRoot("r", ""));
  CMlXMLElement r = d.GetRootElement();
  CMlXMLElement a = d.AppendElement(r, "a");
  a.SetAttribute("z", "1");
  a.SetAttribute("b", "2");
  a.SetAttribute("z", "3");  // a value set again keeps its place
  CMlXMLElement b = d.AppendElement(r, "b");
  CMlXMLElement c = d.CreateElement("c");
  a.AppendChild(c);
  b.AppendChild(c);  // appending an attached node moves it
  d.AppendText(b, "t");
  d.SetPrefix("m");
  d.AppendElement(b, "a");  // the same name under another prefix
  EXPECT_EQ(Xml(d), "<r><a z=\"3\" b=\"2\"/><b><c/>t<m:a/></b></r>");
  CMlXMLNodeList kids = b.GetChildNodes();
  ASSERT_EQ(kids.GetLength(), 3);
  EXPECT_EQ(kids.Item(2).GetNodeName(), "m:a");
  b.InsertFirstChild(kids.Item(2));  // the list is live
  EXPECT_EQ(kids.Item(0).GetNodeName(), "m:a");
  EXPECT_EQ(kids.Item(1).GetNodeName(), "c");
  EXPECT_EQ(kids.Item(2).GetNodeType(), kMlXmlTextNode);
  EXPECT_TRUE(kids.Item(3).IsNull());
  EXPECT_EQ(r.GetParentNode().GetNodeType(), kMlXmlDocumentNode);
  EXPECT_EQ(r.GetParentNode().GetNodeName(), "#document");
}

TEST(MlXml, FailedBuildStepsFailTheDocument) {
  // Each step fails in the document it returns.
  using Step = CMlXMLDocument* (*)(CMlXMLDocument& d, CMlXMLDocument& other);
  struct Case {
    const char* name;
    Step step;
    const char* place;
  } cases[] = {
      {"element name", [](CMlXMLDocument& d, CMlXMLDocument&) { return d.CreateElement("1x"), &d; },
       "CMlXMLDocument::CreateElement"},
      {"attribute name", [](CMlXMLDocument& d, CMlXMLDocument&) { return d.GetRootElement().SetAttribute("a b", "v"), &d; },
       "CMlXMLElement::SetAttribute"},
      {"entity name", [](CMlXMLDocument& d, CMlXMLDocument&) { return d.CreateEntityReference("a;b"), &d; },
       "CMlXMLDocument::CreateEntityReference"},
      {"other document",
       [](CMlXMLDocument& d, CMlXMLDocument& other) {
         return other.GetRootElement().AppendChild(d.CreateElement("x")), &other;
       },
       "CMlXMLNode::AppendChild"},
      {"own ancestor",
       [](CMlXMLDocument& d, CMlXMLDocument&) {
         CMlXMLElement r = d.GetRootElement();
         CMlXMLElement a = d.AppendElement(r, "a");
         d.AppendElement(a, "b").AppendChild(a);
         return &d;
       },
       "CMlXMLNode::AppendChild"},
      {"text parent", [](CMlXMLDocument& d, CMlXMLDocument&) { return d.CreateTextNode("t").AppendChild(d.CreateElement("x")), &d; },
       "CMlXMLNode::AppendChild"},
      {"document import",
       [](CMlXMLDocument& d, CMlXMLDocument&) { return d.ImportNode(d.GetRootElement().GetParentNode(), true), &d; },
       "CMlXMLDocument::ImportNode"},
  };
  for (const Case& c : cases) {
    CMlXMLDocument d, other;
    ASSERT_TRUE(d.CreateByRoot("r", ""));
    ASSERT_TRUE(other.CreateByRoot("o", ""));
    ClearMlCollectors();
    CMlXMLDocument* failed = c.step(d, other);
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlParseError) << c.name;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), c.place) << c.name;
    bool ok = true;
    EXPECT_EQ(failed->GetXML(false, &ok), "") << c.name;
    EXPECT_FALSE(ok) << c.name;  // never a document with something silently missing
  }
  CMlXMLDocument bad;
  EXPECT_FALSE(bad.CreateByRoot("m:root", ""));  // a prefix needs a namespace
  EXPECT_FALSE(bad.HasDocument());
  EXPECT_TRUE(bad.CreateByRoot("m:root", "urn:x"));
}

// The thread keeps the tree of a document that ends for its next one: a
// document made after another that failed, grew past its first block or
// gave many elements one value starts as a new one, whichever way each
// was made.
TEST(MlXml, ADocumentMadeAfterAnotherStartsAsANewOne) {
  auto make_used = [](CMlXMLDocument& d, bool parsed) {
    if (parsed) {
      ASSERT_TRUE(d.CreateByXML("<math><mi mathvariant=\"bold\">a</mi></math>", CMlXMLLimits{}));
    } else {
      ASSERT_TRUE(d.CreateByRoot("math", ""));
    }
    CMlXMLElement root = d.GetRootElement();
    for (int i = 0; i < 2000; ++i) d.AppendElement(root, "mi").SetAttribute("mathvariant", "bold");
    d.CreateElement("1x");  // fails the document
  };
  for (const bool parsed : {false, true}) {
    {
      CMlXMLDocument used;
      make_used(used, parsed);
      bool ok = true;
      EXPECT_EQ(used.GetXML(false, &ok), "");
      EXPECT_FALSE(ok);
    }
    CMlXMLDocument next;
    ASSERT_TRUE(next.CreateByRoot("math", ""));
    CMlXMLElement root = next.GetRootElement();
    next.AppendElement(root, "mi").SetAttribute("mathvariant", "italic");
    next.AppendElement(root, "mo").SetAttribute("mathvariant", "bold");
    bool ok = false;
    EXPECT_EQ(next.GetXML(false, &ok), "<math><mi mathvariant=\"italic\"/><mo mathvariant=\"bold\"/></math>") << parsed;
    EXPECT_TRUE(ok) << parsed;
    // The same document made again.
    make_used(next, parsed);
    ASSERT_TRUE(next.CreateByRoot("r", ""));
    EXPECT_EQ(next.GetXML(false, &ok), "<r/>") << parsed;
    EXPECT_TRUE(ok) << parsed;
  }
}

TEST(MlXml, ParsedDocumentsKeepTheirShapeAndImport) {
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByXML("<!DOCTYPE r [<!ATTLIST r d CDATA \"dv\">]><!--c--><r z=\"1\" b=\"2\"><?p x?>t<![CDATA[<]]></r>"));
  CMlXMLElement r = d.GetRootElement();
  EXPECT_EQ(r.GetPreviousSibling().GetNodeType(), kMlXmlCommentNode);
  EXPECT_EQ(r.GetPreviousSibling().GetPreviousSibling().GetNodeType(), kMlXmlDocumentTypeNode);
  EXPECT_EQ(r.GetAttribute("d"), "dv");  // defaulted by the DTD
  EXPECT_EQ(Xml(d), "<r b=\"2\" d=\"dv\" z=\"1\"><?p x?>t<![CDATA[<]]></r>");
  CMlXMLDocument e;
  ASSERT_TRUE(e.CreateByRoot("e", ""));
  CMlXMLElement root = e.GetRootElement();
  root.AppendChild(e.ImportNode(r, true));
  root.AppendChild(e.ImportNode(r, false));
  // A copy takes the attributes the text gave, not the other document's defaults.
  EXPECT_EQ(Xml(e), "<e><r b=\"2\" z=\"1\"><?p x?>t<![CDATA[<]]></r><r b=\"2\" z=\"1\"/></e>");
}

TEST(MlXml, DeepDocumentsNeedNoDeepStack) {
  // Writing and copying walk the tree without recursion: a depth no call
  // stack would take.
  const int depth = 200000;
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByRoot("a", ""));
  CMlXMLElement e = d.GetRootElement();
  for (int i = 1; i < depth; ++i) e = d.AppendElement(e, "a");
  d.AppendText(e, "x");
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<a>";
  xml += "x";
  for (int i = 0; i < depth; ++i) xml += "</a>";
  EXPECT_EQ(d.GetXML(false), xml);
  CMlXMLDocument c;
  ASSERT_TRUE(c.CreateByRoot("c", ""));
  CMlXMLElement root = c.GetRootElement();
  root.AppendChild(c.ImportNode(d.GetRootElement(), true));
  EXPECT_EQ(c.GetXML(false), "<c>" + xml + "</c>");
  // A parsed document is copied the same way (the parser itself slows down
  // with depth, so the text is shallower).
  std::string parsed;
  for (int i = 0; i < 3000; ++i) parsed += "<b>";
  for (int i = 0; i < 3000; ++i) parsed += "</b>";
  CMlXMLDocument p;
  ASSERT_TRUE(p.CreateByXML(parsed));
  std::string empty_form = parsed;
  empty_form.replace(3 * 2999, 7, "<b/>");
  EXPECT_EQ(p.GetXML(false), empty_form);
}

// A writer that looks for an element's end tag from the end of the text may
// do so only when that end tag is the one place where "</", the element's
// name and ">" stand together: the element the only one of its name, and no
// comment, CDATA section or processing instruction written unescaped.
TEST(MlXml, AnElementsEndTagIsReportedAloneOnlyWhenItIs) {
  struct Case {
    const char* what;
    void (*add)(CMlXMLDocument&, CMlXMLElement&);
    bool alone;
  } cases[] = {
      {"elements and text", [](CMlXMLDocument& d, CMlXMLElement& m) {
         CMlXMLElement mi = d.AppendElement(m, "mi");
         d.AppendText(mi, "</math>");
       }, true},
      {"a comment", [](CMlXMLDocument& d, CMlXMLElement& m) { m.AppendChild(d.CreateComment("</math>")); }, false},
      {"another math", [](CMlXMLDocument& d, CMlXMLElement& m) { d.AppendElement(m, "math"); }, false},
  };
  for (const Case& c : cases) {
    for (const char* prefix : {"", "m"}) {
      CMlXMLDocument d;
      ASSERT_TRUE(d.CreateByRoot("root", ""));
      if (*prefix) d.SetPrefix(prefix);
      CMlXMLElement root = d.GetRootElement();
      CMlXMLElement math = d.AppendElement(root, "math");
      c.add(d, math);
      bool alone = !c.alone;
      std::string xml = "stale";
      EXPECT_TRUE(d.GetXML(false, math, &alone, &xml)) << c.what;
      EXPECT_EQ(xml, d.GetXML(false)) << c.what;
      EXPECT_EQ(alone, c.alone) << c.what << " prefix " << prefix;
    }
  }
  // An element outside the document's tree is never reported alone.
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByRoot("root", ""));
  CMlXMLElement loose = d.CreateElement("math");
  bool alone = true;
  std::string xml;
  EXPECT_TRUE(d.GetXML(false, loose, &alone, &xml));
  EXPECT_FALSE(alone);
}

// An element written alone is exactly its stretch of the whole document's
// text, flat and pretty (its lines indented for its depth, its first one not
// at all), with text beyond ASCII too; an element outside the tree is refused.
TEST(MlXml, AnElementWrittenAloneIsItsStretchOfTheDocument) {
  for (const char* text : {"a<b", "\xce\xb1\xe2\x88\x91"}) {
    for (bool pretty : {false, true}) {
      CMlXMLDocument d;
      ASSERT_TRUE(d.CreateByRoot("root", ""));
      CMlXMLElement root = d.GetRootElement();
      CMlXMLElement outer = d.AppendElement(root, "outer");
      CMlXMLElement math = d.AppendElement(outer, "math");
      math.SetAttribute("display", "block");
      CMlXMLElement row = d.AppendElement(math, "mrow");
      CMlXMLElement mi = d.AppendElement(row, "mi");
      d.AppendText(mi, text);
      d.AppendElement(row, "mo");
      d.AppendElement(outer, "after");
      const std::string whole = d.GetXML(pretty);
      const size_t from = whole.find("<math");
      const size_t to = whole.find("</math>") + 7;
      ASSERT_NE(from, std::string::npos);
      std::string alone = "stale";
      bool ascii = false;
      ASSERT_TRUE(d.GetElementXML(pretty, math, &alone, &ascii)) << text;
      EXPECT_EQ(alone, whole.substr(from, to - from)) << text << " pretty " << pretty;
      EXPECT_EQ(ascii, text[0] == 'a') << text;
    }
  }
  CMlXMLDocument d;
  ASSERT_TRUE(d.CreateByRoot("root", ""));
  CMlXMLElement loose = d.CreateElement("math");
  std::string xml = "stale";
  bool ascii = true;
  EXPECT_FALSE(d.GetElementXML(false, loose, &xml, &ascii));
  EXPECT_EQ(xml, "");
  EXPECT_FALSE(ascii);
}

// A write that leaves ampersands as they stand gives the escaping write's
// text with every "&amp;" replaced by "&" (the MathML writer's elements put
// character references in as text): in texts, attribute values, comments
// and entity references, flat and pretty, ASCII and beyond.
TEST(MlXml, AmpersandsAsTheyStandReadAsTheEscapedTextReplaced) {
  auto replaced = [](std::string s) {
    std::string r;
    for (size_t i = 0; i < s.size();) {
      if (s.compare(i, 5, "&amp;") == 0) {
        r += '&';
        i += 5;
      } else {
        r += s[i++];
      }
    }
    return r;
  };
  for (const char* text : {"&#x3b1;", "&amp;", "a&amp;amp;b&", "x", "\xe9&#x41;"}) {
    CMlXMLDocument d;
    ASSERT_TRUE(d.CreateByRoot("root", ""));
    CMlXMLElement root = d.GetRootElement();
    CMlXMLElement math = d.AppendElement(root, "math");
    CMlXMLElement mi = d.AppendElement(math, "mi");
    mi.SetAttribute("alttext", std::string("q&amp;\"") + text);
    d.AppendText(mi, text);
    d.AppendText(mi, "amp;");
    math.AppendChild(d.CreateEntityReference("amp"));
    math.AppendChild(d.CreateEntityReference("alpha"));
    math.AppendChild(d.CreateComment(std::string("c &amp; ") + text));
    d.AppendElement(math, "mo");
    for (bool pretty : {false, true}) {
      bool alone = false;
      std::string escaped, raw;
      ASSERT_TRUE(d.GetXML(pretty, math, &alone, &escaped));
      ASSERT_TRUE(d.GetXML(pretty, math, &alone, &raw, /*raw_ampersands=*/true));
      EXPECT_EQ(raw, replaced(escaped)) << text << " pretty " << pretty;
    }
  }
}

// A text longer than the writer keeps room for is counted first and then
// written into room of its length: it reads as the writing of its parts,
// flat and pretty, with escapes, and with characters beyond ASCII (which the
// writer writes through UTF-16).
TEST(MlXml, ALongTextIsWrittenAsItsPartsAre) {
  for (const bool wide : {false, true}) {
    for (const bool pretty : {false, true}) {
      const auto build = [&](CMlXMLDocument& d, int n) {
        ASSERT_TRUE(d.CreateByRoot("r", ""));
        CMlXMLElement root = d.GetRootElement();
        for (int i = 0; i < n; ++i) {
          CMlXMLElement e = d.AppendElement(root, "e");
          e.SetAttribute("a", "x&\"<");
          CMlXMLElement f = d.AppendElement(e, "f");
          d.AppendText(f, wide ? "\xE9<&" : "<&>");
          e.AppendChild(d.CreateComment("c"));
        }
      };
      CMlXMLDocument one, many;
      build(one, 1);
      constexpr int kMany = 40000;
      build(many, kMany);
      const std::string part = one.GetXML(pretty), whole = many.GetXML(pretty);
      ASSERT_EQ(part.rfind("<r>", 0), 0u);
      // The part between the root's tags; pretty, its line break before the
      // end tag comes once.
      std::string inner = part.substr(3, part.size() - 7);
      const std::string last = pretty ? "\n" : "";
      inner.resize(inner.size() - last.size());
      std::string expected = "<r>";
      for (int i = 0; i < kMany; ++i) expected += inner;
      expected += last + "</r>";
      ASSERT_GT(whole.size(), size_t{1} << 20);
      EXPECT_TRUE(whole == expected) << wide << pretty << ": " << whole.size() << " bytes against " << expected.size();
    }
  }
}

// Children written out as they are made, batch by batch, read as the
// writing of the whole document has them: flat and pretty, one and two
// levels down, with escapes, comments, nested elements and characters
// beyond ASCII; what stood before the mark (the parents and their
// attributes) stays, and the document goes on after each batch.
TEST(MlXml, SpilledChildrenReadAsTheWholeDocumentWritesThem) {
  for (const bool wide : {false, true}) {
    for (const bool pretty : {false, true}) {
      for (const bool deeper : {false, true}) {
        constexpr int kChildren = 100, kBatch = 7;
        const auto child = [&](CMlXMLDocument& d, CMlXMLElement& parent, int i) {
          CMlXMLElement e = d.AppendElement(parent, "e");
          e.SetAttribute("a", "x&\"<" + std::to_string(i));
          e.SetAttribute("b", "same");
          CMlXMLElement f = d.AppendElement(e, "f");
          d.AppendText(f, wide ? "\xE9<&" : "<&>");
          if (i % 3 == 0) e.AppendChild(d.CreateComment("c"));
        };
        const auto frame = [&](CMlXMLDocument& d) {
          EXPECT_TRUE(d.CreateByRoot("r", ""));
          CMlXMLElement root = d.GetRootElement();
          root.SetAttribute("v", "1 2");
          return deeper ? d.AppendElement(root, "g") : root;
        };
        CMlXMLDocument whole_doc, spilled_doc;
        CMlXMLElement whole_parent = frame(whole_doc);
        for (int i = 0; i < kChildren; ++i) child(whole_doc, whole_parent, i);
        const std::string whole = whole_doc.GetXML(pretty);

        CMlXMLElement parent = frame(spilled_doc);
        spilled_doc.MarkSpill();
        std::string spilled, batch;
        for (int i = 0; i < kChildren; ++i) {
          if (i % kBatch == 0) {
            ASSERT_TRUE(spilled_doc.SpillChildren(parent, pretty, &batch));
            spilled += batch;
          }
          child(spilled_doc, parent, i);
        }
        ASSERT_TRUE(spilled_doc.SpillChildren(parent, pretty, &batch));
        spilled += batch;
        // The parent is left as it stood at the mark.
        const std::string left = spilled_doc.GetXML(pretty);
        EXPECT_EQ(left, pretty ? (deeper ? "<r v=\"1 2\">\n  <g/>\n</r>" : "<r v=\"1 2\"/>")
                               : (deeper ? "<r v=\"1 2\"><g/></r>" : "<r v=\"1 2\"/>"));
        // The children stand in the whole text between the parent's tags.
        const std::string open = deeper ? "<g>" : "<r v=\"1 2\">";
        const std::string close = std::string(pretty ? "\n" : "") + (deeper && pretty ? "  " : "") +
                                  (deeper ? "</g>" : "</r>");
        const size_t from = whole.find(open) + open.size();
        const size_t to = whole.find(close, from);
        ASSERT_NE(to, std::string::npos) << whole;
        EXPECT_EQ(spilled, whole.substr(from, to - from)) << wide << pretty << deeper;
      }
    }
  }
}

TEST(MlXml, SpillingNeedsAMarkAndAnElementOfTheDocument) {
  CMlXMLDocument d, other;
  ASSERT_TRUE(d.CreateByRoot("r", ""));
  ASSERT_TRUE(other.CreateByRoot("r", ""));
  CMlXMLElement root = d.GetRootElement(), foreign = other.GetRootElement();
  std::string out = "old";
  ClearMlCollectors();
  EXPECT_FALSE(d.SpillChildren(root, false, &out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlParseError);
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlXMLDocument::SpillChildren");
  d.MarkSpill();
  EXPECT_FALSE(d.SpillChildren(foreign, false, &out));
  EXPECT_TRUE(d.SpillChildren(root, false, &out));
  EXPECT_EQ(out, "");
}
