#include "convert/qvf/qvfmathml.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "convert/model/mlerror.h"
#include "convert/model/mlxml.h"
#include "platform/codepage.h"
#include "platform/threadcache.h"

const char* const kMathMLNamespace = "http://www.w3.org/1998/Math/MathML";
const char* const kXhtmlMathDoctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1 plus MathML 2.0//EN\"  "
    "\"http://www.w3.org/Math/DTD/mathml2/xhtml-math11-f.dtd\">";

namespace {

const char* const kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
const char* const kPageTitle = "<title>Quillvane Equation - https://www.quillvane.org </title>";
const char* const kMathJax = "https://cdn.mathjax.org/mathjax/latest/MathJax.js?config=TeX-AMS-MML_HTMLorMML";

// Text content for an element we write by hand: escaped, and characters XML
// cannot hold replaced.
std::string escape_text(const std::string& s) {
  std::string r;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '&') r += "&amp;";
    else if (c == '<') r += "&lt;";
    else if (c == '>') r += "&gt;";
    else if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') r += '?';
    else r += c;
  }
  return r;
}

// A comment line around `text`. "--" may not stand inside a comment: a blank
// goes between such dashes (the blank before "-->" covers a last "-").
std::string comment_line(const std::string& text) {
  std::string r = "<!-- ";
  for (char c : text) {
    if (c == '-' && r.back() == '-') r += ' ';
    r += c;
  }
  return r + " -->\n";
}

// Replaces every "&amp;" by "&", in place.
void unescape_ampersands(std::string& s) {
  size_t k = s.find("&amp;");
  if (k == std::string::npos) return;
  size_t w = k;  // where the text is written back
  size_t r = k;  // where it is read
  while (k != std::string::npos) {
    if (r != w) std::memmove(&s[w], &s[r], k - r);
    w += k - r;
    s[w++] = '&';
    r = k + 5;
    k = s.find("&amp;", r);
  }
  if (r != w) std::memmove(&s[w], &s[r], s.size() - r);
  s.resize(w + (s.size() - r));
}

// The page names no encoding, so it is read as UTF-8, but the serialiser
// writes text beyond ASCII in the code page: each such character becomes a
// character reference, which every reader (ours included) takes whatever
// the encoding. The annotations' text reads back to the same bytes.
void references_beyond_ascii(std::string& s) {
  // Nearly every text is ASCII throughout: sixteen bytes (where the
  // processor can, else eight) are checked at a time.
  size_t first = 0;
#if defined(__SSE2__)
  for (; first + 16 <= s.size(); first += 16)
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + first)))) break;
#endif
  for (uint64_t word; first + 8 <= s.size(); first += 8) {
    std::memcpy(&word, s.data() + first, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (first < s.size() && static_cast<unsigned char>(s[first]) < 0x80) ++first;
  if (first == s.size()) return;
  const std::u16string wide = qv::narrow_to_utf16(std::string_view(s).substr(first));
  std::string out = s.substr(0, first);
  out.reserve(s.size() + 8 * (s.size() - first));
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    char ref[16];
    std::snprintf(ref, sizeof ref, "&#x%x;", static_cast<unsigned>(c));
    out += ref;
  }
  s.swap(out);
}

// Where the math element stands in `s`: from its start tag (or the start of
// the text) to the end of the first end tag of that name (or the end).
std::string_view math_element(std::string_view s, int namespace_mode) {
  std::string_view open = namespace_mode == 1 ? "<m:math" : "<math";
  std::string_view close = namespace_mode == 1 ? "</m:math>" : "</math>";
  // memmem finds what string_view::find does, faster on long texts.
  auto find = [](std::string_view h, std::string_view n) -> size_t {
    const void* at = memmem(h.data(), h.size(), n.data(), n.size());
    return at ? static_cast<size_t>(static_cast<const char*>(at) - h.data()) : std::string_view::npos;
  };
  size_t start = find(s, open);
  if (start != std::string_view::npos) s.remove_prefix(start);
  size_t end = find(s, close);
  if (end != std::string_view::npos) s = s.substr(0, end + close.size());
  return s;
}

}  // namespace

CMlQvf::CMlQvf(const CMlMathMLExportOptions* options, std::string comment, std::string own_data, std::string tex)
    : CMlQvfReader(kQvfMathMLRules, options ? options->warning_comment : 0),
      options_(options ? *options : CMlMathMLExportOptions()),
      comment_(std::move(comment)),
      own_data_(std::move(own_data)),
      tex_(std::move(tex)) {}

// The writer escaped the "&" of the numeric references the elements wrote as
// text ("&#x3b1;" became "&amp;#x3b1;") and of a character "&" (written as
// "&amp;", so "&amp;amp;"): one "&amp;" -> "&" pass restores both. (Taking
// "&amp;#x" first and then "&amp;" gives the same text: the first pass only
// shortens occurrences of the second.)
std::string CMlQvf::FixEntityText(const std::string& text) {
  std::string s = text;
  unescape_ampersands(s);
  return s;
}

