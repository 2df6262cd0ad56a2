#pragma once

#include <string>
#include <vector>

// A whole QVF text around `content` with the default Windows settings.
std::string MakeQvf(const std::string& content, const std::string& creator = "Win v8.32",
                    const std::string& extra_settings = "");

// True when xmllint (no network) finds the MathML valid against the MathML 2
// DTD of w3c-sgml-lib (or MathML 3 for what only it has, such as "dir");
// `why` gets its messages.
bool ValidMathML(const std::string& mathml, std::string* why, bool mathml3 = false);
// ValidMathML for many texts with one run of xmllint (which reads the DTD
// once): for each text, xmllint's messages, empty when it is valid.
// `mathml3` says which texts are checked against MathML 3; without it, the
// texts with a "dir" attribute (right-to-left rows are MathML 3's).
std::vector<std::string> MathMLProblems(const std::vector<std::string>& mathml, const std::vector<bool>& mathml3 = {});
// True when the XHTML page is valid against the XHTML 1.1 plus MathML 2 DTD.
bool ValidXhtmlPage(const std::string& page, std::string* why);

// The value of an XPath expression over the XML text, by xmllint (no DTD
// loaded); "" when it fails.
std::string XPathValue(const std::string& xml, const std::string& expr);

// The golden file's text; writes it instead when QV_UPDATE_GOLDEN is set.
std::string Golden(const std::string& name, const std::string& actual);
