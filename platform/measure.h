// Lengths as short texts in the user's unit, range checks of entered values,
// compact number formatting, the space-kind lists of the spacing dialogs and
// a few small text utilities shared by bars, dialogs and exporters.
//
// Units (the unit numbers of lengths): 1 per cent of the active document's
// full size, 2 point, 3 q (0.708661 pt), 4 millimetre (2.83465 pt), 5 inch
// (72 pt), 6 pica (12 pt). A measure text in picas may use the pica notation:
// whole picas, "p" or "P", whole points ("1p6" is 1.5 pica, 18 points).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {
// The full size (size level 0) in points of the active document, or nothing
// when no document is active. The document layer installs the lookup; until
// then there is no active document.
using ActiveFullSizeFn = std::function<std::optional<double>()>;
void set_active_full_size(ActiveFullSizeFn fn);
// The lookup installed, so that a caller can put it back after its own.
ActiveFullSizeFn active_full_size_lookup();
std::optional<double> active_full_size();
}  // namespace qv

// The value in points. Unit 1 uses the active document's full size (the
// value is left unchanged without one); unit 2 and unknown units leave it
// unchanged.
double UnitToPoints(int unit, double value);

// The points as a text in the unit: six decimals at most, trailing zeros
// dropped; in picas the pica notation where it is exact to 1/10000 pica.
// Empty without an active document, or when its full size is 0 or less.
std::string PointsToUnitText(int unit, double points);

// Reads a measure text: "1p6" gives 1.5, "12pt" gives 12, "p6" gives 0.5,
// "-1p6" gives -0.5, "1p" gives 1; empty or no number gives 0. In double
// precision, so that a converted text converts back exactly ("25.3999612"
// mm is 72 pt again).
double ParseMeasureText(std::string_view text);

// Rewrites a measure text from one unit into another, keeping at most
// size - 1 characters (the length fields hold 9).
void ConvertMeasureText(std::string& text, size_t size, int from_unit, int to_unit);

// Writes the value with at most `decimals` decimals, rounding up from 0.45 of
// the last digit, trailing zeros dropped, no integer zero after a sign
// ("-.5", "+.5"). Returns the length of `out`.
int FormatDecimal(double value, int decimals, std::string& out, bool plus_sign = false);

// Like FormatDecimal without a plus sign; in picas (unit 6) a value that is a
// whole number of points is written in the pica notation.
int FormatSizeValue(double value, int decimals, int unit, std::string& out);

// Range check of a dialog field. Kinds 0-5 have a range and a message; a
// value outside the range shows the message (through the host) and gives
// the text the field is reset to in `reset_text`, and the result is false.
// Values in range, and other kinds, pass.
bool ValidateDialogValue(int kind, double value, std::string* reset_text = nullptr);
// The same check without talking: false, with the message and the reset
// text, for a value outside the kind's range.
bool DialogValueInRange(int kind, double value, std::string* message, std::string* reset_text);

// The spacing dialogs list the space kinds in their own order. Both take
// 16-bit values: anything outside the table (bit 15 included) maps to
// position 0, or to space kind 5.
int ListIndexToSpaceCode(int position);
int SpaceCodeToListIndex(int space_kind);

// Removes leading and trailing blanks.
void TrimBlanks(std::string& text);
// Whether the text holds ",", "(" or ")", the characters a colour name may
// not have; true for a null pointer.
bool HasReservedNameChar(const char* text);
// 0-15 for a hexadecimal digit, 0 for any other character.
int HexDigitValue(char c);
// Reverses the text, leaving a leading "-" or "+" in front.
void ReverseDigits(std::string& text);

// Local time as "2024.3.7 09:05" (the exporters' generator comments).
std::string GetTimestampText();
// Local time as "3, 7, 2024, 09:05:02" (the QVF date line).
std::string FormatDateText();
