// The settings store: named sections of named values, as the program keeps
// them between runs.
//
// Semantics follow the classic profile functions: a read of a value that is
// absent gives the caller's default; names are compared without regard to
// ASCII case; writes take effect at once. Values are byte strings (the
// program's code page); integers are stored as decimal text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;

  // The raw value, or nothing when absent.
  virtual std::optional<std::string> get(const std::string& section, const std::string& key) const = 0;
  // Stores a value; returns false when it could not be stored.
  virtual bool set(const std::string& section, const std::string& key, const std::string& value) = 0;
  // Removes one value, or a whole section when key is empty.
  virtual bool remove(const std::string& section, const std::string& key) = 0;
  // Names of the keys of a section, in stored order.
  virtual std::vector<std::string> keys(const std::string& section) const = 0;

  // GetProfileInt: the value read as a whole decimal (or 0x hexadecimal)
  // integer; absent or not an integer gives `def`.
  int get_int(const std::string& section, const std::string& key, int def) const;
  // GetProfileString: the value, or `def` when absent.
  std::string get_string(const std::string& section, const std::string& key, const std::string& def = "") const;
  // GetProfileBinary: bytes stored as hexadecimal; absent or malformed gives false.
  bool get_binary(const std::string& section, const std::string& key, std::vector<uint8_t>& out) const;

  bool write_int(const std::string& section, const std::string& key, int value);
  bool write_string(const std::string& section, const std::string& key, const std::string& value);
  bool write_binary(const std::string& section, const std::string& key, const std::vector<uint8_t>& bytes);
};

// Keeps everything in memory; for tests and for runs that must not persist.
class MemoryProfileStore : public ProfileStore {
 public:
  std::optional<std::string> get(const std::string& section, const std::string& key) const override;
  bool set(const std::string& section, const std::string& key, const std::string& value) override;
  bool remove(const std::string& section, const std::string& key) override;
  std::vector<std::string> keys(const std::string& section) const override;

 protected:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  std::vector<Section> sections_;
  Section* find_section(const std::string& name);
  const Section* find_section(const std::string& name) const;
  friend class IniProfileStore;
};

// An INI file, read at construction and rewritten through the safe save
// after every change; each change re-reads the file under a lock on its
// folder first, so that two processes keep each other's keys. A missing
// file reads as empty. At construction, lines that cannot be understood are
// skipped, and the file as it was is first copied to "NAME.unreadable" (the
// next write would drop them); a file too large for any settings is not
// used and is moved there; one that cannot be read at all (a folder, no
// permission) is not used and never written. Each is noted for the start's
// message (platform/startnotes.h). A store whose file could not be kept
// holds its changes in memory only. Lines that cannot be understood in a
// later re-read are skipped.
class IniProfileStore : public MemoryProfileStore {
 public:
  explicit IniProfileStore(std::string path);
  bool set(const std::string& section, const std::string& key, const std::string& value) override;
  bool remove(const std::string& section, const std::string& key) override;
  const std::string& path() const { return path_; }
  // Writes the file; false when the folder or file cannot be written.
  bool flush();
  // The text of the whole store in file form (escapes applied).
  std::string serialise() const;
  void parse(const std::string& text);

 private:
  // The file's current text into the store; false when it exists but cannot be read.
  bool reload();
  // A copy of the file's text beside it as "NAME.unreadable" (or "-2",
  // ...); its path, or empty when none could be made.
  std::string keep_copy(const std::string& text) const;
  template <class Change>
  bool change_locked(Change change);
  std::string path_;
  bool frozen_ = false;  // the file could not be read nor kept: never written
};

// The default location: $XDG_CONFIG_HOME/quillvane/settings.ini, with
// ~/.config standing in for an unset XDG_CONFIG_HOME.
std::string default_profile_path();

// The process-wide store the program reads its settings from. Until one is
// installed, an in-memory store is used.
ProfileStore& profile();
void set_profile(std::unique_ptr<ProfileStore> store);

}  // namespace qv
