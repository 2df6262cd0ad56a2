// The application: start-up and exit around the toolkit's main loop, the
// document manager with the one document template, the recent files, and
// the commands that belong to no document.
#pragma once

#include "document/appcore.h"
#include "document/commands.h"
#include "document/recentfiles.h"

#include <wx/app.h>
#include <wx/docview.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMainFrame;
class CMyDocument;
namespace qv {
class InstanceLinkServer;
}

// The program's document manager: it creates documents and views through
// the one template and knows the active one.
class CMyDocManager : public wxDocManager {
 public:
  CMyDocManager() : wxDocManager(0, false) {}
  // Every path goes to the one template: the document's open handler
  // chooses the reader by the file's endings (and reports a file it cannot
  // read), not the template's "*.qvf".
  wxDocTemplate* FindTemplateForPath(const wxString& path) override;
  // A file opened by its path (wxDOC_SILENT) that is open already brings
  // its document to the front instead, as the toolkit's manager does; the
  // toolkit finds it by comparing the file with every open document's, each
  // comparison making both names whole and asking the file system about
  // both files, so that opening n files together cost n squared such
  // comparisons. Here the new file is asked about once, and each open
  // document's once. Everything else is the toolkit's.
  wxDocument* CreateDocument(const wxString& path, long flags) override;
  // The open document of the file at `path` (by the same name, or the same
  // file under another name), or null.
  wxDocument* FindOpenFile(const wxString& path);
  // The active document, or null.
  CMyDocument* ActiveDocument();
  std::vector<CMyDocument*> AllDocuments();
};

// The most documents open at once. A document behind another tab costs
// what its equation costs (some tens of kilobytes for a formula: its tree,
// its settings and its tab's windows), so memory does not set the number;
// the tab strip does: past a few dozen tabs it shows a small part of them,
// and each document opened or closed alone lays out the strip, which
// passes over every tab. 128 is far more than anyone works in, opens
// together in about a second (the tabs laid out once), and holds every
// document a start recovers (at most 100) with room to spare. Past it, the
// files are named in one message and not opened.
constexpr size_t kMaxOpenDocuments = 128;

class CQuillvaneApp : public wxApp, public qv::CommandTarget {
 public:
  bool OnInit() override;
  int OnExit() override;
  // Watches the deactivations of the program's windows: once the events
  // they came with are over, the program is suspended when the keyboard is
  // in another program's window (CMainFrame::ProgramSuspended).
  int FilterEvent(wxEvent& event) override;
  // Memory that runs out in the work of an event (a layout, a picture
  // drawn) ends that work, not the program: the user is told, and the
  // documents stay open. Other failures go on as the toolkit's.
  bool OnExceptionInMainLoop() override;
  // The same for work queued for later (CallAfter: the files later starts
  // hand over open there), which the toolkit runs outside any event.
  void ProcessPendingEvents() override;
  // The program chooses no language of the toolkit's, so the toolkit's
  // answer is always left to right, whatever the environment says; it
  // finds that out by building its table of every language when the first
  // window is made (a fiftieth of the start).
  wxLayoutDirection GetLayoutDirection() const override { return wxLayout_LeftToRight; }

  // Start-up from a command line (without the program name); false ends the
  // run (also for "/reg"). Tests call it to start the program again in one
  // process.
  bool Start(const std::vector<std::string>& args);
  // Closes the main window and every document without questions.
  void Shutdown();

