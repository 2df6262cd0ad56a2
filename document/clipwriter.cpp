#include "document/clipwriter.h"
#include "convert/model/mlerror.h"
#include "convert/mtef/mlmtefconvert.h"
#include "convert/mtef/mtefsource.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/blob.h"
#include "core/ceq.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "document/imagecodecs.h"
#include "document/imagedata.h"
#include "document/oletranslate.h"
#include "document/render.h"
#include "document/text_options.h"
#include "editor/copy_actions.h"
#include "editor/paste.h"
#include "editor/editor.h"
#include "platform/appsettings.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"
#include "platform/impexp.h"
#include "platform/measure.h"
#include "platform/profile.h"
#include "platform/sixbit.h"
#include "platform/uihelpers.h"
#include "platform/processstate.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

PlainTexWriter& plain_tex_writer() {
  static PlainTexWriter w = [](ceqn_editor& doc, bool bracket_roots, std::string* out) {
    root_index_bracket_switch = bracket_roots;
    out->clear();
    write_plain_tex(&doc, *out);
    return true;
  };
  return w;
}

// Texts of this length or more may be too long for the Google Docs
// equation editor.
constexpr size_t kGoogleTexWarnLength = 200;

// While it lives, the document shows the copied equation with the copied
// settings; when it goes (on every path) the document's own equation and
// settings come back.
class CopyScope {
 public:
  CopyScope(ceqn_editor& doc, ceq* tree, const ceqn_import_mgr& reader) : doc_(doc), root_(doc.root), tree_(tree) {
    mystring text;
    saved_ok_ = ceqn_export_mgr::write_document(&doc, text);
    saved_ = text.str();
    doc.set_root(tree);
    ApplyImportedSettings(doc, reader, kImportAll);
  }
  ~CopyScope() {
    doc_.set_root(root_);
    if (saved_ok_) {
      ceqn_import_mgr reader;
      mybufferinputstream stream(saved_.data(), saved_.size());
      if (ceq* settings_tree = reader.read_document(&stream, 0)) {
        ApplyImportedSettings(doc_, reader, kImportAll);
        delete_node_tree(settings_tree);
      }
    }
    delete_node_tree(tree_);
    if (doc_.root) doc_.relayout_full(doc_.root);
  }
  CopyScope(const CopyScope&) = delete;
  CopyScope& operator=(const CopyScope&) = delete;

 private:
  ceqn_editor& doc_;
  ceq* root_;
  ceq* tree_;
  bool saved_ok_ = false;
  std::string saved_;
};

void show_warnings() {
  const std::string w = CMlWarning::GetInstance()->GetText();
  // A ready text is an argument, never a format: a "%" in it stays as it is.
  if (!w.empty()) ShowMessageF("%s", w.c_str());
}

void show_export_error() {
  ShowMessageF("Error while Exporting!!\n%s from %s.", CMlError::GetInstance()->GetMessage().c_str(),
               "the copied equation");
}

const char* line_end_of(int16_t mode) { return mode == 1 ? "\r" : mode == 2 ? "\r\n" : "\n"; }

// The embedded-equation block of the QVF text.
bool block_of(const std::string& qvf, std::string& block) {
  size_t n = 0;
  blob_holder* blob = compress_blob(qvf.data(), qvf.size(), &n);
  if (!blob) return false;
  block = EncodeQvfText(std::string_view(reinterpret_cast<const char*>(blob->data), n));
  free_blob(blob);
  return true;
}

