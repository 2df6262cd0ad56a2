/*
 * Gathers what goes wrong in a conversion and decides which conversions may overlap. The free
 * functions pass errors and warnings to the calling thread's own collectors, so a result must be
 * read on the thread that converted. A later error replaces an earlier one, while warnings are
 * merged by their text and counted. The lock and the own-converter scope meet in one thread-local
 * flag, read when a lock is constructed: the scope must be opened before the lock to have effect.
 */
#include "convert/model/mlerror.h"

#include <cstring>
#include <mutex>

#include "platform/numfmt.h"
#include "platform/processstate.h"

namespace {
// Indexed by error code, so the order must follow CMlErrorCode: code 2, kMlParseError, picks
// "Parse error".
const char* const kMessages[] = {
    "Empty file or No error",
    "memory allocation error",
    "Parse error",
    "Illegal Qvf format",
    "export parameter is not correct",
    "Illegal MathML format",
    "import parameter is not correct",
    "The qvf version is not supported",
    "Illegal Latex format",
    "Math data is not found",
    "Qvf data is not found",
    "Illigal Parameter",
    "Logic error",
    "Illegal MTEF data",
    "Can not extract MTEF",
    "Illegal MTEF format",
    "This MTEF Version is not supported",
    "Not an ascii math data",
    "Not a math speech data",
    "Nothing of the equation could be written in this format",
};

// What an entry keeps of a text: at most 255 bytes, up to a NUL.
std::string_view kept_part(std::string_view src) {
  // 255 bytes leave room for the closing NUL in a 256-byte field. Without a NUL, find gives npos
  // and the whole cut text stays.
  src = src.substr(0, 255);
  return src.substr(0, src.find('\0'));
}

// Has no bounds check of its own: src must have come through kept_part.
void copy_kept(char (&dst)[256], std::string_view src) {
  std::memcpy(dst, src.data(), src.size());
  dst[src.size()] = '\0';
}
}  // namespace

std::string GetMlErrorMessage(int code) {
  if (code < 0 || code >= static_cast<int>(sizeof(kMessages) / sizeof(kMessages[0]))) return "Unknown error";
  return kMessages[code];
}

void CMlError::Clear() {
  code_ = 0;
  place_.clear();
  reason_.clear();
  refused_ = false;
}

// Drops an older reason, which GetMessage would otherwise prefer to the new code's text. The
// refusal mark stays.
void CMlError::Set(int code, const std::string& place) {
  code_ = code;
  place_ = place;
  reason_.clear();
}

void CMlError::SetWithReason(int code, const std::string& place, const std::string& reason) {
  code_ = code;
  place_ = place;
  reason_ = reason;
}

std::string CMlError::GetMessage() const { return reason_.empty() ? GetMlErrorMessage(code_) : reason_; }

void CMlWarning::Clear() {
  entries_.clear();
  // Every conversion clears the collector, and most warn of nothing: an
  // empty index is not cleared again (clearing passes over all its buckets).
  if (!index_.empty()) index_.clear();
  dropped_ = 0;
}

void CMlWarning::Add(std::string_view message, std::string_view detail) {
  const std::string_view m = kept_part(message), d = kept_part(detail);
  // Neither part can hold a NUL after kept_part, so the separator keeps "ab" + "c" apart from "a"
  // + "bc".
  key_.assign(m);
  key_ += '\0';
  key_.append(d);
  auto it = index_.find(key_);
  if (it != index_.end()) {
    if (it->second->count != UINT32_MAX) ++it->second->count;
    return;
  }
  // Tested after the lookup, so kinds already listed go on counting when the list is full. A
  // dropped kind is not remembered: added twice, it raises dropped_ by two.
  if (entries_.size() >= kMaxKinds) {
    ++dropped_;
    return;
  }
  // The index points into the list, whose elements never move as it grows.
  Entry& e = entries_.emplace_back();
  copy_kept(e.message, m);
  copy_kept(e.detail, d);
  e.count = 1;
  index_.emplace(key_, &e);
}

void CMlWarning::AddNumber(std::string_view message, int number) { Add(message, qv::format("%d", number)); }

std::string CMlWarning::GetText() const {
  std::string out;
  for (const Entry& e : entries_) {
    out += e.message;
    out += " : ";
    out += e.detail;
    if (e.count > 1) out += qv::format(" (%u times)", e.count);
    out += "\n";
  }
  if (dropped_ > 0) out += qv::format("%llu more warnings not listed\n", static_cast<unsigned long long>(dropped_));
  return out;
}

void SetError(int code, const std::string& place) { CMlError::GetInstance()->Set(code, place); }
void SetRefusal(int code, const std::string& place) {
  CMlError::GetInstance()->Set(code, place);
  CMlError::GetInstance()->MarkRefusal();
}
void SetErrorWithReason(int code, const std::string& place, const std::string& reason) {
  CMlError::GetInstance()->SetWithReason(code, place, reason);
}
void SetRefusalWithReason(int code, const std::string& place, const std::string& reason) {
  CMlError::GetInstance()->SetWithReason(code, place, reason);
  CMlError::GetInstance()->MarkRefusal();
}
std::string MlSentence(std::string phrase) {
  if (!phrase.empty() && phrase[0] >= 'a' && phrase[0] <= 'z') phrase[0] = static_cast<char>(phrase[0] - 'a' + 'A');
  return phrase;
}
void AddWarning(std::string_view message, std::string_view detail) { CMlWarning::GetInstance()->Add(message, detail); }
void AddWarningNumber(std::string_view message, int number) { CMlWarning::GetInstance()->AddNumber(message, number); }

namespace {
std::recursive_mutex& conversion_mutex() {
  // Recursive because a nested conversion locks again on the same thread.
  static std::recursive_mutex m;
  return m;
}

// Whether the thread converts with a converter of its own.
thread_local bool t_own_converter = false;
}  // namespace

// The choice is stored so that the destructor unlocks exactly what was locked, even if the flag
// has changed since.
MlConversionLock::MlConversionLock() : held_(!t_own_converter) {
  if (held_) conversion_mutex().lock();
}
MlConversionLock::~MlConversionLock() {
  if (held_) conversion_mutex().unlock();
}

// Restoring the earlier value lets scopes nest: leaving an inner one keeps the outer in force.
MlOwnConverter::MlOwnConverter() : was_(t_own_converter) { t_own_converter = true; }
MlOwnConverter::~MlOwnConverter() { t_own_converter = was_; }

void ClearMlCollectors() {
  CMlError::GetInstance()->Clear();
  CMlWarning::GetInstance()->Clear();
}

namespace {
const qv::ProcessStateReset kReset(qv::StateLayer::Convert, "the converters' error and warning collectors", ClearMlCollectors);
}  // namespace
