#include "dialogs/sheet_pictures.h"

#include "convert/readers/plaintex/plaintex.h"
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "layout/draw.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cstring>

namespace qv::dlg {

const char* PageSample(int template_id) {
  switch (template_id) {
    case 245: return "$$\\left( {a \\over b} \\right) \\left| x \\right|$$";
    case 254: return "$${a+b \\over c}$$";
    case 255: return "$$\\lim_{n \\to 0} a_{n}$$";
    case 256: return "$$x^{2}_{i}$$";
    case 1256: return "$$\\left( x \\right)^{2}_{i}$$";
    case 244: return "$$\\sqrt{x+1}$$";
    case 1244: return "$$\\root 3 \\of {x^{2}}$$";
    case 246: return "$$\\sum_{i=1}^{n} \\int_{0}^{1}$$";
    case 247: return "$$\\left( \\matrix{a & b \\cr c & d} \\right)$$";
    case 248: return "$$\\vec{v} \\overrightarrow{AB}$$";
    case 249: return "$$\\overline{x+y} \\underline{z}$$";
    // The dialect has no framed box: the box page's sample is QVF text.
    case 250: return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(57){\\B{\\C(x+y)}\\V(38,0)}}}";
    case 251: return "$$a \\not= b$$";
    case 252: return "$$\\hat{x} + y'$$";
    case 253: return "$$a+b$$";
    case 1253: return "$$\\left( {a \\over b} \\right)$$";
    case 1466: return "$$x+y$$";
    case 1579: return "$$a+b=\\sin x$$";
    case 131: return "$$x_{i}^{2} + \\int_{0}^{1} f$$";
    default: return "$$x$$";
  }
}

namespace {

ceq* read_sample(const std::string& sample) {
  if (sample.rfind("\\INFORMATION", 0) == 0) {
    ceqn_import_mgr reader;
    mybufferinputstream stream(sample.data(), sample.size());
    try {
      return reader.read_document(&stream, 0);
    } catch (unsigned) {
      return nullptr;
    }
  }
  ceq* root = read_plain_tex_text(sample);
  if (root) set_subtree_size_level(0, root);
  return root;
}

void copy_settings(ceqn& to, ceqn& from) {
  for (int i = 0; i < kStyleCount; ++i) to.get_style(i) = from.get_style(i);
  for (int i = 0; i < 11; ++i) to.get_size_entry(i) = from.get_size_entry(i);
  for (int i = 0; i < kSpacingCount; ++i) to.get_spacing(i) = from.get_spacing(i);
  for (int i = 0; i < 16; ++i) to.get_font_family(i) = from.get_font_family(i);
  std::memcpy(to.gap, from.gap, sizeof to.gap);
  to.sum_style = from.sum_style;
  to.int_style = from.int_style;
  to.arrow_left.assign(from.arrow_left);
  to.arrow_right.assign(from.arrow_right);
}

}  // namespace

bool SampleReads(const std::string& sample) {
  ceq* root = read_sample(sample);
  if (!root) return false;
  delete_node_tree(root);
  return true;
}

void PaintSample(qv::Canvas& canvas, int w, int h, ceqn* settings, const std::string& sample, int sum,
                 int integral) {
  if (!settings || w <= 4 || h <= 4) return;
  ceq* root = read_sample(sample);
  if (!root) return;
  ceqn_editor_state eq;
  eq.set_root(root);
  copy_settings(eq, *settings);
  if (sum > 0) eq.sum_style = sum;
  if (integral > 0) eq.int_style = integral;
  eq.guide = 0;
  eq.view_rate = 100;
  eq.relayout_full(root);
  // As large as the picture allows, within reason.
  const int bw = std::max(1, root->box.width()), bh = std::max(1, root->box.height());
  constexpr int kMargin = 4, kMaxRate = 400, kMinRate = 10;
  const int rate = std::clamp(std::min((w - 2 * kMargin) * 100 / bw, (h - 2 * kMargin) * 100 / bh), kMinRate, kMaxRate);
  if (rate != 100) {
    eq.view_rate = rate;
    ceqn::change_flags_deep(root, kCeqForce, true);
    eq.relayout_full(root);
  }
  const int x = (w - root->box.width()) / 2, y = (h - root->box.height()) / 2;
  myrect at;
  at.set(x, y, x + root->box.width(), y + root->box.height());
  canvas.FillRect(qv::Rect{0, 0, w, h}, qv::Brush{qv::BS_SOLID, RGB(255, 255, 255)});
  ceqn_draw drawer;
  drawer.editor = &eq;
  drawer.draw_to_dc(&canvas, at);
}

}  // namespace qv::dlg
