/*
 * Inserts the panel's MathML, converted to the narrow code page, and passes doc.modified to
 * SetModifiedFlag only on success.
 */
#include "document/handwriting.h"

#include "document/doc.h"
#include "platform/codepage.h"

bool InsertHandwritingResult(CQuillvaneDoc& doc, const std::string& mathml) {
  const bool inserted = doc.insert_mathml(qv::utf8_to_narrow(mathml));
  if (inserted) doc.SetModifiedFlag(doc.modified != 0);
  doc.scroll_caret_into_view();
  doc.OnRefresh();
  return inserted;
}
