// The host of the running program: message boxes, the beep and the clock
// through the toolkit.
#pragma once

#include "platform/host.h"

#include <ctime>
#include <string>
#include <vector>

namespace qvapp {

class WxHost : public qv::Host {
 public:
  void beep() override;
  int message_box(const std::string& text, const std::string& caption, unsigned style) override;
  int ask_with_labels(const std::string& text, const std::string& caption, unsigned style,
                      const std::vector<std::string>& labels) override;
  std::time_t now() override;
};

}  // namespace qvapp
