#include "convert/model/mlerror.h"
#include "convert/qvf/qvfreader.h"

// Template readers ("\T"). Until the template elements exist every template
// is reported as unsupported and the read goes on.
bool CMlQvfReader::ReadTemplate(const std::string& params, const std::string&, CMlTemplate*) {
  if (SplitArguments(params).empty()) return Fail(3, "ReadTemplate - Parameter size");
  AddWarning("The QVF command is not supported. Ignored.", Place("ReadTemplate - Unknown Template"));
  return true;
}

bool CMlQvfReader::ReadMultiScript(const std::string&, const std::string&, const std::string&, CMlTemplate*) {
  AddWarning("The QVF command is not supported. Ignored.", Place("ReadTemplate - Unknown Template"));
  return true;
}

bool CMlQvfReader::ReadAccent(const std::string&, const std::string& params, const std::string& body, CMlTemplate*) {
  if (SplitArguments(params).size() < 2) return Fail(3, "ReadAccent");
  if (Tokenize(body).empty()) return Fail(3, "ReadAccent");
  AddWarning("The QVF command is not supported. Ignored.", "\\A");
  return true;
}
