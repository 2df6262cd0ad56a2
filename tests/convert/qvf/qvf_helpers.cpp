#include "qvf_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/codepage.h"

namespace {
const char* const kDtdDir = "/usr/share/xml/w3c-sgml-lib/schema/dtd";

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "cannot run xmllint";
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (rc != 0 && out.empty()) out = "xmllint failed";
  return rc == 0 ? "" : out;
}

std::string write_temp(const std::string& text, const char* ext) {
  static int counter = 0;
  // Tests run in parallel processes: the process id keeps the files apart.
  std::string path = std::string(QV_TEST_OUT) + "/qvf_valid_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + ext;
  std::ofstream(path, std::ios::binary) << qv::narrow_to_utf8(text);
  return path;
}
// The document type is given in the text so that entity names resolve; the
// DTD's prefixed mode serves "m:" elements.
std::string doctype_for(const std::string& mathml, bool mathml3) {
  std::string dtd = "file://" + std::string(kDtdDir) +
                    (mathml3 ? "/REC-MathML3-20101021/mathml3.dtd" : "/XX-MathML2-20031104/mathml2.dtd");
  return mathml.rfind("<m:math", 0) == 0
             ? "<!DOCTYPE m:math SYSTEM \"" + dtd +
                   "\" [<!ENTITY % MATHML.prefixed \"INCLUDE\"><!ENTITY % MATHML.prefix \"m\">]>\n"
             : "<!DOCTYPE math SYSTEM \"" + dtd + "\">\n";
}
}  // namespace

std::string MakeQvf(const std::string& content, const std::string& creator, const std::string& extra) {
  return "\\INFORMATION\n{\n\\CREATOR(Quillvane Equation Editor " + creator +
         ")\n\\EXPLAIN()\n}\n\\SETTING\n{\n"
         "\\STYLE(0,QVTimes,0)\n\\STYLE(1,QVTimes,0)\n\\STYLE(2,QVTimes,2)\n\\STYLE(3,ZIv Greek,2)\n"
         "\\STYLE(4,ZIv Greek,0)\n\\STYLE(5,QVTimes,1)\n\\STYLE(6,QVTimes,0)\n\\STYLE(7,Times New Roman,0)\n"
         "\\STYLE(8,Courier New,0)\n\\STYLE(9,Times New Roman,0)\n\\STYLE(10,QVTimes,0)\n"
         "\\SIZE(0,2,12)\n\\SIZE(1,1,50)\n\\SIZE(2,1,35)\n\\COLOR(0,Normal Text,0,0,0,1)\n"
         "\\COLOR(1,Red,1,0,0,1)\n" +
         extra + "}\n\\CONTENT\n{\n" + content + "\n}\n";
}

bool ValidMathML(const std::string& mathml, std::string* why, bool mathml3) {
  std::string path = write_temp(doctype_for(mathml, mathml3) + mathml, ".xml");
  *why = run("xmllint --noout --nonet --valid " + path + " 2>&1");
  return why->empty();
}

std::vector<std::string> MathMLProblems(const std::vector<std::string>& mathml, const std::vector<bool>& mathml3) {
  std::vector<std::string> problems(mathml.size());
  std::vector<std::string> paths;
  std::string command = "xmllint --noout --nonet --valid";
  for (size_t i = 0; i < mathml.size(); ++i) {
    const std::string& m = mathml[i];
    const bool three = i < mathml3.size() ? bool(mathml3[i]) : m.find(" dir=\"") != std::string::npos;
    paths.push_back(write_temp(doctype_for(m, three) + m, ".xml"));
    command += " " + paths.back();
  }
  if (mathml.empty()) return problems;
  // Each message starts with the file's path; the lines that quote the text
  // and point into it follow it.
  std::istringstream lines(run(command + " 2>&1"));
  size_t current = 0;
  for (std::string line; std::getline(lines, line);) {
    for (size_t i = 0; i < paths.size(); ++i)
      if (line.rfind(paths[i] + ":", 0) == 0) current = i;
    problems[current] += line + "\n";
  }
  for (const std::string& p : paths) std::remove(p.c_str());
  return problems;
}

bool ValidXhtmlPage(const std::string& page, std::string* why) {
  std::string path = write_temp(page, ".xhtml");
  // The page's prefixed form ("m:math") is outside the DTD's default mode:
  // it is checked for well-formedness only.
  bool prefixed = page.find("<m:math") != std::string::npos;
  *why = run("XML_CATALOG_FILES=" + std::string(kDtdDir) + "/catalog.xml xmllint --noout --nonet " +
             (prefixed ? "" : "--valid ") + path + " 2>&1");
  return why->empty();
}

std::string XPathValue(const std::string& xml, const std::string& expr) {
  std::string path = write_temp(xml, ".xml");
  std::string out;
  FILE* p = popen(("xmllint --nonet --xpath '" + expr + "' " + path + " 2>/dev/null").c_str(), "r");
  if (!p) return "";
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) return "";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string Golden(const std::string& name, const std::string& actual) {
  std::string path = std::string(QV_TEST_DATA) + "/convert/qvf/golden/" + name;
  if (std::getenv("QV_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << actual;
    return actual;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
