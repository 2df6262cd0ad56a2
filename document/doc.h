// The document of one equation without the toolkit: it is the equation's
// editing engine, and it holds the file logic (new document, the native
// loader, the open dispatch, Save and Save As), the shared repaint tails and
// the document's commands with their update rules. It reaches dialogs and the
// windows around it through DocumentFrame, and draws through its view.
#pragma once

#include "document/autosave.h"
#include "document/commands.h"
#include "editor/dialog_host.h"
#include "editor/editor.h"
#include "platform/safefile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CQuillvaneView;
class ceqn_import_mgr;
struct CMlImportOptions;
class CQuillvaneDoc;

namespace qv {
class ImageCanvas;

// What a document asks of the program around it.
class DocumentFrame {
 public:
  virtual ~DocumentFrame() = default;
  // The Save As dialog: the path is the initial name going in and the chosen
  // file coming out, the filter index (the program's numbering) likewise.
  // False when the user cancelled.
  virtual bool save_as_dialog(std::string& path, int& filter_index) = 0;
  // The Save Copy As dialog: an empty name and the first filter going in;
  // the chosen file and the chosen filter's position (from 1, or -1) coming
  // out. False when the user cancelled.
  virtual bool save_copy_dialog(std::string& /*path*/, int& /*filter_position*/) { return false; }
  // The document's path or title changed.
  virtual void document_renamed() {}
  // A file to put first in the recent-file list.
  virtual void add_recent_file(const std::string& /*path*/) {}
  virtual void wait_cursor(bool /*on*/) {}
  // A new, empty document of the same kind with its window, for the further
  // blocks of a MathML or LaTeX file; null when none can be made (the open
  // then keeps the documents it filled).
  virtual CQuillvaneDoc* open_further_document() { return nullptr; }
  // Whether a document that a block was just read into may stay: false when
  // the open documents now hold more than the program keeps open at once.
  // A further document is then closed (and gone); the document the open
  // began with is left to the open's caller. The open reads no more blocks.
  virtual bool keep_read_block(CQuillvaneDoc* /*doc*/, bool /*further*/) { return true; }
  // Why open_further_document made no document, or keep_read_block kept
  // none, as a sentence; empty when there is none to give.
  virtual std::string no_further_document_reason() { return std::string(); }
  // The main window's style, size, font, zoom and colour displays follow
  // the document's selection (the frame refresh).
  virtual void update_frame_bars() {}
  // The main window's zoom box shows a rate.
  virtual void show_zoom(int /*percent*/) {}
};

}  // namespace qv

class CQuillvaneDoc : public ceqn_editor, public qv::CommandTarget {
 public:
  CQuillvaneDoc();
  ~CQuillvaneDoc() override;

