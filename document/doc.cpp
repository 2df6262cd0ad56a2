#include "document/doc.h"
#include "document/speech.h"
#include "document/clipwriter.h"
#include "document/macropalette.h"
#include "document/viewpopup.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "document/filetypes.h"
#include "document/memory_guard.h"
#include "editor/convert_tex.h"
#include "document/view.h"
#include "layout/elements.h"
#include "platform/filenames.h"
#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/limits.h"
#include "platform/qvflimits.h"
#include "platform/runmode.h"
#include "platform/safefile.h"
#include "platform/workmeter.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace qv;

namespace {

const char* const kNoFormat = "Does not Support this file format!";
const char* const kBadFormat = "This file has incorrect Quillvane Format.";
const char* const kTooLarge = "This equation is too large to open: the program reads files of up to %d MiB "
                              "(setting MaxQvfFileMB) holding up to %lld elements.";

// Set when the last native read was refused for its size, so that the open
// reports that instead of a bad format.
bool g_last_read_too_large = false;
// Set when the last native read was refused for its nesting, so that the
// bad format's report says so.
bool g_last_read_too_deep = false;

// What a reader of a hidden equation found wrong in the last open, and the
// QVF reader's failure in the last text read, so that a report says why.
std::string g_last_read_reason;
std::string g_last_read_warnings;
unsigned g_last_qvf_error = 0;
size_t g_last_qvf_error_offset = 0;
std::string g_last_qvf_reason;
// Why the native reader refused the last file, with the byte of the file
// where it stopped: the reason of a native file that does not open.
std::string g_last_native_failure;

// Set when memory ran out while the last open read or set up an equation,
// so that the open reports that instead of a bad format.
bool g_last_read_out_of_memory = false;

// Messages are text of the code page; paths, and the titles made of them,
// are the file system's UTF-8 and go into a message converted.
void report_out_of_memory(const std::string& path) {
  host().message_box(format("%s\n\n%s", FileNameForMessage(path).c_str(), out_of_memory_text()), "",
                     MB_OK | MB_ICONWARNING);
}

void report_too_large(const std::string& path) {
  host().message_box(format("%s\n\n", FileNameForMessage(path).c_str()) +
                         format(kTooLarge, max_qvf_megabytes(), static_cast<long long>(max_qvf_nodes())),
                     "", MB_OK | MB_ICONWARNING);
}

// Set when the last open was refused because its path names no regular
// file, or by a reader that said why, so that the caller adds no report of
// its own.
bool g_last_open_not_regular = false;
bool g_last_open_refused = false;

// The file whole; a file above the size limit is not read.
FileRead read_file(const std::string& path, std::string& out) {
  return read_regular_file(path, out, max_qvf_bytes());
}

// Ends an open at once, with the reason, when the path names something
// other than a regular file: no reader is tried on it.
bool refuse_unless_regular(const std::string& path) {
  if (check_regular_file(path) != FileRead::NotRegular) return false;
  g_last_open_not_regular = true;
  host().message_box(format("%s\n\n%s", FileNameForMessage(path).c_str(), kNotRegularFileText), "",
                     MB_OK | MB_ICONWARNING);
  return true;
}

// File Open's check: the same, and a path that cannot even be looked at
// (missing, a loop of links, a folder that may not be entered) ends the
// open with the system's reason rather than as an unknown format.
bool refuse_unless_readable(const std::string& path) {
  const FileRead r = check_regular_file(path);
  if (r == FileRead::Ok) return false;
  const int err = errno;
  g_last_open_not_regular = true;
  host().message_box(format("%s\n\n%s", FileNameForMessage(path).c_str(), file_read_failure_text(r, err).c_str()), "",
                     MB_OK | MB_ICONWARNING);
  return true;
}

// An empty file holds no equation, whatever its type: the open ends with
// the route's message and the reason, before any reader is tried (some
// would take no text for an empty equation). The text formats' readers say
// so themselves, of a file of nothing but blanks too.
bool refuse_if_empty(const std::string& path, int kind, const char* message) {
  if (kind == kFormatMathml || kind == kFormatLatex || kind == kFormatAsciimath || kind == kFormatSpeech) return false;
  std::string bytes;
  if (read_regular_file(path, bytes, 0) != FileRead::Ok) return false;
  g_last_open_refused = true;
  host().message_box(format("%s\n\n%s\n\nThe file is empty.", FileNameForMessage(path).c_str(), message), "",
                     MB_OK | MB_ICONWARNING);
  return true;
}

}  // namespace

