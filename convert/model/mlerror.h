// The error and warning collectors of a conversion.
//
// A conversion records at most one error (the last one wins) and any number
// of warnings. Both collectors are process-wide; every conversion entry point
// clears them before it starts, and tests may clear them at will.
#pragma once

#include <cstdint>
#include <list>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

// One instance a thread: a paste reads its text on a thread of its own
// while the window's conversions go on, and each asks its own collector
// what went wrong.
template <class T>
class CMlSingleton {
 public:
  static T* GetInstance() {
    thread_local T instance;
    return &instance;
  }
};

enum CMlErrorCode {
  kMlNoError = 0,
  kMlMemoryError = 1,
  kMlParseError = 2,
  kMlIllegalQvf = 3,
  kMlExportParameter = 4,
  kMlIllegalMathML = 5,
  kMlImportParameter = 6,
  kMlQvfVersion = 7,
  kMlIllegalLatex = 8,
  kMlMathNotFound = 9,
  kMlQvfNotFound = 10,
  kMlIllegalParameter = 11,
  kMlLogicError = 12,
  kMlIllegalMtefData = 13,
  kMlCannotExtractMtef = 14,
  kMlIllegalMtef = 15,
  kMlMtefVersion = 16,
  kMlNotAsciiMath = 17,
  kMlNotMathSpeech = 18,
  kMlNothingWritten = 19,
};

class CMlError : public CMlSingleton<CMlError> {
 public:
  virtual ~CMlError() = default;
  void Clear();
  // The code and the place in the program; the message is then the code's.
  void Set(int code, const std::string& place);
  // The same with what is wrong and where in the text, in words a user
  // reads: the message then (a limit the text passes, the parser's own
  // complaint with its line), in place of the code's general one.
  void SetWithReason(int code, const std::string& place, const std::string& reason);
  // The reason when one was given, else the code's message.
  std::string GetMessage() const;
  const std::string& GetReason() const { return reason_; }
  std::string GetWhere() const { return place_; }
  int GetCode() const { return code_; }
  // Whether the conversion refused its text as beyond what its reader
  // takes (the nesting, the number of elements, a matrix's size, what an
  // XML text expands to or an entity it would fetch): the text is of the
  // reader's format, so no reader of another format may read it instead.
  // Kept until Clear, whatever error is recorded after it.
  bool IsRefusal() const { return refused_; }
  void MarkRefusal() { refused_ = true; }

 private:
  int code_ = 0;
  std::string place_;
  std::string reason_;
  bool refused_ = false;
};

// Warnings are kept once per distinct (message, detail) with the number of
// times they were added, and at most kMaxKinds of them: a hostile input that
// repeats one unknown command a million times must not cost a million
// entries (nor a million lines of output).
class CMlWarning : public CMlSingleton<CMlWarning> {
 public:
  static constexpr size_t kMaxKinds = 1000;
  struct Entry {
    char message[256];
    char detail[256];
    uint32_t count;  // times added (saturates)
  };
  virtual ~CMlWarning() = default;
  void Clear();
  void Add(std::string_view message, std::string_view detail);
  void AddNumber(std::string_view message, int number);
  // Every entry as "message : detail\n", in the order of first adding; an
  // entry added more than once ends in " (N times)", and a last line tells
  // how many warnings of further kinds were not kept.
  std::string GetText() const;
  const std::list<Entry>& Entries() const { return entries_; }
  // Warnings of kinds beyond kMaxKinds, counted but not kept.
  uint64_t Dropped() const { return dropped_; }

 private:
  std::list<Entry> entries_;
  std::unordered_map<std::string, Entry*> index_;  // message + NUL + detail -> entry
  // The key of the warning being added, kept so that a warning repeated a
  // million times costs no allocation after its first.
  std::string key_;
  uint64_t dropped_ = 0;
};

// The message text of an error code ("Unknown error" for codes outside the table).
std::string GetMlErrorMessage(int code);

void SetError(int code, const std::string& place);
// SetError of a refusal (CMlError::IsRefusal).
void SetRefusal(int code, const std::string& place);
// The same with the reason the message gives (CMlError::SetWithReason).
void SetErrorWithReason(int code, const std::string& place, const std::string& reason);
void SetRefusalWithReason(int code, const std::string& place, const std::string& reason);
// A reason's phrase made a sentence's start ("the data ends ..." becomes
// "The data ends ..."): a reason is what the message says first.
std::string MlSentence(std::string phrase);
void AddWarning(std::string_view message, std::string_view detail);
void AddWarningNumber(std::string_view message, int number);

// Clears both collectors (what every entry point does first).
void ClearMlCollectors();

// Held by every conversion entry point for its length: the conversions of
// the threads that share the converters run one at a time. A conversion
// may start another.
class MlConversionLock {
 public:
  MlConversionLock();
  ~MlConversionLock();
  MlConversionLock(const MlConversionLock&) = delete;
  MlConversionLock& operator=(const MlConversionLock&) = delete;

 private:
  bool held_;
};

// For its scope, makes the calling thread's conversions those of a
// converter of its own: they neither take nor wait for the lock above, so
// that a long conversion there (a paste's, beside the window) holds up none
// of the window's (a Copy with a text form, Speak, Save as text), and none
// of those holds it up. What the readers and writers keep from one call for
// the next is each thread's own (the collectors and the context above, the
// caches of platform/threadcache.h); what the process holds beside that is
// made once and only read (the symbol and command tables, the XML parser's
// entry point). The plain-TeX dialect's reader and writer are not among
// them: they build the editor's tree and write it with the editor's QVF
// writer, whose tables the process shares, so they run on the window's
// thread only.
class MlOwnConverter {
 public:
  MlOwnConverter();
  ~MlOwnConverter();
  MlOwnConverter(const MlOwnConverter&) = delete;
  MlOwnConverter& operator=(const MlOwnConverter&) = delete;

 private:
  bool was_;
};

// Runs one conversion step; a failed allocation inside it (or a text grown
// past what a string can hold) becomes error 1 at `place` instead of ending
// the process.
template <class Step>
bool MlGuardAllocation(const char* place, Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  SetError(kMlMemoryError, place);
  return false;
}
