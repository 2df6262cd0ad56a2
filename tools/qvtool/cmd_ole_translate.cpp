// qvtool ole-translate DESCRIPTOR DATA OUT.qvf
// What a paste or drop makes of another program's equation object: the
// object descriptor's bytes and the object's native bytes (offered as
// "Embedded Object"; with --embed-source as "Embed Source") go through the
// translator, and the QVF text it finds is written out.
#include "qvtool.h"

#include "core/hooks.h"
#include "document/oletranslate.h"

#include <cstdio>
#include <map>

namespace {

class Files : public qv::DataSource {
 public:
  bool get(const std::string& format, std::vector<uint8_t>* bytes) const override {
    auto it = formats.find(format);
    if (it == formats.end()) return false;
    bytes->assign(it->second.begin(), it->second.end());
    return true;
  }
  std::map<std::string, std::string> formats;
};

int run(const std::vector<std::string>& all) {
  std::vector<std::string> args;
  bool source = false;
  for (const std::string& a : all) {
    if (a == "--embed-source") source = true;
    else args.push_back(a);
  }
  if (args.size() != 3) {
    std::fputs("usage: qvtool ole-translate DESCRIPTOR DATA OUT.qvf [--embed-source]\n", stderr);
    return 2;
  }
  Files files;
  if (!qvtool::read_file(args[0], files.formats[qv::kObjectDescriptorFormat])) return 1;
  if (!qvtool::read_file(args[1], files.formats[source ? qv::kEmbedSourceFormat : qv::kEmbeddedObjectFormat]))
    return 1;
  qv::set_style_sets_folder_hook([] { return std::string(); });
  CDataObjectTranslator translator;
  std::string qvf;
  if (!translator.Translate(&files, &qvf)) {
    std::fprintf(stderr, "qvtool ole-translate: no equation found in %s\n", qvtool::shown(args[1]).c_str());
    return 1;
  }
  return qvtool::write_file(args[2], qvf) ? 0 : 1;
}

}  // namespace

QVTOOL_COMMAND("ole-translate", "ole-translate DESCRIPTOR DATA OUT.qvf [--embed-source]", run);
