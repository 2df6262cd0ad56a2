// Arbitrary bytes as a clip file and as a folder's "Clips.lst": loading
// never fails loudly, every clip loaded holds a whole, valid file, names are
// valid and distinct, and the list written back gives the same order.
#include "platform/clipfolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

const std::string& folder() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/qv-clips-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    return std::string(tmpl) + "/";
  }();
  return path;
}

void put(const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen((folder() + name).c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  put("x.qvc", bytes);
  put("Clips.lst", bytes + "\nX\nb\n");
  put("B.qvc", std::string("\x02\0\0\0ok", 6));

  qv::ClipFolder f;
  f.load(folder());
  std::set<std::string> seen;
  for (const qv::Clip& c : f.clips()) {
    if (!qv::IsValidClipName(c.name) || !seen.insert(c.name).second) std::abort();
    std::string again;
    if (!qv::ReadClipFile(folder() + c.name + ".qvc", again) || again != c.text) std::abort();
  }
  if (!seen.count("B")) std::abort();  // a valid file always loads, under its name on disk
  for (const std::string& n : qv::ParseClipList(bytes))
    if (n.empty() || n.find('\n') != std::string::npos) std::abort();

  if (!f.save_list()) std::abort();
  qv::ClipFolder back;
  back.load(folder());
  if (back.clips().size() != f.clips().size()) std::abort();
  for (size_t i = 0; i < f.size(); ++i)
    if (back.clips()[i].name != f.clips()[i].name) std::abort();
  return 0;
}
