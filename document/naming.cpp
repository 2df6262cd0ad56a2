/*
 * Expands a naming format into a file name by rewriting one string round after round, and keeps
 * the running number that goes with it. Each round puts in document names first, then a single
 * time macro, and touches a counter only when no time macro was found. LoadNamingChoices and
 * StoreNamingChoices carry the choices from and to the shared options, the latter advancing the
 * number.
 */
#include "document/naming.h"

#include "platform/impexp.h"

#include <cstdio>

namespace qv {
namespace {

// The time macros in the order they are looked for: the first one present
// is replaced, then the search starts again.
struct TimeMacro {
  const char* name;
  int field;  // 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second
  bool two_digits;
};
// Both braces belong to each name, so "{M}" cannot match inside "{M2}"; letter case keeps month
// "{M}" apart from minute "{m}".
constexpr TimeMacro kTimeMacros[] = {
    {"{Y}", 0, false}, {"{Y2}", 0, true}, {"{M}", 1, false}, {"{M2}", 1, true}, {"{D}", 2, false},
    {"{D2}", 2, true}, {"{H}", 3, false}, {"{H2}", 3, true}, {"{m}", 4, false}, {"{m2}", 4, true},
    {"{S}", 5, false}, {"{S2}", 5, true},
};
constexpr int kYearBase = 1900;
constexpr int kTwoDigitYearBase = 2000;
// More rounds than a capped text can hold macros.
constexpr size_t kMaxRounds = 4 * kMaxExpandedName;

int field_of(const std::tm& t, int field) {
  switch (field) {
    case 0: return t.tm_year + kYearBase;
    case 1: return t.tm_mon + 1;
    case 2: return t.tm_mday;
    case 3: return t.tm_hour;
    case 4: return t.tm_min;
    default: return t.tm_sec;
  }
}

std::string number(int value, int min_digits) {
  char buf[32];
  // The digit count is only a minimum width: 7 with 3 digits gives "007", while 1234 with 2 stays
  // "1234".
  std::snprintf(buf, sizeof buf, "%0*d", min_digits, value);
  return buf;
}

void cap(std::string& s) {
  if (s.size() > kMaxExpandedName) s.resize(kMaxExpandedName);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first "{#d}" (d a digit) at or after `from`; npos when none.
size_t find_counter(const std::string& s) {
  for (size_t p = s.find("{#"); p != std::string::npos; p = s.find("{#", p + 1))
    if (p + 3 < s.size() && is_digit(s[p + 2]) && s[p + 3] == '}') return p;
  return std::string::npos;
}

}  // namespace

std::string DefaultFileName(const std::string& initial_name) {
  const size_t dot = initial_name.rfind('.');
  return dot == std::string::npos ? initial_name : initial_name.substr(0, dot);
}

bool UsesCounter(const std::string& format) {
  if (format.find("{#}") != std::string::npos) return true;
  // Any character may stand before the brace here, whereas find_counter wants a digit: "{#x}"
  // advances the number though its text stays as typed.
  for (size_t p = format.find("{#"); p != std::string::npos; p = format.find("{#", p + 1))
    if (p + 3 < format.size() && format[p + 3] == '}') return true;
  return false;
}

int NextValueAfterSave(bool use_default, const std::string& format, int next_value) {
  if (!use_default && UsesCounter(format)) ++next_value;
  // Checked even when nothing was added, so a stored value already at the limit comes back to 1 as
  // well; 29999 plus one does too.
  if (next_value >= kNextValueWrap) next_value = 1;
  return next_value;
}

// With the name "a", the year 2024 and next value 7, "{DOCNAME}-{Y2}-{#3}" becomes "a-24-{#3}" in
// the first round and "a-24-007" in the second.
std::string ExpandName(const std::string& default_name, bool use_default, const std::string& format, int next_value,
                       const std::tm& now) {
  if (use_default) return default_name;
  std::string s = format.substr(0, kMaxExpandedName - 1);
  const std::string docname = default_name.substr(0, kMaxDocNameInFormat);
  // Each round replaces one macro. A document name that itself holds
  // macros could feed them back for ever: the rounds are bounded too.
  for (size_t round = 0; round < kMaxRounds; ++round) {
    // The search resumes behind the inserted name, so a name that contains "{DOCNAME}" cannot keep
    // this inner loop running.
    for (size_t p = s.find("{DOCNAME}"); p != std::string::npos; p = s.find("{DOCNAME}", p + docname.size())) {
      s.replace(p, 9, docname);
      if (p + docname.size() >= kMaxExpandedName) break;
    }
    cap(s);
    bool replaced = false;
    for (const TimeMacro& m : kTimeMacros) {
      const size_t p = s.find(m.name);
      if (p == std::string::npos) continue;
      int v = field_of(now, m.field);
      int digits = 1;
      if (m.two_digits) {
        digits = 2;
        // 2024 gives 24 and 2000 gives "00", as does any earlier year.
        if (m.field == 0) v = v >= kTwoDigitYearBase ? v - kTwoDigitYearBase : 0;
      }
      s.replace(p, std::char_traits<char>::length(m.name), number(v, digits));
      replaced = true;
      break;
    }
    if (replaced) continue;
    // "{#}" is "{#1}".
    for (size_t p = s.find("{#}"); p != std::string::npos; p = s.find("{#}", p + 4)) s.replace(p, 3, "{#1}");
    cap(s);
    const size_t p = find_counter(s);
    if (p == std::string::npos) break;
    // The digit is read from the string while the macro still stands there, before replace
    // overwrites it.
    s.replace(p, 4, number(next_value, s[p + 2] - '0'));
    cap(s);
  }
  cap(s);
  return s;
}

NamingChoices LoadNamingChoices() {
  const CImportExportOptions& o = impexp_options();
  NamingChoices c;
  c.use_default = o.UseDafaultNameFormatSaveAs == 1;
  c.format = o.GetUserDefineNameFormatSaveAs();
  c.next_value = o.NextValueInNameSaveAs;
  return c;
}

void StoreNamingChoices(const NamingChoices& used) {
  CImportExportOptions& o = impexp_options();
  o.UseDafaultNameFormatSaveAs = used.use_default ? 1 : 0;
  if (used.use_default) return;
  o.SetUserDefineNameFormatSaveAs(used.format);
  o.NextValueInNameSaveAs = NextValueAfterSave(false, used.format, used.next_value);
}

}  // namespace qv
