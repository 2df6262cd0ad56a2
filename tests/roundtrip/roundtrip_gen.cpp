// The round trip that finds what the fixtures miss: random equations built
// with the editing engine's own commands (the editor fuzz target's action
// language, with the program's palettes only, so that every equation is one
// a user can build) are saved as QVF text, exported to every format that
// carries the equation and opened back, each as the editor does it:
//   - the QVF file, the pictures (metafile, BMP, JPEG, GIF, PNG), EPS, SVG,
//     PDF, and MathML and AMS LaTeX with the equation's own data must give
//     back the same QVF text (\DATE and \TITLE aside);
//   - each text writer's output (LaTeX, AMS LaTeX, MathML and AsciiMath
//     without the equation's data, speech text, the plain-TeX dialect) is
//     read by its reader and written again: the same text where the format
//     carries the equation (no warning from the writer, no construct of the
//     format's list below), and where it does not, a text that a further
//     round leaves as it is.
// While an equation is built, the tree's links, caret and selection are
// checked after every action: an action that breaks them fails as "links"
// (naming the action) and its equation goes no further.
// Each equation comes from (seed, index) alone, so any failure is rerun by
// its seed and index. --corpus runs the same checks over the project's own
// LaTeX corpus and QVF fixtures and prints the count per format.
#include "editor_actions.h"
#include "tree_links.h"

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convert_corpus.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/filetypes.h"
#include "export/eps.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/impexp.h"
#include "platform/profile.h"
#include "tests/qvf_text.h"
#include "tests/read_all.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using qvtest::without_date;

namespace {

qv::RecordingHost g_host;
std::string g_dir;   // the scratch folder of the run
std::string g_keep;  // where failing equations are kept

using qvtest::read_all;
using qvtest::write_all;

// A text export without the generator's comment, which names the time.
std::string without_generator(const std::string& text) {
  std::string out, line;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      if (line.find("Quillvane Lapwing") == std::string::npos) out += line + "\n";
      line.clear();
    } else {
      line.push_back(text[i]);
    }
  }
  return out;
}

std::string qvf_of(CQuillvaneDoc& d) {
  mystring text;
  if (!ceqn_export_mgr::write_document(&d, text)) return "(not written)";
  return std::string(text.data() ? text.data() : "", text.length());
}

std::string messages() {
  std::string out;
  for (const auto& m : g_host.messages) out += (out.empty() ? "" : " | ") + m.text;
  g_host.messages.clear();
  return out;
}

void set_own_data(bool on) {
  ImpExpOptionValues v;
  CImportExportOptions::GetDefaults(v);
  v.LaTeXExpQVFAnno = v.MathMLExpQVFAnno = on ? 1 : 0;
  qv::impexp_options().SetOptionValues(v);
}

// The first line where two texts differ, for the report.
std::string first_difference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const size_t from = i > 60 ? i - 60 : 0;
  return "at byte " + std::to_string(i) + ":\n    expected ..." + a.substr(from, 160) + "\n    got      ..." +
         b.substr(from, 160);
}

// ---------------------------------------------------------------------------
// What each text format carries. An equation that holds one of a format's
// constructs below, or whose export gave a warning, is only read back (the
// reader must take what the writer wrote); the others must give the same
// text again. In the patterns, T<ids> is a template of one of those kinds
// (with or without attributes), and a top-level equation's lines are
// written \TOPM so that lines inside a slot can be told apart.
// Speech's check is that the text read back is a fixed point, which holds
// whatever the words leave unsaid (spaces, nudges, the style of a run): its
// entries name only words that read back as another construct.

struct NotCarried {
  const char* formats;  // the text formats it applies to, separated by spaces
  const char* pattern;  // a regular expression over the equation's QVF content
  const char* reason;
};

#define T_(ids) R"(\\T(\[[^\]]*\])?\((?:)" ids R"()[,)])"
// An element with a nudge: the first two attribute fields.
#define NUDGE_ R"(\\[A-Z]+\[(-?[0-9]+,|,-?[0-9]+))"

