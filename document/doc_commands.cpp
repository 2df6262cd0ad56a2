// The document's Style, Size, Format, Edit and View commands with their
// update rules, the operations the main window's boxes and the format
// dialogs call, and the table of dialogs the commands open.
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "document/doc.h"
#include "document/doc_dialogs.h"
#include "document/doc_rules.h"
#include "document/view.h"
#include "editor/adjust_actions.h"
#include "editor/format_actions.h"
#include "platform/filenames.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/profile.h"
#include "platform/qvflimits.h"
#include "platform/safefile.h"

#include <map>

using namespace qv;

namespace qv {

namespace {
// The message text in two pieces joined by the compiler.
const char* const kStyleSetFileText = "The " "specified StyleSet file is not found or invalid.";
}  // namespace

std::string StyleSetFileMessage(const std::string& path) {
  return format("%s\n\n   %s   \n", kStyleSetFileText, FileNameForMessage(path).c_str());
}

namespace {
// The table is a static inside a function, so it is built on first use and is ready even for a
// registration that runs during static initialisation.
std::map<int, DialogOpener>& dialog_table() {
  static std::map<int, DialogOpener> table;
  return table;
}
}  // namespace

// An empty opener removes the command's dialog, which greys the commands bound through
// bind_dialog. Any other opener takes the place of an earlier one.
void register_command_dialog(int command, DialogOpener open) {
  if (!open) dialog_table().erase(command);
  else dialog_table()[command] = std::move(open);
}

// The pointer leads into the table itself. It is good only until the command is registered again
// or removed, so callers test it or copy from it and do not keep it.
const DialogOpener* command_dialog(int command) {
  auto it = dialog_table().find(command);
  return it == dialog_table().end() ? nullptr : &it->second;
}

// False has two meanings here: no dialog is registered, or the opener itself returned false. The
// request carries data both ways, since the caller fills in the opening values and reads the
// choices from the same object afterwards.
bool open_command_dialog(CQuillvaneDoc& doc, int command, DialogRequest& request) {
  const DialogOpener* open = command_dialog(command);
  if (!open) return false;
  request.command = command;
  // A copy: the dialog may register again while it runs.
  const DialogOpener run = *open;
  return run(doc, request);
}

}  // namespace qv

