// The error and warning collectors of a conversion.
//
// A conversion records at most one error (the last one wins) and any number
// of warnings. Both collectors are process-wide; every conversion entry point
// clears them before it starts, and tests may clear them at will.
#pragma once

#include <list>
#include <string>

template <class T>
class CMlSingleton {
 public:
  static T* GetInstance() {
    static T* instance = new T();  // lives until the process ends
    return instance;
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
  kMlIllegalMathType = 13,
  kMlCannotExtractMtef = 14,
  kMlIllegalMtef = 15,
  kMlMathTypeVersion = 16,
  kMlNotAsciiMath = 17,
  kMlNotMathSpeech = 18,
};

class CMlError : public CMlSingleton<CMlError> {
 public:
  virtual ~CMlError() = default;
  void Clear();
  void Set(int code, const std::string& place);
  std::string GetMessage() const;
  std::string GetWhere() const { return place_; }
  int GetCode() const { return code_; }

 private:
  int code_ = 0;
  std::string place_;
};

class CMlWarning : public CMlSingleton<CMlWarning> {
 public:
  struct Entry {
    char message[256];
    char detail[256];
  };
  virtual ~CMlWarning() = default;
  void Clear() { entries_.clear(); }
  void Add(const std::string& message, const std::string& detail);
  void AddNumber(const std::string& message, int number);
  // Every entry as "message : detail\n", in the order of adding.
  std::string GetText() const;
  const std::list<Entry>& Entries() const { return entries_; }

 private:
  std::list<Entry> entries_;
};

// The message text of an error code ("Unknown error" for codes outside the table).
std::string GetMlErrorMessage(int code);

void SetError(int code, const std::string& place);
void AddWarning(const std::string& message, const std::string& detail);
void AddWarningNumber(const std::string& message, int number);

// Clears both collectors (what every entry point does first).
void ClearMlCollectors();
