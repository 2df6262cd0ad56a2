// The handwriting panel: a window where the user writes an equation by hand
// and whose Insert button hands the recognised equation over as MathML.
// The logic needs of a panel only create, show, hide, whether it is
// visible, and its two events. Linux has no such component, so the one
// backend here reports that it is not available, and the command that
// shows the panel stays grey; a backend can be added behind this interface.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qv {

class MathInputPanel {
 public:
  virtual ~MathInputPanel() = default;
  // False when the system has no panel (Show then does nothing).
  virtual bool available() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;

  // Insert (the recognised equation as MathML, UTF-8) and Close (the
  // panel's own close button).
  std::function<void(const std::string& mathml)> on_insert;
  std::function<void()> on_close;
};

// The system's panel: none on this platform.
std::unique_ptr<MathInputPanel> CreateMathInputPanel();

}  // namespace qv
