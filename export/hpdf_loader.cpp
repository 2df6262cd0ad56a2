// libharu, the PDF library, is opened at the first PDF written rather than
// linked: the program's start, and every run that writes no PDF, goes
// without it. Without the library the writer's first call (HPDF_New) gives
// no document, which the writer reports as the library's failure.
#include "platform/lazyentry.h"

#include <hpdf.h>

// The entries below all name this library. Each one repeats a libharu signature, so its return
// type and parameters must agree with hpdf.h, and args must list the same parameters in the same
// order without types. The last field is the result for a failed call: null for handles and names,
// 0 for sizes, nothing for void. Status functions use HPDF_INVALID_DOCUMENT because 0 is HPDF_OK
// and would read as success. Since the library isn't linked, a libharu function newly called by
// the program needs its own entry here.
QV_LAZY_LIBRARY(pdf_library, QV_HPDF_LIBRARY)

// clang-format off
#define QV_LAZY(ret, name, params, args, failed) QV_LAZY_ENTRY(pdf_library, ret, name, params, args, failed)
QV_LAZY(HPDF_Doc, HPDF_New, (HPDF_Error_Handler user_error_fn, void *user_data), (user_error_fn, user_data), nullptr)
QV_LAZY(void, HPDF_Free, (HPDF_Doc pdf), (pdf), )
QV_LAZY(void, HPDF_ResetError, (HPDF_Doc pdf), (pdf), )
QV_LAZY(HPDF_Page, HPDF_AddPage, (HPDF_Doc pdf), (pdf), nullptr)
QV_LAZY(HPDF_STATUS, HPDF_UseUTFEncodings, (HPDF_Doc pdf), (pdf), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_Font, HPDF_GetFont, (HPDF_Doc pdf, const char *font_name, const char *encoding_name), (pdf, font_name, encoding_name), nullptr)
QV_LAZY(const char*, HPDF_LoadTTFontFromFile, (HPDF_Doc pdf, const char *file_name, HPDF_BOOL embedding), (pdf, file_name, embedding), nullptr)
QV_LAZY(HPDF_STATUS, HPDF_SetInfoAttr, (HPDF_Doc pdf, HPDF_InfoType type, const char *value), (pdf, type, value), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_SetInfoDateAttr, (HPDF_Doc pdf, HPDF_InfoType type, HPDF_Date value), (pdf, type, value), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_SaveToStream, (HPDF_Doc pdf), (pdf), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_UINT32, HPDF_GetStreamSize, (HPDF_Doc pdf), (pdf), 0)
QV_LAZY(HPDF_STATUS, HPDF_ResetStream, (HPDF_Doc pdf), (pdf), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_ReadFromStream, (HPDF_Doc pdf, HPDF_BYTE *buf, HPDF_UINT32 *size), (pdf, buf, size), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_REAL, HPDF_Page_GetHeight, (HPDF_Page page), (page), 0)
QV_LAZY(HPDF_REAL, HPDF_Page_GetWidth, (HPDF_Page page), (page), 0)
QV_LAZY(HPDF_STATUS, HPDF_Page_SetHeight, (HPDF_Page page, HPDF_REAL value), (page, value), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_SetWidth, (HPDF_Page page, HPDF_REAL value), (page, value), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_BeginText, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_EndText, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_SetFontAndSize, (HPDF_Page page, HPDF_Font font, HPDF_REAL size), (page, font, size), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_SetTextMatrix, (HPDF_Page page, HPDF_REAL a, HPDF_REAL b, HPDF_REAL c, HPDF_REAL d, HPDF_REAL x, HPDF_REAL y), (page, a, b, c, d, x, y), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_ShowText, (HPDF_Page page, const char *text), (page, text), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_MoveTo, (HPDF_Page page, HPDF_REAL x, HPDF_REAL y), (page, x, y), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_LineTo, (HPDF_Page page, HPDF_REAL x, HPDF_REAL y), (page, x, y), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_CurveTo, (HPDF_Page page, HPDF_REAL x1, HPDF_REAL y1, HPDF_REAL x2, HPDF_REAL y2, HPDF_REAL x3, HPDF_REAL y3), (page, x1, y1, x2, y2, x3, y3), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_ClosePath, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_Stroke, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_Fill, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_ClosePathFillStroke, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_Clip, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_EndPath, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_GSave, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_GRestore, (HPDF_Page page), (page), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_SetLineWidth, (HPDF_Page page, HPDF_REAL line_width), (page, line_width), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_SetGrayFill, (HPDF_Page page, HPDF_REAL gray), (page, gray), HPDF_INVALID_DOCUMENT)
QV_LAZY(HPDF_STATUS, HPDF_Page_SetGrayStroke, (HPDF_Page page, HPDF_REAL gray), (page, gray), HPDF_INVALID_DOCUMENT)
// clang-format on
