#include "platform/resourcedir.h"

namespace qv {

const std::string& resource_dir() {
  static const std::string dir = QV_RESOURCE_DIR;
  return dir;
}

}  // namespace qv