const NotCarried kNotCarried[] = {
    {"latex amslatex", T_("8|9|10"), "slash fractions are written with \\raise and \\lower, which read as letters"},
    {"latex", T_("7"),
     "a small fraction is written as a fraction at a stated size (LaTeX without packages has none), which reads back "
     "as a fraction"},
    {"latex amslatex", T_("13|14|54|55"), "long divisions use \\hfill outside gathered rows"},
    {"latex amslatex plaintex speech", T_("24|25|26"),
     "an operator with scripts reads as a large operator (\\mathop...\\nolimits, or a sign with limits)"},
    {"latex amslatex", T_("40"), "arrows over arrows use \\vtop and \\ialign"},
    {"latex amslatex", T_("27|28|29"),
     "an operator slot with limits is written at the operator's size in \\mathop, which reads back as a script with "
     "limits over content of that size"},
    {"latex amslatex", T_("57|60"), "a nudge before a group is not carried by the group's elements"},
    {"latex amslatex plaintex", NUDGE_, "a nudge is written as a kern or not at all; the readers keep none"},
    {"latex amslatex",
     R"(\\A(\[[^\]]*\])?\(1,[567]\)(\{(?:[^{}]|\{(?:[^{}]|\{[^{}]*\})*\})*\}|\})\\T(\[[^\]]*\])?\((15|16|17)[,)])",
     "TeX's prime is a superscript \\prime, which a script after it joins (x'^2 is x^{\\prime 2}): the script after a "
     "prime accent reads back on the prime"},
    {"latex amslatex", R"(\\A(\[[^\]]*\])?\(1,[567]\)\{\\A(\[[^\]]*\])?\(1,[567]\))",
     "TeX's prime is a superscript: a prime accent on a primed base is a second superscript on a group, which reads "
     "back as primes beside the base"},
    {"latex amslatex", R"(\\T(\[[^\]]*\])?\(50\)\{\\M(\[[^\]]*\])?\()",
     "TeX's prime is a superscript: a prime after lines is a prime beside a group, and lines in a group beside other "
     "atoms read back as a matrix"},
    {"latex amslatex", R"(\\A(\[[^\]]*\])?\(1,21\))",
     "a degree accent is written as a superscript \\circ (LaTeX has no such accent), which reads back as a script"},
    {"latex amslatex plaintex", R"(\\A(\[[^\]]*\])?\(4,)", "an overlay accent is written \\rlap or not at all"},
    {"amslatex", R"(\\M(\[[^\]]*\])?\([\s\S]*&)",
     "lines with alignment points inside a slot are written as aligned columns, which read back as a matrix"},
    {"latex amslatex", R"(\\T(\[[^\]]*\])?\(5,[\s\S]*\\M(\[[^\]]*\])?\()",
     "lines in a slot of a fence with separators are written beside the separators, which read back as a matrix"},
    {"latex amslatex", T_("59"), "an enlarged slot is written as a size around its content, which reads back on each element"},
    {"latex amslatex", R"(\\T(\[[^\]]*\])?\(58\)\{\\M)",
     "a slot is written as its content only: the lines in it stand beside what is around it, which reads them back as "
     "a matrix"},
    {"latex amslatex", R"(^\\CONTENT\{\\B(\[[^\]]*\])?\{\\T(\[[^\]]*\])?\(47,[0-9]+,1,)",
     "a matrix of one column that starts the equation is written as an array, as the equation's lines are, and reads "
     "back as lines when it is the whole equation"},
    {"mathml", T_("3|4|14|54|55|58|59|60"), "templates MathML writes as their look only"},
    {"mathml", R"(\\[CSu]\[[^\],]*,[^\],]*,[0-9]+,)",
     "a size level stated on a character is not read by the converters (they take sizes in points): runs it kept "
     "apart read back as one"},
    {"mathml", R"(\\C\[,,,([0-9]+),[^\]]*\]\([A-Za-z]+\)\\C\[,,,(?!\1,)[0-9]+,)",
     "letters in two of the editor's named styles are written by their look, which MathML has no name for: two runs "
     "that look alike read back as one"},
    {"asciimath", R"(\\(TOPM|M)(\[[^\]]*\])?\([\s\S]*\\T(\[[^\]]*\])?\((1|2)[,)])",
     "a fence with one side is written with AsciiMath's invisible bracket \"{:\" or \":}\", which in the column "
     "{:(..),(..):} that carries lines opens or closes the column"},
    {"plaintex", R"(\\[A-Z]+\[)", "colours, faces, styles and sizes of single elements are not written"},
    {"mathml", R"(\\C\[[^\],]*,[^\],]*,[^\],]*,3[3-7],[^\]]*\]\([^)]*[0-9])",
     "a digit in an alphabet style (double-struck, script ...) that MathML has no character for is written as a "
     "plain number, which reads back joined to the digits beside it"},
    // (The sign may be the second of a symbol item's two: "\S(472,570)".)
    {"latex amslatex", R"(\\S(\[[^\]]*\])?\(([0-9]+,)?570[,)])",
     "the increment sign is written \\Delta, which reads as the capital letter delta"},
    {"mathml", R"(\\MS[AD]?[\\}])", "a strut is not written: the runs on either side read back as one run"},
    {"mathml", R"(\\T(\[[^\]]*\])?\(17\)\{\\B(\[[^\]]*\])?\{\\(S(\[[^\]]*\])?\((388|176|475|539|543|544)\)|u(\[[^\]]*\])?\(176\))\}\})",
     "a superscript that holds only a prime or a degree sign is written as that sign in a script, which the reader "
     "takes as the prime or degree accent on the base"},
    {"mathml", R"(\\MSH(\[[^\]]*\])?\([0-9]+\)\\T(\[[^\]]*\])?\((15|16|17)[,)])",
     "a horizontal strut is written as padding around the token after it (MathML has no strut of its own): before "
     "a script there is no token, the strut is lost and the script reads back on the element before the strut"},
    {"speech", R"(\\T(\[[^\]]*\])?\((4[3-6])[,)][\s\S]*\\A(\[[^\]]*\])?\(2,)",
     "an accent over a character in an over or under script is spoken with \"over\", which the script's own words "
     "use"},
    {"plaintex", T_("40|47|48|49|50|51"), "matrices become piles, accent templates accents"},
    {"plaintex", R"(\\M(\[[^\]]*\])?\()", "lines inside a slot are written in extra groups"},
    {"mathml", R"(\\[A-Za-z]+\[[^\],]*,[^\],]*,[^\],]*,[^\],]*,[^\],]*,[^\],]*,0?12,[\s\S]*\\FULLSIZE\((?!0?12\))[^)]*\)$)",
     "the equation's own size is not written (attributes kept to a minimum leave it out) and MathML is read at 12 "
     "points: a size of 12 points stated in an equation of another size reads back as the equation's own"},
};

#undef T_
#undef NUDGE_

// Entries whose reason holds this excuse nothing (--no-excuse): whether an
// entry is still needed is seen from what then fails.
std::string g_no_excuse;

// The format whose excuses a format takes: LaTeX between "\\[" "\\]" those of
// its flavour.
std::string excused_as(const std::string& format) {
  const size_t display = format.find("-display");
  return display == std::string::npos ? format : format.substr(0, display);
}

bool carried(const std::string& name, const std::string& qvf, std::string* why) {
  const std::string format = excused_as(name);
  const size_t at = qvf.find("\\CONTENT");
  std::string content;
  // Without its line ends (the writer breaks the lines after the keyword
  // and the brace), which no pattern names.
  for (size_t i = at == std::string::npos ? 0 : at; i < qvf.size(); ++i)
    if (qvf[i] != '\r' && qvf[i] != '\n') content += qvf[i];
  if (content.rfind("\\CONTENT{\\M(", 0) == 0 || content.rfind("\\CONTENT{\\M[", 0) == 0)
    content.replace(0, 11, "\\CONTENT{\\TOPM");
  // The equation's full size (size 0 of the settings, in points), after
  // the content: "\\FULLSIZE(18)".
  static const std::regex kFullSize(R"(\\(?:sz|SIZE)\(0,2,([0-9.]+)\))");
  std::smatch full;
  if (std::regex_search(qvf.begin(), qvf.begin() + static_cast<std::ptrdiff_t>(at == std::string::npos ? 0 : at), full,
                        kFullSize))
    content += "\\FULLSIZE(" + full[1].str() + ")";
  for (const NotCarried& n : kNotCarried) {
    std::istringstream formats(n.formats);
    std::string f;
    bool applies = false;
    while (formats >> f) applies = applies || f == format;
    if (!applies || (!g_no_excuse.empty() && std::string(n.reason).find(g_no_excuse) != std::string::npos)) continue;
    static std::map<const char*, std::regex> compiled;
    auto it = compiled.find(n.pattern);
    if (it == compiled.end()) it = compiled.emplace(n.pattern, std::regex(n.pattern)).first;
    if (std::regex_search(content, it->second)) {
      *why = n.reason;
      return false;
    }
  }
  return true;
}

// Differences the run knows, each a fault not fixed yet or a form the
// reader gives back otherwise without losing anything. A difference is
// told by the text around its first differing byte: what was written and
// what came back, with "@" at that byte and blank runs made one blank
// ("written@..  ||  back@.."). A pattern "=blanks" or "=groups" instead
// names the texts that are equal without their blanks (and braces), and
// "=runs" the texts that are equal once the written text's neighbouring
// runs of letters that are written alike are joined (as the reader joins
// them), blanks aside; "=empty" the texts that are equal once the written
// text's mspace elements without a width are left out (and its runs
// joined where they then meet).
// A difference no entry names fails the run.

struct KnownDifference {
  const char* formats;
  const char* pattern;
  const char* what;
};

#define PICTURES_ "qvf wmf bmp jpeg gif png eps svg pdf mathml+data latex+data"

