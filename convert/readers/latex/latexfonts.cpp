// Readers that change the look of their argument (font styles, colours) or
// read it as text.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/latex/mllatex.h"
#include "core/symbol_codes.h"
#include "platform/numfmt.h"

namespace {

enum {
  kItalicBit = 4,
  kBoldBit = 2,
  kPlainUpright = 1,
  kDoubleStruck = 33,
  kScript = 34,
  kFraktur = 35,
  kSansSerif = 36,
  kTypewriter = 37,
};

const LatexText& argument(const LatexToken& t, size_t i) {
  static const LatexText empty;
  return i < t.arguments.size() ? t.arguments[i] : empty;
}

struct NamedColor {
  int rgb;
  const char* name;
};
const NamedColor kLatexColorTable[] = {
    {0x00FFFF, "aqua"},   {0x000000, "black"}, {0x0000FF, "blue"},   {0xFF00FF, "fuchsia"},
    {0x808080, "gray"},   {0x008000, "green"}, {0x00FF00, "lime"},   {0x800000, "maroon"},
    {0x000080, "navy"},   {0x808000, "olive"}, {0x800080, "purple"}, {0xFF0000, "red"},
    {0xC0C0C0, "silver"}, {0x008080, "teal"},  {0xFFFFFF, "white"},  {0xFFFF00, "yellow"},
    // The colour package's two further names.
    {0x00FFFF, "cyan"},   {0xFF00FF, "magenta"},
};

// The components of a colour value, "0.5,0.2,0" or "0.5 0.2 0".
std::vector<double> components(const std::string& text) {
  std::vector<double> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ',' || text[i] == ' ')) ++i;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && text[j] != ',' && text[j] != ' ') ++j;
    out.push_back(qv::parse_double(text.substr(i, j - i).c_str()));
    i = j;
  }
  return out;
}

// A component from 0 to 1 as a byte; one outside its range is clamped, so
// that it never spills into its neighbour. Rounded: the writer gives b / 255
// with six decimals, a hair below b.
int byte_of(double fraction) {
  double byte = fraction * 255;
  if (!(byte > 0)) byte = 0;
  if (byte > 255) byte = 255;
  return static_cast<int>(std::floor(byte + 0.5));
}

int rgb_of(double r, double g, double b) { return byte_of(r) << 16 | byte_of(g) << 8 | byte_of(b); }

// The colour of a value in one of the colour models of LaTeX's colour
// packages; false for a model it does not know or a value that is not one.
// "rgb" and "cmyk" give each component from 0 to 1, "RGB" from 0 to 255,
// "gray" one level from 0 to 1 ("Gray" from 0 to 15), "HTML" six
// hexadecimal digits.
bool model_color(const std::string& model, const std::string& value, int* rgb) {
  if (model == "HTML" || model == "html") {
    if (value.size() != 6) return false;
    int v = 0;
    for (char c : value) {
      const int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v << 4 | d;
    }
    *rgb = v;
    return true;
  }
  const std::vector<double> c = components(value);
  auto at = [&c](size_t i) { return i < c.size() ? c[i] : 0.0; };
  if (model == "rgb") {
    *rgb = rgb_of(at(0), at(1), at(2));
  } else if (model == "RGB") {
    *rgb = rgb_of(at(0) / 255, at(1) / 255, at(2) / 255);
  } else if (model == "gray") {
    *rgb = rgb_of(at(0), at(0), at(0));
  } else if (model == "Gray") {
    *rgb = rgb_of(at(0) / 15, at(0) / 15, at(0) / 15);
  } else if (model == "cmyk") {
    // As the colour packages turn it into red, green and blue.
    auto part = [&](size_t i) { return 1 - std::min(1.0, at(i) + at(3)); };
    *rgb = rgb_of(part(0), part(1), part(2));
  } else if (model == "cmy") {
    *rgb = rgb_of(1 - at(0), 1 - at(1), 1 - at(2));
  } else {
    return false;
  }
  return true;
}

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) {
    return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  });
  return text;
}