// The text forms in their order; each sets the text (a later one replaces
// an earlier). False when one fails (reported) and the forms end there.
bool write_text_forms(ceqn_editor& doc, const std::string& qvf, uint32_t flags, qv::Clipboard& cb) {
  const ImpExpOptionValues v = qv::impexp_options().GetOptionValues();
  std::string out;
  auto done = [&](bool ok) {
    if (!ok) {
      show_export_error();
      return false;
    }
    show_warnings();
    cb.set(qv::kClipText, out);
    return true;
  };
  if (flags & kClipFlagMathML) {
    CMlMathMLExportOptions o;
    o.compact = static_cast<short>(v.CompactFormat);
    o.namespace_mode = v.MathMLExpFormat;
    o.content_markup = static_cast<short>(v.MathMLExpContentMarkup);
    o.entity_mode = v.MathMLExpEntity;
    o.warning_comment = static_cast<short>(v.MathExpWarningComment);
    o.html_page = static_cast<short>(v.MathMLExpHTMLHeader);
    o.pretty_print = static_cast<short>(v.MathMLImpIndentOutput);
    o.minimize_attributes = static_cast<short>(v.MathMLImpMinimizeAttr);
    std::string comment = ClipboardConverterComment(", MathML 2.0 converter, ");
    if (v.MathMLImpUseMathBlockForMSWord == 1) {
      o.warning_comment = 0;
      o.html_page = 0;
      comment.clear();
    }
    std::string anno;
    if (v.MathMLExpQVFAnno) block_of(qvf, anno);
    if (!done(ConvertQvfToMathML(qvf, &out, &o, comment, anno, ""))) return false;
  }
  if (flags & kClipFlagLatexFamily) {
    CMlLatexExportOptions o;
    o.compact = static_cast<short>(v.CompactFormat);
    o.flavour = (flags & kClipFlagLatex) ? 0 : (flags & kClipFlagAmsLatex) ? 1 : (flags & kClipFlagMediaWiki) ? 2 : 4;
    o.package_mask = (flags & kClipFlagMediaWiki) && !(flags & (kClipFlagLatex | kClipFlagAmsLatex)) ? 0 : v.LaTeXExpPackages;
    o.math_style = v.LaTeXExpMathStyle;
    o.warning_comment = static_cast<short>(v.LaTeXExpWarningComment);
    o.full_document = static_cast<short>(v.LaTeXExpDocumentClass);
    const char* le = line_end_of(v.LaTeXExpNewLine);
    std::snprintf(o.line_end, sizeof o.line_end, "%s", le);
    std::string comment, own;
    if (!(flags & kClipFlagLatexBody)) {
      comment = ClipboardConverterComment((flags & kClipFlagAmsLatex) ? ", AMS LaTeX converter, "
                                          : (flags & kClipFlagLatex)  ? ", LaTeX converter, "
                                                                      : ", MediaWIKI(TeXvc) converter, ");
      if (v.LaTeXExpQVFAnno) block_of(qvf, own);
    }
    const bool ok = ConvertQvfToLatex(qvf, &out, &o, comment, own, "");
    if (ok && (flags & (kClipFlagLatexBody | kClipFlagGoogleDocs))) out = "[math]" + std::string(le) + out + "[/math]";
    if (!done(ok)) return false;
  }
  if (flags & kClipFlagPlainTex) {
    const bool bracket_roots = (flags & kClipFlagGoogleDocs) != 0;
    const PlainTexWriter& w = plain_tex_writer();
    if (!w || !w(doc, bracket_roots, &out)) {
      SetError(0, "the plain TeX writer");
      show_export_error();
      return false;
    }
    if (bracket_roots && qv::profile().get_int("VEZudiriz", "GoogleEqTooLong", 1) != 0 &&
        out.size() >= kGoogleTexWarnLength)
      qv::host().message_box(
          "The length of TeX expression in the Clipboard is longer than 200 bytes.\nGoogle Docs Equation Editor may "
          "not display a longer expression.\n\nThis message can be turned On or Off from Preferences-Misc dialog.",
          "", qv::MB_OK);
    cb.set(qv::kClipText, out);
  }
  if (flags & kClipFlagQvfText) cb.set(qv::kClipText, qvf);
  // The AsciiMath and speech writers write UTF-8, which other programs are
  // given as it is: every character the text holds, the code page's or not.
  // The code page's form beside it is for readers of the program's own.
  auto as_written = [&](bool ok) {
    if (ok) {
      cb.set(qv::kClipTextUtf8, out);
      out = qv::utf8_to_narrow(out);
    }
    return done(ok);
  };
  if (flags & kClipFlagAsciiMath) {
    const CMlAsciiMathExportOptions o = AsciiMathOptionsOf(v);
    if (!as_written(ConvertQvfToAsciiMath(qvf, &out, &o))) return false;
  }
  if (flags & kClipFlagSpeech) {
    const CMlSpeechExportOptions o = SpeechOptionsOf(v);
    if (!as_written(ConvertQvfToSpeech(qvf, &out, &o))) return false;
  }
  return true;
}

}  // namespace