namespace {

// A style set shorter than this is refused.
constexpr size_t kMinStyleSetBytes = 1500;
// The limit holds in both directions and is itself allowed: steps -10 and 10 are accepted, -11 and
// 11 are not.
constexpr int kFenceStepLimit = 10;

void select_first_message() { host().message_box(kSelectFirstMessage, "", MB_OK); }

void hide_caret(CQuillvaneDoc& d) {
  if (d.view) d.view->HideCaret();
}

void scroll_refresh(CQuillvaneDoc& d) {
  d.scroll_caret_into_view();
  d.OnRefresh();
}

// The tail of the alignments that draw without a relayout of their own.
void inline_tail(CQuillvaneDoc& d) {
  // Without a view there is nothing to scroll or paint. The caret is scrolled into view before the
  // paint, and the scroll bars are synchronised last, so that they match the position just
  // painted.
  if (!d.view) return;
  d.scroll_caret_into_view();
  d.view->RenderAndPaint(false);
  d.view->SyncScrollBars();
}

// The cur_ fields are a stored picture of the attributes at the caret or selection. Code that
// reads cur_mask, cur_style, cur_style_bits and the like calls this first, or it would act on
// values from an earlier position.
void fresh_attributes(CQuillvaneDoc& d) { d.update_current_attributes(); }

using Rule = std::function<void(CQuillvaneDoc&, CmdUI&)>;
using Run = std::function<void(CQuillvaneDoc&)>;

// A command bound before (a dialog's presenter that binds the whole
// command) keeps its binding.
void bind(int id, Rule rule, Run run) {
  if (document_command(id)) return;
  bind_document_command(id, DocumentCommand{std::move(rule), std::move(run)});
}

// A command that opens a dialog: grey while no dialog is registered for it,
// otherwise its own rule decides.
void bind_dialog(int id, Rule rule, Run run) {
  // The dialog table is asked at each update and each run, not while binding, so a dialog
  // registered later enables its command without a new binding. An empty rule leaves the state of
  // the row as it came in.
  bind(
      id,
      [id, rule](CQuillvaneDoc& d, CmdUI& ui) {
        if (!command_dialog(id)) {
          ui.enabled = false;
          return;
        }
        if (rule) rule(d, ui);
      },
      [id, run](CQuillvaneDoc& d) {
        if (command_dialog(id)) run(d);
      });
}

const Rule kSelectionRule = [](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = d.block_mode != 0; };

// ---- Style -------------------------------------------------------------

void bind_styles() {
  struct StyleCommand {
    int id;
    int style;
  };
  // The second number is the style code that cur_style is compared with and set_style receives.
  // The codes have gaps, so they are written out and not derived from the position in the table.
  static const StyleCommand kStyles[] = {
      {ID_STYLE_MATH, 0},   {ID_STYLE_FUNCTION, 1}, {ID_STYLE_VARIABLE, 2}, {ID_STYLE_VECTOR, 5},
      {ID_STYLE_NUMBER, 6}, {ID_STYLE_TEXT, 7},     {ID_STYLE_USER1, 8},    {ID_STYLE_USER2, 9},
      {ID_STYLE_FERMAT, 33}, {ID_STYLE_FERMAT + 1, 34}, {ID_STYLE_FERMAT + 2, 35}, {ID_STYLE_FERMAT + 3, 36},
      {ID_STYLE_FERMAT + 4, 37},
  };
  for (const StyleCommand& s : kStyles) {
    const int style = s.style;
    bind(
        s.id,
        [style](CQuillvaneDoc& d, CmdUI& ui) {
          fresh_attributes(d);
          // The mask bit guards the value: while kAttributesStyle is clear, no style row is
          // ticked, even if cur_style happens to hold a matching number.
          ui.checked = (d.cur_mask & kAttributesStyle) && d.cur_style == style;
        },
        [style](CQuillvaneDoc& d) {
          // Code 0 is not handed to set_style. It has its own operation, which the other twelve
          // rows never reach.
          if (style == 0) d.apply_math_default_style();
          else d.set_style(style);
          d.OnRefresh();
        });
  }
  // The rule keeps this row grey. The beep answers the number when it is run all the same.
  bind(ID_STYLE_NONE, [](CQuillvaneDoc&, CmdUI& ui) { ui.enabled = false; },
       [](CQuillvaneDoc& d) {
         host().beep();
         d.OnRefresh();
       });

  // Refreshing and reading are joined in one helper, so that the four face rows cannot test bits
  // left from an earlier selection.
  auto bits_of = [](CQuillvaneDoc& d) {
    fresh_attributes(d);
    return d.cur_style_bits;
  };
  // The two values are separate bits: 0 is plain, 1 bold, 2 italic and 3 both.
  constexpr int32_t kBold = 1, kItalic = 2;
  bind(
      ID_BOLD,
      [bits_of](CQuillvaneDoc& d, CmdUI& ui) {
        ui.enabled = d.block_mode != 0;
        ui.checked = (bits_of(d) & kBold) != 0;
      },
      [bits_of](CQuillvaneDoc& d) {
        // The second argument switches the named bit on or off and leaves the other alone. With
        // bits 3, Bold passes 0 for bit 1 and italic stays, which gives 2.
        d.set_face_bits(kBold, (bits_of(d) & kBold) ? 0 : 1);
        scroll_refresh(d);
      });
  bind(
      ID_ITALIC,
      [bits_of](CQuillvaneDoc& d, CmdUI& ui) {
        ui.enabled = d.block_mode != 0;
        ui.checked = (bits_of(d) & kItalic) != 0;
      },
      [bits_of](CQuillvaneDoc& d) {
        d.set_face_bits(kItalic, (bits_of(d) & kItalic) ? 0 : 1);
        scroll_refresh(d);
      });
  bind(
      ID_BOLD_ITALIC,
      [bits_of](CQuillvaneDoc& d, CmdUI& ui) {
        ui.enabled = d.block_mode != 0;
        ui.checked = (bits_of(d) & (kBold | kItalic)) == (kBold | kItalic);
      },
      [bits_of](CQuillvaneDoc& d) {
        // Both bits go the same way, and they are cleared only when both are set. Bits 1 give v =
        // 1, so italic joins bold; bits 3 give v = 0, so both go.
        const int32_t v = (bits_of(d) & (kBold | kItalic)) == (kBold | kItalic) ? 0 : 1;
        // Italic is tried only when the bold call succeeded, so a refusal is not met a second
        // time.
        if (d.set_face_bits(kBold, v)) d.set_face_bits(kItalic, v);
        scroll_refresh(d);
      });
  bind(
      ID_PLAIN,
      [bits_of](CQuillvaneDoc& d, CmdUI& ui) {
        ui.enabled = d.block_mode != 0;
        ui.checked = (bits_of(d) & (kBold | kItalic)) == 0;
      },
      [](CQuillvaneDoc& d) {
        d.set_face_bits(kBold, 0);
        // Without a selection the message has been shown once: nothing more.
        if (!d.block_mode) return;
        d.set_face_bits(kItalic, 0);
        scroll_refresh(d);
      });

  struct AutoStyle {
    int id;
    int AppSettings::*field;
    const char* key;
  };
  // The pointer to a member lets one pair of functions serve three settings. The text beside it is
  // the key under which the setting is kept in the profile, so changing it would lose the stored
  // choice.
  static const AutoStyle kAuto[] = {
      {ID_AUTO_FUNCTION, &AppSettings::autostyle_function, "AutoStyle_Function"},
      {ID_AUTO_VARIABLE, &AppSettings::autostyle_variable, "AutoStyle_Variable"},
      {ID_AUTO_NUMBER, &AppSettings::autostyle_number, "AutoStyle_Number"},
  };
  for (const AutoStyle& a : kAuto) {
    const auto field = a.field;
    const char* key = a.key;
    bind(
        a.id, [field](CQuillvaneDoc&, CmdUI& ui) { ui.checked = app_settings().*field == 1; },
        [field, key](CQuillvaneDoc&) {
          // Only 1 counts as on, in the rule as well as here. A stored 2 therefore shows no tick,
          // and the next use turns it into 1.
          int& v = app_settings().*field;
          v = v == 1 ? 0 : 1;
          profile().write_int(kAppSection, key, v);
        });
  }

  bind_dialog(ID_FONT, nullptr, [](CQuillvaneDoc& d) {
    fresh_attributes(d);
    DialogRequest r;
    // The face may hold no buffer at all, so a null data() is turned into an empty string before a
    // std::string is built from it.
    r.font.face = d.cur_face.data() ? std::string(d.cur_face.data(), d.cur_face.length()) : std::string();
    r.font.bits = static_cast<int32_t>(d.cur_style_bits & 3);
    r.font.point_size = d.cur_point_size;
    // The mask tells the dialog which of face, size and style bits it can take as valid for the
    // whole selection.
    r.font_common = d.cur_mask & (kAttributesFace | kAttributesPointSize | kAttributesStyleBits);
    // The dialog commands share this protocol: a false result means there is no choice to act on,
    // and r.applied means the dialog has already changed the equation. Only an accepted, unapplied
    // choice is carried out here, and for the font at least one of its three parts must have been
    // chosen as well.
    if (open_command_dialog(d, ID_FONT, r) && !r.applied &&
        (r.font.apply_face || r.font.apply_bits || r.font.apply_size)) {
      font_choice c = r.font;
      // Chosen bits are added to each node's own; none chosen clears both.
      c.bits_on = 1;
      c.size_mode = kSizeSet;
      d.apply_font(c);
    }
    d.OnRefresh();
  });

  struct Sheet {
    int id;
    int page;
  };
  // The three sheets share one request and differ only in the page number it carries. The page
  // does not follow the order of the rows: sizes are 2 and spacing is 0.
  static const Sheet kSheets[] = {{ID_DEFINE_STYLE, 1}, {ID_DEFINE_SIZE, 2}, {ID_DEFINE_SPACING, 0}};
  for (const Sheet& s : kSheets) {
    const int id = s.id, page = s.page;
    bind_dialog(id, nullptr, [id, page](CQuillvaneDoc& d) {
      DialogRequest r;
      r.page = page;
      open_command_dialog(d, id, r);
    });
  }
  for (int id : {ID_PREFERENCES, ID_STYLESET, ID_SIZE_UNIT})
    bind_dialog(id, nullptr, [id](CQuillvaneDoc& d) {
      DialogRequest r;
      open_command_dialog(d, id, r);
    });
}

// ---- Size --------------------------------------------------------------

void bind_sizes() {
  struct Level {
    int id;
    int level;
    bool full_refresh;
  };
  // The last field picks the tail after set_size_level: true runs OnRefresh, false runs the
  // shorter IncrementalRepaint.
  static const Level kLevels[] = {
      {ID_SIZE_FULL, 0, true},       {ID_SIZE_SUB, 1, false},  {ID_SIZE_SUBSUB, 2, false},
      {ID_SIZE_SYMBOL, 3, false},    {ID_SIZE_SUBSYMBOL, 4, false}, {ID_SIZE_USER1, 5, true},
      {ID_SIZE_USER2, 6, true},      {ID_SIZE_LEVEL7, 7, true},
  };
  for (const Level& l : kLevels) {
    const int level = l.level;
    const bool full = l.full_refresh;
    bind(
        l.id,
        [level](CQuillvaneDoc& d, CmdUI& ui) {
          fresh_attributes(d);
          ui.checked = (d.cur_mask & kAttributesSizeLevel) && d.cur_size_level == level;
        },
        [level, full](CQuillvaneDoc& d) {
          d.set_size_level(level);
          if (full) d.OnRefresh();
          else d.IncrementalRepaint();
        });
  }

  // The commands are numbered without gaps from ID_SIZE_6, and i is the index of the size as well.
  // Ids and size table must therefore keep the same order.
  for (int i = 0; i < kFixedSizes; ++i) {
    bind(
        ID_SIZE_6 + i,
        [i](CQuillvaneDoc& d, CmdUI& ui) {
          fresh_attributes(d);
          ui.text = fixed_size_text(i, d.size_unit);
          ui.checked = d.cur_point_size == fixed_size_points(i, d.size_unit);
        },
        [i](CQuillvaneDoc& d) {
          // The rule ticks and labels these rows but does not grey them without a selection, so
          // the test and its message have to be here.
          if (!d.block_mode) {
            select_first_message();
            return;
          }
          d.ApplyFontSize(fixed_size_points(i, d.size_unit), false);
          d.UpdateFrameBars();
        });
  }

  // The position in this array, not the command id, is what size_step_points and size_step_text
  // receive. Reordering the array would give the rows each other's steps.
  const int kSteps[] = {ID_SIZE_PLUS_1, ID_SIZE_PLUS_01, ID_SIZE_MINUS_1, ID_SIZE_MINUS_01};
  for (int step = 0; step < 4; ++step) {
    // Rule and run both ask this helper, so they apply the same limit. Without a selection, or
    // when get_selection_font_size gives no size, the step is judged against 0.
    auto allowed = [step](CQuillvaneDoc& d) {
      float common = 0;
      if (!d.block_mode || !d.get_selection_font_size(&common)) common = 0;
      return size_step_allowed(common, size_step_points(step, d.size_unit));
    };
    bind(
        kSteps[step],
        [step, allowed](CQuillvaneDoc& d, CmdUI& ui) {
          ui.enabled = d.block_mode != 0 && allowed(d);
          ui.text = size_step_text(step, d.size_unit);
        },
        [step, allowed](CQuillvaneDoc& d) {
          if (!allowed(d)) return;
          d.ApplyFontSize(size_step_points(step, d.size_unit), true);
          d.UpdateFrameBars();
        });
  }

  bind_dialog(ID_OTHER_SIZE, nullptr, [](CQuillvaneDoc& d) {
    if (!d.block_mode) {
      select_first_message();
      return;
    }
    fresh_attributes(d);
    DialogRequest r;
    r.points = d.cur_point_size;
    if (!open_command_dialog(d, ID_OTHER_SIZE, r)) return;
    // When the dialog has applied the size itself, only the repaint and the displays remain to be
    // done. Otherwise the size is applied here, and a failed apply_font ends the command without a
    // repaint.
    if (!r.applied) {
      font_choice c;
      c.point_size = r.points;
      c.apply_size = true;
      c.size_mode = kSizeSet;
      if (!d.apply_font(c)) return;
    }
    d.IncrementalRepaint();
    d.UpdateFrameBars();
  });
}

// ---- Format ------------------------------------------------------------

void bind_alignments() {
  struct LineAlign {
    int id;
    int which, horizontal, vertical;
    enum { Inline, HideRefresh, Refresh } tail;
  };
  // The first number after the id chooses the direction, 1 for horizontal and 2 for vertical; the
  // other two are the horizontal and the vertical code. Only the code of the chosen direction is
  // compared for the tick, so ID_ALIGN_TOP with 2, 0, 1 is ticked when cur_valign is 1.
  static const LineAlign kAligns[] = {
      {ID_ALIGN_LEFT, 1, 0, 0, LineAlign::Inline},
      {ID_ALIGN_CENTER, 1, 1, 0, LineAlign::Inline},
      {ID_ALIGN_RIGHT, 1, 2, 0, LineAlign::HideRefresh},
      {ID_ALIGN_AT_RELATION, 1, 3, 0, LineAlign::HideRefresh},
      {ID_ALIGN_ALL_AT_RELATION, 1, 4, 0, LineAlign::HideRefresh},
      {ID_ALIGN_AT_PERIOD, 1, 5, 0, LineAlign::HideRefresh},
      {ID_ALIGN_AT_COMMA, 1, 6, 0, LineAlign::HideRefresh},
      {ID_ALIGN_TOP, 2, 0, 1, LineAlign::Refresh},
      {ID_ALIGN_BASE, 2, 0, 0, LineAlign::Refresh},
      {ID_ALIGN_BOTTOM, 2, 0, 2, LineAlign::Inline},
  };
  for (const LineAlign& a : kAligns) {
    const LineAlign la = a;
    bind(
        a.id,
        [la](CQuillvaneDoc& d, CmdUI& ui) {
          fresh_attributes(d);
          const bool vertical = la.which == 2;
          // Each direction has its own place where it applies: the vertical rows need a matrix
          // column around the caret, the horizontal ones need lines.
          ui.enabled = vertical ? caret_in_matrix_column(d) : caret_in_lines(d);
          const int current = vertical ? d.cur_valign : d.cur_halign;
          ui.checked = (d.cur_mask & kAttributesAlignment) && current == (vertical ? la.vertical : la.horizontal);
        },
        [la](CQuillvaneDoc& d) {
          // Top and Base still change the alignment when the document has no view. The other rows
          // do nothing then.
          if (la.tail != LineAlign::Refresh && !d.view) return;
          hide_caret(d);
          d.set_alignment(la.which, la.horizontal, la.vertical);
          if (la.tail == LineAlign::Inline) inline_tail(d);
          else d.OnRefresh();
        });
  }

  // Fence alignment: the dialog and the cycle.
  auto fence_rule = [](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = !d.block_mode && fence_target(d); };
  bind_dialog(ID_FENCE_ALIGN, fence_rule, [](CQuillvaneDoc& d) {
    ceq* t = fence_target(d);
    if (d.block_mode || !t) return;
    DialogRequest r;
    r.target = t;
    // The dialog opens on the present alignment and leaves the choice in the same field. The caret
    // is hidden only once there is a choice to carry out.
    r.value = align_first(t);
    if (!open_command_dialog(d, ID_FENCE_ALIGN, r) || r.applied || !d.view) return;
    hide_caret(d);
    d.set_fence_align(r.value);
    d.OnRefresh();
  });
  bind(ID_FENCE_ALIGN_CYCLE, fence_rule, [](CQuillvaneDoc& d) {
    ceq* t = fence_target(d);
    if (d.block_mode || !t) return;
    // The next alignment is worked out from the one stored in the template, so the cycle needs no
    // memory of its own and goes on correctly after the dialog or another command changed it.
    d.set_fence_align(next_fence_alignment(align_first(t)));
    d.OnRefresh();
  });

  // Fence height: the dialog, the two steps and the reset.
  auto height_rule = [](int id) {
    // This builds a rule for one of the four height commands, which differ only in the id they
    // keep.
    return [id](CQuillvaneDoc& d, CmdUI& ui) {
      ceq* t = d.block_mode ? nullptr : fence_target(d);
      const int step = align_third(t);
      // The text is set before the target is tested, so that the reset row gets its wording even
      // when it ends up grey.
      if (id == ID_FENCE_HEIGHT_RESET) ui.text = fence_height_reset_text(step);
      if (!t) {
        ui.enabled = false;
        return;
      }
      // A step that would leave the range is greyed: at 10 only Up is off among the three steps,
      // at -10 only Down, and at 0 only the reset. The dialog's own row needs nothing but a
      // target.
      switch (id) {
        case ID_FENCE_HEIGHT_UP: ui.enabled = step < kFenceStepLimit; break;
        case ID_FENCE_HEIGHT_DOWN: ui.enabled = step > -kFenceStepLimit; break;
        case ID_FENCE_HEIGHT_RESET: ui.enabled = step != 0; break;
        default: ui.enabled = true; break;
      }
    };
  };
  bind_dialog(ID_FENCE_HEIGHT, height_rule(ID_FENCE_HEIGHT), [](CQuillvaneDoc& d) {
    ceq* t = fence_target(d);
    if (!t || !d.view) return;
    hide_caret(d);
    DialogRequest r;
    r.target = t;
    r.value = align_third(t);
    // The result is not used, because the dialog changes the height through AdjustFenceHeight
    // while it is open. The refresh follows after a cancel too, since the caret was hidden before
    // the dialog opened.
    open_command_dialog(d, ID_FENCE_HEIGHT, r);
    d.OnRefresh();
  });
  for (int id : {ID_FENCE_HEIGHT_UP, ID_FENCE_HEIGHT_DOWN, ID_FENCE_HEIGHT_RESET}) {
    bind(id, height_rule(id), [id](CQuillvaneDoc& d) {
      ceq* t = d.block_mode ? nullptr : fence_target(d);
      if (!t) return;
      const int step = align_third(t);
      // From 9, Up gives 10, which passes; from 10 it gives 11, which the next line refuses. The
      // reset is simply step 0, so it uses the same path.
      const int next = id == ID_FENCE_HEIGHT_UP ? step + 1 : id == ID_FENCE_HEIGHT_DOWN ? step - 1 : 0;
      if (next < -kFenceStepLimit || next > kFenceStepLimit) return;
      hide_caret(d);
      d.set_fence_height(t, next);
      d.OnRefresh();
    });
  }

  bind_dialog(
      ID_CHANGE_FENCE_TYPE, [](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = !d.block_mode && fence_type_target(d); },
      [](CQuillvaneDoc& d) {
        ceq* t = fence_type_target(d);
        if (d.block_mode || !t || !d.view) return;
        hide_caret(d);
        DialogRequest r;
        r.target = t;
        if (!open_command_dialog(d, ID_CHANGE_FENCE_TYPE, r)) return;
        // The new pair is set only when the dialog has not done so, but the refresh below runs in
        // both cases.
        if (!r.applied) d.change_fence_type(r.left, r.right);
        d.OnRefresh();
      });

  // Template alignment.
  auto template_rule = [](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = !d.block_mode && template_align_target(d); };
  bind_dialog(ID_TEMPLATE_ALIGN, template_rule, [](CQuillvaneDoc& d) {
    ceq* t = template_align_target(d);
    if (d.block_mode || !t) return;
    DialogRequest r;
    r.target = t;
    // A template keeps three alignment values, and each family of commands uses its own. Fences
    // take the first for alignment and the third for height, scripts the first and the third, and
    // templates and limits the second.
    r.value = align_second(t);
    if (!open_command_dialog(d, ID_TEMPLATE_ALIGN, r) || r.applied || !d.view) return;
    hide_caret(d);
    d.set_root_align(r.value);
    d.OnRefresh();
  });
  bind(ID_TEMPLATE_ALIGN_CYCLE, template_rule, [](CQuillvaneDoc& d) {
    ceq* t = template_align_target(d);
    if (d.block_mode || !t) return;
    d.set_root_align(next_template_alignment(align_second(t)));
    d.OnRefresh();
  });

  // Script alignment.
  auto script_rule = [](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = !d.block_mode && script_target(d); };
  bind_dialog(ID_SCRIPT_ALIGN, script_rule, [](CQuillvaneDoc& d) {
    ceq* t = script_target(d);
    if (d.block_mode || !t) return;
    // The dialog's mode depends on cur_size_level, so the attributes must be refreshed before the
    // request is filled.
    fresh_attributes(d);
    DialogRequest r;
    r.target = t;
    r.mode = script_dialog_mode(d.cur_size_level);
    r.value = align_first(t);
    r.second = align_third(t);
    if (open_command_dialog(d, ID_SCRIPT_ALIGN, r) && !r.applied) d.set_script_align(r.value, r.second);
    d.OnRefresh();
  });
  bind(ID_SCRIPT_ALIGN_CYCLE, script_rule, [](CQuillvaneDoc& d) {
    ceq* t = script_target(d);
    if (d.block_mode || !t) return;
    // Only the first value moves on. The third is passed back as it stands, because
    // set_script_align writes both and would otherwise lose it.
    d.set_script_align(next_script_alignment(align_first(t)), align_third(t));
    d.OnRefresh();
  });

  // Limit placement.
  auto limit_rule = [](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = !d.block_mode && largeop_target(d); };
  bind_dialog(ID_LIMIT_PLACEMENT, limit_rule, [](CQuillvaneDoc& d) {
    ceq* t = largeop_target(d);
    if (d.block_mode || !t) return;
    DialogRequest r;
    r.target = t;
    // The opening placement is kept because the dialog may change the template through
    // ApplyLargeOpAlignment while it is open. If the user cancels, this value is set again below
    // and undoes the preview.
    const int opening = align_second(t);
    r.value = opening;
    const bool ok = open_command_dialog(d, ID_LIMIT_PLACEMENT, r);
    if (r.applied || !d.view) return;
    hide_caret(d);
    d.set_largeop_align(ok ? r.value : opening);
    d.OnRefresh();
  });
  bind(ID_LIMIT_PLACEMENT_CYCLE, limit_rule, [](CQuillvaneDoc& d) {
    ceq* t = largeop_target(d);
    if (d.block_mode || !t) return;
    d.set_largeop_align(next_limit_placement(align_second(t)));
    d.OnRefresh();
  });

  // Integral height and limit position.
  bind(
      ID_CHANGE_INTEGRAL_HEIGHT,
      [](CQuillvaneDoc& d, CmdUI& ui) {
        ceq* t = d.block_mode ? nullptr : integral_target(d);
        ui.enabled = t != nullptr;
        const std::string text = integral_height_text(t);
        // An empty text means there is no wording for this target, and the row then keeps the text
        // it has.
        if (!text.empty()) ui.text = text;
      },
      [](CQuillvaneDoc& d) {
        d.change_integral_height();
        d.OnRefresh();
      });
  bind(
      ID_CHANGE_LIMIT_POSITION,
      [](CQuillvaneDoc& d, CmdUI& ui) {
        ceq* t = d.block_mode ? nullptr : limit_target(d);
        ui.enabled = t != nullptr;
        // The wording depends on the template, so it is asked for only when there is one; a grey
        // row keeps its text.
        if (t) ui.text = limit_position_text(t);
      },
      [](CQuillvaneDoc& d) {
        d.change_limit_position();
        d.OnRefresh();
      });
}

void bind_lines_and_matrices() {
  // Rules between lines: "above" is stored on the previous line, "below"
  // on this one.
  struct LineRule {
    int id;
    bool below;
    int code;  // -1: add or delete
  };
  static const LineRule kRules[] = {
      {ID_LINE_ABOVE, false, -1}, {ID_LINE_ABOVE_THIS, false, kRuleLineWide}, {ID_LINE_ABOVE_MAX, false, kRuleWidest},
      {ID_LINE_BELOW, true, -1},  {ID_LINE_BELOW_THIS, true, kRuleLineWide},  {ID_LINE_BELOW_MAX, true, kRuleWidest},
  };
  for (const LineRule& lr : kRules) {
    const LineRule r = lr;
    auto rule_line = [r](CQuillvaneDoc& d) -> ceq* {
      // The result is the line that stores the rule, or null when there is no such place. The
      // first line has no previous line and the last has no next box, so Above is grey on the one
      // and Below on the other.
      ceq* line = caret_line_in_multibox(d);
      if (!line) return nullptr;
      ceq* holder = r.below ? (line->next && line->next->kind == kNodeBox ? line : nullptr) : line->prev;
      return holder && holder->kind == kNodeBox ? holder : nullptr;
    };
    bind(
        r.id,
        [r, rule_line](CQuillvaneDoc& d, CmdUI& ui) {
          ceq* holder = rule_line(d);
          const int32_t kind = holder ? line_rule_kind(holder) : kRuleNone;
          ui.enabled = holder != nullptr;
          // The rows with code -1 switch between adding and deleting and show that in their text.
          // The rows with a fixed code keep their text and carry a tick when the stored rule has
          // that code.
          if (r.code < 0) {
            const char* add = r.below ? "Add Line Below" : "Add Line Above";
            const char* del = r.below ? "Delete Line Below" : "Delete Line Above";
            ui.text = kind != kRuleNone ? del : add;
          } else {
            ui.checked = kind == r.code;
          }
        },
        [r, rule_line](CQuillvaneDoc& d) {
          ceq* holder = rule_line(d);
          if (!holder) return;
          // The add or delete form is told only the side and works from the caret. The fixed forms
          // write their code on the line found above.
          if (r.code < 0) d.add_line_rule(r.below);
          else d.set_box_line(holder, r.code);
          d.OnRefresh();
        });
  }

  bind_dialog(
      ID_LINE_SPACING, [](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = d.caret_box && d.caret_box->kind == kNodeBox; },
      [](CQuillvaneDoc& d) {
        if (!d.view) return;
        hide_caret(d);
        DialogRequest r;
        // Nothing is read back from the request: the dialog sets the spacing through
        // SetCurrentLineSpacing while it is open, and the refresh afterwards covers a cancel as
        // well.
        open_command_dialog(d, ID_LINE_SPACING, r);
        d.OnRefresh();
      });

  bind(
      ID_ADD_MATRIX, [](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = !d.block_mode; },
      [](CQuillvaneDoc& d) {
        constexpr int32_t kMatrixPalette = 13, kMatrixAskSize = 11;
        d.insert_template(kMatrixPalette, kMatrixAskSize);
        d.OnRefresh();
      });
  bind_dialog(
      ID_CHANGE_MATRIX, [](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = !d.block_mode && matrix_target(d); },
      [](CQuillvaneDoc& d) {
        ceq* m = matrix_target(d);
        if (d.block_mode || !m) return;
        DialogRequest r;
        r.target = m;
        constexpr int32_t kPresetCount = 4;
        // The request opens with 4 rows and 4 columns, whatever the size of the matrix. The matrix
        // itself goes along as the target.
        r.matrix.rows = r.matrix.columns = kPresetCount;
        if (open_command_dialog(d, ID_CHANGE_MATRIX, r) && !r.applied) d.matrix_change(m, &r.matrix);
        d.OnRefresh();
      });

  struct MatrixEdit {
    int id;
    int kind;    // 1 row, 2 column
    int before;  // -1: delete
  };
  // The last number is 1 to insert before the caret's row or column, 0 to insert after it and -1
  // to delete. Column Left is thus matrix_insert(2, 1), and Delete Row is matrix_delete(1).
  static const MatrixEdit kEdits[] = {
      {ID_MATRIX_ROW_ABOVE, 1, 1},   {ID_MATRIX_ROW_BELOW, 1, 0},     {ID_MATRIX_COLUMN_LEFT, 2, 1},
      {ID_MATRIX_COLUMN_RIGHT, 2, 0}, {ID_MATRIX_DELETE_ROW, 1, -1}, {ID_MATRIX_DELETE_COLUMN, 2, -1},
  };
  for (const MatrixEdit& me : kEdits) {
    const MatrixEdit m = me;
    bind(
        m.id, [](CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = !d.block_mode && caret_in_matrix_cell(d); },
        [m](CQuillvaneDoc& d) {
          // The rule is tested again because the command can also be run without a fresh update of
          // its row.
          if (d.block_mode || !caret_in_matrix_cell(d)) return;
          if (m.before < 0) d.matrix_delete(m.kind);
          else d.matrix_insert(m.kind, m.before);
          d.OnRefresh();
        });
  }

  // Nudges.
  struct Nudge {
    int id;
    bool (ceqn_editor::*op)();
  };
  static const Nudge kNudges[] = {{ID_NUDGE_LEFT, &ceqn_editor::nudge_left},
                                  {ID_NUDGE_RIGHT, &ceqn_editor::nudge_right},
                                  {ID_NUDGE_UP, &ceqn_editor::nudge_up},
                                  {ID_NUDGE_DOWN, &ceqn_editor::nudge_down}};
  for (const Nudge& n : kNudges) {
    const auto op = n.op;
    bind(n.id, kSelectionRule, [op](CQuillvaneDoc& d) {
      (d.*op)();
      d.OnRefresh();
    });
  }
  bind(
      ID_NUDGE_RESET,
      [](CQuillvaneDoc& d, CmdUI& ui) {
        mypoint nudge;
        // Only a known nudge of exactly 0, 0 greys the row. When get_selection_nudge gives no
        // answer, the reset stays available, and the run below applies the same test.
        ui.enabled = d.block_mode && !(d.get_selection_nudge(&nudge) && nudge.x == 0 && nudge.y == 0);
      },
      [](CQuillvaneDoc& d) {
        mypoint nudge;
        if (!d.block_mode || (d.get_selection_nudge(&nudge) && nudge.x == 0 && nudge.y == 0)) return;
        d.set_nudge(0, 0);
        d.OnRefresh();
      });
}

// ---- View --------------------------------------------------------------

void bind_view() {
  struct Switch {
    int id;
    int AppSettings::*field;
    const char* key;
  };
  // Each row joins a command, the setting it switches and the profile key that stores it. These
  // are settings of the program, not of one document.
  static const Switch kSwitches[] = {
      {ID_SHOW_BOUNDS, &AppSettings::s_bound, "SBound"},
      {ID_SHOW_BASELINE, &AppSettings::s_baseline, "SBaseLine"},
      {ID_SHOW_CENTER_LINE, &AppSettings::s_center_line, "SCenterLine"},
      {ID_SHOW_MASTER_BASELINE, &AppSettings::s_m_baseline, "SMBaseLine"},
      {ID_SHOW_MASTER_CENTER, &AppSettings::s_m_center_line, "SMCenterLine"},
      {ID_SHOW_NESTING, &AppSettings::s_nesting_level, "SNestingLevel"},
      {ID_SHOW_NUDGED, &AppSettings::s_nudged_parts, "SNudgedParts"},
      {ID_SHOW_INSERT_BASELINE, &AppSettings::s_ins_baseline, "SInsBaseLine"},
      {ID_SHOW_GRAY, &AppSettings::s_color_in_gray, "SColorInGray"},
  };
  for (const Switch& s : kSwitches) {
    const auto field = s.field;
    const char* key = s.key;
    const bool gray = s.id == ID_SHOW_GRAY;
    bind(
        s.id,
        [field, gray](CQuillvaneDoc&, CmdUI& ui) {
          // The gray row is always shown ticked and grey, whatever its setting holds; the others
          // follow their settings.
          ui.checked = gray || app_settings().*field != 0;
          ui.enabled = !gray;
        },
        [field, key](CQuillvaneDoc& d) {
          const int v = app_settings().*field != 0 ? 0 : 1;
          // Written at once, so that a crash keeps the last state.
          profile().write_int(kAppSection, key, v);
          app_settings().*field = v;
          d.OnRefresh();
        });
  }
  bind(
      ID_SHOW_EMPTY_SLOTS, [](CQuillvaneDoc& d, CmdUI& ui) { ui.checked = d.show_empty_slots != 0; },
      [](CQuillvaneDoc& d) {
        // This switch belongs to the document and is not written to the profile, unlike the
        // switches in the table above.
        d.show_empty_slots = d.show_empty_slots ? 0 : 1;
        d.OnRefresh();
      });
  bind(
      ID_SHOW_GUIDE_LINES,
      [](CQuillvaneDoc& d, CmdUI& ui) {
        ui.enabled = d.get_spacing(kSpacingMaxWidth).value > 0;
        // This rule also changes state: without a maximum width above 0 the guide lines are
        // switched off. Setting a width again later therefore does not bring them back by itself.
        if (!ui.enabled) d.guide_display = 0;
        ui.checked = d.guide_display == 1;
      },
      [](CQuillvaneDoc& d) {
        d.guide_display = d.guide_display ? 0 : 1;
        d.OnRefresh();
      });
  bind(
      ID_TOGGLE_CARET,
      [](CQuillvaneDoc& d, CmdUI& ui) {
        if (!d.view) return;
        ui.enabled = false;
        ui.checked = true;
      },
      [](CQuillvaneDoc& d) {
        int& shown = app_settings().caret_blink;
        if (d.view) d.view->HideCaret();
        shown = shown ? 0 : 1;
        if (d.view && shown) d.view->ShowCaret();
        d.OnRefresh();
      });
  for (int id : {ID_ZOOM_STEP_UP, ID_ZOOM_STEP_DOWN})
    bind(id, nullptr, [id](CQuillvaneDoc& d) {
      const int next = id == ID_ZOOM_STEP_UP ? zoom_step_up(d.view_rate) : zoom_step_down(d.view_rate);
      // Zero means that there is no further step in this direction, so it must not reach SetZoom
      // as a rate.
      if (!next) {
        host().beep();
        d.OnRefresh();
        return;
      }
      // When SetZoom returns false, the rate is still stored in the document directly.
      if (!d.SetZoom(next)) d.set_view_rate(next);
    });
  bind(ID_EMPTY_COMMAND, nullptr, [](CQuillvaneDoc&) {});
  bind(ID_CONVERT, [](CQuillvaneDoc&, CmdUI& ui) { ui.enabled = false; }, [](CQuillvaneDoc&) {});
  bind(
      ID_SPEAK,
      [](CQuillvaneDoc& d, CmdUI& ui) {
        ui.text = d.block_mode ? "Sp&eak Selection\tShift+Ctrl+Alt+T" : "Sp&eak All\tShift+Ctrl+Alt+T";
        // Speak is not bound through bind_dialog, whose rule stops early without a dialog and
        // would leave the text unset. The dialog test is therefore made here, along with the test
        // for an equation that has content.
        ui.enabled = command_dialog(ID_SPEAK) && d.root && d.root->child;
      },
      [](CQuillvaneDoc& d) {
        DialogRequest r;
        open_command_dialog(d, ID_SPEAK, r);
      });
  bind_dialog(ID_EDIT_MAKE_CLIP, kSelectionRule, [](CQuillvaneDoc& d) {
    if (!d.block_mode) return;
    mystring text;
    ceqn_export_mgr::write_selection(&d, text);  // whatever the result
    DialogRequest r;
    // The text may have no buffer when nothing was written; the request then keeps its empty text
    // and the dialog still opens.
    if (text.data()) r.text.assign(text.data(), text.length());
    open_command_dialog(d, ID_EDIT_MAKE_CLIP, r);
  });
}

}  // namespace

