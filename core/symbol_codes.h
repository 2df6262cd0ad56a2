// Names of the symbol-table codes (ceqn_table::get_symbol) that the code
// treats in a way of its own, and of the plain character codes with a
// meaning beyond their byte. A symbol's name follows its control word in
// the symbol table; add a name here before testing a code anywhere.
//
// Constants are kCamelCase across the code (values, enumerators, masks);
// ALL_CAPS is kept for macros and for names that mirror an outside
// interface (virtual-key codes, GDI and dialog codes, menu command ids).
#pragma once

#include <cstdint>

// Symbol-table codes (a character of variant 2).
enum : int32_t {
  kSymBigcap = 84,
  kSymBigcup = 86,
  kSymBackPrime = 110,
  kSymCdot = 129,
  kSymCoprod = 145,
  kSymDiv = 169,
  kSymDoublePrime = 176,
  kSymEqual = 187,
  kSymInt = 228,
  kSymIntegralBottom = 229,
  kSymIntegralExtender = 230,
  kSymIntegralTop = 231,
  kSymLparen = 282,
  kSymMinus = 291,
  kSymNeg = 306,
  kSymNot = 320,
  kSymOint = 346,
  kSymPlus = 378,
  kSymPm = 379,
  kSymPrime = 388,
  kSymProd = 389,
  kSymRparen = 410,
  kSymSum = 450,
  kSymTimes = 464,
  kSymTriplePrime = 475,
  kSymVert = 521,
  // The sized integral sign: the glyph of the document's integral style
  // and the four larger variants that follow it.
  kSymXint = 529,
  kSymCircleArrowLeftCenter = 665,
  kSymCircleArrowRightCenter = 666,
  kSymColonColon = 678,
  // The table's size, and the code of the record that stands for any code
  // outside it.
  kSymbolCount = 716,
  kSymbolUnknown = 716,
};

// The horizontal braces, brackets and parentheses over and under a box,
// and the wide tilde and hat: each glyph with its size variants following
// it, and the pieces of the builds (left end, extender, middle, right end).
enum : int32_t {
  kSymOverbrace = 353,
  kSymOverbraceBt = 354,
  kSymOverbraceEx = 355,
  kSymOverbraceMid = 356,
  kSymOverbraceTp = 357,
  kSymOverbracket = 358,
  kSymOverbracketBt = 359,
  kSymOverbracketEx = 360,
  kSymOverbracketTp = 361,
  kSymOverparen = 362,
  kSymOverparenBt = 363,
  kSymOverparenEx = 364,
  kSymOverparenTp = 365,
  kSymUnderbrace = 478,
  kSymUnderbraceBt = 479,
  kSymUnderbraceEx = 480,
  kSymUnderbraceMid = 481,
  kSymUnderbraceTp = 482,
  kSymUnderbracket = 483,
  kSymUnderbracketBt = 484,
  kSymUnderbracketEx = 485,
  kSymUnderbracketTp = 486,
  kSymUnderparen = 487,
  kSymUnderparenBt = 488,
  kSymUnderparenEx = 489,
  kSymUnderparenTp = 490,
  kSymWidehat = 523,
  kSymWidetilde = 524,
  kSymWidevarhat = 642,
};

// Plain character codes (variant 0) that are dashes of the program's own:
// the code page's en and em dash, and dashes as wide as "0", "n" and "M".
enum : int32_t {
  kPlainEnDash = 208,
  kPlainEmDash = 209,
  kPlainFigureDash = 301,
  kPlainNDash = 464,
  kPlainMDash = 465,
};

// The signs of the code page (Windows-1252, the same codes in Latin-1 and
// Unicode): operators that the symbol table has as symbols of their own.
enum : int32_t {
  kPlainNot = 0xAC,
  kPlainPlusMinus = 0xB1,
  kPlainMiddleDot = 0xB7,
  kPlainTimes = 0xD7,
  kPlainDivide = 0xF7,
};

// The code page's superscript digits.
enum : int32_t {
  kPlainSuperscriptTwo = 0xB2,
  kPlainSuperscriptThree = 0xB3,
  kPlainSuperscriptOne = 0xB9,
};
