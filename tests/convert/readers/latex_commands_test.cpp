// Every math-mode command of LaTeX, amsmath and amssymb, as TeX Live's own
// files define them (tests/data/convert/latex/math-commands.tsv, made by
// tools/latex/make_math_commands.py), reads into the equation: as what it
// stands for, or, where the equation has nothing for it, with its argument
// kept and the command named in a warning. None reads as its own letters.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/latex/mllatex.h"
#include "convert/readers/mltreedump.h"
#include "readers_helpers.h"

namespace {

struct Command {
  std::string name;  // with its backslash; "\begin{x}" for an environment
  int arguments = 0;
  std::string source;
};

std::vector<Command> ListedCommands() {
  std::ifstream in(std::string(QV_TEST_DATA) + "/convert/latex/math-commands.tsv");
  std::vector<Command> commands;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Command c;
    std::string arguments;
    std::getline(fields, c.name, '\t');
    std::getline(fields, arguments, '\t');
    std::getline(fields, c.source, '\t');
    c.arguments = std::stoi(arguments);
    commands.push_back(c);
  }
  return commands;
}

// The text a command is tried in, where its arguments are no formula of
// their own (a length, a colour, a label, a number) or it needs words
// around it; "" marks every argument that is content with a letter of its own.
const std::map<std::string, std::string> kTriedAs = {
    {"\\left", "\\left( Q \\right)"},
    {"\\right", "\\left( Q \\right)"},
    {"\\middle", "\\left( Q \\middle| W \\right)"},
    {"\\over", "Q \\over W"},
    {"\\atop", "Q \\atop W"},
    {"\\above", "Q \\above 1pt W"},
    {"\\choose", "Q \\choose W"},
    {"\\brack", "Q \\brack W"},
    {"\\brace", "Q \\brace W"},
    {"\\overwithdelims", "Q \\overwithdelims() W"},
    {"\\atopwithdelims", "Q \\atopwithdelims() W"},
    {"\\abovewithdelims", "Q \\abovewithdelims() 1pt W"},
    {"\\buildrel", "\\buildrel Q \\over W"},
    {"\\root", "\\root Q \\of W"},
    {"\\big", "\\big( Q \\big)"},
    {"\\Big", "\\Big( Q \\Big)"},
    {"\\bigg", "\\bigg( Q \\bigg)"},
    {"\\Bigg", "\\Bigg( Q \\Bigg)"},
    {"\\bigl", "\\bigl( Q \\bigr)"},
    {"\\bigr", "\\bigl( Q \\bigr)"},
    {"\\Bigl", "\\Bigl( Q \\Bigr)"},
    {"\\Bigr", "\\Bigl( Q \\Bigr)"},
    {"\\biggl", "\\biggl( Q \\biggr)"},
    {"\\biggr", "\\biggl( Q \\biggr)"},
    {"\\Biggl", "\\Biggl( Q \\Biggr)"},
    {"\\Biggr", "\\Biggl( Q \\Biggr)"},
    {"\\bigm", "Q \\bigm| W"},
    {"\\Bigm", "Q \\Bigm| W"},
    {"\\biggm", "Q \\biggm| W"},
    {"\\Biggm", "Q \\Biggm| W"},
    {"\\genfrac", "\\genfrac(){0pt}{0}{Q}{W}"},
    {"\\sideset", "\\sideset{_Q^W}{_E^R}\\sum T"},
    {"\\hdotsfor", "\\begin{matrix} Q & W & E \\\\ \\hdotsfor{3} \\end{matrix}"},
    {"\\mspace", "Q\\mspace{3mu}W"},
    {"\\mkern", "Q\\mkern3mu W"},
    {"\\mskip", "Q\\mskip3mu W"},
    {"\\kern", "Q\\kern3pt W"},
    {"\\hskip", "Q\\hskip3pt W"},
    {"\\raise", "\\raise2pt\\hbox{Q}"},
    {"\\lower", "\\lower2pt\\hbox{Q}"},
    {"\\mathchar", "Q\\mathchar\"3D W"},
    {"\\delimiter", "Q\\delimiter\"4162304 W"},
    {"\\mathaccent", "\\mathaccent\"7016 Q"},
    {"\\radical", "\\radical\"270370 Q"},
    {"\\fam", "{\\fam0 Q}"},
    {"\\mathsurround", "Q\\mathsurround=1pt W"},
    {"\\displayindent", "Q"},
    {"\\vrule", "Q\\vrule width 1pt height 2pt W"},
    {"\\eqno", "Q \\eqno(W)"},
    {"\\leqno", "Q \\leqno(W)"},
    {"\\tag", "Q \\tag{W}"},
    {"\\thetag", "Q \\thetag{W}"},
    {"\\raisetag", "Q \\raisetag{3pt}"},
    {"\\label", "Q \\label{eq}"},
    {"\\eqref", "\\eqref{W}"},
    {"\\cr", "Q \\cr W \\cr"},
    {"\\crcr", "\\oalign{Q\\crcr W}"},
    {"\\noalign", "\\begin{matrix} Q \\\\ \\noalign{\\hrule} W \\end{matrix}"},
    {"\\omit", "\\begin{matrix} Q & \\omit W \\end{matrix}"},
    {"\\halign", "\\halign{#\\cr Q\\cr}"},
    {"\\shoveleft", "\\begin{multline} Q \\\\ \\shoveleft{W} \\\\ E \\end{multline}"},
    {"\\shoveright", "\\begin{multline} Q \\\\ \\shoveright{W} \\\\ E \\end{multline}"},
    {"\\intertext", "\\begin{align} Q \\\\ \\intertext{W} E \\end{align}"},
    {"\\displaybreak", "\\begin{align} Q \\displaybreak \\\\ W \\end{align}"},
    {"\\skew", "\\skew{3}{\\hat}{Q}"},
    {"\\mathchoice", "\\mathchoice{Q}{W}{E}{R}"},
    {"\\cases", "\\cases{Q & W \\cr E & R \\cr}"},
    {"\\matrix", "\\matrix{Q & W \\cr E & R \\cr}"},
    {"\\pmatrix", "\\pmatrix{Q & W \\cr E & R \\cr}"},
    {"\\bordermatrix", "\\bordermatrix{ & Q \\cr W & E \\cr}"},
    {"\\displaylines", "\\displaylines{Q \\cr W \\cr}"},
    {"\\substack", "\\sum_{\\substack{Q \\\\ W}} E"},
    {"\\split", "\\begin{equation} \\begin{split} Q &= W \\\\ &= E \\end{split} \\end{equation}"},
    {"\\hfil", "Q \\hfil W"},
    {"\\hfill", "Q \\hfill W"},
    {"\\nonscript", "Q \\nonscript\\; W"},
    {"\\colon", "Q \\colon W"},
    {"\\not", "Q \\not= W"},
    {"\\limits", "\\sum\\limits_Q^W E"},
    {"\\nolimits", "\\sum\\nolimits_Q^W E"},
    {"\\displaylimits", "\\sum\\displaylimits_Q^W E"},
    {"\\overunderset", "\\overunderset{Q}{W}{E}"},
    {"\\uproot", "\\sqrt[\\uproot{2}Q]{W}"},
    {"\\leftroot", "\\sqrt[\\leftroot{2}Q]{W}"},
    {"\\(", "\\(Q\\)"},
    {"\\)", "\\(Q\\)"},
    {"\\[", "\\[Q\\]"},
    {"\\]", "\\[Q\\]"},
    {"\\\\", "Q\\\\W"},
    {"\\*", "Q\\*W"},
    {"\\,", "Q\\,W"},
    {"\\!", "Q\\!W"},
    {"\\:", "Q\\:W"},
    {"\\>", "Q\\>W"},
    {"\\;", "Q\\;W"},
    {"\\thinspace", "Q\\thinspace W"},
    {"\\negthinspace", "Q\\negthinspace W"},
    {"\\medspace", "Q\\medspace W"},
    {"\\negmedspace", "Q\\negmedspace W"},
    {"\\thickspace", "Q\\thickspace W"},
    {"\\negthickspace", "Q\\negthickspace W"},
};