// Every group binds through bind, which leaves a number alone once it has a command. Dialogs that
// want to own a whole command must therefore bind it before this runs, or replace it afterwards
// with bind_document_command.
void qv::install_document_commands() {
  bind_styles();
  bind_sizes();
  bind_alignments();
  bind_lines_and_matrices();
  bind_view();
}

// ---- Operations the boxes and dialogs call ------------------------------

void CQuillvaneDoc::UpdateFrameBars() {
  if (frame) frame->update_frame_bars();
}

void CQuillvaneDoc::ApplyFontSize(double points, bool relative) {
  font_choice c;
  c.point_size = static_cast<float>(points);
  c.apply_size = true;
  // The same number means two things: 2 with relative set adds two points to each node's own size,
  // without it every selected node becomes 2 points.
  c.size_mode = relative ? kSizeAdd : kSizeSet;
  if (apply_font(c)) IncrementalRepaint();
}

void CQuillvaneDoc::ApplyFontName(const std::string& face) {
  constexpr size_t kShortestFace = 3;
  if (face.size() < kShortestFace) return;
  font_choice c;
  c.face = face;
  c.apply_face = true;
  // The view is tested after the face has been applied, so a document without a view still takes
  // the face and only the repaint is left out.
  if (!apply_font(c) || !view) return;
  IncrementalRepaint();
  UpdateFrameBars();
}

