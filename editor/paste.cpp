#include "editor/paste.h"
#include "convert/model/mlerror.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "convert/readers/speech/speechconvert.h"
#include "core/autostyle.h"
#include "core/ceq.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "core/tables.h"
#include "editor/copy_actions.h"
#include "editor/delete_actions.h"
#include "editor/editor.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/impexp.h"
#include "platform/sixbit.h"
#include "platform/uihelpers.h"
#include "platform/userdata.h"
#include "platform/processstate.h"
#include "platform/numfmt.h"
#include "platform/qvflimits.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// What a paste's failed conversion names as the text it read, in the
// user's words (the reader's place in the program says nothing to them).
constexpr const char* kPastedText = "the pasted text";
// The metafile picture that can carry our equation is never this small.
constexpr size_t kMetafileMinBytes = 4000;
// The PNG text chunk that carries the block: keyword, NUL, block.
constexpr std::string_view kPngChunkTag = "tEXtQuillvane";
constexpr size_t kPngKeywordBytes = 10;  // "Quillvane" and its NUL
constexpr size_t kPngMinBlock = 100;
// Web addresses and lone script marks are typed, never converted, when
// shorter than this.
constexpr size_t kShortTextMax = 250;

CMlImportOptions import_options(const ImpExpOptionValues& v) {
  CMlImportOptions o;
  o.compact = static_cast<short>(v.CompactFormat);
  o.version = 832;
  o.ignore_dtd_path = static_cast<short>(v.MathMLImpIgnoreDTDPath);
  o.asciimath_omit_asterisk = static_cast<short>(v.AsciiMathOmitAsterisk);
  return o;
}

// The options of the plan being worked out on this thread.
thread_local const ImpExpOptionValues* t_plan_options = nullptr;

paste_converters default_converters() {
  paste_converters c;
  c.latex = [](const std::string& text, std::string* qvf, bool* handed_over, std::string* handed) {
    const CMlImportOptions o = import_options(paste_options());
    return ConvertLatexToQvf(text, qvf, &o, handed_over, handed);
  };
  c.mathml = [](const std::string& text, std::string* qvf) {
    const ImpExpOptionValues v = paste_options();
    CMlImportOptions o = import_options(v);
    std::string dtd;
    if (GetMathMLDtdPath(dtd)) dtd.copy(o.dtd_path, sizeof o.dtd_path - 1);
    return ConvertMathMLToQvf(text, qvf, &o);
  };
  c.asciimath = [](const std::string& text, std::string* qvf) {
    const CMlImportOptions o = import_options(paste_options());
    return ConvertAsciiMathToQvf(text, qvf, &o);
  };
  c.speech = [](const std::string& text, std::string* qvf) {
    const CMlImportOptions o = import_options(paste_options());
    return ConvertSpeechToQvf(text, qvf, &o);
  };
  c.is_latex = [](const std::string& text) { return IsLatexText(text); };
  c.plain_tex = [](ceqn_editor&, const std::string& text, std::string* qvf) { return PlainTexToQvf(text, qvf); };
  return c;
}

bool contains(std::string_view text, std::string_view what, size_t from = 0) {
  return from <= text.size() && text.find(what, from) != std::string_view::npos;
}