const KnownDifference kKnown[] = {
    {"latex amslatex plaintex", "=groups", "form: braces and blanks (groups around runs and accents) differ"},
    {"asciimath speech", "=blanks", "form: the blanks between runs of letters differ (the reader joins them)"},
    // MathML without the equation's data.
    {"mathml", R"(<mover@>.*\|\|.*<mover@ accent)", "form: an accent over a run reads back as an accent element"},
    {"mathml", R"(mathsize="@[0-9.]+%.*\|\|.*mathsize="@[0-9.]+pt)",
     "form: a small fraction reads back as a fraction, the styled signs in it at stated sizes"},
    {"mathml", R"(<m@(sub|sup|subsup)>.*\|\|.*<m@([ni][ >]|padded ))",
     "form: a script on a run of digits and letters (one run in the editor, a number and a name in MathML, each "
     "padded when the run is nudged) reads back on the last of them"},
    {"mathml", R"(<m@i>[0-9]+</mi>.*\|\|.*<m@n>)", "form: an italic digit reads back as a number"},
    // (A token that states its face has the face before the difference.)
    {"mathml", R"((<m[ino]|mathvariant="[a-z-]+")@>.*\|\|.*(<m[ino]|mathvariant="[a-z-]+")@ mathsize=)",
     "fault: content without a size of its own in a script inside a construct whose sign has a stated size (a root "
     "at 45 points) reads back at MathML's scaled size of that sign: the writer states the sign's size around the "
     "whole construct, while the editor sizes the content by its level"},
    {"mathml", R"(<m@(row|o|i|n)>.*\|\|.*<m@(row|o|i|n)>)", "form: a group reads back without its row, or with one"},
    {"mathml", R"(<m@under(over)?>.*\|\|.*<m@row>)",
     "form: limits under or over an operator sign read back as a large operator, which takes what follows as its "
     "operand (MathML does not mark an operator's operand)"},
    {"mathml", "=empty",
     "form: an empty group inside a line is written as an mspace without a width, which the reader takes as nothing "
     "(the letters on either side may then read back as one run)"},
    {"mathml latex amslatex", "=runs",
     "form: two runs of letters (or of digits) that look alike (a style, italic or face stated on the letters that "
     "they have by their style anyway, one face under two numbers of the font table, a capital Greek letter written "
     "as the upright Latin letter it looks like beside an upright run) are written as two tokens, "
     "which read back as one run: a script after them is then written on the whole run, scripts in front of them "
     "and a strut before them before the whole run"},
    {"mathml", R"(@/>.*\|\|[^@]*@>)", "form: an empty slot reads back with a space in it"},
    // (The difference may start at the box itself: "\@mbox".)
    {"latex amslatex", R"(\\@?mbox\{\\(LARGE|Huge|huge|Large|large))",
     "form: a sized large operator in \\mbox reads back as a large operator, whose sign the converters keep without "
     "a size: at the size around it, in another group"},
};

#undef PICTURES_

// The text around the first difference of two texts.
std::string difference_key(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  auto squash = [](const std::string& t) {
    std::string out;
    for (char c : t) {
      const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
      if (blank && !out.empty() && out.back() == ' ') continue;
      out += blank ? ' ' : c;
    }
    return out;
  };
  auto around = [&](const std::string& t) {
    const size_t from = i > 20 ? i - 20 : 0;
    return squash(t.substr(from, i - from)) + "@" + squash(i < t.size() ? t.substr(i, 15) : std::string());
  };
  return around(a) + "  ||  " + around(b);
}

bool applies(const char* formats, const std::string& format) {
  std::istringstream in(formats);
  std::string f;
  while (in >> f)
    if (f == excused_as(format)) return true;
  return false;
}

const std::regex& compiled(const char* pattern) {
  static std::map<const char*, std::regex> cache;
  auto it = cache.find(pattern);
  if (it == cache.end()) it = cache.emplace(pattern, std::regex(pattern)).first;
  return it->second;
}

// The text with every "<mi" (and "<mn") that is an argument of a MathML
// element of fixed arguments (a fraction's numerator, a script) but a
// script's base written "<mi_" ("<mn_"): two arguments side by side are no
// run.
std::string with_arguments_marked(const std::string& t) {
  static const std::set<std::string> kFixed = {"mfrac",   "mroot",      "msub",          "msup",   "msubsup", "munder",
                                               "mover",   "munderover", "mmultiscripts", "mfenced"};
  std::string out;
  std::vector<std::pair<std::string, int>> open;  // element, element children so far
  size_t i = 0;
  while (i < t.size()) {
    const size_t lt = t.find('<', i);
    if (lt == std::string::npos) break;
    const size_t gt = t.find('>', lt);
    if (gt == std::string::npos) break;
    out.append(t, i, lt - i);
    std::string tag = t.substr(lt, gt - lt + 1);
    i = gt + 1;
    if (tag.size() > 2 && tag[1] == '/') {
      if (!open.empty()) open.pop_back();
    } else if (tag.size() > 1 && tag[1] != '!' && tag[1] != '?') {
      const size_t end = tag.find_first_of(" />", 1);
      const std::string name = tag.substr(1, end - 1);
      if (!open.empty()) {
        const auto& [parent, children] = open.back();
        const bool base = children == 0 && (parent == "msub" || parent == "msup" || parent == "msubsup");
        if ((name == "mi" || name == "mn") && kFixed.count(parent) && !base) tag.insert(3, "_");
        ++open.back().second;
      }
      if (tag[tag.size() - 2] != '/') open.push_back({name, 0});
    }
    out += tag;
  }
  out.append(t, i, std::string::npos);
  return out;
}

// Set after a LaTeX command that is a sign: the group after it is no
// argument of it, so the runs in it join as they join after a brace.
constexpr char kAfterSign = '\x01';

// Whether the LaTeX command `word` ("\\supsetneq") is a sign, which takes no
// argument: alone it reads back as one sign.
bool is_sign_command(const std::string& word) {
  static std::map<std::string, bool> known;
  auto it = known.find(word);
  if (it != known.end()) return it->second;
  static const std::regex kOneSign(R"(\\CONTENT\{\\B\{\\S(\[[^\]]*\])?\([0-9]+\)\}\})");
  CMlImportOptions o;
  std::string qvf, handed;
  bool plain_tex = false;
  bool sign = ConvertLatexToQvf("$" + word + "$", &qvf, &o, &plain_tex, &handed) && !plain_tex;
  // (The writer breaks lines after the keyword and the brace.)
  qvf.erase(std::remove_if(qvf.begin(), qvf.end(), [](char c) { return c == '\r' || c == '\n'; }), qvf.end());
  sign = sign && std::regex_search(qvf, kOneSign);
  return known.emplace(word, sign).first->second;
}

// The LaTeX text with kAfterSign between each sign command and the group
// after it.
std::string with_sign_commands_marked(const std::string& t) {
  static const std::regex kCommandBeforeGroup(R"(\\[A-Za-z]+\{)");
  std::string out;
  size_t from = 0;
  for (auto m = std::sregex_iterator(t.begin(), t.end(), kCommandBeforeGroup); m != std::sregex_iterator(); ++m) {
    const size_t at = static_cast<size_t>(m->position());
    // (A backslash before it makes it a backslash and letters.)
    size_t slashes = 0;
    while (at > slashes && t[at - 1 - slashes] == '\\') ++slashes;
    const std::string word = m->str().substr(0, m->length() - 1);
    out.append(t, from, at + word.size() - from);
    if (slashes % 2 == 0 && is_sign_command(word)) out += kAfterSign;
    from = at + word.size();
  }
  out.append(t, from, std::string::npos);
  return out;
}

