// Where the program finds its bundled resources (fonts, tips, palette
// pictures, dialog texts).
//
// An installed program finds them below its prefix (bin/../share/quillvane);
// a program run from its build folder finds them in the source tree it was
// built from. The source folder is compiled into one source file only, so
// that every other object file is the same whichever checkout built it and a
// compiler cache shared between checkouts serves them all.
#pragma once

#include <string>

namespace qv {

// The bundled resources folder, without a trailing slash.
const std::string& resource_dir();

// The resources folder of a program at `program` (its full path): the
// installed folder beside its prefix when that holds the resources, else
// `built_in`.
std::string resource_dir_for(const std::string& program, const std::string& built_in);

// The user guide (USER-GUIDE.md): the copy installed with the program's
// resources (<prefix>/share/quillvane) when there is one, else the source tree's
// (docs/) for a program run from its build folder; empty when neither is
// a regular file.
std::string user_guide_path();
// As above for a program at `program` (its full path), with `built_in` the
// source tree's guide.
std::string user_guide_path_for(const std::string& program, const std::string& built_in);

// The full path of one of the program's own loadable modules (`file`): in
// the installed program's library folder (<prefix>/lib/quillvane) when it is
// there, else in the build folder the program was built in.
std::string program_module_path(const std::string& file);

// As above for a program at `program` (its full path): `installed` is the
// module folder relative to the prefix, `built_in` the build folder's.
std::string program_module_path_for(const std::string& program, const std::string& installed,
                                    const std::string& built_in, const std::string& file);

}  // namespace qv