// The QVF text of an embedded-equation block found in a text (from "QVF."
// on). A block that holds more than a read takes ends the paste as its
// read would, unpacked no further than needed to tell.
qvf_blob_read unpack_block(std::string_view from, std::string& qvf) {
  const std::string bytes = DecodeQvfText(from);
  return unpack_qvf_blob(bytes.data(), bytes.size(), qvf);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// "%24...%24" in a web address: the span from the first to the end of the
// last "%24", each "%XY" made the byte XY (a 0 byte a blank).
bool url_decode(std::string& text) {
  const size_t first = text.find("%24");
  const size_t last = text.rfind("%24");
  if (first == std::string::npos || last == first) return false;
  const std::string span = text.substr(first, last + 3 - first);
  if (span.size() <= 5) return false;
  std::string out;
  for (size_t i = 0; i < span.size(); ++i) {
    if (span[i] == '%') {
      const char a = i + 1 < span.size() ? span[i + 1] : '0';
      const char b = i + 2 < span.size() ? span[i + 2] : '0';
      const char byte = static_cast<char>(hex_digit(a) * 16 + hex_digit(b));
      out += byte == 0 ? ' ' : byte;
      i += 2;
    } else {
      out += span[i];
    }
  }
  text = out;
  return true;
}

std::string trimmed(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Words that make a text more likely speech than AsciiMath.
bool has_speech_word(std::string lower) {
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kWords[] = {"plus",   "minus",    "equals", "times", "multipl",
                                       "divide", "subtract", "square", " over ", "add"};
  for (const char* w : kWords)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}

// Whether a read tree has nothing to insert.
bool tree_is_empty(const ceq* tree) {
  if (!tree || !tree->child) return true;
  if (tree->kind != kNodeMultibox) return false;
  for (const ceq* line = tree->child; line; line = line->next)
    if (line->child) return false;
  return true;
}

// A "$$" segment in the plain-TeX dialect that the LaTeX reader handed
// back, for the dialect's reader on the editor's thread, with what the
// LaTeX reader said of the text besides it.
struct handed_dialect {
  std::string text;
  std::string notes;
};

// The LaTeX conversion with the "$$" hand-over retried as LaTeX display
// math ("\[" "\]"): true with the QVF text; false when it fails
// (`failed_conversion` set when a conversion reported an error, not when
// the hand-over ran out of "$$"). With `dialect`, a hand-over's segment is
// kept there, and the QVF text is what stands in where the dialect's
// reader refuses it.
bool latex_with_retry(const paste_converters& c, std::string text, std::string* qvf, bool* failed_conversion,
                      bool dollars_as_blanks = false, const key_state* keys = nullptr,
                      handed_dialect* dialect = nullptr) {
  *failed_conversion = false;
  if (!c.latex) return false;
  bool handed = false;
  std::string handed_text;
  if (!c.latex(text, qvf, &handed, &handed_text)) {
    *failed_conversion = true;
    return false;
  }
  if (handed && dialect) *dialect = {handed_text, CMlWarning::GetInstance()->GetText()};
  // Each round makes one pair of "$$" display math's "\[" "\]" (or, for
  // typed TeX, one pair of "$" blanks). The conversion hands its segment
  // back between "$$", which can undo the step (typed "$$" comes back as
  // "$$$$" and is made "$$" again): a round that would convert the text it
  // converted last ends the hand-over, and so do more rounds than a text
  // needs, so that a paste costs time in proportion to its text.
  constexpr int kMostRounds = 16;
  for (int rounds = 0; handed; ++rounds) {
    if (keys && (keys->caps)) return false;
    if (rounds == kMostRounds) return false;
    const std::string converted = std::move(text);
    text = handed_text;
    if (dollars_as_blanks) {
      // The first "$" of each pair: "$$x$$" is read as " $x $".
      const size_t a = text.find("$$");
      const size_t b = a == std::string::npos ? a : text.rfind("$$");
      if (b == std::string::npos || b < a + 2) return false;
      text[a] = ' ';
      text[b] = ' ';
    } else if (!LatexPlainTexRetry(&text)) {
      return false;
    }
    if (text == converted) return false;
    handed = false;
    handed_text.clear();
    if (!c.latex(text, qvf, &handed, &handed_text)) {
      *failed_conversion = true;
      return false;
    }
  }
  return true;
}

}  // namespace

paste_converters& paste_converter_table() {
  static paste_converters table = default_converters();
  return table;
}

void reset_paste_converters() { paste_converter_table() = default_converters(); }

namespace {
paste_notice& notice_teller() {
  static paste_notice tell;
  return tell;
}

void tell_notes(const std::string& text) {
  if (text.empty()) return;
  if (const paste_notice& tell = notice_teller()) tell(text);
  else qv::host().message_box(text, "", qv::MB_OK | qv::MB_ICONWARNING);
}

// Lines joined, the last without a line end.
void add_lines(std::string& to, const std::string& lines) {
  size_t end = lines.size();
  while (end > 0 && lines[end - 1] == '\n') --end;
  if (end == 0) return;
  if (!to.empty()) to += '\n';
  to.append(lines, 0, end);
}
}  // namespace

void set_paste_notice(paste_notice tell) { notice_teller() = std::move(tell); }

void tell_paste_notes(const std::string& text) { tell_notes(text); }

void caction_paste::report(const char* source) {
  ShowMessageF("Error while Importing %s!!\n%s from %s.", source, CMlError::GetInstance()->GetMessage().c_str(),
               kPastedText);
}

bool caction_paste::type_text(const std::string& text) {
  ceqn_editor& e = *editor;
  // Typed runs join into one undo step as keystrokes do; a new line ends a
  // run. The equation is laid out once at the end, so that a long text
  // costs time in proportion to its length.
  e.defer_layout = 1;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // A NUL is no character (the texts come here without them).
    if (byte == 0 || byte == 10) continue;
    if (byte == 13) e.insert_return();
    else e.type_char(byte);
  }
  e.defer_layout = 0;
  // The automatic styles of the lines typed into, then one layout.
  if (ceq* box = e.caret_box) {
    ceq* holder = box->parent && box->parent->kind == kNodeMultibox ? box->parent : nullptr;
    for (ceq* line = holder ? holder->child : box; line; line = holder ? line->next : nullptr) {
      apply_auto_style(line);
      ceqn::change_flags_deep(line, kCeqLaidOut | kCeqDrawn, false);
    }
    e.invalidate_upward(box);
  }
  e.relayout(e.root);
  e.update_current_attributes();
  e.update_caret_rect();
  e.remember_caret_x();
  typed_ = true;
  return true;
}