// The text with its neighbouring runs of letters (or digits) that are
// written alike joined into one: "<mi>a</mi><mi>b</mi>" and
// "<mi>a</mi><msup><mi>b</mi>" in MathML (and "<mn>" alike), "{\mbox{\SIZE $a$}}{\mbox{\SIZE $b$}}" and "\text{a }\text{b}" in
// LaTeX.
std::string with_runs_joined(std::string t) {
  // Letters join letters and digits digits: a letter and a number are two
  // runs to the reader too.
  static const std::regex kJoins[] = {
      // (A size or colour on both: a token of one letter is italic, as
      // letters are in a run, whatever else it says.)
      std::regex(R"(<mi((?: mathsize="[^"]*")?(?: mathcolor="[^"]*")?)>([A-Za-z]+)</mi>\s*<mi\1>([A-Za-z]+)</mi>)"),
      // (Not into a prime accent's script: the accent is on its one letter.)
      std::regex(R"(<mi>([A-Za-z]+)</mi>(\s*<m(?:sup|sub|subsup)>\s*)<mi>([A-Za-z]+)</mi>(?!\s*<mo accent="true">))"),
      // ... and into the base of several scripts after it (none in front,
      // which would stand between the two).
      std::regex(R"(<mi>([A-Za-z]+)</mi>(\s*<mmultiscripts>\s*)<mi_>([A-Za-z]+)</mi>((?:(?!</mmultiscripts>|<mprescripts/>)[\s\S])*</mmultiscripts>))"),
      // Letters after a run that has scripts in front of it: the reader
      // joins them into the scripts' base (a row of the two is then one
      // element, without its row).
      std::regex(R"(<mrow>\s*<mmultiscripts>(\s*)<mi_>([A-Za-z]+)</mi>((?:(?!</mmultiscripts>)[\s\S])*</mmultiscripts>)\s*<mi>([A-Za-z]+)</mi>\s*</mrow>)"),
      std::regex(R"(<mmultiscripts>(\s*)<mi_>([A-Za-z]+)</mi>((?:(?!</mmultiscripts>)[\s\S])*</mmultiscripts>)\s*<mi>([A-Za-z]+)</mi>)"),
      // Digits join digits as letters join letters: one number, a script
      // after them on the whole of it.
      std::regex(R"(<mn>([0-9]+)</mn>\s*<mn>([0-9]+)</mn>)"),
      std::regex(R"(<mn>([0-9]+)</mn>(\s*<m(?:sup|sub|subsup)>\s*)<mn>([0-9]+)</mn>)"),
      // A strut before the first run: it stands before the joined one.
      std::regex(R"(<mpadded([^>]*)>\s*<mi>([A-Za-z]+)</mi>\s*</mpadded>\s*<mi>([A-Za-z]+)</mi>)"),
      // ... or before each of them alike.
      std::regex(R"(<mpadded([^>]*)>\s*<mi>([A-Za-z]+)</mi>\s*</mpadded>\s*<mpadded\1>\s*<mi>([A-Za-z]+)</mi>\s*</mpadded>)"),
      // Letters in a sized box, alone or in one face's command (the group
      // not a command's argument).
      std::regex(R"((^|[^A-Za-z])\{\\mbox\{\\([A-Za-z]+) \$((?:\\math[a-z]+\{)?)([A-Za-z]+)(\}?)\$\}\})"
                 R"(\{\\mbox\{\\\2 \$\3([A-Za-z]+)\5\$\}\})"),
      std::regex(R"((^|[^A-Za-z])\{\\mbox\{\\([A-Za-z]+) \$((?:\\math[a-z]+\{)?)([0-9]+)(\}?)\$\}\})"
                 R"(\{\\mbox\{\\\2 \$\3([0-9]+)\5\$\}\})"),
      // Letters in sized or styled boxes standing alone (the second may be
      // a prime accent's base, in braces of its own).
      std::regex(R"(\\mbox\{\\([A-Za-z]+) \$((?:\\math[a-z]+\{)?)([A-Za-z]+)(\}?)\$\}\{?\\mbox\{\\\1 \$\2([A-Za-z]+)\4\$\}\}?)"),
      std::regex(R"(\\mbox\{\\([A-Za-z]+) \$([0-9]+)\$\}\{?\\mbox\{\\\1 \$([0-9]+)\$\}\}?)"),
      // Letters in braces of their own, not a command's arguments.
      std::regex(R"((^|[{}\s$])\{([A-Za-z]+)\}\{([A-Za-z]+)\})"),
      // Letters in one face's command, the second in braces of its own (a
      // prime accent's base, which reads back as a letter and a prime) ...
      std::regex(R"(\\(math[a-z]+)\{([A-Za-z]+)\}\{\\\1\{([A-Za-z]+)\})"),
      // ... or both in braces of their own.
      std::regex(R"((^|[^A-Za-z])\{\\(math[a-z]+)\{([A-Za-z]+)\}\}\{\\\2\{([A-Za-z]+)\})"),
      // ... or the first in braces of its own and the second bare (a
      // capital Greek letter written as the Latin letter it looks like,
      // "\mathrm{N}", after an upright run).
      std::regex(R"((^|[^A-Za-z])\{\\(math[a-z]+)\{([A-Za-z]+)\}\}\\\2\{([A-Za-z]+)\})"),
      // ... or both bare, one after the other.
      std::regex(R"((^|[^A-Za-z])\\(math[a-z]+)\{([A-Za-z]+)\}\\\2\{([A-Za-z]+)\})"),
      // Runs of text in one text command, one after the other (their
      // colours, say, not written).
      std::regex(R"(\\(text(?:rm|bf|it)?)\{([^{}\\$]*)\}\\\1\{([^{}\\$]*)\})"),
  };
  static const char* const kFormats[] = {"<mi$1>$2$3</mi>",    "$2<mi>$1$3</mi>",
                                         "$2<mi>$1$3</mi>$4",
                                         "<mmultiscripts>$1<mi>$2$4</mi>$3", "<mmultiscripts>$1<mi>$2$4</mi>$3",
                                         "<mn>$1$2</mn>",      "$2<mn>$1$3</mn>",
                                         "<mpadded$1><mi>$2$3</mi></mpadded>",
                                         "<mpadded$1><mi>$2$3</mi></mpadded>",
                                         "$1{\\mbox{\\$2 $$$3$4$6$5$$}}",
                                         "$1{\\mbox{\\$2 $$$3$4$6$5$$}}", "\\mbox{\\$1 $$$2$3$5$4$$}", "\\mbox{\\$1 $$$2$3$$}",
                                         "$1{$2$3}",           "\\$1{$2$3}",          "$1{\\$2{$3$4}",
                                         "$1{\\$2{$3$4}}",   "$1\\$2{$3$4}",     "\\$1{$2$3}"};
  static_assert(std::size(kFormats) == std::size(kJoins));
  t = with_arguments_marked(t);
  t = with_sign_commands_marked(t);
  // A sign in a face's command written in braces of its own ("\mathrm{{A}}",
  // the capital alpha that LaTeX writes as a Latin A) is that letter.
  static const std::regex kBracedSign(R"(\\(math[a-z]+)\{\{([A-Za-z])\}\})");
  t = std::regex_replace(t, kBracedSign, "\\$1{$2}");
  for (std::string before; before != t;) {
    before = t;
    for (size_t i = 0; i < std::size(kJoins); ++i) t = std::regex_replace(t, kJoins[i], kFormats[i]);
  }
  static const std::regex kMarked("<m([in])_");
  t = std::regex_replace(t, kMarked, "<m$1");
  t.erase(std::remove(t.begin(), t.end(), kAfterSign), t.end());
  return t;
}