  bool OnNewDocument();
  // The framework's open: the format from the path, the route's readers, and
  // what stays open when none reads the file. False, after a report, when no
  // file is there, or something other than a regular file (the framework
  // then drops the document), or the document cannot be used at all.
  bool OnOpenDocument(const std::string& path);
  // File Open's readers of a format on this document; false when none of
  // them read the file (or the format has none). A file refused for its
  // size, memory running out and a path that names no regular file are
  // reported here.
  bool OpenWithFormat(const std::string& path, int format);
  // Whether the last open was refused for a reason it reported itself (the
  // equation too large, memory, no regular file, a reader's refusal).
  static bool LastOpenReported();
  // Whether the last QVF text read was refused for nesting deeper than the
  // program takes.
  static bool LastReadTooDeep();
  // Marks the open in progress as refused for its size (a hidden block
  // that unpacks to more than a read takes).
  static void NoteOpenTooLarge();
  // Marks the open in progress as refused by a reader that said why (a
  // text beyond what its reader takes): nothing else is said of it.
  static void NoteOpenRefused();
  // What was wrong with the equation a picture or page carries, in words,
  // when the last open failed on it (no block, a block cut short or
  // damaged, code that does not unpack, text the reader refused), or that
  // the equation nests too deep; empty when no reader said. The reports of
  // a failed open add it.
  static std::string LastReadReason();
  static void NoteReadReason(const std::string& why);
  // Why LoadNativeFile refused the last file of an open, with the byte of
  // the file where the reader stopped ("The text ends before its equation
  // does (error 4 at byte 200)."); empty when it read it or was not asked.
  static std::string LastNativeFailure();
  // The QVF reader's failure in the last text LoadQvfStream read, as
  // "error N at byte M".
  static std::string LastQvfErrorText();
  // What the last text LoadQvfStream read left out or showed otherwise
  // (parts this version does not know), and what the readers of an open's
  // text said they left out (a command ignored, the formulas of a page
  // after the one read), as lines; empty when nothing was.
  static std::string LastReadWarnings();
  // Adds lines to it (a trailing line end is dropped; nothing for none).
  static void NoteReadWarnings(const std::string& lines);
  // It, emptied.
  static std::string TakeReadWarnings();
  // File Open's report of a file that none of its format's readers read:
  // the path, the message, the reason when a reader gave one, and the types
  // it was read as (their filter texts).
  static std::string UnsupportedFileText(const std::string& path, const std::vector<std::string>& read_as);
  // The program's own files; 1 when the document now holds the file's
  // equation, else 0 (the document is then unchanged).
  int LoadNativeFile(const std::string& path);
  // Installs QVF text as the equation with its settings; false (document
  // unchanged) when the text does not read. False too when memory runs out
  // (an open reports it): the document is then unchanged, or, when the new
  // equation was being set up, holds it with the settings copied so far.
  bool LoadQvfStream(const char* bytes, size_t length);
  // Installs a tree a reader has read, with the reader's settings.
  void InstallReadTree(ceq* tree, ceqn_import_mgr& reader);

  // Imports of pictures and vector files that carry the equation (1 when
  // the document now holds it, else 0 with the document unchanged; no
  // message). The document takes the path as its name.
  int ImportBmp(const std::string& path);
  int ImportJpeg(const std::string& path);
  int ImportGif(const std::string& path);
  int ImportPng(const std::string& path);
  int ImportPdf(const std::string& path);
  int ImportSvg(const std::string& path);
  int ImportMetafile(const std::string& path);
  int OpenEmbeddedEquation(const std::string& path);
  // The hidden-block route: the block (tagged or bare code) decoded,
  // unpacked and installed; the document takes the path.
  bool LoadHiddenBlock(std::string_view block, const std::string& path);