bool caction_paste::insert(const std::string& qvf, bool native, const std::string& read_notes) {
  ceqn_editor& e = *editor;
  if (qvf.size() < kPasteMinQvf) {
    qv::host().beep();
    return false;
  }
  ceq* level_box = e.block_mode ? e.sel_start_box : e.caret_box;
  if (!level_box) return false;
  ceqn_import_mgr reader;
  mybufferinputstream stream(qvf.data(), qvf.size());
  ceq* tree = reader.read_document(&stream, level_box->effective_size_level());
  if (!tree) return false;
  // An equation that reads as nothing changes nothing: the selection it
  // would have replaced stays.
  if (tree_is_empty(tree)) {
    delete_node_tree(tree);
    return false;
  }
  const bool caret_moves = e.block_mode && !e.is_real_selection();
  if (!replace_selection(tree)) return false;
  if (caret_moves) e.mark_changed();
  e.merge_colors(reader.colors, tree);
  if (!native) {
    if (tree->kind == kNodeMultibox) {
      for (ceq* line = tree->child; line; line = line->next) apply_auto_style(line);
    } else {
      apply_auto_style(tree);
    }
  }
  if (!e.insert_box_contents(tree, &range)) {
    delete_node_tree(tree);
    if (replaced) {
      replaced->undo();
      delete replaced;
      replaced = nullptr;
    }
    return false;
  }
  ceqn::change_flags_deep(e.root, kCeqNew | kCeqForce, true);
  ceqn::change_flags_deep(e.root, kCeqLaidOut | kCeqDrawn, false);
  e.mark_changed();
  e.relayout(e.root);
  e.update_caret_rect();
  e.remember_caret_x();
  state = kActionDone;
  // What the converter and the read left out (parts of another version)
  // is said once the paste is in place, in one message.
  notes_.clear();
  add_lines(notes_, read_notes);
  add_lines(notes_, reader.warnings_text());
  return true;
}

bool caction_paste::convert_typed_tex() {
  ceqn_editor& e = *editor;
  ceqn_ordered_selection o;
  if (!e.get_ordered_selection(&o)) return false;
  // The selected nodes line by line, from the first character on.
  std::string text;
  bool started = false;
  ceq* box = o.start_box;
  ceq* n = o.start_node ? o.start_node->next : (box ? box->child : nullptr);
  for (;;) {
    const bool last_box = box == o.end_box;
    for (; n; n = n->next) {
      if (n->kind == kNodeChar) {
        if (!started) {
          started = true;
          if (n->code != '$' || n->id == kCharSymbol) text += '$';
        }
        if (n->id == kCharSymbol) {
          const ceqn_symbol& s = ceqn_table::get_symbol(n->code);
          if (s.glyph == '+' || s.glyph == '-' || s.glyph == '=') text += static_cast<char>(s.glyph);
          else if (s.name) text += s.name;
        } else if (n->code >= 0 && n->code < 256) {
          text += static_cast<char>(n->code);
        }
      } else if (started && n->kind == kNodeSpace) {
        text += ' ';
      }
      if (last_box && n == o.end_node) break;
    }
    if (last_box || !box || !box->next) break;
    box = box->next;
    n = box->child;
  }
  if (!started) {
    qv::host().beep();
    return false;
  }
  if (text.back() != '$') text += '$';
  const paste_converters& c = paste_converter_table();
  std::string qvf;
  bool failed = false;
  if (latex_with_retry(c, text, &qvf, &failed, true, &e.keys))
    return insert(qvf, false, CMlWarning::GetInstance()->GetText());
  if (failed) report("TeX");
  CMlWarning::GetInstance()->Clear();
  if (c.plain_tex && c.plain_tex(e, text, &qvf)) return insert(qvf, false, CMlWarning::GetInstance()->GetText());
  qv::host().beep();
  return false;
}

