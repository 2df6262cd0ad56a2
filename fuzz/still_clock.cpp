// Every fuzz target runs with a clock that stands still, in UTC: what a
// conversion writes of the date (a QVF file's information block, a
// converter's date line) and the branches that write it are then the same
// in every run, on every machine and at any hour, so that a fixed run tries
// the same inputs each time. A target that installs its own host keeps its
// own clock.
#include "platform/host.h"

#include <cstdlib>
#include <ctime>

namespace {

class StillClock : public qv::HeadlessHost {
 public:
  std::time_t now() override { return 1700000000; }  // 14 November 2023, 22:13:20
};

struct Install {
  StillClock host;
  Install() {
    setenv("TZ", "UTC", 1);
    tzset();
    qv::set_host(&host);
  }
};
Install g_install;

}  // namespace