  // Exports of the whole equation as pictures, written through a temporary
  // file: true when the file was written; false, after a report, when not
  // (an existing file then stays as it was). The document's path, title
  // and modified state do not change.
  bool ExportMetafile(const std::string& path);
  bool ExportBmp(const std::string& path);
  bool ExportJpeg(const std::string& path);
  bool ExportGif(const std::string& path);
  bool ExportPng(const std::string& path);
  // PDF replays the EPS text with grey colours; SVG is written in UTF-8.
  bool ExportPdf(const std::string& path);
  bool ExportSvg(const std::string& path);
  // After a picture was written to `path`: names, under the path, the
  // characters of the equation that the fonts setting them have no glyph
  // for (they show as empty boxes or not at all). Says nothing when there
  // are none.
  void NameMissingGlyphs(const std::string& path);
  // What the window tells of such characters: the sentence, under the
  // document's title, when the equation has them and they have not been
  // told since it last had none; empty otherwise. Only the nodes laid out
  // since the last call are looked at (LookForCharactersWithoutGlyph), so
  // that a keystroke or a paint does not walk the whole equation.
  std::string MissingGlyphsNotice();
  // Exports of the whole equation as text (doc_text.cpp): the conversion
  // runs first, then the file is written through a temporary file. True
  // when it was written; false, after the error message, when the
  // conversion or the write failed (an existing file and the document's
  // modified state then stay as they were). Warnings are shown after a
  // successful conversion, before the write. LaTeX flavours: 0 LaTeX, 1
  // AMS LaTeX, 2 MediaWiki TeX.
  bool ExportLatex(const std::string& path, int flavour);
  bool ExportAsciiMath(const std::string& path);
  bool ExportSpeechText(const std::string& path);
  bool ExportMathML(const std::string& path);
  // Imports of text files (1 when the document now holds the equation, else
  // 0 with the document unchanged). A MathML block or LaTeX segment n > 1
  // names the document by TextBlockName. Conversion errors are reported;
  // what the reader left out is kept for LastReadWarnings (each import
  // starts it anew), which an open then shows. The equation a text carries
  // as the program's own data comes back as it was: its markup's warnings
  // are not kept, only what the text holds besides it (the other blocks).
  int ImportMathML(const std::string& path, int block);
  int ImportLatex(const std::string& path, int segment);
  int ImportAsciiMath(const std::string& path);
  int ImportSpeechText(const std::string& path);
  // Writes this document's information and settings as the file every new
  // document loads; false after a report when it cannot be written.
  bool WriteDefaultSettingsFile();
  // Installs a converter's QVF text, or the plain-TeX dialect's text, as the
  // equation; the document takes `name`. False leaves it unchanged. Once
  // installed, `read_notes` (what the converter warned of, taken from its
  // collector before anything else converts) and what the QVF reader left
  // out are added to LastReadWarnings.
  bool LoadConvertedQvf(const std::string& qvf, const std::string& name, const std::string& read_notes = {});
  // `text`: a "$$" segment the LaTeX reader handed over, read as
  // HandedPlainTexToQvf reads it with `options`.
  bool InstallPlainTex(const std::string& text, const CMlImportOptions& options, const std::string& name,
                       const std::string& read_notes = {});
  // The equation drawn at the export rate with the export margins; false,
  // with the reason in `why`, when the picture would be too large.
  bool RenderExportBitmap(std::unique_ptr<qv::ImageCanvas>& bitmap, std::string* why = nullptr);
  // The writer of a save type (Save, Save As, Save Copy As codes).
  bool SaveByType(int type, const std::string& path);
  // The document as a native file (QVF text); false after a report.
  bool WriteNative(const std::string& path);
  // The text formats' open routes: MathML and LaTeX with every block (the
  // further blocks into further documents), AsciiMath (File Open falls back
  // on LaTeX) and speech text. `file_open` chooses File Open's chain over
  // the open handler's.
  bool ReadMathmlBlocks(const std::string& path, bool file_open);
  bool ReadLatexBlocks(const std::string& path, bool file_open);
  bool ReadAsciiMathFile(const std::string& path, bool file_open);
  bool ReadSpeechFile(const std::string& path);
  // After an open: reports the faces the equation needs that are missing,
  // and takes a stand-in face silently where one is installed.
  void CheckMissingFonts();
  // After an open of `path`: tells what the read left out
  // (LastReadWarnings).
  static void ShowReadWarnings(const std::string& path);
  // Save Copy As: the file and format from the dialog; the document keeps
  // its path, title and modified state.
  void OnFileSaveCopyAs();
  // Save (path given) and Save As (path empty). True when the file was
  // written; false when the user cancelled or writing failed.
  bool DoSave(const std::string& path, bool replace);
  bool OnFileSave() { return DoSave(path_name, true); }
  // Save as it goes without a word: false, with nothing written, where
  // Save would ask whether to write over its file (MayWriteOver).
  bool SaveUnlessAsked();
  // Reads the document's file again into it, as the open did, and forgets
  // what was changed here; false, after a report, when the file does not
  // read (the document then stays as it was).
  bool ReloadFromDisk();
  bool OnFileSaveAs() { return DoSave(std::string(), true); }
  // Asks whether to save a modified document: false when the user cancels
  // or the save fails, so that the window stays.
  bool SaveModified();
  bool CanCloseFrame() { return SaveModified(); }
  void OnCloseDocument();