// Commands whose arguments the equation shows only in part: one of the
// four choices, a sign for a relation.
const std::set<std::string> kShowsPart = {"\\mathchoice"};

// Commands that show nothing of their own: a hint to the line breaker or the
// numbering, a switch that acts on what follows, a strut. What they leave
// is the text around them.
const std::set<std::string> kShowNothing = {
    "\\nonumber", "\\notag", "\\label", "\\displaybreak", "\\relax", "\\mathsurround", "\\displayindent",
    "\\raisetag", "\\mathstrut", "\\displaystyle", "\\textstyle", "\\scriptstyle", "\\scriptscriptstyle",
    "\\nonscript", "\\limits", "\\nolimits", "\\displaylimits", "\\mathord", "\\mathop", "\\mathbin",
    "\\mathrel", "\\mathopen", "\\mathclose", "\\mathpunct", "\\mathinner",
};

struct Outcome {
  bool ok = false;
  std::string tree, warnings, error;
};

Outcome ReadFormula(const std::string& latex) {
  BeginMlConversion();
  CMlImportOptions o;
  o.version = 832;
  o.platform = 0;
  CMlLatex reader(o);
  bool handed = false;
  std::string handed_text;
  Outcome r;
  // In display mathematics, where every command has its full form; a
  // formula that is an environment or delimited math of its own stands as
  // it is.
  const bool delimited = latex.compare(0, 7, "\\begin{") == 0 || latex.compare(0, 2, "\\(") == 0 ||
                         latex.compare(0, 2, "\\[") == 0;
  r.ok = reader.ReadLatex(delimited ? latex : "\\[" + latex + "\\]", &handed, &handed_text);
  if (reader.Root()) r.tree = DumpMlChildren(*reader.Root(), kMlDumpShape);
  for (const auto& w : CMlWarning::GetInstance()->Entries()) r.warnings += std::string(w.message) + ": " + w.detail + "\n";
  if (!r.ok) r.error = CMlError::GetInstance()->GetWhere();
  return r;
}