int CQuillvaneDoc::last_chosen_save_type = 0;

namespace {
qv::DialogHostFactory& dialog_host_factory() {
  static qv::DialogHostFactory factory;
  return factory;
}
}  // namespace

void qv::set_dialog_host_factory(DialogHostFactory factory) { dialog_host_factory() = std::move(factory); }

CQuillvaneDoc::CQuillvaneDoc() : last_save_type(last_chosen_save_type) {
  // Copies draw pictures and paste reads MTEF data, both above the
  // engine.
  static const bool installed = [] {
    install_document_commands();
    install_clipboard_writer();
    install_paste_converters();
    install_clipboard_commands();
    qv::install_clip_commands();
    qv::install_view_commands();
    qv::install_speech_commands();
    return true;
  }();
  (void)installed;
  if (const auto& make = dialog_host_factory()) {
    dialog_host_ = make(*this);
    dialogs = dialog_host_.get();
  }
}

CQuillvaneDoc::~CQuillvaneDoc() = default;

void CQuillvaneDoc::SetTitle(const std::string& t) {
  doc_title = t;
  title.assign_text(t.c_str());
  if (frame) frame->document_renamed();
}

void CQuillvaneDoc::SetPathName(const std::string& path, bool add_to_mru) {
  path_name = path;
  SetTitle(path.empty() ? std::string("Equation") : file_name_of(path));
  // Only a file that is there: the further documents of a text of several
  // formulas are named after it ("-2") before any such file exists.
  if (add_to_mru && frame && !path.empty() && check_regular_file(path) == FileRead::Ok) frame->add_recent_file(path);
}

bool CQuillvaneDoc::OnNewDocument() {
  autosave.Start(this);
  SetTitle("Equation");
  if (modified) {
    // A reused document starts empty again.
    if (select_all()) delete_backward();
    IncrementalRepaint();
    modified = 0;
    autosave_pending = 0;
  }
  SetModifiedFlag(modified != 0);
  return true;
}

bool CQuillvaneDoc::LoadQvfStream(const char* bytes, size_t length) {
  if (!bytes) return false;
  g_last_read_too_deep = false;
  g_last_qvf_error = 0;
  g_last_qvf_error_offset = 0;
  g_last_qvf_reason.clear();
  g_last_read_warnings.clear();
  bool out_of_memory = false;
  const bool ok = run_while_memory_lasts(
      [&] {
        ceqn_import_mgr reader;
        mybufferinputstream stream(bytes, length);
        ceq* tree = reader.read_document(&stream, 0);
        if (!tree) {
          g_last_qvf_error = reader.error_code;
          g_last_qvf_error_offset = reader.error_offset;
          g_last_qvf_reason = reader.error_reason;
          if (reader.error_code == kQvErrTooLarge) g_last_read_too_large = true;
          if (reader.error_too_deep) g_last_read_too_deep = true;
          if (!reader.error_reason.empty()) {
            // The reader's phrase, as a sentence of the report.
            g_last_read_reason = reader.error_reason + ".";
            g_last_read_reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(g_last_read_reason[0])));
          }
          if (reader.error_code == kQvErrAlloc) g_last_read_out_of_memory = true;
          return false;
        }
        InstallReadTree(tree, reader);
        g_last_read_warnings = reader.warnings_text();
        return true;
      },
      &out_of_memory);
  if (out_of_memory) g_last_read_out_of_memory = true;
  return ok;
}