bool CQuillvaneDoc::ApplyStyleSetFile(const std::string& path) {
  auto refuse = [&path] {
    host().message_box(StyleSetFileMessage(path), "", MB_OK);
    return false;
  };
  // The file is checked before the view, so a bad path is reported even when the document has no
  // view. A missing view alone returns false without a message.
  if (check_regular_file(path) != FileRead::Ok) return refuse();
  if (!view) return false;
  // Read once: the length check and the reader see the same bytes.
  std::string bytes;
  if (read_regular_file(path, bytes, max_qvf_bytes()) != FileRead::Ok || bytes.size() < kMinStyleSetBytes)
    return refuse();
  ceqn_import_mgr reader;
  mybufferinputstream stream(bytes.data(), bytes.size());
  // The settings go into a separate reader first. The document is touched only after the error
  // test below, which is what keeps it unchanged when the file does not read.
  reader.read_settings_only(&stream);
  if (reader.error_code != 0) return refuse();
  // Spacing, styles, sizes, families, gaps, SUM and INT, arrowheads: not
  // the colours and not the background.
  const int32_t background = bkcolor;
  copy_settings_from(reader);
  bkcolor = background;
  mark_changed();
  if (root) {
    // Every node is marked for a forced layout and loses its laid-out and drawn marks. Without
    // this, relayout could keep sizes worked out with the old settings.
    ceqn::change_flags_deep(root, kCeqForce, true);
    ceqn::change_flags_deep(root, kCeqLaidOut | kCeqDrawn, false);
    relayout(root);
  }
  // The caret's rectangle depends on the new positions, so it is updated after the layout and
  // before the refresh.
  update_caret_rect();
  OnRefresh();
  return true;
}

