// Readers that change the look of their argument (font styles, colours) or
// read it as text.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "convert/model/mlerror.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "convert/readers/latex/mllatex.h"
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

const std::string& argument(const LatexToken& t, size_t i) {
  static const std::string empty;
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
};

// "r,g,b" as 0xRRGGBB. The "rgb" model writes components from 0 to 1, the
// "RGB" model from 0 to 255; a component outside its range is clamped, so
// that it never spills into its neighbour.
int parse_rgb_color(const std::string& text, bool whole_numbers) {
  double c[3] = {0, 0, 0};
  size_t first = text.find(',');
  if (first != std::string::npos) {
    c[0] = qv::parse_double(text.substr(0, first).c_str());
    size_t second = text.find(',', first + 1);
    if (second != std::string::npos) {
      c[1] = qv::parse_double(text.substr(first + 1, second - first - 1).c_str());
      c[2] = qv::parse_double(text.substr(second + 1).c_str());
    }
  }
  int rgb = 0;
  for (double v : c) {
    double byte = whole_numbers ? v : v * 255;
    if (!(byte > 0)) byte = 0;
    if (byte > 255) byte = 255;
    rgb = (rgb << 8) | static_cast<int>(std::trunc(byte));
  }
  return rgb;
}

}  // namespace

bool CMlLatex::ReadFontStyle(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  CMlAttribute copy = a;
  int bits = copy.style_bits < 0 ? 0 : copy.style_bits;
  const std::string& c = token.text;
  // The alphabet styles came with newer versions.
  bool alphabets = frame_.Platform() == 0 ? frame_.Version() >= 372 : (frame_.Platform() == 1 && frame_.Version() >= 585);
  auto alphabet = [&](int style_id) {
    if (!alphabets) return;
    copy.style_bits = kPlainUpright;
    copy.style_id = style_id;
    copy.explicit_ = true;
  };
  if (c == "\\mathbf" || c == "\\textbf") {
    copy.style_bits = (bits & ~kItalicBit) | kBoldBit;
    copy.explicit_ = true;
  } else if (c == "\\mathit" || c == "\\textit") {
    copy.style_bits = bits | kItalicBit;
    copy.explicit_ = true;
  } else if (c == "\\mathrm" || c == "\\textrm") {
    copy.style_bits = kPlainUpright;
    copy.explicit_ = true;
  } else if (c == "\\mathbb") {
    alphabet(kDoubleStruck);
  } else if (c == "\\mathcal") {
    alphabet(kScript);
  } else if (c == "\\mathfrak") {
    alphabet(kFraktur);
  } else if (c == "\\mathsf") {
    alphabet(kSansSerif);
  } else if (c == "\\mathtt") {
    alphabet(kTypewriter);
  }
  return ReadExpression(argument(token, 0), copy, parent, level, false, false);
}

bool CMlLatex::ReadColor(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  CMlAttribute copy = a;
  std::string name = argument(token, 0);
  if (!name.empty() && name[0] == '{') {
    size_t p = 0;
    name = GetBracketGroup(2, name, p);
  }
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) {
    return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  });
  int rgb = 0;
  if (!token.options.empty()) {
    if (token.options[0] == "rgb" || token.options[0] == "RGB") rgb = parse_rgb_color(lower, token.options[0] == "RGB");
  } else {
    for (const NamedColor& n : kLatexColorTable)
      if (lower == n.name) {
        rgb = n.rgb;
        break;
      }
  }
  copy.color = rgb;
  copy.color_index = frame_.Preference()->FindOrAddColor(rgb, true, frame_.Platform());
  return ReadExpression(argument(token, 1), copy, parent, level, false, false);
}

bool CMlLatex::ReadMBox(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  CMlAttribute copy = a;
  if (copy.style_bits != -1) copy.style_bits &= ~kItalicBit;
  copy.explicit_ = true;
  return ReadExpression(argument(token, 0), copy, parent, 1, false, false);
}

bool CMlLatex::ReadTextMode(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  int code = LookupExtraCharByLatex(token.text + argument(token, 0), frame_.Platform(), frame_.Version());
  if (code == 0) return ReadMBox(token, a, parent);
  auto* u = new CMlUnicode(static_cast<unsigned short>(code), 0);
  parent->AddChild(u);
  u->SetAttribute(frame_.Style(kMlTextStyle));
  frame_.Preference()->SetTextStyleFont();
  return true;
}

bool CMlLatex::ReadVerbatim(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent) {
  CMlAttribute copy = a;
  copy.style_bits = kPlainUpright;
  return CreateCharacter(argument(token, 0), copy, parent);
}
