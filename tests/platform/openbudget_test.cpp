// What the open documents may hold together: taken from the machine's
// memory or from the setting, leaving the program and one read of the
// largest file room below what the memory or a limit allows.
#include "platform/appsettings.h"
#include "platform/openbudget.h"
#include "platform/processstate.h"
#include "platform/profile.h"
#include "platform/qvflimits.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;

// What a budget takes of the memory it was given: the documents at what
// each element keeps, one read of the largest file, and the program.
int64_t bytes_taken(int64_t budget, int64_t largest_read) {
  return budget * qv::kOpenElementBytes + largest_read * qv::kReadElementBytes + qv::kProgramReserveBytes;
}

}  // namespace

TEST(OpenBudget, TheLesserOfHalfTheMemoryAndWhatALimitLeavesSetsTheBudget) {
  const int64_t read = qv::kDefaultMaxQvfNodes;
  struct Case {
    const char* what;
    int64_t physical, left;
    int64_t room;  // what the budget may take
  } cases[] = {
      {"16 GiB, no limit: half of it", 16 * kGiB, -1, 8 * kGiB},
      {"16 GiB, 3 GiB left below a limit", 16 * kGiB, 3 * kGiB, 3 * kGiB},
      {"4 GiB, 3 GiB left below a limit: half the memory", 4 * kGiB, 3 * kGiB, 2 * kGiB},
      {"memory not known, 2 GiB left", -1, 2 * kGiB, 2 * kGiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qv::MemoryRoom room;
    room.physical = c.physical;
    room.address_space_left = c.left;
    const int64_t budget = qv::element_budget_for(room, read);
    // Within the room, and all of it but less than one element's worth.
    EXPECT_LE(bytes_taken(budget, read), c.room);
    EXPECT_GT(bytes_taken(budget + 1, read), c.room);
  }
  // A larger file to read leaves less to the documents.
  qv::MemoryRoom room;
  room.physical = 16 * kGiB;
  EXPECT_LT(qv::element_budget_for(room, 10 * read), qv::element_budget_for(room, read));
  // Nothing known: a machine of 4 GiB.
  EXPECT_EQ(qv::element_budget_for(qv::MemoryRoom{}, read), [&] {
    qv::MemoryRoom four;
    four.physical = 4 * kGiB;
    return qv::element_budget_for(four, read);
  }());
  // Too little memory for even the reserve: a few hand-made equations all
  // the same.
  room.physical = 512 << 20;
  EXPECT_EQ(qv::element_budget_for(room, read), qv::kMinOpenElements);
}

// Under an address-space limit of 2 GiB beyond what the process maps (as
// `prlimit --as` sets one), the room is what is left below it; ends the
// process: 0 when so.
[[noreturn]] void TakeRoomUnderALimit() {
  const qv::MemoryRoom before = qv::machine_memory_room();
  const int64_t limit = before.address_space_used + 2 * kGiB;
  rlimit l{};
  l.rlim_cur = l.rlim_max = static_cast<rlim_t>(limit);
  if (setrlimit(RLIMIT_AS, &l) != 0) std::_Exit(2);
  const qv::MemoryRoom room = qv::machine_memory_room();
  const int64_t left = limit - room.address_space_used;
  std::_Exit(room.address_space_left == left && left > kGiB && room.physical == before.physical ? 0 : 1);
}

TEST(OpenBudgetDeathTest, AnAddressSpaceLimitIsTakenWithWhatTheProcessMaps) {
  EXPECT_EXIT(TakeRoomUnderALimit(), ::testing::ExitedWithCode(0), "");
}

TEST(OpenBudget, TheSettingReplacesWhatTheMemoryGives) {
  auto store = std::make_unique<qv::MemoryProfileStore>();
  store->write_int("VEZudiriz", "MaxOpenElements", 250000);
  qv::set_profile(std::move(store));
  qv::LoadAppSettings();
  qv::take_element_budget_from_memory();
  EXPECT_EQ(qv::open_element_budget(), 250000);
  // 0, or none: from the memory, as the start took it.
  for (const int setting : {0, -5}) {
    auto none = std::make_unique<qv::MemoryProfileStore>();
    none->write_int("VEZudiriz", "MaxOpenElements", setting);
    qv::set_profile(std::move(none));
    qv::LoadAppSettings();
    EXPECT_EQ(qv::max_open_elements_setting(), 0);
    EXPECT_EQ(qv::open_element_budget(),
              qv::element_budget_for(qv::machine_memory_room(), qv::max_qvf_nodes()));
  }
  qv::set_profile(nullptr);
  qv::reset_process_state();
}