// The texts of the character elements of a dumped tree.
std::string CharactersOf(const std::string& tree) {
  std::string texts;
  const std::string key = "Character \"";
  for (size_t at = tree.find(key); at != std::string::npos; at = tree.find(key, at + 1)) {
    const size_t end = tree.find('"', at + key.size());
    texts += tree.substr(at + key.size(), end - at - key.size()) + " ";
  }
  return texts;
}

// The letters that stand for content in a formula tried: Q, W, E, R, T, Y
// standing alone, not in a command's name.
std::string Markers(const std::string& latex) {
  std::string markers;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  for (size_t i = 0; i < latex.size(); ++i) {
    if (std::string("QWERTY").find(latex[i]) == std::string::npos) continue;
    const bool alone = (i == 0 || (!letter(latex[i - 1]) && latex[i - 1] != '\\')) &&
                       (i + 1 == latex.size() || !letter(latex[i + 1]));
    if (alone) markers += latex[i];
  }
  return markers;
}

std::string TriedAs(const Command& c) {
  auto it = kTriedAs.find(c.name);
  if (it != kTriedAs.end()) return it->second;
  if (c.name.compare(0, 7, "\\begin{") == 0) {
    const std::string env = c.name.substr(7, c.name.size() - 8);
    std::string args;
    if (env == "alignat" || env == "alignat*" || env == "alignedat" || env == "xalignat" || env == "xalignat*" ||
        env == "xxalignat")
      args = "{2}";
    if (env == "subarray") args = "{c}";
    return "\\begin{" + env + "}" + args + " Q & W \\\\ E & R \\end{" + env + "}";
  }
  std::string text = c.name;
  static const char kMarkers[] = "QWERTY";
  for (int i = 0; i < c.arguments && i < 6; ++i) text += std::string("{") + kMarkers[i] + "}";
  return text;
}

}  // namespace

TEST(LatexMathCommands, NoneReadsAsItsLetters) {
  const std::vector<Command> commands = ListedCommands();
  ASSERT_GT(commands.size(), 700u) << "the list of commands is missing or cut short";
  std::string failures;
  int failed = 0;
  for (const Command& c : commands) {
    const std::string latex = TriedAs(c);
    const Outcome r = ReadFormula(latex);
    std::string why;
    const std::string name = c.name.compare(0, 7, "\\begin{") == 0 ? std::string("\\begin") : c.name;
    // The dump spells a backslash of a character's text as two.
    const std::string letters = "\"\\\\" + name.substr(1);
    if (!r.ok) why = "refused (" + r.error + ")";
    else if (r.tree.find(letters) != std::string::npos || r.tree.find("\\\\" + name.substr(1) + "\"") != std::string::npos)
      why = "read as its letters";
    else if (r.warnings.empty() && r.tree == "Box\n" && !kShowNothing.count(c.name))
      why = "read as nothing, without a word";
    // Every letter the formula gives as content is kept (a warning names
    // what the equation cannot hold, never what it drops).
    if (why.empty() && !kShowsPart.count(c.name))
      for (char marker : Markers(latex))
        if (CharactersOf(r.tree).find(marker) == std::string::npos) why = std::string("lost ") + marker;
    if (!why.empty()) {
      ++failed;
      failures += c.name + " (" + c.source + ") as " + latex + ": " + why + "\n" + r.tree + r.warnings + "\n";
    }
  }
  EXPECT_EQ(failed, 0) << failures;
}
