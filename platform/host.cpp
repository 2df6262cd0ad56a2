/*
 * Answers message boxes without a person present, either by printing them and agreeing or by
 * recording them and replaying prepared answers. The current host is a pointer that is never null,
 * as set_host swaps null for the headless one.
 */
#include "platform/host.h"

#include "platform/codepage.h"

#include <cstdio>

namespace qv {

int HeadlessHost::message_box(const std::string& text, const std::string& caption, unsigned style) {
  std::string t = narrow_to_utf8(text);
  if (!caption.empty()) std::fprintf(stderr, "%s: ", narrow_to_utf8(caption).c_str());
  std::fprintf(stderr, "%s\n", t.c_str());
  // The low four bits select the buttons; icon and default-button bits lie above them.
  unsigned kind = style & 0xF;
  return (kind == MB_YESNO || kind == MB_YESNOCANCEL) ? IDYES : IDOK;
}

int RecordingHost::message_box(const std::string& text, const std::string& caption, unsigned style) {
  messages.push_back({text, caption, style, {}});
  if (!answers.empty()) {
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  unsigned kind = style & 0xF;
  if (kind == MB_OK) return IDOK;
  return default_answer;
}

int RecordingHost::ask_with_labels(const std::string& text, const std::string& caption, unsigned style,
                                   const std::vector<std::string>& labels) {
  const int answer = message_box(text, caption, style);
  // message_box has just appended this question's entry, so back() is the right one.
  messages.back().labels = labels;
  return answer;
}

namespace {
HeadlessHost g_headless;
Host* g_host = &g_headless;
}  // namespace

Host& host() { return *g_host; }
void set_host(Host* h) { g_host = h ? h : &g_headless; }

}  // namespace qv