// The inside of a braced argument ("{red}" is "red").
std::string unbraced(const std::string& text) {
  if (text.empty() || text[0] != '{') return text;
  size_t p = 0;
  return CMlLatex::GetBracketGroup(2, text, p);
}

}  // namespace

bool CMlLatex::ReadFontStyle(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  CMlAttribute copy = a;
  int bits = copy.style_bits < 0 ? 0 : copy.style_bits;
  const std::string_view c = token.text.view();
  // The alphabet styles came with newer versions.
  bool alphabets = frame_.Platform() == 0 ? frame_.Version() >= 372 : (frame_.Platform() == 1 && frame_.Version() >= 585);
  auto alphabet = [&](int style_id) {
    if (!alphabets) return;
    copy.style_bits = kPlainUpright;
    copy.style_id = style_id;
    copy.explicit_ = true;
  };
  // The text commands read their argument as text; one inside another
  // keeps the outer one's face ("\\textbf{\\textit{x}}" is bold italic).
  const int outer_face =
      a.explicit_ && a.style_id == kMlTextStyle && a.style_bits > 0 ? a.style_bits & (kBoldBit | kItalicBit) : 0;
  if (c == "\\textbf") return ReadTextArgument(argument(token, 0), a, outer_face | kBoldBit, parent, level);
  if (c == "\\textit") return ReadTextArgument(argument(token, 0), a, outer_face | kItalicBit, parent, level);
  if (c == "\\textrm" || c == "\\textnormal" || c == "\\textup" || c == "\\textmd" || c == "\\textsf" ||
      c == "\\texttt")
    return ReadTextArgument(argument(token, 0), a, 0, parent, level);
  if (c == "\\emph" || c == "\\textsl")
    return ReadTextArgument(argument(token, 0), a, outer_face | kItalicBit, parent, level);
  if (c == "\\mathbf") {
    copy.style_bits = (bits & ~kItalicBit) | kBoldBit;
    copy.explicit_ = true;
  } else if (c == "\\mathit") {
    copy.style_bits = bits | kItalicBit;
    copy.explicit_ = true;
  } else if (c == "\\pmb" || c == "\\bm" || c == "\\boldsymbol" || c == "\\bold") {
    // Bold symbols in their own slant, as "\\boldmath" sets them.
    copy.style_bits = bits | kBoldBit | kItalicBit;
    copy.explicit_ = true;
  } else if (c == "\\mathrm") {
    copy.style_bits = kPlainUpright;
    copy.explicit_ = true;
  } else if (c == "\\mathbb" || c == "\\Bbb") {
    alphabet(kDoubleStruck);
  } else if (c == "\\mathcal" || c == "\\mathscr") {
    // The script capitals of mathrsfs are the equation's one script alphabet.
    alphabet(kScript);
  } else if (c == "\\mathfrak" || c == "\\frak") {
    alphabet(kFraktur);
  } else if (c == "\\mathsf") {
    alphabet(kSansSerif);
  } else if (c == "\\mathtt") {
    alphabet(kTypewriter);
  }
  return ReadExpression(argument(token, 0), copy, parent, level, false, false);
}

bool CMlLatex::ColorOf(const LatexToken& token, int* rgb) {
  const std::string name = TrimBlanks(unbraced(argument(token, 0)));
  const std::string model = token.options.empty() ? std::string() : TrimBlanks(token.options[0]);
  if (!model.empty()) {
    if (model_color(model, lower_case(name), rgb) || model_color(model, name, rgb)) return true;
    Ignored(token.text + "[" + model + "]{" + name + "}");
    return false;
  }
  auto defined = defined_colors_.find(name);
  if (defined != defined_colors_.end()) {
    *rgb = defined->second;
    return true;
  }
  const std::string lower = lower_case(name);
  for (const NamedColor& n : kLatexColorTable)
    if (lower == n.name) {
      *rgb = n.rgb;
      return true;
    }
  // A name the reader does not know (one of another package, a mix such as
  // "red!50") leaves the colour in force, with a warning.
  Ignored(token.text + "{" + name + "}");
  return false;
}