void separate_at_nuls(std::string& text) {
  if (text.find('\0') == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  bool parted = false;
  for (const char c : text) {
    if (c == '\0') {
      parted = !out.empty();
      continue;
    }
    if (std::exchange(parted, false)) out += ' ';
    out += c;
  }
  text = std::move(out);
}

ImpExpOptionValues paste_options() { return t_plan_options ? *t_plan_options : qv::impexp_options().GetOptionValues(); }

pasted_text_plan plan_pasted_text(std::string text, const paste_converters& c, const ImpExpOptionValues& v,
                                  const std::string* utf8) {
  struct PlanOptions {
    const ImpExpOptionValues* was = t_plan_options;
    explicit PlanOptions(const ImpExpOptionValues& v) { t_plan_options = &v; }
    ~PlanOptions() { t_plan_options = was; }
  } plan_options(v);
  pasted_text_plan plan;
  using step = pasted_text_plan::step;
  // What a reader warned of is taken from the collector right after it
  // read: nothing an earlier conversion of this thread left there (a
  // Copy's writer, told already) is taken for it.
  CMlWarning::GetInstance()->Clear();
  separate_at_nuls(text);
  if (text.empty()) return plan;
  // What the LaTeX reader is given: the text with the characters the code
  // page lacks spelled as it reads them, where the text came as UTF-8 and
  // holds any; the text itself otherwise.
  // The speech reader is given its own spelling of those characters.
  // The AsciiMath reader takes UTF-8 itself: it is given the text as it came.
  std::string latex_text, speech_text, asciimath_text;
  if (utf8 && std::any_of(utf8->begin(), utf8->end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; })) {
    asciimath_text = *utf8;
    separate_at_nuls(asciimath_text);
    latex_text = LatexTextFromUtf8(asciimath_text);
    speech_text = SpeechTextFromUtf8(asciimath_text);
  }
  const auto for_latex = [&]() -> const std::string& { return latex_text.empty() ? text : latex_text; };
  if (text.size() == 1 && static_cast<signed char>(text[0]) <= 33) return plan;
  std::string qvf;
  auto report = [&plan](const char* source) {
    plan.reports.push_back(qv::format("Error while Importing %s!!\n%s from %s.", source,
                                      CMlError::GetInstance()->GetMessage().c_str(), kPastedText));
  };
  auto insert = [&plan, &qvf](bool native) {
    plan.what = step::insert;
    plan.qvf = std::move(qvf);
    plan.native = native;
    return std::move(plan);
  };
  // A converter's text, with what its reader warned of.
  auto converted = [&plan, &insert] {
    plan.warnings = CMlWarning::GetInstance()->GetText();
    return insert(false);
  };
  // A segment for the dialect's reader, which reads on the editor's
  // thread, with the converter's text of it for a segment it refuses.
  auto dialect_or_converted = [&](handed_dialect dialect) {
    plan.what = step::plain_tex_or_insert;
    plan.qvf = std::move(qvf);
    plan.warnings = CMlWarning::GetInstance()->GetText();
    plan.text = std::move(dialect.text);
    plan.handed_notes = std::move(dialect.notes);
    return std::move(plan);
  };
  // A block that holds more than a read takes ends the paste as its read
  // would; one that does not unpack is no block.
  auto block = [&](qvf_blob_read r, bool native) {
    if (r == qvf_blob_read::ok) return insert(native);
    return std::move(plan);
  };
  // A reader that refused the text (beyond what it takes: its nesting, its
  // elements, an XML page's expansion or an entity it would fetch) ends the
  // paste with its report: no other reader takes the text, nor is it typed,
  // which would make an equation of its own characters.
  auto refused = [&](const char* source, bool reported) {
    if (!CMlError::GetInstance()->IsRefusal()) return false;
    if (!reported) report(source);
    plan.what = step::refused;
    return true;
  };

  // MTEF equation data written as text.
  if (c.is_mtef && c.mtef && c.is_mtef(text)) {
    if (c.mtef(text, &qvf)) return converted();
    report("MTEF");
    if (refused("MTEF", true)) return plan;
  }
  bool skip_edmodo = false;
  // A wiki page's "<math>" around LaTeX (no MathML element inside).
  const size_t wiki = text.find("<math>");
  if (wiki != std::string::npos && !contains(text, "<m", wiki + 1)) {
    bool handed = false;
    std::string handed_text;
    const bool ok = c.latex && c.latex(for_latex(), &qvf, &handed, &handed_text);
    if (ok && !handed) return converted();
    if (!ok) report("Wiki equation");
    if (!ok && refused("Wiki equation", true)) return plan;
    skip_edmodo = true;
  }
  // A forum's "[math]...[/math]".
  const size_t forum = text.find("[math]");
  if (!skip_edmodo && forum != std::string::npos && !contains(text, "<m", forum + 1)) {
    const std::string& whole = for_latex();
    const size_t body = whole.find("[math]") + 6;
    const size_t end = whole.find("[/math", body);
    const std::string inner = whole.substr(body, end == std::string::npos ? std::string::npos : end - body);
    bool handed = false;
    std::string handed_text;
    const bool ok = c.latex && c.latex(inner, &qvf, &handed, &handed_text);
    if (ok && !handed) return converted();
    if (!ok) report("Edmodo equation");
    if (!ok && refused("Edmodo equation", true)) return plan;
  }
  // MathML, with the program's own annotation or a TeX one taken first.
  if (contains(text, "<math") || contains(text, "<m:math") || contains(text, "<mml:math")) {
    const size_t anno = text.find("\"Quillvane\"");
    const size_t own = anno == std::string::npos ? anno : text.find("QVF.", anno);
    if (v.MathMLImpQVFAnno && own != std::string::npos) {
      const qvf_blob_read r = unpack_block(std::string_view(text).substr(own), qvf);
      if (r != qvf_blob_read::bad) return block(r, true);
    }
    if (v.MathMLImpTexAnno) {
      const size_t a = text.find("<annotation");
      const size_t tex = a == std::string::npos ? a : text.find("TeX\"", a);
      const size_t gt = tex == std::string::npos ? tex : text.find('>', tex);
      const size_t close = gt == std::string::npos ? gt : text.find("</annotation", gt);
      if (close != std::string::npos) {
        bool failed = false;
        handed_dialect dialect;
        if (latex_with_retry(c, text.substr(gt + 1, close - gt - 1), &qvf, &failed, false, nullptr, &dialect))
          return dialect.text.empty() ? converted() : dialect_or_converted(std::move(dialect));
      }
    }
    // The page as it came where it came as UTF-8: its characters the code
    // page lacks are kept by the reader.
    if (c.mathml && c.mathml(asciimath_text.empty() ? AnsiToUtf8(text) : asciimath_text, &qvf)) return converted();
    report("MathML");
    if (refused("MathML", true)) return plan;
  }
  // LaTeX with the program's own data in a comment.
  const size_t own = text.find("QVF.");
  if (v.LaTeXImpQVFAnno && own != std::string::npos) {
    const qvf_blob_read r = unpack_block(std::string_view(text).substr(own), qvf);
    if (r != qvf_blob_read::bad) return block(r, false);
  }
  // QVF text itself.
  const size_t info = text.find("\\INFORMATION");
  const size_t content = info == std::string::npos ? info : text.find("\\CONTENT", info);
  if (content != std::string::npos && contains(text, "\\B", content)) {
    qvf = std::move(text);
    return insert(true);
  }

  // A text taken from a web address is its own: its characters were
  // written as their bytes.
  if (url_decode(text)) {
    latex_text.clear();
    speech_text.clear();
    asciimath_text.clear();
  }
  if (text.size() < kShortTextMax) {
    const std::string t = trimmed(text);
    if (t == "_" || t == "^" || starts_with(t, "http") || starts_with(t, "www") || starts_with(t, "ftp")) {
      plan.what = step::type;
      plan.text = std::move(text);
      return plan;
    }
  }
  std::replace(text.begin(), text.end(), '\xA1', '*');
  std::replace(latex_text.begin(), latex_text.end(), '\xA1', '*');
  std::replace(speech_text.begin(), speech_text.end(), '\xA1', '*');
  for (size_t at; (at = asciimath_text.find("\xC2\xA1")) != std::string::npos;) asciimath_text.replace(at, 2, "*");
  if (c.is_latex && !c.is_latex(text)) {
    const bool speech_first = has_speech_word(text);
    const auto& first = speech_first ? c.speech : c.asciimath;
    const auto& second = speech_first ? c.asciimath : c.speech;
    const char* const first_name = speech_first ? "Speech" : "AsciiMath";
    const char* const second_name = speech_first ? "AsciiMath" : "Speech";
    const std::string& for_asciimath = asciimath_text.empty() ? text : asciimath_text;
    const std::string& for_speech = speech_text.empty() ? text : speech_text;
    if (first && first(speech_first ? for_speech : for_asciimath, &qvf)) return converted();
    if (refused(first_name, false)) return plan;
    if (second && second(speech_first ? for_asciimath : for_speech, &qvf)) return converted();
    if (refused(second_name, false)) return plan;
  }
  bool failed = false;
  handed_dialect dialect;
  if (latex_with_retry(c, for_latex(), &qvf, &failed, false, nullptr, &dialect))
    return dialect.text.empty() ? converted() : dialect_or_converted(std::move(dialect));
  if (failed) report("LaTeX");
  if (failed && refused("LaTeX", true)) return plan;
  // What no reader took is read as plain TeX, then typed, by the editor.
  plan.what = step::plain_tex_or_type;
  plan.text = std::move(text);
  return plan;
}

