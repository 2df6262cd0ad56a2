// File names from a naming format, for the Save As dialog: the user either
// keeps the proposed name or writes a format with macros for the document
// name, the date and time, and a running number:
//   {DOCNAME}  the proposed name without its extension
//   {Y} {M} {D} {H} {m} {S}        year, month, day, hour, minute, second
//   {Y2} {M2} {D2} {H2} {m2} {S2}  the same with two digits (year - 2000)
//   {#} {#N}   the next value, with at least N digits (N one digit)
// Everything else of the format stays as typed ("%" included; "{#" with a
// character that is not a digit before "}" too). The result is capped at
// kMaxExpandedName bytes, so that a format whose macros grow it cannot run
// away.
//
// The naming choices (use the default, the format, the next value) live in
// the import/export options and outlast the run.
#pragma once

#include <ctime>
#include <string>

namespace qv {

constexpr size_t kMaxExpandedName = 1024;
constexpr size_t kMaxDocNameInFormat = 255;
// The next value starts again at 1 when it reaches this.
constexpr int kNextValueWrap = 30000;

// The name the choices give at the local time `now`.
std::string ExpandName(const std::string& default_name, bool use_default, const std::string& format, int next_value,
                       const std::tm& now);

// Whether a format uses the running number ("{#}" or "{#" + one character
// + "}").
bool UsesCounter(const std::string& format);

// The next value stored after a save with these choices: one more when the
// user-defined format uses the counter, and 1 once it reaches 30000.
int NextValueAfterSave(bool use_default, const std::string& format, int next_value);

// The proposed name up to its last "." (a name without one whole).
std::string DefaultFileName(const std::string& initial_name);

// The Save As dialog's choices as the import/export options keep them.
struct NamingChoices {
  bool use_default = true;
  std::string format;
  int next_value = 1;
};
NamingChoices LoadNamingChoices();
// After a Save As with these choices: the use-default flag, and for a
// user-defined format the format and the next value (increased when the
// format uses the counter, 1 again at 30000).
void StoreNamingChoices(const NamingChoices& used);

}  // namespace qv