void CQuillvaneDoc::InstallReadTree(ceq* tree, ceqn_import_mgr& reader) {
  // The commands of the old equation refer to its nodes.
  action_mgr.clear();
  ceq* old = root;
  set_root(tree);
  delete_node_tree(old);
  // A later tree may take the old one's place in memory: it is counted anew.
  counted_root_ = nullptr;
  clear_selection();
  anchor_box = anchor_node = nullptr;
  caret_box = tree->kind == kNodeMultibox ? tree->child : tree;
  caret_node = nullptr;
  scroll_pos.set(0, 0);
  // The new equation is in place, so that memory running out in what
  // follows leaves a whole document: its settings as far as they were
  // copied, its tree flagged for the next layout.
  try {
    copy_settings_from(reader);
    take_color_table(std::move(reader.colors));
    relayout_full(root);
    attributes_stale = 1;
    update_current_attributes();
    update_caret_rect();
    remember_caret_x();
  } catch (...) {
    ceqn::change_flags_deep(root, kCeqLaidOut | kCeqDrawn, false);
    throw;
  }
  ClearModified();
}

namespace {
// HoldElementCounts: how deep the holds are, and which hold is under way
// (each hold has a number of its own; 0 is none).
int g_count_holds = 0;
uint64_t g_count_hold = 0, g_last_count_hold = 0;
}  // namespace

void CQuillvaneDoc::HoldElementCounts(bool hold) {
  if (hold) {
    if (g_count_holds++ == 0) g_count_hold = ++g_last_count_hold;
  } else if (g_count_holds > 0 && --g_count_holds == 0) {
    g_count_hold = 0;
  }
}

int64_t CQuillvaneDoc::ElementCount() {
  const bool unchanged = counted_unchanged_ && !IsModified();
  if (root && root == counted_root_ && (unchanged || (g_count_hold != 0 && counted_in_hold_ == g_count_hold)))
    return counted_elements_;
  int64_t count = 0;
  std::vector<const ceq*> below;
  if (root) below.push_back(root);
  while (!below.empty()) {
    const ceq* n = below.back();
    below.pop_back();
    ++count;
    for (const ceq* c = n->child; c; c = c->next) below.push_back(c);
  }
  qv::CountWork(static_cast<size_t>(count));
  counted_root_ = root;
  counted_elements_ = count;
  counted_unchanged_ = !IsModified();
  counted_in_hold_ = g_count_hold;
  return count;
}

int CQuillvaneDoc::LoadNativeFile(const std::string& path) {
  std::string bytes;
  const FileRead r = read_file(path, bytes);
  if (r == FileRead::TooLarge) g_last_read_too_large = true;
  if (r != FileRead::Ok) return 0;
  size_t offset = 0;
  if (lower_extension(path) == "qvc") {
    // A clip file: a 4-byte length before the text.
    if (bytes.size() < 4) {
      g_last_native_failure = "The file is shorter than the length a clip file begins with.";
      return 0;
    }
    offset = 4;
  }
  if (!LoadQvfStream(bytes.data() + offset, bytes.size() - offset)) {
    // Where the reader stopped, counted in the file's bytes.
    g_last_native_failure = qvf_read_failure_text(g_last_qvf_error, offset + g_last_qvf_error_offset,
                                                  g_last_qvf_reason, g_last_read_too_deep);
    return 0;
  }
  UpdateAfterChange(&path, true, true, true, false);
  return 1;
}

