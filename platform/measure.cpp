/*
 * Converts lengths between typed text, units and points, and formats and checks the values that
 * dialogs show. Text becomes a number, then points, then text in the other unit, and
 * ConvertMeasureText chains these steps. The shared state is a lookup for the active full size:
 * until set_active_full_size installs one, percentages pass through unscaled and no text can be
 * made from points. Small helpers for list positions, names and dates stand beside this, the dates
 * taken from the host's clock.
 */
#include "platform/measure.h"

#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/numfmt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

// A function-local static is built on first use, so the lookup can be installed even while other
// globals are still being initialised.
qv::ActiveFullSizeFn& full_size_fn() {
  static qv::ActiveFullSizeFn fn;
  return fn;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Rounds half away from zero, in 64 bits: the six-decimal rounding of a
// length must not saturate beyond 2147 points, and must treat a negative
// length like a positive one (-2.5 stays -2.5, not -2.499999).
double round_half_away_wide(double v) {
  double r = v < 0 ? -std::trunc(-v + 0.5) : std::trunc(v + 0.5);
  // NaN is the one value unequal to itself. It becomes 0, and the limits below keep the cast to
  // int64_t in range.
  if (!(r == r)) return 0;
  if (r > 9.0e18) return 9.0e18;
  if (r < -9.0e18) return -9.0e18;
  return static_cast<double>(static_cast<int64_t>(r));
}

// A "%.7f" text without trailing zeros, and without the point when no
// decimal remains.
std::string fixed7(double v) {
  std::string s = qv::format("%.7f", v);
  // Only a text with a point is stripped, and the loop halts at that point, so "100.0000000"
  // becomes "100" and not "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s.empty() || s == "-") s = "0";
  return s;
}

struct RangeKind {
  double lower, upper;
  const char* message;
  const char* reset;
};
// Indexed by the kind given to DialogValueInRange, whose own check admits 0 to 5; a new row needs
// that check widened too.
const RangeKind kRanges[6] = {
    {-500, 999, "Please enter a value between 0~999", "100"},
    {-127, 127, "Please enter a value between 0~127", "127"},
    {-179, 179, "Please enter a value between 0~179", "179"},
    {-300, 44.8, "Please enter a value between 0~44", "44.8"},
    {-1.8, 1.77, "Please enter a value between 0~1", "1.7"},
    {-50, 99, "Please enter a value between 0~1", "1p0"},
};

// No code appears twice, so SpaceCodeToListIndex can invert the table by searching it: position 1
// holds 25, and 25 leads back to 1.
const int16_t kListToSpace[29] = {5, 25, 7, 2, 8, 3, 4, 6, 28, 29, 26, 9, 10, 11, 12,
                                  13, 14, 0, 23, 1, 15, 16, 17, 24, 18, 19, 20, 21, 22};

std::tm local_now() {
  std::time_t t = qv::host().now();
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

namespace qv {
void set_active_full_size(ActiveFullSizeFn fn) { full_size_fn() = std::move(fn); }
ActiveFullSizeFn active_full_size_lookup() { return full_size_fn(); }
std::optional<double> active_full_size() {
  if (!full_size_fn()) return std::nullopt;
  return full_size_fn()();
}
}  // namespace qv

double UnitToPoints(int unit, double value) {
  switch (unit) {
    case 1: {
      // A percentage of the full size: 50 with a full size of 12 gives 6 points.
      auto full = qv::active_full_size();
      return full ? value * *full / 100 : value;
    }
    case 3: return value * 0.708661;
    case 4: return value * 2.83465;
    case 5: return value * 72;
    case 6: return value * 12;
    default: return value;
  }
}

std::string PointsToUnitText(int unit, double points) {
  auto full = qv::active_full_size();
  // Applies to every unit, not only percentages: without a positive full size the text is empty,
  // and ConvertMeasureText passes that on.
  if (!full || !(*full > 0)) return {};
  // Rounding to a millionth of a point first keeps the noise of an earlier conversion out of the
  // seven printed decimals.
  double v = round_half_away_wide(points * 1000000) / 1000000;
  switch (unit) {
    case 1: return fixed7(v * 100 / *full);
    case 3: return fixed7(v / 0.708661);
    case 4: return fixed7(v / 2.83465);
    case 5: return fixed7(v / 72);
    case 6: {
      double p = v / 12;
      double whole = std::trunc(p);
      int pts = RoundToInt((p - whole) * 12);
      // The pica form is used only when it matches the value to a ten-thousandth: 30 points are
      // 2.5 picas and give "2p6", while 30.6 points are 2.55 picas, which no whole number of
      // points meets, and give "2.55". The limit on whole keeps the cast to int in range.
      if (std::fabs(whole) < 2147483647.0 && RoundToInt((whole + pts / 12.0) * 10000) == RoundToInt(p * 10000))
        return qv::format("%0dp%0d", static_cast<int>(whole), pts);
      return fixed7(p);
    }
    default: return fixed7(v);
  }
}

double ParseMeasureText(std::string_view text) {
  if (text.empty()) return 0;
  // A work copy of at most 255 characters, ending at a NUL like the text
  // field it comes from.
  std::string work(text.substr(0, 255));
  work.resize(std::strlen(work.c_str()));
  size_t letter = work.find('p');
  if (letter == std::string::npos) letter = work.find('P');
  // A digit must follow the letter, so "2p6" reads as 2 + 6/12 = 2.5 picas while the "p" of "12pt"
  // does not split the text.
  if (letter != std::string::npos && letter + 1 < work.size() && is_digit(work[letter + 1])) {
    std::string picas = work.substr(0, letter);
    const double n = qv::parse_double(picas.c_str());
    const double m = qv::parse_double(work.c_str() + letter + 1);
    return n + m / 12;
  }
  return qv::parse_double(work.c_str());
}

void ConvertMeasureText(std::string& text, size_t size, int from_unit, int to_unit) {
  std::string converted = PointsToUnitText(to_unit, UnitToPoints(from_unit, ParseMeasureText(text)));
  // The size counts a terminator, hence the cut at size - 1 below; zero has to leave first, since
  // that subtraction would wrap round.
  if (size == 0) {
    text.clear();
    return;
  }
  if (converted.size() > size - 1) converted.resize(size - 1);
  text = converted;
}

// The arithmetic is single precision on purpose: the rounding offset of
// 0.55 of the last digit is tuned to it (1.2345 with two decimals gives 1.24).
int FormatDecimal(double value, int decimals, std::string& out, bool plus_sign) {
  out.clear();
  float v = static_cast<float>(value);
  if (v == 0 || !std::isfinite(v)) {
    out = "0";
    return 1;
  }
  if (decimals < 0) decimals = 0;
  bool sign = false;
  if (v < 0) {
    out += '-';
    v = -v;
    sign = true;
  } else if (plus_sign) {
    out += '+';
    sign = true;
  }
  float whole = std::trunc(v);
  float f = (v - whole) + static_cast<float>(0.55 * std::pow(10.0, -decimals));
  // The offset can carry into the whole part: 0.996 with two decimals becomes 1.0015, so whole
  // turns 1, the digits come out as "1.00" and the stripping below leaves "1".
  if (f >= 1) {
    whole += 1;
    f -= 1;
  }
  // A signed value below one gets no zero before its point: -0.5 with one decimal gives "-.5", but
  // 0.5 gives "0.5".
  if (whole != 0)
    out += qv::format("%.0f", static_cast<double>(whole));
  else if (!sign)
    out += '0';
  if (f != 0 && decimals != 0) {
    size_t point = out.size();
    out += '.';
    for (int k = 0; k < decimals; ++k) {
      float t = f * 10;
      int d = static_cast<int>(t);
      if (d > 9) d = 9;
      out += static_cast<char>('0' + d);
      f = t - static_cast<float>(d);
    }
    while (out.size() > point && out.back() == '0') out.pop_back();
    if (out.size() == point + 1) out.pop_back();
  }
  // A value that rounds to nothing would leave a bare sign.
  if (out == "-" || out == "+") out = "0";
  return static_cast<int>(out.size());
}

int FormatSizeValue(double value, int decimals, int unit, std::string& out) {
  // The value is already in picas here, not in points as for PointsToUnitText, so 2.5 gives "2p6";
  // what does not fit falls through to decimals.
  if (unit == 6 && std::fabs(value) < 2147483647.0) {
    double whole = std::trunc(value);
    int pts = RoundToInt((value - whole) * 12);
    if (RoundToInt((pts / 12.0 + whole) * 10000) == RoundToInt(value * 10000)) {
      out = qv::format("%0dp%0d", static_cast<int>(whole), pts);
      return static_cast<int>(out.size());
    }
  }
  return FormatDecimal(value, decimals, out, false);
}

bool DialogValueInRange(int kind, double value, std::string* message, std::string* reset_text) {
  // An unknown kind has no limits and passes.
  if (kind < 0 || kind > 5) return true;
  const RangeKind& r = kRanges[kind];
  // Both ends are allowed. NaN fails the comparisons and is refused.
  if (value >= r.lower && value <= r.upper) return true;
  if (message) *message = r.message;
  if (reset_text) *reset_text = r.reset;
  return false;
}

bool ValidateDialogValue(int kind, double value, std::string* reset_text) {
  std::string message;
  if (DialogValueInRange(kind, value, &message, reset_text)) return true;
  qv::host().message_box(message, "", qv::MB_OK);
  return false;
}

int ListIndexToSpaceCode(int position) {
  // Only the low 16 bits count, so 65536 acts as 0. Positions outside the table get 5, the code of
  // the first row.
  int16_t p = static_cast<int16_t>(position);
  if (p < 0 || p > 28) return 5;
  return kListToSpace[p];
}

int SpaceCodeToListIndex(int space_kind) {
  int16_t k = static_cast<int16_t>(space_kind);
  for (int p = 0; p < 29; ++p)
    if (kListToSpace[p] == k) return p;
  // A code that is not in the table, such as 27, selects the first row.
  return 0;
}

void TrimBlanks(std::string& text) {
  // Only spaces count as blanks; tabs and line ends stay.
  size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) {
    text.clear();
    return;
  }
  size_t b = text.find_last_not_of(' ');
  text = text.substr(a, b - a + 1);
}

bool HasReservedNameChar(const char* text) {
  // A null name counts as reserved, whereas an empty one does not.
  if (!text) return true;
  return std::strpbrk(text, ",()") != nullptr;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Other characters give 0 just as '0' does, so a caller that must tell them apart has to check
  // beforehand.
  return 0;
}

void ReverseDigits(std::string& text) {
  // A leading sign keeps its place: "-123" becomes "-321".
  size_t start = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  std::reverse(text.begin() + static_cast<std::ptrdiff_t>(start), text.end());
}

std::string GetTimestampText() {
  std::tm tm = local_now();
  return qv::format("%4d.%d.%d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
}

std::string FormatDateText() {
  std::tm tm = local_now();
  return qv::format("%d, %d, %4d, %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                    tm.tm_sec);
}