std::string CMlQvf::CutToMathElement(const std::string& text) const {
  return std::string(math_element(text, options_.namespace_mode));
}

bool CMlQvf::OutputMathML(std::string* out) {
  if (!root_) {
    SetError(kMlLogicError, "CMlQvf::OutputMathML");
    return false;
  }
  CMlXMLDocument doc;
  int mode = options_.namespace_mode;
  if (mode == 1) doc.SetPrefix("m");
  if (!doc.CreateByRoot("root", "")) return false;
  if (!doc.HasDocument()) {
    SetError(kMlParseError, "CMlXMLDocument::CreateByRoot");
    return false;
  }
  // The page is written into this thread's room of the last one (given
  // back when a long page made it large).
  thread_local qv::ThreadCache<std::string> t_head;
  std::string& head = t_head.get();
  const qv::TrimRoomAtEnd give_back(head, std::size_t{1} << 16);
  // Whether the math element came out of the writer all ASCII.
  bool ascii = false;
  try {
    CMlXMLElement root = doc.GetRootElement();
    CMlXMLElement math = CMlBase::AppendElement(doc, root, "math");
    // On a page the html element's default namespace is XHTML's: math states
    // its own, or a browser that reads no DTD sees XHTML elements.
    if (mode == 2 || (mode == 0 && options_.html_page)) math.SetAttribute("xmlns", kMathMLNamespace);
    else if (mode == 1) math.SetAttribute("xmlns:m", kMathMLNamespace);
    CMlXMLElement semantics = CMlBase::AppendElement(doc, math, "semantics");
    if (!root_->GenerateMathML(doc, semantics, false, false, &options_)) return false;
    // The annotations go in empty; their text is put in after the writing,
    // whose ampersand fix-up must never change it (it carries the round-trip
    // data).
    if (!own_data_.empty()) CMlBase::AppendElement(doc, semantics, "annotation").SetAttribute("encoding", "Quillvane");
    if (!tex_.empty()) CMlBase::AppendElement(doc, semantics, "annotation").SetAttribute("encoding", "TeX");
    // The math element alone is written, not the document around it. The
    // writer escaped the "&" of the numeric references the elements wrote
    // as text: it gives the text with "&amp;" turned back into "&".
    if (!doc.GetElementXML(options_.pretty_print != 0, math, &head, &ascii, /*raw_ampersands=*/true)) return false;
  } catch (...) {
    SetError(kMlParseError, "CMlQvf::OutputMathML");
    return false;
  }

  // The annotations are the last children of "semantics": their empty
  // elements are found from the end, where no equation text can stand.
  std::string tail;
  struct Ann {
    const std::string* text;
    const char* encoding;
  } anns[2] = {{&own_data_, "Quillvane"}, {&tex_, "TeX"}};
  for (int i = 1; i >= 0; --i) {
    if (anns[i].text->empty()) continue;
    const std::string p = mode == 1 ? "m:" : "";
    std::string empty_tag = "<" + p + "annotation encoding=\"" + anns[i].encoding + "\"/>";
    size_t k = head.rfind(empty_tag);
    if (k == std::string::npos) {
      SetError(kMlParseError, "CMlQvf::OutputMathML");
      return false;
    }
    std::string filled = "<" + p + "annotation encoding=\"" + anns[i].encoding + "\">" + escape_text(*anns[i].text) +
                         "</" + p + "annotation>";
    tail = filled + head.substr(k + empty_tag.size()) + tail;
    head.erase(k);
  }
  head += tail;
  // Only text beyond ASCII has references to become: the writer's text and
  // the annotations are looked at apart, the writer's already known.
  auto beyond_ascii = [](const std::string& t) {
    for (char c : t)
      if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
  };
  if (!ascii || beyond_ascii(own_data_) || beyond_ascii(tex_)) references_beyond_ascii(head);
  const std::string_view mathml = head;

  if (!options_.html_page) {
    // Written into the caller's string, whose room is reused.
    out->clear();
    if (!comment_.empty()) out->append(comment_line(comment_));
    out->append(mathml);
    return true;
  }
  std::string result = std::string(kXhtmlMathDoctype) + "\n";
  result += std::string("<html xmlns=\"") + kXhtmlNamespace + "\"";
  if (mode == 1) result += std::string(" xmlns:m=\"") + kMathMLNamespace + "\"";
  result += " xml:lang=\"en\">\n";
  result += "<head>\n";
  result += std::string(kPageTitle) + "\n";
  result += std::string("<script type=\"text/javascript\" src=\"") + kMathJax + "\"></script>\n";
  result += "</head>\n\n<body>\n\n";
  if (!comment_.empty()) result += comment_line(comment_);
  result += mathml;
  result += "\n\n</body>\n</html>\n";
  *out = std::move(result);
  return true;
}
