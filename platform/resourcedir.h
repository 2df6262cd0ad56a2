// Where the program finds its bundled resources (fonts, tips, palette
// pictures, dialog texts).
//
// The folder is compiled into one source file only, so that every other
// object file is the same whichever checkout built it and a compiler cache
// shared between checkouts serves them all.
#pragma once

#include <string>

namespace qv {

// The bundled resources folder, without a trailing slash.
const std::string& resource_dir();

}  // namespace qv
