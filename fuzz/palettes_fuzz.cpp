// Arbitrary bytes as the user item list file and as a dropped palette
// item: the list read holds only distinct items that name palette cells,
// what is written of it reads back to the same list, and a dropped item is
// taken only when it is exactly the 12 bytes of a valid reference.
#include "palettes/model/tables.h"
#include "palettes/model/useritems.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

class NoEffects : public qv::UserItemEffects {
 public:
  bool has_document() const override { return true; }
  void draw_pressed(const qv::Rect&) override {}
  void draw_raised(const qv::Rect&) override {}
  void draw_flat(const qv::Rect&) override {}
  void release_palettes(int) override {}
  bool start_drag(const qv::PaletteItemRef&) override { return true; }
  bool insert_item(const qv::PaletteItemRef&) override { return true; }
  bool confirm_delete() override { return true; }
  void changed() override {}
  void repaint() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto items = qv::ParseUserItemList(text);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!qv::IsValidPaletteItem(items[i])) std::abort();
    if (std::find(items.begin(), items.begin() + static_cast<long>(i), items[i]) != items.begin() + static_cast<long>(i))
      std::abort();
  }
  if (qv::ParseUserItemList(qv::FormatUserItemList(items)) != items) std::abort();
  // A list read whole is the list parsed; what the program writes is always
  // read whole (it is never set aside at the next start).
  std::vector<qv::PaletteItemRef> exact;
  if (qv::IsWholeUserItemList(text, &exact) && exact != items) std::abort();
  if (!qv::IsWholeUserItemList(qv::FormatUserItemList(items))) std::abort();

  const auto ref = qv::DecodePaletteItemRef(data, size);
  if (ref) {
    if (size != qv::kPaletteItemRefSize || !qv::IsValidPaletteItem(*ref)) std::abort();
    const auto back = qv::EncodePaletteItemRef(*ref);
    if (std::memcmp(back.data(), data, size) != 0) std::abort();
  }
  // Dropping the first 12 bytes on a strip that holds the file's items.
  NoEffects fx;
  qv::UserItemStrip strip(fx);
  strip.set_items(items);
  strip.layout(600, 40, 100);
  const size_t before = strip.items().size();
  if (size >= qv::kPaletteItemRefSize) {
    if (const auto dropped = qv::DecodePaletteItemRef(data, qv::kPaletteItemRefSize)) {
      strip.set_insertion_at(static_cast<int>(data[0]) * 3, 20);
      strip.drop(*dropped);
      if (strip.items().size() < before || strip.items().size() > before + 1) std::abort();
    }
  }
  for (const auto& r : strip.items())
    if (!qv::IsValidPaletteItem(r)) std::abort();
  return 0;
}