bool CQuillvaneDoc::OnOpenDocument(const std::string& path) {
  autosave.Start(this);
  app_settings().missing_fonts.clear();
  g_last_read_too_large = false;
  g_last_read_too_deep = false;
  g_last_read_out_of_memory = false;
  g_last_open_not_regular = false;
  g_last_open_refused = false;
  g_last_read_reason.clear();
  g_last_read_warnings.clear();
  g_last_native_failure.clear();
  // Refused like a missing file: the caller drops the document.
  if (refuse_unless_regular(path)) return false;
  // Taken before the file is read: a change made while it is read shows
  // at the next Save.
  const FileStamp read = file_stamp(path);
  const int kind = document_open_format(path);
  if (refuse_if_empty(path, kind, kBadFormat)) {
    path_name.clear();
    SetTitle("Equation");
    return true;
  }
  const bool has_reader = can_open_format(kind);
  if (has_reader && ReadWithFormat(path, kind, false)) {
    RememberDiskFile(path, read);
    CheckMissingFonts();
    ShowReadWarnings(path);
    return true;
  }
  // After a reader that failed, the file is only asked whether it is
  // empty: the reader has said what it found, and a picture of gigabytes
  // without a hidden equation holds none, not one too large to read.
  std::string bytes;
  const FileRead r = has_reader ? read_regular_file(path, bytes, 0) : read_file(path, bytes);
  const int err = errno;
  const bool empty = r == FileRead::Ok && bytes.empty();
  if (r == FileRead::Missing) {
    // A file that does not exist ends the open with a report; nothing is
    // created (a new file comes only from New and Save As), and the caller
    // drops the document.
    host().message_box(format("%s\n\n%s", FileNameForMessage(path).c_str(), std::strerror(ENOENT)), "",
                       MB_OK | MB_ICONWARNING);
    return false;
  }
  if (r == FileRead::NoAccess || r == FileRead::NotRegular || r == FileRead::Failed) {
    host().message_box(format("%s\n\n%s", FileNameForMessage(path).c_str(), file_read_failure_text(r, err).c_str()), "",
                       MB_OK | MB_ICONWARNING);
  } else if ((r == FileRead::TooLarge && !has_reader) || g_last_read_too_large) {
    report_too_large(path);
  } else if (g_last_read_out_of_memory) {
    report_out_of_memory(path);
  } else if (g_last_open_refused) {
    // The reader that refused the file has said why.
  } else if (!has_reader) {
    host().message_box(kNoFormat, "", MB_OK | MB_ICONWARNING);
  } else {
    // What the readers found, or that the file is empty after all (it was
    // emptied while it was read).
    std::string text = format("%s\n\n%s", FileNameForMessage(path).c_str(), kBadFormat);
    const std::string why = empty ? std::string("The file is empty.") : LastReadReason();
    if (!why.empty()) text += "\n\n" + why;
    host().message_box(text, "", MB_OK | MB_ICONWARNING);
  }
  // The file could not be read: the document stays open untitled, so that a
  // Save cannot overwrite what it failed to read.
  path_name.clear();
  SetTitle("Equation");
  return true;
}

bool CQuillvaneDoc::OpenWithFormat(const std::string& path, int format) {
  app_settings().missing_fonts.clear();
  g_last_read_too_large = false;
  g_last_read_too_deep = false;
  g_last_read_out_of_memory = false;
  g_last_open_not_regular = false;
  g_last_open_refused = false;
  g_last_read_reason.clear();
  g_last_read_warnings.clear();
  g_last_native_failure.clear();
  if (refuse_unless_readable(path) || refuse_if_empty(path, format, kNoFormat)) return false;
  const FileStamp read = file_stamp(path);
  if (!can_open_format(format) || !ReadWithFormat(path, format, true)) {
    if (g_last_read_too_large) report_too_large(path);
    else if (g_last_read_out_of_memory) report_out_of_memory(path);
    return false;
  }
  RememberDiskFile(path, read);
  CheckMissingFonts();
  ShowReadWarnings(path);
  return true;
}

std::string CQuillvaneDoc::LastReadWarnings() { return g_last_read_warnings; }

void CQuillvaneDoc::NoteReadWarnings(const std::string& lines) {
  size_t end = lines.size();
  while (end > 0 && lines[end - 1] == '\n') --end;
  if (end == 0) return;
  if (!g_last_read_warnings.empty()) g_last_read_warnings += '\n';
  g_last_read_warnings.append(lines, 0, end);
}

std::string CQuillvaneDoc::TakeReadWarnings() { return std::exchange(g_last_read_warnings, std::string()); }

void CQuillvaneDoc::ShowReadWarnings(const std::string& path) {
  if (g_last_read_warnings.empty()) return;
  const std::string text = format("%s\n\n%s", FileNameForMessage(path).c_str(), g_last_read_warnings.c_str());
  g_last_read_warnings.clear();
  host().message_box(text, "", MB_OK | MB_ICONWARNING);
}

bool CQuillvaneDoc::LastOpenReported() {
  return g_last_read_too_large || g_last_read_out_of_memory || g_last_open_not_regular || g_last_open_refused;
}

bool CQuillvaneDoc::LastReadTooDeep() { return g_last_read_too_deep; }

void CQuillvaneDoc::NoteOpenTooLarge() { g_last_read_too_large = true; }

void CQuillvaneDoc::NoteOpenRefused() { g_last_open_refused = true; }

