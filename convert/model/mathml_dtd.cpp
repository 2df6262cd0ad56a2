/*
 * Exposes the linked-in MathML entity DTD as a character pointer and a length, without copying.
 */
#include <cstddef>

#include "convert/model/mlxml.h"

extern const unsigned char qv_mathml_dtd[];
extern const std::size_t qv_mathml_dtd_size;

const char* GetMathMLEntityDtd() { return reinterpret_cast<const char*>(qv_mathml_dtd); }
std::size_t GetMathMLEntityDtdLength() { return qv_mathml_dtd_size; }
