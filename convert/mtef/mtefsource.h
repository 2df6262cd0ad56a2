// Finding MTEF in what carries it: clipboard text with MTEF's text form,
// MathML annotations, PICT pictures (with or without their 512-byte file
// header), placeable and plain Windows metafiles, or the bare bytes.
//
// Every length here comes from outside and is checked against the data
// before anything is copied. Failures are reported through SetError with the
// place of the step that failed, as the main reader reports them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

enum CMlMtefSourceKind : int {
  kMtefSourceNone = 0,
  kMtefSourceEncoded = 1,
  kMtefSourcePict = 2,
  kMtefSourcePlaceableMetafile = 3,
  kMtefSourceMetafile = 4,
  kMtefSourceRaw = 6,
};

// Whether a text holds MTEF's text form: the header of clipboard text or
// EPS comments, or that of a MathML annotation or TeX comment.
bool HoldsMtefText(std::string_view text);

// The carrier of the data, by the first test that passes (the order above,
// the PICT with its file header before the PICT without it).
int LocateMtef(const uint8_t* data, size_t size);

// The MTEF bytes of the data. False after SetError: 13 when the size is not
// usable or no carrier is recognised, 14 when the carrier holds no MTEF (or
// a broken one). `kind` gets the carrier found, also on failure.
bool ExtractMtef(const uint8_t* data, int size, std::vector<uint8_t>* mtef, int* kind);

// The readers of each carrier, for a kind already located.
bool ReadMtefEncoded(const uint8_t* data, size_t size, std::vector<uint8_t>* mtef);
bool ReadMtefPict(const uint8_t* data, size_t size, std::vector<uint8_t>* mtef);
bool ReadMtefMetafile(const uint8_t* data, size_t size, bool placeable, std::vector<uint8_t>* mtef);