void CMlLatex::DefineColor(const LatexToken& token) {
  int rgb = 0;
  const std::string name = TrimBlanks(unbraced(argument(token, 0)));
  const std::string model = TrimBlanks(unbraced(argument(token, 1)));
  const std::string value = TrimBlanks(unbraced(argument(token, 2)));
  if (!name.empty() && model_color(model, value, &rgb)) {
    defined_colors_[name] = rgb;
  } else {
    Ignored("\\definecolor{" + name + "}");
  }
}

void CMlLatex::DefineColors(const std::string& text) {
  defined_colors_.clear();
  constexpr std::string_view kDefine = "\\definecolor";
  // A definition is short: each is read in a window of its own, so that a
  // text of many unclosed ones is not walked to its end for each.
  constexpr size_t kWindow = 512;
  for (size_t at = text.find(kDefine); at != std::string::npos; at = text.find(kDefine, at + 1)) {
    // "\\definecolor{name}[type]{model}{value}": the three braced groups.
    const std::string window = text.substr(at + kDefine.size(), kWindow);
    size_t p = 0;
    LatexToken token;
    for (int i = 0; i < 3; ++i) {
      MlSkipBlanks(window, p);
      if (i == 1 && p < window.size() && window[p] == '[') {
        std::string type;
        GetOptionalArgument(window, p, &type);
        MlSkipBlanks(window, p);
      }
      if (p >= window.size() || window[p] != '{') break;
      const size_t open = p;
      token.arguments.push_back(GetBracketGroup(2, window, p));
      // A group the window does not close is no definition.
      if (p >= window.size() && window.back() != '}') break;
      if (p <= open) break;
    }
    if (token.arguments.size() != 3) continue;
    int rgb = 0;
    if (!token.arguments[0].empty() && model_color(token.arguments[1], token.arguments[2], &rgb))
      defined_colors_[TrimBlanks(token.arguments[0])] = rgb;
  }
}

bool CMlLatex::ReadColor(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  // "\\color" is a switch the expression reader applies to what follows it;
  // here only "\\textcolor" has content of its own.
  if (token.text != "\\textcolor") return true;
  CMlAttribute copy = a;
  int rgb = 0;
  if (ColorOf(token, &rgb)) {
    copy.color = rgb;
    copy.color_index = frame_.AddColor(rgb);
  }
  return ReadExpression(argument(token, 1), copy, parent, level, false, false);
}

bool CMlLatex::ReadMBox(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  // A box of text without formulas is text, as "\\text" reads it: upright,
  // with its blanks ("\\mbox{line separation}"). Switches before a formula
  // ("\\mbox{\\tiny $x$}", as the writer states sizes) are read below.
  if (argument(token, 0).find('$') == std::string::npos) return ReadTextArgument(argument(token, 0), a, 0, parent, 1);
  CMlAttribute copy = a;
  if (copy.style_bits != -1) copy.style_bits &= ~kItalicBit;
  copy.explicit_ = true;
  return ReadExpression(argument(token, 0), copy, parent, 1, false, false);
}

bool CMlLatex::ReadTextMode(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  int code = ExtraCharOf(token.text + argument(token, 0));
  // A superscript one, two or three is the code page's character; any
  // other text superscript is read as its text.
  if (code == 0 && token.text == "\\textsuperscript") {
    const std::string digit = TrimBlanks(unbraced(argument(token, 0)));
    code = digit == "1" ? kPlainSuperscriptOne : digit == "2" ? kPlainSuperscriptTwo : digit == "3" ? kPlainSuperscriptThree : 0;
  }
  if (code == 0) return ReadTextArgument(argument(token, 0), a, 0, parent, 1);
  auto* u = new CMlUnicode(static_cast<unsigned short>(code), 0);
  parent->AddChild(u);
  // The Text style in the colour, size and place of what surrounds it, as
  // the characters of a longer text take it.
  u->SetAttribute(TextAttribute(a, 0));
  frame_.SetTextStyleFont();
  return true;
}

bool CMlLatex::ReadVerbatim(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  CMlAttribute copy = a;
  copy.style_bits = kPlainUpright;
  return CreateCharacter(argument(token, 0), copy, parent);
}