std::string CQuillvaneDoc::LastReadReason() {
  if (!g_last_read_reason.empty() || !g_last_read_too_deep) return g_last_read_reason;
  return format("The equation nests deeper than %d levels.", qv::kMaxNestingDepth);
}

std::string CQuillvaneDoc::LastNativeFailure() { return g_last_native_failure; }

void CQuillvaneDoc::NoteReadReason(const std::string& why) { g_last_read_reason = why; }

std::string CQuillvaneDoc::UnsupportedFileText(const std::string& path, const std::vector<std::string>& read_as) {
  std::string text = format("%s\n\n%s", FileNameForMessage(path).c_str(), kNoFormat);
  const std::string why = LastReadReason();
  if (!why.empty()) text += "\n\n" + why;
  for (size_t i = 0; i < read_as.size(); ++i) text += (i == 0 ? "\n\nRead as \"" : " and as \"") + read_as[i] + "\"";
  if (!read_as.empty()) text += ".";
  return text;
}

std::string CQuillvaneDoc::LastQvfErrorText() {
  return format("error %u at byte %zu", g_last_qvf_error, g_last_qvf_error_offset);
}

bool CQuillvaneDoc::WriteNative(const std::string& path) {
  mystring text;
  const bool written = ceqn_export_mgr::write_document(this, text);
  if (!written) {
    host().message_box(format("%s\n\n%s", FileNameForMessage(path).c_str(), "The equation could not be written."), "",
                       MB_OK | MB_ICONERROR);
    return false;
  }
  std::string error;
  if (!write_file_replacing(path, std::string_view(text.data() ? text.data() : "", text.length()), error)) {
    host().message_box(format("%s\n\n%s", FileNameForMessage(path).c_str(), error.c_str()), "", MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

bool CQuillvaneDoc::DoSave(const std::string& given, bool replace) {
  // An equation wider than the maximum width asks first.
  const float max_width = max_equation_width();
  if (max_width > 0 && root && max_width < static_cast<float>(root->box.width())) {
    const int answer = host().message_box(
        "The width of this equation exceeds the Maximum Width specified in the Define Spacing dialog. \n\nDo "
        "you still want to save?",
        "", MB_YESNO | MB_ICONERROR);
    if (answer != IDYES) return false;
  }
  std::string path = given;
  int type = 0;
  if (!path.empty()) {
    // The file this document's own last save wrote keeps that format; any
    // other path is saved in the format its extension names, so that a
    // Save never puts a picture over a file it did not write.
    if (last_save_type > 1 && path == saved_path) type = last_save_type;
  } else {
    std::string chosen = path_name.empty() ? doc_title : path_name;
    int filter = save_as_position(last_save_type);
    if (!frame || !frame->save_as_dialog(chosen, filter)) return false;
    if (chosen.empty()) return false;
    if (!save_name_has_extension(chosen)) chosen += save_default_extension(filter);
    path = chosen;
    type = save_as_type(filter);
  }
  if (type == 0) type = save_type_from_path(path);
  last_save_type = type;
  last_chosen_save_type = type;
  if (!can_save_type(type)) {
    host().message_box(kNoFormat, "", MB_OK | MB_ICONWARNING);
    return false;
  }
  // Save writes without a dialog, where nothing else would tell of a file
  // that changed under the document.
  if (!given.empty() && !MayWriteOver(path)) return false;
  if (frame) frame->wait_cursor(true);
  const bool ok = SaveByType(type, path);
  if (frame) frame->wait_cursor(false);
  if (!ok) return false;
  // What was written is what the next Save expects to find. (A change
  // made between the rename and this look goes unseen: no file system
  // tells it apart.)
  RememberDiskFile(path, file_stamp(path));
  saved_path = path;
  if (replace) UpdateAfterChange(&path, true, false, false, false);
  ClearModified();
  return true;
}

bool CQuillvaneDoc::MayWriteOver(const std::string& path) {
  const FileStamp now = file_stamp(path);
  // A file deleted since (or never there) is simply written.
  if (!now.exists || (path == disk_path && now == disk_stamp)) return true;
  if (saving_unasked_) return false;
  // A file the document never read: the ".qvf" beside an opened picture
  // or page, made since by someone else.
  if (path != disk_path) return AskToReplace(path);
  const int answer = host().ask_with_labels(
      format("%s\n\nThis file has been changed by another window or program since it was opened or last "
             "saved here.\n\nSave Mine writes this equation over it: the other changes are lost. Reload reads the "
             "file as it is now: the changes made here are lost. Cancel saves nothing.",
             FileNameForMessage(path).c_str()),
      "", MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3, {"&Save Mine", "&Reload", "Cancel"});
  if (answer == IDYES) return true;
  if (answer == IDNO) ReloadFromDisk();
  return false;
}

bool CQuillvaneDoc::SaveUnlessAsked() {
  saving_unasked_ = true;
  const bool saved = OnFileSave();
  saving_unasked_ = false;
  return saved;
}

bool CQuillvaneDoc::ReloadFromDisk() {
  const std::string path = path_name;
  if (!OpenWithFormat(path, document_open_format(path))) {
    if (!LastOpenReported()) host().message_box(UnsupportedFileText(path, {}), "", MB_OK | MB_ICONWARNING);
    return false;
  }
  if (view) view->RefreshEquation();
  return true;
}

bool CQuillvaneDoc::AskToReplace(const std::string& path) {
  return host().message_box(format("%s already exists.\nDo you want to replace it?", FileNameForMessage(path).c_str()),
                            "", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void CQuillvaneDoc::RememberDiskFile(const std::string& path, const FileStamp& stamp) {
  disk_path = path;
  disk_stamp = stamp;
}

bool CQuillvaneDoc::SaveModified() {
  if (!IsModified()) return true;
  const std::string name = doc_title.empty() ? std::string("Equation") : doc_title;
  const int answer =
      host().message_box(format("Save changes to %s?", FileNameForMessage(name).c_str()), "",
                         MB_YESNOCANCEL | MB_ICONWARNING);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  return OnFileSave();
}

void CQuillvaneDoc::OnCloseDocument() {
  autosave_pending = 0;
  autosave.Delete();
  // A full timer period passes before the next autosave.
  qv::set_autosave_armed(false);
  view = nullptr;
}

void CQuillvaneDoc::UpdateAfterChange(const std::string* path, bool set_path, bool resize, bool repaint,
                                      bool keep_path) {
  if (set_path && !keep_path && !IsSilentMode() && path && !path->empty()) SetPathName(*path, true);
  if (!view) return;
  if (resize) {
    scroll_caret_into_view();
    view->SyncScrollBars();
    view->render();
  }
  if (repaint) view->RenderAndPaint(true);
}

bool CQuillvaneDoc::OnRefresh() {
  if (!view || !root) return false;
  ceqn::change_flags_deep(root, kCeqForce, true);
  ceqn::change_flags_deep(root, kCeqLaidOut | kCeqDrawn, false);
  relayout_full(root);
  update_caret_rect();
  remember_caret_x();
  view->RenderAndPaint(false);
  view->SyncScrollBars();
  UpdateFrameBars();
  return true;
}

void CQuillvaneDoc::IncrementalRepaint() {
  if (!view || !root) return;
  relayout(root);
  scroll_caret_into_view();
  view->RenderAndPaint(false);
  view->SyncScrollBars();
}

bool CQuillvaneDoc::SetZoom(int percent) {
  if (!view) return false;
  if (!set_view_rate(percent)) return false;
  scroll_caret_into_view();
  view->RenderAndPaint(false);
  view->SyncScrollBars();
  if (frame) frame->show_zoom(percent);
  OnRefresh();
  return true;
}

namespace {
int zoom_target(int id, int rate) {
  switch (id) {
    case ID_ZOOM_100: return 100;
    case ID_ZOOM_150: return 150;
    case ID_ZOOM_200: return 200;
    case ID_ZOOM_300: return 300;
    case ID_ZOOM_400: return 400;
    case ID_ZOOM_MINUS_100: return rate - 100 < 100 ? 100 : rate - 100;
    case ID_ZOOM_PLUS_100: return rate + 100 > 400 ? 400 : rate + 100;
    case ID_ZOOM_PLUS_10: return rate + 10 > 400 ? 400 : rate + 10;
    case ID_ZOOM_PLUS_1: return rate + 1 > 400 ? 400 : rate + 1;
    default: return 0;
  }
}
}  // namespace

bool CQuillvaneDoc::update(int id, CmdUI& ui) {
  switch (id) {
    case ID_EDIT_UNDO:
      ui.enabled = action_mgr.can_undo();
      return true;
    case ID_EDIT_REDO:
      ui.enabled = action_mgr.can_redo();
      return true;
    case ID_EDIT_SELECT_ALL:
      ui.enabled = root && root->child;
      return true;
    case ID_EDIT_DELETE:
      ui.enabled = block_mode != 0;
      return true;
    case ID_EDIT_CONVERT_TEX:
      ui.enabled = can_convert_typed_tex(this);
      return true;
    case ID_REFRESH:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
      return true;
    case ID_FILE_SAVE_COPY_AS:
      ui.enabled = root && root->child;
      return true;
    case ID_APP_KEY:
      ui.checked = app_settings().use_app_key;
      return true;
    case ID_SHOW_CONTROLS:
      // Never run from the menu or its key.
      ui.enabled = false;
      ui.checked = true;
      return true;
    case ID_ZOOM_100: case ID_ZOOM_150: case ID_ZOOM_200: case ID_ZOOM_300: case ID_ZOOM_400:
      ui.checked = view_rate == zoom_target(id, view_rate);
      return true;
    case ID_ZOOM_MINUS_100:
      ui.enabled = view_rate >= 200;
      return true;
    case ID_ZOOM_PLUS_100:
      ui.enabled = view_rate <= 300;
      return true;
    case ID_ZOOM_PLUS_10:
      ui.enabled = view_rate <= 390;
      return true;
    case ID_ZOOM_PLUS_1:
      ui.enabled = view_rate <= 399;
      return true;
    default:
      break;
  }
  if (const DocumentCommand* c = document_command(id)) {
    if (c->update) c->update(*this, ui);
    return true;
  }
  return false;
}

bool CQuillvaneDoc::run(int id) {
  switch (id) {
    case ID_EDIT_UNDO:
      action_mgr.undo();
      scroll_caret_into_view();
      OnRefresh();
      return true;
    case ID_EDIT_REDO:
      action_mgr.redo();
      scroll_caret_into_view();
      OnRefresh();
      return true;
    case ID_EDIT_SELECT_ALL:
      if (view) view->HideCaret();
      select_all();
      if (view) view->ShowCaret();
      return true;
    case ID_EDIT_CONVERT_TEX:
      convert_typed_tex(this, keys.caps);
      scroll_caret_into_view();
      OnRefresh();
      return true;
    case ID_EDIT_DELETE:
      delete_forward();
      scroll_caret_into_view();
      OnRefresh();
      return true;
    case ID_REFRESH:
      OnRefresh();
      return true;
    case ID_APP_KEY:
      app_settings().use_app_key = !app_settings().use_app_key;
      return true;
    case ID_FILE_SAVE:
      OnFileSave();
      return true;
    case ID_FILE_SAVE_AS:
      OnFileSaveAs();
      return true;
    case ID_FILE_SAVE_COPY_AS:
      OnFileSaveCopyAs();
      return true;
    case ID_SHOW_CONTROLS:
      return true;
    case ID_ZOOM_100: case ID_ZOOM_150: case ID_ZOOM_200: case ID_ZOOM_300: case ID_ZOOM_400:
    case ID_ZOOM_MINUS_100: case ID_ZOOM_PLUS_100: case ID_ZOOM_PLUS_10: case ID_ZOOM_PLUS_1:
      SetZoom(zoom_target(id, view_rate));
      return true;
    default:
      break;
  }
  if (const DocumentCommand* c = document_command(id)) {
    // A copy: the command may rebind.
    const auto run_it = c->run;
    run_it(*this);
    return true;
  }
  return false;
}

namespace qv {

namespace {
std::map<int, DocumentCommand>& bound_commands() {
  static std::map<int, DocumentCommand> table;
  return table;
}
}  // namespace

void bind_document_command(int id, DocumentCommand command) {
  if (!command.run) bound_commands().erase(id);
  else bound_commands()[id] = std::move(command);
}

const DocumentCommand* document_command(int id) {
  auto it = bound_commands().find(id);
  return it == bound_commands().end() ? nullptr : &it->second;
}

}  // namespace qv