// The entry that knows the difference of `got` from `expected`, or null.
const KnownDifference* known_difference(const std::string& format, const std::string& expected,
                                        const std::string& got) {
  // A failure with its message (nothing came back) is told by the message.
  const std::string key = got.empty() ? expected : difference_key(expected, got);
  auto without = [](const std::string& t, const char* drop) {
    std::string out;
    for (char c : t)
      if (!std::strchr(drop, c)) out += c;
    return out;
  };
  for (const KnownDifference& k : kKnown) {
    if (!applies(k.formats, format)) continue;
    if (std::strcmp(k.pattern, "=runs") == 0) {
      if (got.empty()) continue;
      const std::string joined = with_runs_joined(expected);
      // The joined token keeps the lines of the first one's: blanks aside
      // (and in LaTeX the braces, which group nothing TeX sets otherwise).
      const char* drop = excused_as(format) == "latex" || excused_as(format) == "amslatex" ? " \r\n\t{}" : " \r\n\t";
      // (Italic letters are a token each: what the second text holds of
      // them is joined alike.)
      if (joined != expected && without(joined, drop) == without(with_runs_joined(got), drop)) return &k;
    } else if (std::strcmp(k.pattern, "=empty") == 0) {
      // (An mspace alone in its element, an empty line or slot, reads back
      // as one, and so do several that are all its element holds: only
      // those beside other elements are left out.)
      static const std::regex kAlone(R"((<[a-z]+[^>/]*>\s*)<mspace/>(?:\s*<mspace/>)*(\s*</))");
      static const std::regex kBareSpace(R"(\s*<mspace/>)");
      static const std::regex kKept("<mspace_/>");
      std::string e = std::regex_replace(expected, kAlone, "$1<mspace_/>$2");
      e = std::regex_replace(std::regex_replace(e, kBareSpace, ""), kKept, "<mspace/>");
      const std::string g = without(got, " \r\n\t");
      if (!got.empty() && e != expected &&
          (without(e, " \r\n\t") == g || without(with_runs_joined(e), " \r\n\t") == g))
        return &k;
    } else if (k.pattern[0] == '=') {
      const char* drop = std::strcmp(k.pattern, "=groups") == 0 ? " \r\n\t{}" : " \r\n\t";
      if (!got.empty() && without(expected, drop) == without(got, drop)) return &k;
    } else if (std::regex_search(key, compiled(k.pattern))) {
      return &k;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The checks of one equation.

struct Counts {
  std::map<std::string, int> failed, checked, weak, known_in;
  std::map<const KnownDifference*, std::map<std::string, int>> known;
  // Per format, what put its equations under the weaker check: the reason
  // of the list's entry, or the writer's warning.
  std::map<std::string, std::map<std::string, int>> excused;
};

struct Run {
  Counts counts;
  int failures = 0;
  int max_reports = 20;
  std::string show_known;  // known differences whose text holds this are reported as failures
  std::string label;  // the equation being checked, for the report

  // A text that came back otherwise: a known difference is counted, any
  // other fails.
  void differ(const std::string& format, const char* what, const std::string& expected, const std::string& got,
              const std::string& qvf) {
    const KnownDifference* k = known_difference(format, expected, got);
    if (k && (show_known.empty() || std::string(k->what).find(show_known) == std::string::npos)) {
      ++counts.known[k][format];
      ++counts.known_in[format];
      return;
    }
    if (got.empty()) fail(format, expected, qvf);
    else fail(format, what + first_difference(expected, got) + "\n  key: " + difference_key(expected, got), qvf);
  }

  void fail(const std::string& format, const std::string& what, const std::string& qvf) {
    ++counts.failed[format];
    std::string file = label + "-" + format;
    std::replace(file.begin(), file.end(), ' ', '-');
    write_all(g_keep + "/" + file + ".qvf", qvf);
    if (++failures <= max_reports) {
      std::printf("FAIL %s [%s]: %s\n  equation: %s\n", label.c_str(), format.c_str(), what.c_str(),
                  qvf.substr(qvf.find("\\CONTENT")).c_str());
      std::fflush(stdout);
    }
  }
};

// Every format the document layer writes whose file carries the equation
// back, from the program's table of formats, and EPS (written as qvtool
// export writes it). The text formats carry it in their annotations.
struct PictureFormat {
  std::string name;
  std::string ext;
  int save_type;  // 0: EPS
};

std::vector<PictureFormat> picture_formats() {
  std::vector<PictureFormat> out;
  for (const qv::FileFormat& f : qv::file_formats()) {
    if (!f.carries_equation) continue;
    const bool text = f.format == qv::kFormatMathml || f.format == qv::kFormatLatex;
    out.push_back({std::string(f.name) + (text ? "+data" : ""), std::string(f.ending + 1),
                   f.write ? f.save_type : 0});
  }
  return out;
}

bool save(CQuillvaneDoc& doc, const PictureFormat& f, const std::string& path) {
  if (f.save_type) return doc.SaveByType(f.save_type, path);
  std::string eps, body;
  if (!WriteEps(&doc, eps, body)) return false;
  write_all(path, eps);
  return true;
}

// The text formats: written through the document's export, read through
// File Open of the format; the plain-TeX dialect by its converters.
struct TextFormat {
  const char* name;
  const char* ext;
  int flavour;  // LaTeX flavour, or -1
  int open_format;
  // Whether the text only settles after one round: AsciiMath and speech
  // carry no run boundaries, empty slots, sizes or spacing, so the first
  // text may name the same equation otherwise; the second must be a fixed
  // point.
  bool settles;
  // LaTeX written between "\\[" "\\]", where TeX sets an operator's scripts
  // under and over it unless told otherwise; its excuses are those of the
  // format the name gives before "-display".
  bool display = false;
};

const TextFormat kTexts[] = {
    {"latex", "tex", 0, qv::kFormatLatex, false},
    {"amslatex", "tex", 1, qv::kFormatLatex, false},
    {"mathml", "mml", -1, qv::kFormatMathml, false},
    {"asciimath", "amath", -1, qv::kFormatAsciimath, true},
    {"speech", "mathtxt", -1, qv::kFormatSpeech, true},
    {"amslatex-display", "tex", 1, qv::kFormatLatex, false, true},
};

bool export_text(CQuillvaneDoc& doc, const TextFormat& f, const std::string& path, std::string* text,
                 std::string* warnings) {
  g_host.messages.clear();
  bool ok;
  if (f.flavour >= 0) {
    const ImpExpOptionValues kept = qv::impexp_options().GetOptionValues();
    ImpExpOptionValues v = kept;
    v.LaTeXExpMathStyle = f.display ? 1 : 0;
    qv::impexp_options().SetOptionValues(v);
    ok = doc.ExportLatex(path, f.flavour);
    qv::impexp_options().SetOptionValues(kept);
  }
  else if (f.open_format == qv::kFormatMathml) ok = doc.ExportMathML(path);
  else if (f.open_format == qv::kFormatAsciimath) ok = doc.ExportAsciiMath(path);
  else ok = doc.ExportSpeechText(path);
  *warnings = messages();
  if (ok) {
    *text = without_generator(read_all(path));
    // Speech is heard: a run of blanks says what one blank says.
    if (f.open_format == qv::kFormatSpeech) CollapseBlankRuns(text);
  }
  return ok;
}

// Text -> document -> text, once; false with the reason when a step fails.
bool text_round(const TextFormat& f, const std::string& path, const std::string& again, std::string* out,
                std::string* why) {
  CQuillvaneDoc back;
  g_host.messages.clear();
  if (!back.OpenWithFormat(path, f.open_format)) {
    *why = "does not open: " + messages();
    return false;
  }
  std::string warnings;
  if (!export_text(back, f, again, out, &warnings)) {
    *why = "the reopened equation does not export: " + warnings;
    return false;
  }
  return true;
}

void check_text(Run& run, CQuillvaneDoc& doc, const std::string& qvf, const TextFormat& f, const std::string& stem) {
  const std::string p1 = stem + "-1." + f.ext, p2 = stem + "-2." + f.ext, p3 = stem + "-3." + f.ext;
  std::string first, warnings, second, third, why;
  // An equation the format cannot express at all fails with its reason;
  // there is nothing to read back.
  if (!export_text(doc, f, p1, &first, &warnings)) return;
  // An equation without content gives an empty text, which is no equation
  // to read.
  if (first.find_first_not_of(" \r\n") == std::string::npos) return;
  ++run.counts.checked[f.name];
  std::string reason;
  const bool strict = warnings.empty() && carried(f.name, qvf, &reason);
  if (!strict) {
    ++run.counts.weak[f.name];
    ++run.counts.excused[f.name][warnings.empty() ? reason : "warned: " + warnings.substr(0, warnings.find('\n'))];
  }
  if (!text_round(f, p1, p2, &second, &why)) {
    // What the writer wrote without a warning, the reader must read.
    if (strict) run.differ(f.name, "", why + "\n  text: " + first, "", qvf);
    return;
  }
  if (!strict) return;
  if (!f.settles && second != first) {
    run.differ(f.name, "written again otherwise ", first, second, qvf);
    return;
  }
  // A text that came back is a fixed point: a further round keeps it.
  if (!text_round(f, p2, p3, &third, &why)) run.differ(f.name, "", "the second text " + why + "\n  text: " + second, "", qvf);
  else if (third != second) run.differ(f.name, "not stable after one round ", second, third, qvf);
}

void check_plain_tex(Run& run, const std::string& qvf) {
  std::string first, back, second, back2, third;
  if (!QvfToPlainTex(qvf, &first)) return;
  ++run.counts.checked["plaintex"];
  std::string reason;
  // What the dialect has no word for, the writer leaves out with a warning.
  const bool warned = !CMlWarning::GetInstance()->Entries().empty();
  const bool strict = !warned && carried("plaintex", qvf, &reason);
  if (!strict) {
    ++run.counts.weak["plaintex"];
    ++run.counts.excused["plaintex"][warned ? std::string("warned: ") + CMlWarning::GetInstance()->Entries().front().detail : reason];
  }
  if (!PlainTexToQvf(first, &back) || !QvfToPlainTex(back, &second)) {
    run.fail("plaintex", "does not read back: " + first, qvf);
    return;
  }
  // Opened or pasted as LaTeX, the dialect's own text takes the dialect's
  // road: none of its words is one the dialect lacks.
  std::string via_latex;
  bool plain_tex = false;
  const CMlImportOptions options;
  if (!ConvertLatexOrPlainTexToQvf(first, &options, &via_latex, &plain_tex) || !plain_tex ||
      without_date(via_latex) != without_date(back)) {
    run.fail("plaintex", "read as LaTeX, not as the dialect: " + first, qvf);
    return;
  }
  if (!strict) return;
  if (second != first) {
    run.differ("plaintex", "written again otherwise ", first, second, qvf);
    return;
  }
  if (!PlainTexToQvf(second, &back2) || !QvfToPlainTex(back2, &third) || third != second)
    run.fail("plaintex", "not stable after one round " + first_difference(second, third), qvf);
}

// Every check of the equation `doc` holds; `stem` names its files.
void check_document(Run& run, CQuillvaneDoc& doc, const std::string& stem) {
  const std::string qvf = qvf_of(doc);
  const std::string expected = without_date(qvf);
  set_own_data(true);
  static const std::vector<PictureFormat> pictures = picture_formats();
  for (const PictureFormat& f : pictures) {
    const std::string path = stem + "." + f.ext;
    g_host.messages.clear();
    ++run.counts.checked[f.name];
    if (!save(doc, f, path)) {
      const std::string why = messages();
      // A picture beyond the pixel limit, or a PDF of a face that is not
      // installed (the PDF embeds the face's file), is refused with the
      // reason.
      if (why.find("The picture would be too large") != std::string::npos ||
          why.find("Font file not found") != std::string::npos) {
        ++run.counts.weak[f.name];
        std::printf("%s [%s]: refused: %s\n", run.label.c_str(), f.name.c_str(), why.c_str());
        continue;
      }
      run.differ(f.name, "", "not written: " + why, "", qvf);
      continue;
    }
    CQuillvaneDoc back;
    g_host.messages.clear();
    if (!back.OnOpenDocument(path) || back.path_name != path) {
      run.fail(f.name, "does not open back: " + messages(), qvf);
      continue;
    }
    const std::string got = without_date(qvf_of(back));
    if (got != expected) run.differ(f.name, "opens back otherwise ", expected, got, qvf);
  }
  set_own_data(false);
  for (const TextFormat& f : kTexts) check_text(run, doc, qvf, f, stem);
  set_own_data(true);
  check_plain_tex(run, qvf);
  g_host.messages.clear();
}

// ---------------------------------------------------------------------------
// The random equations.

uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The action bytes of equation `index` of a run: a starting equation and
// 8 to 120 actions.
std::vector<uint8_t> actions_of(uint64_t seed, uint64_t index) {
  uint64_t state = seed * 0x100000001B3ull ^ index;
  splitmix(state);
  const size_t n = 9 + splitmix(state) % 113;
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(splitmix(state) >> 56);
  return bytes;
}

// Builds the equation in a document as the editor does: the starting
// equation opened, the actions run. False when nothing could be built.
// After every action the tree's links, the caret and the selection are
// checked (tree_links.h): the first action that breaks one stops the build,
// with what it broke in `broken`, before a later action walks the broken
// link.
bool build(CQuillvaneDoc& doc, const std::vector<uint8_t>& bytes, std::string& broken) {
  doc.dialogs = editor_actions::dialogs();
  qv::app_settings().keep_selection = 1;
  qv::app_settings().western = 1;
  editor_actions::menu_values_only(true);
  // The colours the colour commands choose (128 to 130) are the
  // document's, as the Color window adds them before it applies one.
  std::string start = editor_actions::start_document(bytes[0]);
  const size_t settings = start.find("\\SETTING{}");
  if (settings != std::string::npos)
    start.replace(settings, 10,
                  "\\SETTING{\\COLOR(0,Normal Text,0.0,0.0,0.0,1.0)\\COLOR(128,Red,1.0,0.0,0.0,1.0)\\COLOR(129,Green,0.0,0.5,0.0,1.0)"
                  "\\COLOR(130,Blue,0.0,0.0,1.0,1.0)}");
  if (!doc.LoadQvfStream(start.data(), start.size())) return false;
  doc.caret_box = doc.root->kind == kNodeMultibox ? doc.root->child : doc.root;
  doc.caret_node = nullptr;
  for (size_t i = 1; i < bytes.size(); ++i) {
    const size_t at = i;
    i = editor_actions::run_action(doc, bytes.data(), bytes.size(), i);
    const std::string fault = tree_links::fault(doc);
    if (!fault.empty()) {
      char op[8];
      std::snprintf(op, sizeof op, "0x%02x", bytes[at]);
      broken = "after the action of byte " + std::to_string(at) + " (" + op + "): " + fault;
      return true;
    }
  }
  doc.relayout_full(doc.root);
  return true;
}

// ---------------------------------------------------------------------------
// The project's own corpus: the LaTeX corpus's formulas and the QVF
// fixtures.

std::vector<std::pair<std::string, std::string>> latex_formulas() {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(read_all(std::string(QV_TEST_DATA) + "/convert/latex/corpus.tex"));
  std::string line;
  bool next = false;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.rfind("%% warnings:", 0) == 0) {
      next = true;
    } else if (next && !line.empty() && line[0] != '%') {
      out.push_back({"corpus.tex#" + std::to_string(++n), line});
      next = false;
    }
  }
  return out;
}

std::vector<std::string> qvf_fixtures() {
  std::vector<std::string> out;
  // "roundtrip" holds the equations earlier runs found at fault.
  for (const char* folder : {"qvf", "templates", "layout", "exports", "roundtrip"}) {
    const std::string dir = std::string(QV_TEST_DATA) + "/" + folder;
    if (!fs::exists(dir)) continue;
    std::vector<std::string> here;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".qvf") here.push_back(e.path().string());
    std::sort(here.begin(), here.end());
    out.insert(out.end(), here.begin(), here.end());
  }
  return out;
}

