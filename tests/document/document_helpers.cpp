/*
 * Gives each document test a live document and view without a real window, drives them with
 * scripted keys and turns the resulting equation into a short string. SetUp installs process-wide
 * hooks, settings and a recording host before building the document, since these are in place when
 * its constructor runs. Keys go to the view, commands go through the router to the document, and
 * tests then inspect the tree, the sent commands or the host's messages.
 */
#include "document_helpers.h"
#include "core/hooks.h"
#include "platform/processstate.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/profile.h"

#include <filesystem>
#include <map>

namespace dt {

bool Router::update(int id, qv::CmdUI& ui) {
  if (doc && doc->update(id, ui)) return true;
  switch (id) {
    case qv::ID_FILE_NEW: case qv::ID_FILE_OPEN: case qv::ID_FILE_CLOSE: case qv::ID_FILE_CLOSE_DOC:
      return true;
    default:
      return false;
  }
}

// The id is recorded before the document sees it, so sent also holds commands the document turns
// down or that arrive with no document.
bool Router::run(int id) {
  sent.push_back(id);
  return doc && doc->run(id);
}

void DocTest::SetUp() {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_font_available_hook([](const std::string&) { return true; });
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  qv::set_host(&host);
  // A function-local static runs its initialiser once per process, so later tests reuse the first
  // result instead of installing the fonts again.
  static bool fonts = qv::install_program_fonts(qv::FontSources::Bundled);
  ASSERT_TRUE(fonts);
  new_document();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  tmp = std::string(QV_TEST_OUT) + "/document/" + info->test_suite_name() + "." + info->name();
  std::filesystem::remove_all(tmp);
  std::filesystem::create_directories(tmp);
}

void DocTest::new_document() {
  // The view holds a raw pointer to the document, so it must go before the assignment below
  // destroys the old one.
  view.reset();
  doc = std::make_unique<CQuillvaneDoc>();
  router.doc = doc.get();
  view = std::make_unique<CQuillvaneView>(doc.get(), &window, &router);
  view->OnCreate();
  view->OnInitialUpdate();
  doc->OnNewDocument();
  view->OnSetFocus();
}

void DocTest::TearDown() {
  view.reset();
  doc.reset();
  // The host is a member of this fixture, so the global pointer is cleared before the object dies.
  qv::set_host(nullptr);
  qv::reset_process_state();
}

std::string DocTest::tree() const {
  std::string out;
  // Siblings are walked in the loop and children by recursion: a box holding the letter a and an
  // id 2 node of code 378 gives "{a<378>}".
  std::function<void(const ceq*)> run = [&](const ceq* n) {
    for (; n; n = n->next) {
      if (n->kind == kNodeBox) out += '{', run(n->child), out += '}';
      else if (n->kind == kNodeMultibox) out += "M[", run(n->child), out += ']';
      else if (n->kind == kNodeChar && n->id == 2) out += "<" + std::to_string(n->code) + ">";
      else if (n->kind == kNodeChar) out += static_cast<char>(n->code);
      else out += "?" + std::to_string(n->kind);
    }
  };
  if (doc->root) {
    const ceq* r = doc->root;
    if (r->kind == kNodeBox) out += '{', run(r->child), out += '}';
    else out += "M[", run(r->child), out += ']';
  }
  return out;
}

namespace {
const std::map<std::string, int> kNamed = {
    {"BS", VK_BACK},    {"TAB", VK_TAB},   {"RET", VK_RETURN}, {"ESC", VK_ESCAPE}, {"LEFT", VK_LEFT},
    {"RIGHT", VK_RIGHT}, {"UP", VK_UP},    {"DOWN", VK_DOWN},     {"HOME", VK_HOME},  {"END", VK_END},
    {"PGUP", VK_PRIOR}, {"PGDN", VK_NEXT}, {"DEL", VK_DELETE}, {"F5", VK_F5}, {"INS", VK_INSERT},
};
}  // namespace

void DocTest::press(const std::string& script) {
  for (size_t i = 0; i < script.size();) {
    key_state keys;
    int vk = 0;
    int ch = -1;
    if (script[i] == '<') {
      const size_t end = script.find('>', i);
      std::string tok = script.substr(i + 1, end - i - 1);
      i = end + 1;
      const size_t dash = tok.find('-');
      // A dash that ends the token is the key itself: "<->" has no modifiers, while "<CS-LEFT>"
      // splits into "CS" and "LEFT".
      if (dash != std::string::npos && dash + 1 < tok.size()) {
        const std::string mods = tok.substr(0, dash);
        keys.ctrl = mods.find('C') != std::string::npos;
        keys.shift = mods.find('S') != std::string::npos;
        keys.alt = mods.find('A') != std::string::npos;
        tok = tok.substr(dash + 1);
      }
      auto it = kNamed.find(tok);
      if (it != kNamed.end()) vk = it->second;
      else if (tok.size() == 1) vk = (tok[0] >= 'a' && tok[0] <= 'z') ? tok[0] - 'a' + 'A' : tok[0];
      else ADD_FAILURE() << "unknown key " << tok;
      // The characters a few keys give.
      if (vk == VK_BACK) ch = 8;
      else if (vk == VK_TAB) ch = 9;
      else if (vk == VK_RETURN) ch = 13;
      else if (tok.size() == 1) ch = keys.ctrl ? (vk & 0x1F) : tok[0];
    } else {
      ch = static_cast<unsigned char>(script[i]);
      ++i;
      if (ch >= 'a' && ch <= 'z') vk = ch - 'a' + 'A';
      else if (ch >= 'A' && ch <= 'Z') vk = ch, keys.shift = true;
      else if (ch >= '0' && ch <= '9') vk = ch;
      else if (ch == ' ') vk = VK_SPACE;
      else if (ch == '+') vk = VK_OEM_PLUS, keys.shift = true;
      else if (ch == '=') vk = VK_OEM_PLUS;
      else if (ch == '-') vk = VK_OEM_MINUS;
      else vk = 0;
    }
    // As with real key messages, a character follows only when the key press was not consumed;
    // characters without a key code skip straight to OnChar.
    const bool consumed = vk && view->OnKeyDown(vk, keys);
    if (!consumed && ch >= 0) view->OnChar(ch, keys);
    view->OnKeyUp(vk, keys);
  }
}

}  // namespace dt