bool caction_paste::apply_plan(pasted_text_plan plan) {
  for (const std::string& r : plan.reports) ShowMessageF("%s", r.c_str());
  using step = pasted_text_plan::step;
  switch (plan.what) {
    case step::nothing:
    case step::refused: return false;
    case step::insert: return insert(plan.qvf, plan.native, plan.warnings);
    case step::type: return type_text(plan.text);
    case step::plain_tex_or_type:
    case step::plain_tex_or_insert: break;
  }
  ceqn_editor& e = *editor;
  const paste_converters& c = paste_converter_table();
  std::string qvf;
  // What the dialect's reader warns of (a word it lacks, read as letters)
  // is told as a converter's warnings are.
  CMlWarning::GetInstance()->Clear();
  if (c.plain_tex && c.plain_tex(e, plan.text, &qvf)) {
    std::string notes = plan.handed_notes;
    add_lines(notes, CMlWarning::GetInstance()->GetText());
    return insert(qvf, false, notes);
  }
  if (plan.what == step::plain_tex_or_insert) {
    add_lines(plan.handed_notes, plan.warnings);
    return insert(plan.qvf, false, plan.handed_notes);
  }
  // Each typed character is a node of the equation: a text longer than an
  // equation may hold is refused, not typed into a tree the reader of the
  // saved file would refuse.
  if (static_cast<int64_t>(plan.text.size()) > qv::max_qvf_nodes()) {
    ShowMessageF("The pasted text cannot be typed in: it holds %zu characters, and an equation at most %lld.",
                 plan.text.size(), static_cast<long long>(qv::max_qvf_nodes()));
    return false;
  }
  return type_text(plan.text);
}