  // The common tail of loads and saves (Part of the repaint protocol).
  void UpdateAfterChange(const std::string* path, bool set_path, bool resize, bool repaint, bool keep_path);
  bool OnRefresh();
  // Relayout, caret into view, render and repaint, scroll sizes (the tail
  // of most commands).
  void IncrementalRepaint();
  // The Color window's appliers: the colour of the selection, the
  // background of a box (the caret's box when none is given) and of the
  // whole equation, each one undoable step, laid out and repainted; false
  // without a view or when nothing changed. Id 0 takes a background away.
  bool ApplyColor(int32_t id);
  bool ApplyBackColor(int32_t id, ceq* box = nullptr);
  bool ApplyFullBackColor(int32_t id);

  void SetTitle(const std::string& title);
  void SetPathName(const std::string& path, bool add_to_mru);
  // Modified while the framework's flag or the engine's is set.
  bool IsModified() const { return framework_modified || modified; }
  void SetModifiedFlag(bool on) { framework_modified = on; }
  void ClearModified() {
    framework_modified = false;
    modified = 0;
    autosave_pending = 0;
  }

  // The elements the equation holds (every node of its tree: a character,
  // a box, a template, each of its parts): what the document costs. The
  // tree is walked again only once it may have changed (it was replaced,
  // or the document was changed since the last count).
  int64_t ElementCount();
  // While documents open together nothing edits the others: a count taken
  // since the hold began stands for a changed document too, so that each
  // open of the batch does not walk the changed ones again. Holds nest.
  static void HoldElementCounts(bool hold);

  // The frame refresh: the main window's displays show the selection.
  void UpdateFrameBars();

  // What the main window's boxes call: a size in points set on (or, when
  // relative, added to) every selected node; a face (ignored when shorter
  // than three characters); a style-set file's settings (false, after the
  // style-set message, when the file is missing, shorter than 1,500 bytes
  // or its settings do not read; the document is then unchanged).
  void ApplyFontSize(double points, bool relative);
  void ApplyFontName(const std::string& face);
  bool ApplyStyleSetFile(const std::string& path);

  // What the alignment, fence-height and line-spacing dialogs call while
  // they are open: each acts on the template at the caret and refreshes.
  // Without a view they change nothing.
  void ApplyFenceAlignment(int alignment);
  void ApplyTemplateAlignment(int alignment);
  void ApplyLargeOpAlignment(int placement);
  // Steps outside -10 to 10 are ignored.
  void AdjustFenceHeight(int step);
  void AdjustHorizontalFenceHeight(int step);
  void SetCurrentLineSpacing(int leading_unit, float leading, int trailing_unit, float trailing);

  bool update(int id, qv::CmdUI& ui) override;
  bool run(int id) override;

  std::string path_name;
  std::string doc_title;
  bool framework_modified = false;
  int last_save_type = 0;
  // The file the last Save or Save As of this document wrote.
  std::string saved_path;
  // The file this document last read or wrote, and its stamp then (taken
  // before reading, after writing): Save asks before it writes over that
  // file once another window or program has changed it, and over a file
  // at its path that the document never read.
  std::string disk_path;
  qv::FileStamp disk_stamp;
  CQuillvaneView* view = nullptr;       // the first view
  // The autosave file of this document (armed by new and open, deleted by
  // a normal close).
  AutosaveRecord autosave;
  qv::DocumentFrame* frame = nullptr;   // not owned

  // The save type last chosen in this run (new documents start with it).
  static int last_chosen_save_type;

 private:
  // The dialogs the palette buttons open on this document (`dialogs`).
  std::unique_ptr<DialogHost> dialog_host_;
  // Set while SaveUnlessAsked saves: MayWriteOver answers no instead of
  // asking.
  bool saving_unasked_ = false;
  // Whether MissingGlyphsNotice has told of the characters the equation
  // holds now.
  bool glyphs_told_ = false;
  // ElementCount's last count, of which tree, and whether the document
  // was unchanged then (a count of a changed one holds only until the
  // next).
  const ceq* counted_root_ = nullptr;
  int64_t counted_elements_ = 0;
  bool counted_unchanged_ = false;
  // The hold (HoldElementCounts) the last count was taken in; 0: none.
  uint64_t counted_in_hold_ = 0;

