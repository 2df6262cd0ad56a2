// Named colours in the RGB, CMYK or gray model with 16-bit components, the
// document's colour table with its id allocation and matching rules, and
// the conversions between the models.
#pragma once

#include "core/containers.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

enum : uint16_t { kColorModelRgb = 1, kColorModelCmyk = 2, kColorModelGray = 3, kColorModelWeb = 4 };

struct color_unit_t {
  int32_t id;           // 0-8 built-in, 128 and above user and merged colours
  char name[64];        // zero-terminated
  uint32_t rgb;         // 0x00BBGGRR
  uint16_t model;       // 1 RGB, 2 CMYK, 3 gray; 4 is treated like RGB
  uint16_t flag;
  uint16_t c1, c2, c3, c4;
  float tint;
  int32_t extra;
};

// A zeroed entry with tint 1.0 and extra 1.
color_unit_t make_color(int32_t id, const char* name, uint32_t rgb, uint16_t model, uint16_t flag, uint16_t c1,
                        uint16_t c2 = 0, uint16_t c3 = 0, uint16_t c4 = 0);
// Stores the name, shortened to fit the 63 bytes.
void set_color_name(color_unit_t& c, const char* name);
// The nine built-in colours (ids 0-8).
const color_unit_t& builtin_color(int index);

// Whether `entry` matches `wanted` under a find mask (see
// ceqn_color_table::find_matching); the Color window compares names without
// regard to ASCII case, the table itself exactly.
bool color_matches(const color_unit_t& entry, const color_unit_t& wanted, uint32_t mask, bool names_ignore_case = false);

class ceqn_color_table {
 public:
  ceqn_color_table() = default;
  ceqn_color_table(const ceqn_color_table&) = default;
  ceqn_color_table& operator=(const ceqn_color_table&) = default;
  ceqn_color_table(ceqn_color_table&&) = default;
  ceqn_color_table& operator=(ceqn_color_table&&) = default;
  virtual ~ceqn_color_table() = default;

  uint32_t count() const { return static_cast<uint32_t>(colors_.size()); }
  bool get(uint32_t index, color_unit_t* out) const;
  bool set(uint32_t index, const color_unit_t& entry);
  // The first entry with this id.
  bool find(int32_t id, color_unit_t* out, uint32_t* out_index = nullptr) const;
  // Overwrites the entry with the same id; false when there is none.
  bool update(const color_unit_t& entry);
  bool remove_at(uint32_t index);
  bool remove(int32_t id);
  // The first entry that matches under the mask (0xF name, 0xF0 other id
  // and same name, 0xF00 RGB components, 0xF000 CMYK components, 0xF0000
  // gray level, 0xF000000 extra).
  bool find_matching(const color_unit_t& entry, uint32_t mask, color_unit_t* out) const;
  // Appends under a fresh id (reported); fails when a colour of the same
  // name and first three components exists.
  bool add(const color_unit_t& entry, int32_t* out_id);
  // Appends with its own id unless that id is present.
  bool add_if_absent(const color_unit_t& entry);
  bool add_defaults();
  // The user's default colour when it has a name and is absent, else the
  // built-in colour 0.
  bool add_default_color();
  void clear();
  // Whether no two entries share an id (so in every table filled by
  // add_if_absent alone).
  bool ids_unique() const { return by_id_.size() == colors_.size(); }

  int32_t next_id = 128;
  int32_t reserved = 0;

 private:
  // Files can hold hundreds of thousands of colours, and every node looks
  // its colour up: entries are found by id, by name and by name with the
  // first three components through chains of the entries that share a key,
  // in table order, so that no look-up or addition scans the table. The
  // maps are ordered: chosen ids or names cannot pile into one bucket.
  struct chain {
    uint32_t head, tail;
  };
  static constexpr uint32_t kEnd = UINT32_MAX;
  // Keys as views of a caller's buffer of kKeyBytes.
  static constexpr size_t kKeyBytes = sizeof(color_unit_t::name) + 7;
  static std::string_view name_key(const color_unit_t& c);
  static std::string_view value_key(const color_unit_t& c, char* buffer);
  template <class Map, class Key>
  void link(Map& map, std::vector<uint32_t>& next, const Key& key, uint32_t index);
  template <class Map, class Key>
  void unlink(Map& map, std::vector<uint32_t>& next, const Key& key, uint32_t index);
  void index_entry(uint32_t index);
  void unindex_entry(uint32_t index);
  void rebuild_index();
  // The first index holding the key, or kEnd.
  uint32_t first_with_id(int32_t id) const;
  uint32_t first_with_value(const color_unit_t& c) const;

  std::vector<color_unit_t> colors_;
  std::map<int32_t, chain> by_id_;
  std::map<std::string, chain, std::less<>> by_name_;
  std::map<std::string, chain, std::less<>> by_value_;
  std::vector<uint32_t> next_id_, next_name_, next_value_;
};

// The user's default colour, kept by the colour window; empty (all zero)
// until it sets one.
extern color_unit_t user_default_color;

void rgb_to_cmyk(uint16_t r, uint16_t g, uint16_t b, uint16_t* c, uint16_t* m, uint16_t* y, uint16_t* k);
void cmyk_to_rgb(uint16_t c, uint16_t m, uint16_t y, uint16_t k, uint16_t* r, uint16_t* g, uint16_t* b);
// 0-255 components.
void color_to_rgb(const color_unit_t& c, int* red, int* green, int* blue);
// Per cent 0-100.
void color_to_cmyk(const color_unit_t& c, int* cyan, int* magenta, int* yellow, int* black);
void color_to_gray(const color_unit_t& c, int* black, int* white);