bool caction_paste::paste_text(std::string text, const std::string* utf8) {
  const ImpExpOptionValues v = qv::impexp_options().GetOptionValues();
  return apply_plan(plan_pasted_text(std::move(text), paste_converter_table(), v, utf8));
}

bool caction_paste::execute() {
  if (state != kActionNew || !editor || editor->is_object_selection()) return false;
  ceqn_editor& e = *editor;
  const ceqn_editor::paste_request& req = e.paste_modes;
  if (req.drop_qvf) return insert(*req.drop_qvf, false);
  if (req.planned) return apply_plan(std::move(*req.planned));
  if (req.convert_tex && e.block_mode) return convert_typed_tex();
  // A dropped file's text is what the user moved: nothing left on the
  // clipboard (a character, our own data, an object, a picture) replaces it.
  if (req.drop_text) return paste_text(*req.drop_text, req.drop_utf8);

  qv::Clipboard& cb = qv::clipboard();
  // The text as UTF-8 where the clipboard gives it so, and its code page's
  // form: the readers are given the characters the page lacks.
  std::string text, utf8;
  const bool has_utf8 = cb.get(qv::kClipTextUtf8, utf8);
  if (has_utf8) text = qv::utf8_to_narrow(utf8);
  const bool has_text = has_utf8 || cb.get(qv::kClipText, text);
  if (has_text) {
    separate_at_nuls(text);
    separate_at_nuls(utf8);
    if (req.as_text) {
      if (text.size() > kPasteAsTextMax) {
        qv::host().message_box(
            "Can not Paste as Text. Text is too long.\nPlease try again with 500 bytes or shorter text.", "",
            qv::MB_OK);
        return false;
      }
      return type_text(text);
    }
    if (text.size() == 1) return type_text(text);
  }
  std::string data;
  if (cb.get(qv::kClipNative, data)) {
    // Everything up to the closing NUL (or the end of the block).
    const size_t nul = data.find('\0');
    if (nul != std::string::npos) data.resize(nul);
    return insert(data, true);
  }
  // Another program's equation object.
  const paste_converters& c = paste_converter_table();
  if (c.object && cb.has(qv::kClipObjectDescriptor) &&
      (cb.has(qv::kClipEmbeddedObject) || cb.has(qv::kClipEmbedSource))) {
    std::string qvf;
    // The translator may convert the object's data: what its reader warned
    // of is told with the paste (and nothing an earlier conversion left).
    CMlWarning::GetInstance()->Clear();
    if (c.object(cb, &qvf)) return insert(qvf, false, CMlWarning::GetInstance()->GetText());
  }
  if (cb.get(qv::kClipMetafilePict, data) && data.size() > kMetafileMinBytes) {
    const size_t at = data.find("\\INFORMATION");
    if (at != std::string::npos) {
      const size_t nul = data.find('\0', at);
      return insert(data.substr(at, nul == std::string::npos ? std::string::npos : nul - at), true);
    }
  }
  if (cb.get(qv::kClipPng, data) || cb.get(qv::kClipPngMime, data)) {
    const size_t tag = data.find(kPngChunkTag);
    if (tag != std::string::npos && tag >= 4) {
      const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + tag - 4;
      const uint32_t length = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
      const size_t start = tag + 4 + kPngKeywordBytes;
      // The chunk's own length, but never past the end of the data.
      if (length >= kPngKeywordBytes && length - kPngKeywordBytes >= kPngMinBlock && start <= data.size()) {
        const size_t n = std::min<size_t>(length - kPngKeywordBytes, data.size() - start);
        std::string qvf;
        const qvf_blob_read r = unpack_block(std::string_view(data).substr(start, n), qvf);
        if (r != qvf_blob_read::bad) return r == qvf_blob_read::ok && insert(qvf, true);
      }
    }
  }
  if (!has_text) return false;
  return paste_text(text, has_utf8 ? &utf8 : nullptr);
}

namespace {
clipboard_text_paste& text_paste_starter() {
  static clipboard_text_paste start;
  return start;
}
}  // namespace

void set_clipboard_text_paste(clipboard_text_paste start) { text_paste_starter() = std::move(start); }

bool ceqn_editor::paste() {
  const paste_request& req = paste_modes;
  const bool from_clipboard =
      !req.drop_text && !req.drop_qvf && !req.planned && !(req.convert_tex && block_mode) && !is_object_selection();
  if (from_clipboard && text_paste_starter() && text_paste_starter()(*this, req.as_text)) return true;
  const insertion_start start = begin_insertion();
  auto* action = new caction_paste(this);
  const bool ok = action->execute();
  if (!ok || action->state != kActionDone) {
    // A paste that typed its text recorded the typing instead.
    delete action;
    return ok;
  }
  if (refuse_too_deep(action, start)) return false;
  const std::string notes = std::move(action->notes_);
  action_mgr.clear_redo();
  action_mgr.merge = 0;
  if (!action_mgr.push_undo(action)) delete action;
  tell_notes(notes);
  return true;
}

namespace {
const qv::ProcessStateReset kReset(qv::StateLayer::Editor, "paste's converter table", reset_paste_converters);
}  // namespace