bool ApplyImportedSettings(ceqn& doc, const ceqn_import_mgr& r, uint32_t mask) {
  if (mask & kImportSpacing)
    for (int i = 0; i < 145; ++i) doc.spacings[i] = r.spacings[i];
  if (mask & kImportStyles)
    for (int i = 0; i < kStyleCount; ++i) doc.styles[i] = r.styles[i];
  if (mask & kImportSizes)
    for (int i = 0; i < 11; ++i) doc.sizes[i] = r.sizes[i];
  if (mask & kImportColors) doc.replace_color_table(r.colors);
  for (int i = 0; i < 16; ++i) {
    doc.font_families[i] = r.font_families[i];
    replace_legacy_variable_font_name(doc.font_families[i]);
  }
  for (int row = 0; row < 12; ++row)
    for (int c = 0; c < 11; ++c) doc.gap[row][c] = r.gap[row][c];
  doc.sum_style = r.sum_style;
  doc.int_style = r.int_style;
  doc.bkcolor = r.bkcolor;
  doc.arrow_left.assign(r.arrow_left);
  doc.arrow_right.assign(r.arrow_right);
  return true;
}

std::string ClipboardConverterComment(const char* converter) {
  return std::string("Quillvane Lapwing Win ") + "v8.32" + converter + GetTimestampText();
}

void set_plain_tex_writer(PlainTexWriter writer) { plain_tex_writer() = std::move(writer); }

namespace {

// The forms a copy asked for that could not be made, and why.
struct UnmadeForms {
  std::vector<std::string> forms;
  std::vector<std::string> reasons;
  void add(const char* form, const std::string& why) {
    forms.push_back(form);
    if (std::find(reasons.begin(), reasons.end(), why) == reasons.end()) reasons.push_back(why);
  }
};

// "the metafile, the bitmap and the PNG picture".
std::string list_of(const std::vector<std::string>& forms) {
  std::string out;
  for (size_t i = 0; i < forms.size(); ++i) {
    if (i) out += i + 1 == forms.size() ? " and " : ", ";
    out += forms[i];
  }
  return out;
}

// What the user is told: the forms left out and why, and whether anything
// went onto the clipboard at all.
std::string unmade_text(const UnmadeForms& unmade, bool copied) {
  std::string text = copied ? "The equation was copied without " + list_of(unmade.forms) + "."
                            : "Nothing was copied: " + list_of(unmade.forms) + " could not be made.";
  for (const std::string& why : unmade.reasons) text += "\n" + why;
  return text;
}

// The copy itself, while the document shows the copied equation. Every
// form that can be made is put on the clipboard; those that cannot (a
// picture too large to draw) are gathered in `unmade`. `copied`: whether
// the clipboard was written.
bool copy_forms(ceqn_editor& doc, ceq* tree, const std::string& qvf, uint32_t flags, UnmadeForms& unmade,
                bool& copied) {
  const int rate = GetCopyRate();
  std::unique_ptr<qv::EnhMetafile> metafile;
  if (flags & kClipFlagEmf) {
    std::string why;
    metafile = RenderEquationToMetafile(&doc, rate, nullptr, &why);
    if (!metafile) unmade.add("the metafile", why);
  }
  std::unique_ptr<qv::ImageCanvas> bitmap;
  std::string why;
  if ((flags & (kClipFlagBitmap | kClipFlagPng)) && !RenderEquationToBitmap(bitmap, &doc, tree, rate, &why)) {
    bitmap.reset();
    if (flags & kClipFlagBitmap) unmade.add("the bitmap", why);
    if (flags & kClipFlagPng) unmade.add("the PNG picture", why);
  }
  // The PNG data, made before the clipboard is opened.
  std::string png_bytes;
  if ((flags & kClipFlagPng) && bitmap) {
    std::string block;
    std::vector<uint8_t> png;
    CImageDataEmbedder embedder;
    if (block_of(qvf, block) && embedder.EncodePngWithData(*bitmap, block, png)) png_bytes.assign(png.begin(), png.end());
    else unmade.add("the PNG picture", "The PNG picture could not be written.");
  }
  std::string bmp_bytes;
  if ((flags & kClipFlagBitmap) && bitmap) {
    std::vector<uint8_t> bmp;
    if (qv::EncodeBmp(*bitmap, bmp)) bmp_bytes.assign(bmp.begin(), bmp.end());
    else unmade.add("the bitmap", "The bitmap could not be written.");
  }
  constexpr uint32_t kTextForms = kClipFlagPlainTex | kClipFlagLatexFamily | kClipFlagMathML | kClipFlagQvfText |
                                 kClipFlagAsciiMath | kClipFlagSpeech;
  const bool text_asked = (flags & (kClipFlagNative | kTextForms)) != 0;
  // Nothing that was asked for could be made: the clipboard keeps what it
  // held.
  if (!text_asked && !metafile && png_bytes.empty() && bmp_bytes.empty()) return false;

  qv::Clipboard& cb = qv::clipboard();
  // There are no OLE objects to put first here, so the clipboard is always
  // emptied.
  if (!cb.begin_write(true)) return false;
  copied = true;
  bool result = true;
  if (flags & kClipFlagNative) cb.set(qv::kClipNative, qvf + '\0');
  if (!png_bytes.empty()) {
    cb.set(qv::kClipPng, png_bytes);
    cb.set(qv::kClipPngMime, png_bytes);
  }
  if (!bmp_bytes.empty()) cb.set(qv::kClipBitmap, bmp_bytes);
  if (metafile) {
    const auto& bytes = metafile->bytes();
    cb.set(qv::kClipEmf, std::string(bytes.begin(), bytes.end()));
  }
  if (!write_text_forms(doc, qvf, flags, cb)) result = false;
  cb.commit();
  return result;
}

}  // namespace

