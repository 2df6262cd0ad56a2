// The user-data folder and its subfolders: where the program keeps the files
// it writes for the user (default settings, style sets, clips, user colours,
// autosaved equations, temporary images, the tips file, the MathML entity
// declarations).
//
//   <documents>/Quillvane Equation Editor/Quillvane Sorrel/Quillvane User Data v7/
//       Clips/ (one level of named subfolders)  StyleSets/  Color/
//       Temporary/  AutoRecovery/  MATHML.DTD
//
// <documents> is the XDG documents folder (XDG_DOCUMENTS_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs, as xdg-user-dir reports it), else the home
// folder. Without either, the fallback root is "Quillvane User Data v7" beside
// the program.
//
// Every folder path ends with "/". Folders are created on demand, level by
// level, and never deleted. Each function returns whether the path is usable
// and empties `path` when it is not.
//
// A path that the saves would refuse (a symbolic link on the way that
// another user made in a folder anyone may write to, platform/safefile.h)
// is not used: nothing is made through it, and a message says why once a
// run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The user's documents folder without a trailing "/", or empty when neither
// a documents folder nor a home folder is known. Creates nothing.
std::string GetDocumentsFolder();

// The root. When it cannot be created the message "Can not create
// [Quillvane User Data v7] folder! ..." is shown once per run.
bool GetUserDataFolder(std::string& path);
// root + "Clips/", or root + "Clips/" + name + "/" for a named clips folder.
// A name that fails the stored-name check of platform/filenames.h ("." or
// "..", "/", control characters, blanks at either end, too long) fails.
bool GetClipsFolder(std::string& path, std::string_view name = {});
// The user's own style-set folder when the import/export options say so
// (UseDefaultPathStyleSet is 1 and DefaultPathStyleSet, longer than two
// characters, is a directory; it is never created), else root + "StyleSets/".
bool GetStyleSetsFolder(std::string& path);
// The same for callers that only append a file name and test whether that
// file exists. Empty when no folder is usable: test for that before
// appending, or the name would be taken relative to the working folder.
std::string GetStyleSetsFolder();
bool GetColorFolder(std::string& path);
bool GetTemporaryFolder(std::string& path);
bool GetAutoRecoveryFolder(std::string& path);
// root + "MATHML.DTD". When nothing exists at that path, the file is written
// from the bytes installed with SetMathMLDtdResource (false when none are
// installed or the file cannot be written). A file already there is left
// as it is, whatever its content.
bool GetMathMLDtdPath(std::string& path);

// Cuts a path in place at its last "/" (removing it); false when it has none.
bool CutAtLastBackslash(std::string& path);

namespace qv {

// The MathML character-entity declarations that GetMathMLDtdPath writes.
// The conversion model installs its bundled copy at start-up.
void SetMathMLDtdResource(std::string_view bytes);

// The names of the subfolders of the clips folder ("." and ".." left out),
// sorted, or in the order the directory lists them; empty when the clips
// folder is not usable.
std::vector<std::string> ListClipFolders(bool sorted = true);

// Why the user-data folder's path was refused at the last look (the reason
// its message gave), or empty when it was not.
const std::string& user_data_refusal();

// Forgets that the root-folder failure message has been shown, and the
// installed MathML declarations. For tests.
void reset_userdata_state();

}  // namespace qv