  // Whether Save may write over what stands at `path` now: true when
  // nothing is there or it is the file as this document last read or
  // wrote it; otherwise the user is asked (and may have the file reloaded
  // instead, which answers false).
  bool MayWriteOver(const std::string& path);
  void RememberDiskFile(const std::string& path, const qv::FileStamp& stamp);
  // "... already exists. Do you want to replace it?", No the default; true
  // for Yes.
  static bool AskToReplace(const std::string& path);
  // The readers of a File Open type or of the open handler's table, in
  // order, until one reads the file.
  bool ReadWithFormat(const std::string& path, int format, bool file_open);
  // A failed export's report.
  void ReportExportFailure(const std::string& path, const std::string& why);
  // Runs an export's work. When memory runs out in it, the equation is laid
  // out again at the document's own rate, the failure is reported and false
  // comes back.
  bool RunExport(const std::string& path, const std::function<bool()>& work);
  // A picture export: RunExport of `write`, then the characters no font
  // has named under the path, as NameMissingGlyphs names them.
  bool ExportPicture(const std::string& path, const std::function<bool()>& write);
  // The exports' work, run by RunExport.
  bool WriteMetafileExport(const std::string& path);
  bool WriteRasterExport(const std::string& path, int type);
  bool WritePdfExport(const std::string& path);
  bool WriteSvgExport(const std::string& path);
  // The raster exports (a save type of BMP, JPEG, GIF or PNG).
  bool ExportRaster(const std::string& path, int type);
  bool ExportText(const std::string& path, const std::function<bool(const std::string& qvf, std::string* out)>& convert);
  bool WriteTextExport(const std::string& path,
                       const std::function<bool(const std::string& qvf, std::string* out)>& convert);

 public:
  // A zoom outside the menu's presets (the zoom box's free entry).
  bool SetZoom(int percent);
};

// The name of the document that receives block n of a file: n > 1 goes
// before the extension ("set.html" block 2: "set-2.html"; "set": "set-2").
std::string TextBlockName(const std::string& path, int block);
// Whether a text holds the start tag of a math block (math, mathml, m:math
// or mml:math): a text the MathML reader cannot read is then MathML still,
// not text for another reader.
bool HoldsMathElement(std::string_view text);

// Whether a file's text is LaTeX (the converters' test on the whole file).
bool IsLatexFile(const std::string& path);

// The MathML that an MTEF producer's translator put in the comment lines of an EPS text: 1 with the math
// element, else 0.
int ExtractMtefMathML(const char* bytes, size_t length, std::string* out);

namespace qv {

// Commands whose handlers live above the document (the dialogs that edit
// its settings): bound by number, they run as the document's own commands
// for numbers it has no handler for. An update rule may be empty (the
// command is then enabled).
struct DocumentCommand {
  std::function<void(CQuillvaneDoc&, CmdUI&)> update;
  std::function<void(CQuillvaneDoc&)> run;
};
// Binds a command (replacing an earlier binding); a command without `run`
// removes the binding.
void bind_document_command(int id, DocumentCommand command);
const DocumentCommand* document_command(int id);

// Makes the dialog host of each document made afterwards (the program's
// format dialogs install theirs); without one, palette dialogs answer Cancel.
using DialogHostFactory = std::function<std::unique_ptr<DialogHost>(CQuillvaneDoc&)>;
void set_dialog_host_factory(DialogHostFactory factory);
// Binds the Style, Size, Format, Edit and View commands (once, with the
// first document). A command someone bound before keeps that binding, and
// later binds replace an entry.
void install_document_commands();
// The message of a style-set file that is missing, too short or unreadable.
std::string StyleSetFileMessage(const std::string& path);

// Files the text imports read whole are refused beyond this size.
constexpr size_t kTextImportMaxBytes = size_t{64} << 20;

}  // namespace qv