// A text row of tests/data/roundtrip and the format it is read in.
struct TextRow {
  std::string path;
  const TextFormat* format;
};

std::vector<TextRow> text_rows() {
  std::vector<TextRow> out;
  const std::string dir = std::string(QV_TEST_DATA) + "/roundtrip";
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string ext = e.path().extension().string();
    // LaTeX rows are checked against the AMS writer, which has every form
    // the plain one has and more.
    if (ext == ".tex") out.push_back({e.path().string(), &kTexts[1]});
    else if (ext == ".mml") out.push_back({e.path().string(), &kTexts[2]});
  }
  std::sort(out.begin(), out.end(), [](const TextRow& a, const TextRow& b) { return a.path < b.path; });
  return out;
}

// A text as the row check compares it: the formula without blanks; LaTeX
// also without braces and without the "$" around the formula.
std::string as_written(const TextFormat& f, std::string text) {
  // A LaTeX export is a whole document: the formula is its body.
  const size_t body = text.find("\\begin{document}"), end = text.find("\\end{document}");
  if (f.flavour >= 0 && body != std::string::npos && end != std::string::npos && end > body)
    text = text.substr(body + 16, end - body - 16);
  // A MathML export is a page: the formula is its math element, whose
  // opening tag names the namespace.
  const size_t math = text.find("<math"), math_end = text.rfind("</math>");
  if (f.open_format == qv::kFormatMathml && math != std::string::npos && math_end != std::string::npos &&
      math_end > math) {
    const size_t open_end = text.find('>', math);
    text = "<math>" + text.substr(open_end + 1, math_end - open_end - 1) + "</math>";
  }
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    if (f.flavour >= 0 && (c == '{' || c == '}')) continue;
    out += c;
  }
  if (f.flavour >= 0 && out.size() >= 2 && out.front() == '$' && out.back() == '$') out = out.substr(1, out.size() - 2);
  return out;
}