void CQuillvaneDoc::ApplyFenceAlignment(int alignment) {
  // The target is looked up at each call, so a dialog that stays open needs to hold no pointer
  // into the equation.
  if (!view || block_mode || !fence_target(*this)) return;
  view->HideCaret();
  set_fence_align(alignment);
  OnRefresh();
}

void CQuillvaneDoc::ApplyTemplateAlignment(int alignment) {
  if (!view || block_mode || !template_align_target(*this)) return;
  view->HideCaret();
  set_root_align(alignment);
  OnRefresh();
}

void CQuillvaneDoc::ApplyLargeOpAlignment(int placement) {
  if (!view || block_mode || !largeop_target(*this)) return;
  view->HideCaret();
  set_largeop_align(placement);
  OnRefresh();
}

// The step is the height to set, not an amount to add: calling this twice with 3 leaves 3. The
// menu's Up and Down work out their sum before they call set_fence_height.
void CQuillvaneDoc::AdjustFenceHeight(int step) {
  if (!view || step < -kFenceStepLimit || step > kFenceStepLimit) return;
  ceq* t = fence_target(*this);
  if (!t) return;
  view->HideCaret();
  set_fence_height(t, step);
  OnRefresh();
}

void CQuillvaneDoc::AdjustHorizontalFenceHeight(int step) {
  if (!view || step < -kFenceStepLimit || step > kFenceStepLimit) return;
  // Only the search for the target differs from AdjustFenceHeight; the height is stored by the
  // same call.
  ceq* t = horizontal_fence_target(*this);
  if (!t) return;
  view->HideCaret();
  set_fence_height(t, step);
  OnRefresh();
}

void CQuillvaneDoc::SetCurrentLineSpacing(int leading_unit, float leading, int trailing_unit, float trailing) {
  if (!view) return;
  // Each unit and its number are joined into one measure, leading first and trailing second.
  set_line_spacing(cunit(leading_unit, leading), cunit(trailing_unit, trailing));
  OnRefresh();
}
