/*
 * Supplies the handwriting panel for a platform without one: an object that does nothing and
 * reports itself unavailable, never a null pointer.
 */
#include "platform/mathinput.h"

namespace qv {
namespace {

class NoPanel : public MathInputPanel {
 public:
  bool available() const override { return false; }
  void Show() override {}
  void Hide() override {}
  bool IsVisible() const override { return false; }
};

}  // namespace

std::unique_ptr<MathInputPanel> CreateMathInputPanel() { return std::make_unique<NoPanel>(); }

}  // namespace qv