int run_corpus(Run& run) {
  int items = 0;
  for (const auto& [name, formula] : latex_formulas()) {
    const std::string path = g_dir + "/in.tex";
    write_all(path, formula + "\n");
    CQuillvaneDoc doc;
    g_host.messages.clear();
    if (!doc.OpenWithFormat(path, qv::kFormatLatex)) {
      std::printf("corpus %s does not read: %s\n", name.c_str(), messages().c_str());
      continue;
    }
    ++items;
    run.label = name;
    check_document(run, doc, g_dir + "/c" + std::to_string(items));
  }
  for (const std::string& path : qvf_fixtures()) {
    CQuillvaneDoc doc;
    const std::string text = read_all(path);
    if (!doc.LoadQvfStream(text.data(), text.size())) continue;
    ++items;
    run.label = fs::path(path).parent_path().filename().string() + "/" + fs::path(path).filename().string();
    check_document(run, doc, g_dir + "/c" + std::to_string(items));
  }
  // The text rows of tests/data/roundtrip: formulas as users wrote them,
  // each read through File Open of its format. Besides every check above,
  // the row must come back as written: its own format writes it again (the
  // blanks, and for LaTeX the braces and the "$" around it, aside), so that
  // what the reader took in is neither lost on the document's load nor
  // changed on the way out. A row whose format has no way to write it as it
  // stands (an environment the writer writes as another) names, on a line
  // "%% reads as: TEXT", the formula of the writer's form it must open as;
  // one whose groups matter names on a line "%% written as: TEXT" what its
  // format must write, braces and all (blanks and the "$" aside; a MathML
  // row has the line in a comment after its math element).
  for (const TextRow& row : text_rows()) {
    CQuillvaneDoc doc;
    g_host.messages.clear();
    run.label = "roundtrip/" + fs::path(row.path).filename().string();
    ++run.counts.checked["as-read"];
    if (!doc.OpenWithFormat(row.path, row.format->open_format)) {
      run.fail("as-read", "does not read: " + messages(), "\\CONTENT{(not read)}");
      continue;
    }
    ++items;
    check_document(run, doc, g_dir + "/c" + std::to_string(items));
    std::string written, warnings;
    set_own_data(false);
    const bool exported = export_text(doc, *row.format, g_dir + "/as-read." + row.format->ext, &written, &warnings);
    set_own_data(true);
    if (!exported) {
      run.fail("as-read", "not written: " + warnings, qvf_of(doc));
      continue;
    }
    const std::string text = read_all(row.path);
    const std::string kReadsAs = "%% reads as: ";
    const size_t reads_as = text.find("\n" + kReadsAs);
    if (reads_as != std::string::npos) {
      const size_t from = reads_as + 1 + kReadsAs.size();
      const std::string equivalent = g_dir + "/reads-as." + row.format->ext;
      write_all(equivalent, text.substr(from, text.find('\n', from) - from) + "\n");
      CQuillvaneDoc as;
      const std::string mine = without_date(qvf_of(doc));
      if (!as.OpenWithFormat(equivalent, row.format->open_format)) {
        run.fail("as-read", "its equivalent does not read: " + messages(), mine);
      } else if (const std::string theirs = without_date(qvf_of(as)); theirs != mine) {
        run.fail("as-read", "reads otherwise than its equivalent " + first_difference(theirs, mine), mine);
      }
      continue;
    }
    const std::string kWrittenAs = "%% written as: ";
    if (const size_t at = text.find("\n" + kWrittenAs); at != std::string::npos) {
      const size_t from = at + 1 + kWrittenAs.size();
      std::string expected = text.substr(from, text.find('\n', from) - from), got = written;
      const size_t body = got.find("\\begin{document}"), end = got.find("\\end{document}");
      if (body != std::string::npos && end != std::string::npos && end > body) got = got.substr(body + 16, end - body - 16);
      // (A MathML row names its text in a comment after its math element;
      // a MathML export is a page, whose formula is its math element.)
      if (row.format->open_format == qv::kFormatMathml) {
        expected = as_written(*row.format, expected);
        got = as_written(*row.format, got);
      }
      for (std::string* t : {&expected, &got}) {
        std::string kept;
        bool comment = false;  // the writer's warnings, to the line end
        for (char c : *t) {
          if (c == '\r' || c == '\n') comment = false;
          else if (c == '%' && (kept.empty() || kept.back() != '\\')) comment = true;
          // blanks and the "$" aside, braces kept
          if (!comment && c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '$') kept += c;
        }
        *t = kept;
      }
      if (expected != got)
        run.fail("as-read", "written otherwise " + first_difference(expected, got), qvf_of(doc));
      continue;
    }
    const std::string expected = as_written(*row.format, text);
    const std::string got = as_written(*row.format, written);
    if (expected != got)
      run.fail("as-read", "written otherwise " + first_difference(expected, got), qvf_of(doc));
  }
  int bench = 0;
  for (const std::string& text : BenchCorpus()) {
    CQuillvaneDoc doc;
    if (!doc.LoadQvfStream(text.data(), text.size())) continue;
    ++items;
    run.label = "bench#" + std::to_string(++bench);
    check_document(run, doc, g_dir + "/c" + std::to_string(items));
  }
  return items;
}

