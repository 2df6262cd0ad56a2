// What the program asks of the person at the machine and of the clock:
// beeps, message boxes, Yes/No prompts and the current time. The running
// program installs the toolkit's implementation; without one, a headless
// host answers (messages to standard error, every prompt answered Yes).
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// Message box styles and answers, with the values the program's tables use.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  // The button that Enter presses: the second (No) or the third (Cancel)
  // rather than the first.
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class Host {
 public:
  virtual ~Host() = default;
  virtual void beep() = 0;
  // `text` and `caption` are in the program's code page. Returns the answer
  // (IDOK, IDCANCEL, IDYES or IDNO).
  virtual int message_box(const std::string& text, const std::string& caption, unsigned style) = 0;
  // Seconds since the epoch.
  virtual std::time_t now() = 0;

  // A question whose buttons say what they do: as message_box with
  // MB_YESNOCANCEL or MB_YESNO, `labels` naming the Yes, No and Cancel
  // buttons in that order (the answers stay IDYES, IDNO and IDCANCEL). A
  // host that cannot name them asks with its usual buttons.
  virtual int ask_with_labels(const std::string& text, const std::string& caption, unsigned style,
                              const std::vector<std::string>& /*labels*/) {
    return message_box(text, caption, style);
  }

  bool ask_yes_no(const std::string& text, const std::string& caption = "") {
    return message_box(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
};

// Writes messages to standard error and answers Yes / OK.
class HeadlessHost : public Host {
 public:
  void beep() override {}
  int message_box(const std::string& text, const std::string& caption, unsigned style) override;
  std::time_t now() override { return std::time(nullptr); }
};

// Records every call; answers from a queue (then `default_answer`); a fixed
// clock. For tests.
class RecordingHost : public Host {
 public:
  struct Message {
    std::string text, caption;
    unsigned style;
    std::vector<std::string> labels;  // of ask_with_labels
  };
  int beeps = 0;
  std::vector<Message> messages;
  std::vector<int> answers;  // consumed front to back
  int default_answer = IDYES;
  std::time_t clock = 0;

  void beep() override { ++beeps; }
  int message_box(const std::string& text, const std::string& caption, unsigned style) override;
  int ask_with_labels(const std::string& text, const std::string& caption, unsigned style,
                      const std::vector<std::string>& labels) override;
  std::time_t now() override { return clock; }
};

Host& host();
// Installs a host (nullptr restores the headless one). The caller keeps
// ownership of a host passed by reference.
void set_host(Host* h);

}  // namespace qv