bool CopyEquationToClipboard(ceqn_editor& doc, const std::string& qvf, uint32_t flags) {
  ceqn_import_mgr reader;
  mybufferinputstream stream(qvf.data(), qvf.size());
  ceq* tree = reader.read_document(&stream, 0);
  if (!tree) return false;
  UnmadeForms unmade;
  bool copied = false;
  bool result = false;
  {
    CopyScope scope(doc, tree, reader);
    result = copy_forms(doc, tree, qvf, flags, unmade, copied);
  }
  // Said once the document shows its own equation again. A copy that put
  // the rest on the clipboard succeeded: the forms it lacks are named here.
  if (!unmade.forms.empty()) qv::host().message_box(unmade_text(unmade, copied), "", qv::MB_OK | qv::MB_ICONWARNING);
  return result && copied;
}

void install_clipboard_writer() {
  set_clipboard_writer([](ceqn_editor& doc, const std::string& qvf, uint32_t flags) {
    return CopyEquationToClipboard(doc, qvf, flags);
  });
}

void install_paste_converters() {
  paste_converter_table().is_mtef = [](const std::string& text) { return HoldsMtefText(text); };
  paste_converter_table().mtef = [](const std::string& text, std::string* qvf) {
    const ImpExpOptionValues v = paste_options();
    CMlImportOptions o;
    o.compact = static_cast<short>(v.CompactFormat);
    return ConvertMtefToQvf(text.data(), static_cast<int>(text.size()), qvf, &o);
  };
  paste_converter_table().object = [](qv::Clipboard& cb, std::string* qvf) {
    const qv::ClipboardOffer offer(cb);
    return CDataObjectTranslator().Translate(&offer, qvf) != 0;
  };
}

namespace {
const qv::ProcessStateReset kReset(qv::StateLayer::Document, "the document's paste converters", install_paste_converters);
}  // namespace