// `run` names the run's own folder under test-artifacts/roundtrip, so that
// runs side by side (other seeds, the corpus) keep each other's files; only
// a run of the same name starts its folder afresh.
bool setup(const std::string& run) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_font_available_hook([](const std::string&) { return true; });
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  qv::set_host(&g_host);
  if (!qv::install_program_fonts(qv::FontSources::Bundled)) return false;
  LoadInstalledFontFamilies();
  g_keep = std::string(QV_TEST_OUT) + "/roundtrip/" + run;
  fs::remove_all(g_keep);
  fs::create_directories(g_keep);
  // The exports write through temporary files and flush them to the disk:
  // in a memory file system that costs nothing.
  std::error_code ec;
  g_dir = fs::is_directory("/dev/shm", ec) ? "/dev/shm/qv-roundtrip-" + std::to_string(getpid()) : g_keep + "/work";
  fs::remove_all(g_dir, ec);
  fs::create_directories(g_dir);
  // The MathML import looks for its entity file in the user-data folder,
  // which must not be the home of whoever runs the test (set after the
  // fonts, which read their configuration from the real one).
  const std::string home = g_dir + "/home";
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  return true;
}

const char* const kUsage =
    "usage: roundtrip_gen [--seed N | --random] [--count N] [--first I] [--reports N] [--corpus]\n"
    "                     [--show-known TEXT] [--excuses] [--no-excuse TEXT]\n"
    "  Builds equation I of seed N (for I from --first, --count of them) with the editor's commands and\n"
    "  checks that every export opens back. --random takes a seed from the clock (printed). Each failure\n"
    "  names its seed and index: `--seed S --first I --count 1` checks that equation alone and keeps its\n"
    "  files in test-artifacts/roundtrip/seedN-I-I (each run its own folder). --corpus checks the project's own LaTeX corpus and QVF fixtures\n"
    "  instead and prints the count of failures per format. --show-known TEXT reports the known\n"
    "  differences whose description holds TEXT as failures. --excuses lists, per text format, what put\n"
    "  its equations under the weaker check (refused or only read back). --no-excuse TEXT checks in full the\n"
    "  equations that the list's entries whose reason holds TEXT would excuse (what then fails shows whether\n"
    "  the entry is still needed). Exit status 1 when any check failed.\n";

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1, first = 0;
  long long count = 100;
  bool corpus = false;
  int reports = 20;
  std::string show_known;
  bool excuses = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> long long {
      if (i + 1 >= argc) {
        std::fputs(kUsage, stderr);
        std::exit(2);
      }
      return std::strtoll(argv[++i], nullptr, 10);
    };
    if (a == "--seed") seed = static_cast<uint64_t>(value());
    else if (a == "--random") seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    else if (a == "--count") count = value();
    else if (a == "--first") first = static_cast<uint64_t>(value());
    else if (a == "--reports") reports = static_cast<int>(value());
    else if (a == "--corpus") corpus = true;
    else if (a == "--show-known" && i + 1 < argc) show_known = argv[++i];
    else if (a == "--excuses") excuses = true;
    else if (a == "--no-excuse" && i + 1 < argc) g_no_excuse = argv[++i];
    else {
      std::fputs(kUsage, a == "--help" ? stdout : stderr);
      return a == "--help" ? 0 : 2;
    }
  }
  if (count < 1) {
    std::fprintf(stderr, "roundtrip_gen: --count must be at least 1\n");
    return 2;
  }
  const std::string run_name =
      corpus ? std::string("corpus")
             : "seed" + std::to_string(seed) + "-" + std::to_string(first) + "-" + std::to_string(first + count - 1);
  if (!setup(run_name)) {
    std::fprintf(stderr, "roundtrip_gen: the bundled fonts cannot be loaded\n");
    return 1;
  }
  Run run;
  run.max_reports = reports;
  run.show_known = show_known;
  int items = 0;
  if (corpus) {
    items = run_corpus(run);
  } else {
    std::printf("seed %llu, equations %llu to %llu\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + count - 1));
    for (uint64_t index = first; index < first + static_cast<uint64_t>(count); ++index) {
      CQuillvaneDoc doc;
      std::string broken;
      if (!build(doc, actions_of(seed, index), broken)) continue;
      ++items;
      run.label = "seed " + std::to_string(seed) + " index " + std::to_string(index);
      ++run.counts.checked["links"];
      if (!broken.empty()) {
        // A broken tree is neither written nor walked again.
        run.fail("links", broken, "\\CONTENT{(not written: the tree or its caret is broken)}");
        continue;
      }
      // A single equation keeps its files; a run reuses one set.
      check_document(run, doc, count == 1 ? g_keep + "/eq" + std::to_string(index) : g_dir + "/eq");
    }
  }
  // The last column is the share of the format's equations under the weaker
  // check (refused, or only read back), which every excuse adds to.
  std::printf(
      "%d equations; per format: checked / refused or fixed point only / known differences / failed / weak share\n",
      items);
  for (const auto& [name, n] : run.counts.checked) {
    const int weak = run.counts.weak[name];
    std::printf("  %-12s %6d %6d %6d %6d %5.1f %%\n", name.c_str(), n, weak, run.counts.known_in[name],
                run.counts.failed[name], n > 0 ? 100.0 * weak / n : 0.0);
  }
  if (excuses) {
    std::printf("under the weaker check, per format (equations, reason):\n");
    for (const auto& [name, reasons] : run.counts.excused) {
      std::vector<std::pair<int, std::string>> sorted;
      for (const auto& [reason, n] : reasons) sorted.emplace_back(-n, reason);
      std::sort(sorted.begin(), sorted.end());
      std::printf("  %s\n", name.c_str());
      for (const auto& [n, reason] : sorted) std::printf("    %6d  %s\n", -n, reason.c_str());
    }
  }
  if (!run.counts.known.empty()) std::printf("known differences (not failed):\n");
  for (const auto& [k, per_format] : run.counts.known) {
    std::string formats;
    int total = 0;
    for (const auto& [name, n] : per_format) formats += " " + name + " " + std::to_string(n), total += n;
    std::printf("  %5d  %s\n        (%s)\n", total, k->what, formats.c_str() + 1);
  }
  if (run.failures) std::printf("%d checks FAILED (equations in %s)\n", run.failures, g_keep.c_str());
  std::error_code ec;
  if (g_dir.rfind("/dev/shm/", 0) == 0) fs::remove_all(g_dir, ec);
  return run.failures ? 1 : 0;
}
