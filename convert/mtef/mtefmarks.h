// Byte strings that other programs write around MTEF in the files and
// clipboard data that carry it. They are fixed by those programs, not by
// us: each is spelled here once, as bytes, and every place that looks for
// one or writes one (tests and seed writers included) takes it from here,
// so that what we recognise stays exactly what those programs write.
#pragma once

#include <string_view>

// The producer tag (8 bytes). It opens MTEF's text form, names the MathML
// annotation's encoding, starts the short metafile comment block and the
// OLE user type name of the producer's equation objects. A macro, so that
// the markers below are joined with it at compile time.
#define QV_MTEF_TAG "\x4D\x61\x74\x68\x54\x79\x70\x65"

namespace mtef_marks {

inline constexpr std::string_view kTag = QV_MTEF_TAG;

// The maker's signature (20 bytes, NUL-terminated in the file) at offset 18
// of the long metafile comment block.
inline constexpr std::string_view kMakerSignature =
    "\x44\x65\x73\x69\x67\x6E\x20\x53\x63\x69\x65\x6E\x63\x65\x2C\x20\x49\x6E\x63\x2E";

// The text form's header line, "<tag>!MTEF!<version>!..." (clipboard text,
// EPS comment lines), and the same with '@' for '!' as MathML annotations
// and TeX comments write it.
inline constexpr std::string_view kTextFormHeader = QV_MTEF_TAG "!MTEF!";
inline constexpr std::string_view kAnnotationFormHeader = QV_MTEF_TAG "@MTEF@";
// The full header of an annotation's text, after which the data begins.
inline constexpr std::string_view kAnnotationDataHeader = QV_MTEF_TAG "@MTEF@5@5@+=";
// The line that ends the text form in an EPS file's comments.
inline constexpr std::string_view kTextFormEnd = QV_MTEF_TAG "!End!";

// The MathML annotation element that holds the text form, in both quotings.
inline constexpr std::string_view kAnnotationSingle = "annotation encoding='" QV_MTEF_TAG "-MTEF'";
inline constexpr std::string_view kAnnotationDouble = "annotation encoding=\"" QV_MTEF_TAG "-MTEF\"";
inline constexpr std::string_view kAnnotationEncoding = QV_MTEF_TAG "-MTEF";

// The short metafile comment block: the tag, "UU", a 16-bit length, the
// bytes.
inline constexpr std::string_view kMetafileBlock = QV_MTEF_TAG "UU";

// The comment line before the MathML that the producer's translator puts
// into the EPS files it writes.
inline constexpr std::string_view kEpsMathMLTranslator = QV_MTEF_TAG "@Translator@5@5@MathML2";

// The OLE user type name of the producer's version 6 equation objects, as
// the object descriptor holds it (UTF-16).
inline constexpr std::u16string_view kOleTypeName = u"\x4D\x61\x74\x68\x54\x79\x70\x65 6.0 Equation";

}  // namespace mtef_marks