CMlAttribute CMlLatex::TextAttribute(const CMlAttribute& a, int style_bits) const {
  // The Text style, upright unless the command says otherwise, in the
  // colour, size and place of what surrounds it.
  CMlAttribute t = frame_.Style(kMlTextStyle);
  t.explicit_ = true;
  t.style_id = kMlTextStyle;
  t.font_id = -1;
  t.style_bits = style_bits;
  t.color = a.color;
  t.color_index = a.color_index;
  // The full size in force says nothing of its own: the text takes the
  // size of the place it stands in, a script's or a limit's, as a letter
  // does. Only a size stated around it ("{\\large \\text{a}}") is kept.
  if (a.size > 0 && (a.size_stated || a.size != t.size || a.size_unit != t.size_unit)) {
    t.size = a.size;
    t.size_unit = a.size_unit;
    t.size_stated = a.size_stated;
  } else {
    t.size = -1;
  }
  t.nudge_x = a.nudge_x;
  t.nudge_y = a.nudge_y;
  return t;
}

bool CMlLatex::ReadTextArgument(const std::string& arg, const CMlAttribute& a, int style_bits, CMlTemplate* parent,
                                int level) {
  CMlReadDepth::Scope scope(depth_, kMlIllegalLatex, "CMlLatex::ReadTextArgument");
  if (!scope.ok()) return false;
  std::string body = TrimBlanks(arg);
  if (body.size() >= 2 && body.front() == '{' && body.back() == '}') body = body.substr(1, body.size() - 2);
  // What surrounds the text, and the text's own attribute: a colour switch
  // changes both for the rest of the group.
  CMlAttribute around = a;
  CMlAttribute text = TextAttribute(a, style_bits);
  std::string run;
  auto flush = [&] {
    if (run.empty()) return;
    auto* c = new CMlCharacter(run, false, 0);
    parent->AddChild(c);
    c->SetAttribute(text);
    run.clear();
  };
  // One character of the text by its code, after the run before it.
  auto add_code = [&](long code) {
    flush();
    auto* u = new CMlUnicode(static_cast<char32_t>(code), 0);
    parent->AddChild(u);
    u->SetAttribute(text);
  };
  auto blank = [&] {
    if (!run.empty() && run.back() != ' ') run += ' ';
    else if (run.empty()) run = " ";
  };
  for (size_t i = 0; i < body.size();) {
    const char c = body[i];
    if (MlIsBlankOrControl(static_cast<unsigned char>(c))) {
      blank();
      ++i;
    } else if (c == '$') {
      // Mathematics inside the text, up to the next "$" outside groups.
      size_t q = i + 1;
      for (int depth = 0; q < body.size(); ++q) {
        if (body[q] == '{') ++depth;
        else if (body[q] == '}') --depth;
        else if (body[q] == '$' && depth <= 0 && body[q - 1] != '\\') break;
      }
      flush();
      if (q >= body.size()) {
        Ignored("$");
        i = i + 1;
        continue;
      }
      {
        // A formula inside text is in text style.
        const PartStyleScope in_style(*this, PartStyle::kSmaller);
        if (!ReadExpression(body.substr(i + 1, q - i - 1), around, parent, level, false, false)) return false;
      }
      i = q + 1;
    } else if (c == '{') {
      size_t q = i;
      std::string group = "{" + GetBracketGroup(2, body, q) + "}";
      // GetBracketGroup trims the group: blanks at its ends stay blanks.
      const bool lead = i + 1 < body.size() && MlIsBlankOrControl(static_cast<unsigned char>(body[i + 1]));
      const bool trail = q >= 2 && MlIsBlankOrControl(static_cast<unsigned char>(body[q - 2]));
      if (lead) blank();
      flush();
      if (!ReadTextArgument(group, around, style_bits, parent, level)) return false;
      if (trail) blank();
      i = q;
    } else if (c == '}') {
      ++i;
    } else if (c == '\\') {
      const char n = i + 1 < body.size() ? body[i + 1] : '\0';
      if (n != '\0' && std::strchr("#$&_%{}", n)) {
        run += n;
        i += 2;
        continue;
      }
      if (n == ' ' || n == ',' || n == ';' || n == ':' || n == '>' || n == '~' || n == '\\') {
        blank();
        i += 2;
        continue;
      }
      if (n == '!') {
        i += 2;
        continue;
      }
      // A text character ("\textdegree", "\v{S}", "\'{e}") or any other
      // command, read as it stands.
      size_t q = i;
      LatexToken t;
      // A superscript character in text is that character.
      const bool scripts = scripts_from_characters_;
      scripts_from_characters_ = false;
      const bool cut = GetNextElement(body, q, t);
      scripts_from_characters_ = scripts;
      if (!cut || q <= i) {
        run += c;
        ++i;
        continue;
      }
      if (t.kind == kLatexColorCommand && t.text == "\\color") {
        // A colour switch colours the text after it to the end of its group,
        // as in a formula. The blanks on either side of it make one blank.
        const bool blank_before = !run.empty() && run.back() == ' ';
        flush();
        int rgb = 0;
        if (ColorOf(t, &rgb)) {
          around.color = text.color = rgb;
          around.color_index = text.color_index = frame_.AddColor(rgb);
        }
        while (blank_before && q < body.size() && MlIsBlankOrControl(static_cast<unsigned char>(body[q]))) ++q;
        i = q;
        continue;
      }
      std::string command = body.substr(i, q - i);
      // A character by its code point is text too: itself, not the sign
      // of mathematics the table gives it.
      if (command.compare(0, 7, "\\symbol") == 0 &&
          (command.size() == 7 || !std::isalpha(static_cast<unsigned char>(command[7])))) {
        const long code = GetLatexCharCode(std::string_view(command).substr(7));
        if (t.kind == kLatexCharacter) {
          run += t.text.view();
          i = q;
          continue;
        }
        if (code > 0 && code <= 0x10FFFF && IsKeepableCodePoint(static_cast<char32_t>(code))) {
          add_code(code);
          i = q;
          continue;
        }
      }
      // An accent of text mode takes the letter after it unbraced too
      // ("\\'e" is "\\'{e}").
      if (command.size() == 2 && std::strchr("'`^\"~=.", command[1]) && q < body.size() &&
          static_cast<unsigned char>(body[q]) < 0x80 && std::isalpha(static_cast<unsigned char>(body[q]))) {
        if (int code = ExtraCharOf("\\text{" + command + "{" + body[q] + "}}")) {
          add_code(code);
          i = q + 1;
          continue;
        }
      }
      if (q < body.size() && body[q] == '{' && command.find('{') == std::string::npos) {
        size_t r = q;
        GetBracketGroup(2, body, r);
        if (int code = ExtraCharOf("\\text{" + body.substr(i, r - i) + "}")) {
          add_code(code);
          i = r;
          continue;
        }
      }
      int code = ExtraCharOf("\\text{" + command + "}");
      if (code == 0) code = LookupLatexTextLetter(command);
      // A text command the table spells bare (the letters and quotation
      // marks of the T1 encoding: "\\dh", "\\guillemotleft").
      if (code == 0 && command.size() > 1 && std::isalpha(static_cast<unsigned char>(command[1])))
        code = ExtraCharOf(command);
      if (code) {
        add_code(code);
        i = q;
        continue;
      }
      flush();
      // A sign the symbol table spells in text mode ("\\mbox{\\textquotedblright}")
      // is that sign in a text face, as a styled one is written
      // ("\\textit{\\textquotedblright}").
      bool sign = false;
      for (const char* mode : {"\\mbox{", "\\text{"}) {
        if (style_bits <= 0) break;
        const std::string spelled = mode + command + "}";
        size_t r = 0;
        LatexToken s;
        if (!GetNextElement(spelled, r, s) || r != spelled.size() || s.kind != kLatexSymbol) continue;
        CMlAttribute face = around;
        face.style_bits = style_bits;
        face.explicit_ = true;
        if (!ReadExpression(spelled, face, parent, level, false, false)) return false;
        sign = true;
        break;
      }
      if (!sign && !ReadExpression(command, text, parent, level, false, false)) return false;
      i = q;
    } else {
      const int len = std::max(1, MlCharLength(body, i));
      run += body.substr(i, len);
      i += len;
    }
  }
  flush();
  return true;
}