  // File Open (the dialog, the format choice and the readers).
  void OnFileOpen();
  // Opens a path (the file system's bytes) as the framework does (command
  // line, recent files).
  CMyDocument* OpenDocumentFile(const std::string& path);
  // The same, but a file that does not read (the open has said why) leaves
  // no document behind: null then.
  CMyDocument* OpenDocumentFileOrNone(const std::string& path);
  // Opens the paths of a drop or of later starts. More than one: those that
  // do not open leave no document and are named in one message, and so are
  // those past the documents the program keeps open at once. `more`, when
  // given, is asked for further paths to open with them (those that came
  // meanwhile) once these are through.
  void OpenDocumentFiles(const std::vector<std::string>& paths,
                         const std::function<std::vector<std::string>()>& more = {});
  // A new empty document; null when as many documents as the program keeps
  // open at once are open (the caller tells why, File New says so).
  // `numbered` gives it the next "Equation-N" title of the run; a document
  // made to read a file into takes the file's name instead.
  CMyDocument* NewDocument(bool numbered = true);
  // How many more documents may open now.
  size_t RoomForDocuments() const;
  // The elements the open documents hold together (each one's
  // CQuillvaneDoc::ElementCount).
  int64_t ElementsOpen() const;
  // Whether a file may open now: there is room for one more document and
  // the documents open hold fewer elements than the program keeps open at
  // once.
  bool RoomForFile() const;
  // Whether `doc`, just opened from a file, keeps the open documents within
  // the elements they may hold. When not, it is closed (nothing of it was
  // changed yet) and `held` receives the elements the others hold.
  bool KeepWithinBudget(CMyDocument* doc, int64_t* held = nullptr);
  // Why a file was not opened for want of room, as the end of a sentence
  // that begins "This file was not opened: " (or "These files were not
  // opened: ", for `several`): the documents open are as many as the
  // program keeps open at once, or hold as many elements (`held` of them,
  // those held now when -1).
  std::string NoRoomReason(bool several, int64_t held = -1) const;
  // "the program keeps at most N open at once" and where N comes from: the
  // end of a sentence that tells why files were left.
  std::string ElementBound() const;
  // Tells that a file was not opened for want of room (NoRoomReason with
  // `held`).
  void TellNoRoomFor(const std::string& path, int64_t held = -1);
  // Puts a file first in the recent-file list, writes the list and
  // rebuilds the File menu's entries; within a batch of documents, the
  // list is written and the entries made once, at the batch's end.
  void AddRecentFile(const std::string& path);
  // Documents opened together (files handed over, dropped or named on the
  // command line at once, the documents a start recovers): while a batch
  // is under way, the main window's tabs are held
  // (CMainFrame::HoldDocumentTabs) and the recent files wait. Batches nest;
  // each begin has its end.
  void BeginDocumentBatch();
  void EndDocumentBatch();
  // Opens a page of the program's web host in the browser.
  void OpenProgramPage(const std::string& path);
  // Help > Shortcut Keys: the web page of the keys where the program has
  // web pages, else the user guide on disk, whose section it names.
  void ShowShortcutKeys();
  // Opens the files later starts handed over, each as the command line's
  // is, with those that arrive meanwhile, and brings the main window to the
  // front.
  void OpenHandedFiles(const std::vector<std::string>& paths);
  // Listens for later starts (the program's start; tests that start the
  // program in their own process call it after Start); Shutdown stops.
  void ListenForLaterStarts();

  // Commands of the application, then of the active document.
  bool update(int id, qv::CmdUI& ui) override;
  bool run(int id) override;

  CMyDocManager* doc_manager = nullptr;
  CMainFrame* main_frame = nullptr;
  qv::RecentFileList recent_files;
  // When set, the Open dialog is not shown and this path and filter are
  // taken (for tests).
  std::function<bool(std::string&, int&)> open_dialog_override;
  std::function<bool(std::string&, int&)> save_dialog_override;
  std::function<bool(std::string&, int&)> save_copy_dialog_override;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // The most documents open at once (tests lower it).
  size_t max_documents = kMaxOpenDocuments;
  // The most elements the open documents hold together: the setting
  // "MaxOpenElements", or what the machine's memory leaves room for
  // (platform/openbudget.h), taken at each start (tests lower it then).
  int64_t max_elements = 0;

 private:
  void StopListening();
  // A file left unopened for want of room: whether, and the elements the
  // open documents held when it was left (-1: as many as they hold now).
  struct NoRoom {
    bool left = false;
    int64_t held = -1;
  };
  // OpenDocumentFile without the message of a file left for want of room,
  // which `no_room` tells instead.
  CMyDocument* OpenFile(const std::string& path, NoRoom* no_room);
  // The paths later starts handed over that wait for the window (the link's
  // thread adds them), taken all at once.
  std::vector<std::string> TakeHandedFiles();

  int batches_ = 0;
  bool recent_files_due_ = false;
  // The main window whose tabs the batches hold.
  CMainFrame* batch_frame_ = nullptr;
  std::mutex handed_mutex_;
  std::vector<std::string> handed_;
  bool handed_due_ = false;
  bool started_ok_ = false;
  // Set while the user is told of memory that ran out in an event: a
  // failure meanwhile (the window drawn again under the message) is the
  // same one.
  bool telling_out_of_memory_ = false;
  bool suspend_check_due_ = false;
  std::unique_ptr<qv::InstanceLinkServer> link_;
};

// The main window, the active document and its view; null when there is
// none (no main window, no document).
CMainFrame* GetMainFrame();
class CQuillvaneDoc;
class CQuillvaneView;
CQuillvaneDoc* GetActiveDocument();
CQuillvaneView* GetActiveView();
// Whether the keyboard is in a window of another program (as the X server
// sees it, not as the toolkit last heard of it).
bool KeyboardInAnotherProgram();
// Closes the open group popups of the palettes (1 template, 2 symbol, 4
// user items).
void ReleasePaletteButtons(int flags);
constexpr int kReleaseEveryPalette = 0xFF;

// The running application.
CQuillvaneApp& theApp();
// Makes the application object (for the toolkit's entry).
wxAppConsole* CreateQuillvaneApp();
