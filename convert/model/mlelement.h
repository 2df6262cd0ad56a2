// The converters' element tree: style values, the element base with its six
// outputs, the child container, row boxes and the root.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/model/mloptions.h"
#include "convert/model/mlmemory.h"
#include "convert/model/mlxml.h"
#include "platform/workmeter.h"

// Element kinds stored in CMlBase::kind.
enum {
  kMlKindOther = 0,
  kMlKindRoot = 1,
  kMlKindMultiLine = 2,
  kMlKindBox = 3,
  kMlKindSymbol = 4,
  kMlKindSpace = 5,
  kMlKindFence = 6,
  kMlKindAccent = 7,
  kMlKindUnderOver = 8,
  kMlKindCharacter = 9,
  kMlKindScript = 10,
  kMlKindMultiScript = 11,
  kMlKindFraction = 12,
};

// A style text of an element (its size unit, its font family). Nearly every
// element leaves both empty or takes them from one of the reader's styles,
// and an equation holds hundreds of thousands of elements: an empty text is
// a null pointer and copies share one immutable text, so the attribute pays
// a pointer for each instead of a whole string.
class CMlStyleText {
 public:
  CMlStyleText() = default;
  explicit CMlStyleText(std::string_view text) { Assign(text); }
  CMlStyleText(const CMlStyleText& o) noexcept : shared_(o.shared_) {
    if (shared_) shared_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  CMlStyleText(CMlStyleText&& o) noexcept : shared_(o.shared_) { o.shared_ = nullptr; }
  CMlStyleText& operator=(const CMlStyleText& o) noexcept {
    // Elements copy the attribute in force again and again: the same text
    // needs no count.
    if (shared_ == o.shared_) return *this;
    CMlStyleText copy(o);
    std::swap(shared_, copy.shared_);
    return *this;
  }
  CMlStyleText& operator=(CMlStyleText&& o) noexcept {
    std::swap(shared_, o.shared_);
    return *this;
  }
  CMlStyleText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  ~CMlStyleText() {
    if (shared_) Release();
  }

  const std::string& str() const { return shared_ ? shared_->text : Empty(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return !shared_; }
  size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }

  friend bool operator==(const CMlStyleText& a, const CMlStyleText& b) {
    return a.shared_ == b.shared_ || a.str() == b.str();
  }
  friend bool operator==(const CMlStyleText& a, std::string_view b) { return a.str() == b; }

 private:
  struct Shared {
    std::atomic<int> refs;
    std::string text;
  };
  static const std::string& Empty();
  void Assign(std::string_view text);
  // Every copy of an attribute ends here: no call.
  void Release() noexcept {
    Shared* s = std::exchange(shared_, nullptr);
    if (s && s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete s;
  }

  Shared* shared_ = nullptr;  // null: the empty text
};

// The detail of the warning a text format gives a letter of an alphabet
// style (script, Fraktur ...) whose bold or slanted face it cannot write.
inline constexpr const char* kMlAlphabetFaceNotWritten = "bold or slanted letter of an alphabet";

// Members ordered so that the attribute packs into 56 bytes: it is part of
// every element.
class CMlAttribute {
 public:
  bool operator==(const CMlAttribute& o) const;
  bool MatchesStyle(const CMlAttribute& o) const;

  bool explicit_ = false;
  int nudge_x = 0;   // 220 units make an em; positive moves right
  int nudge_y = 0;   // positive moves down
  int color = 0;     // 0xRRGGBB
  int color_index = 0;
  int style_bits = -1;  // 2 bold, 4 italic, 6 both, -1 not set
  int font_id = -1;
  int style_id = -1;    // QVF style; 33-37 the alphabet styles
  double size = -1;     // -1: not set
  CMlStyleText size_unit;  // "" means points
  CMlStyleText font_family;
  // A reader's note, not written anywhere: the size was stated against
  // another one around it ("\\normalsize" inside "\\LARGE"), so it stays
  // stated where it equals the style's own.
  bool size_stated = false;
};

class CMlTemplate;
class CMlBase;

// A template's children, kept in the element pool's blocks.
using CMlChildren = std::vector<CMlBase*, CMlPoolAllocator<CMlBase*>>;

class CMlBase {
 public:
  // Every element built counts as a step of the work that built it.
  CMlBase() { qv::CountWork(1); }
  virtual ~CMlBase() = default;
  CMlBase(const CMlBase&) = delete;
  CMlBase& operator=(const CMlBase&) = delete;

  // Elements come and go by the hundred in every conversion: their memory is
  // kept for reuse by the thread that frees it.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // The characters, symbols and Unicode characters this thread has made
  // since the count was last reset. Each becomes at least one node of the
  // equation, so a reader compares the count with what the model takes.
  static int64_t MadeCount();
  static void ResetMadeCount();

  virtual bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                              const CMlMathMLExportOptions* options);
  virtual std::string GenerateQvf(const CMlImportOptions* options);
  // GenerateQvf's text added to `out`: the elements a row holds most write
  // straight into their row's text instead of a string of their own.
  virtual void AppendQvf(std::string& out, const CMlImportOptions* options) { out += GenerateQvf(options); }
  virtual void ApplyLevelSize(int* level, double* script_size, std::string* script_unit, double* ss_size,
                              std::string* ss_unit);
  virtual std::string GenerateLatex(const CMlLatexExportOptions* options);
  virtual std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options);
  virtual std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options);
  virtual std::string GenerateSpeech(const CMlSpeechExportOptions* options);
  virtual void SetColor(int color, int color_index, bool apply);
  virtual void NormalizeStyle();

  // Knowledge-engine walk of a box: a script that is a limit ("lim" with a
  // lower script) gives its condition; a multi-script that asks for brackets
  // around what follows says so.
  virtual bool IsWolframLimit(std::string* condition);
  virtual bool WantsWolframBracketAfter();

  // The element as a template (an element with children), null for a leaf:
  // walks of a whole tree take it instead of a type test.
  virtual CMlTemplate* AsTemplate() { return nullptr; }

  int GetKind() const { return kind_; }
  CMlTemplate* GetParent() const { return parent_; }
  void SetParent(CMlTemplate* p) { parent_ = p; }
  CMlAttribute& Attribute() { return attribute_; }
  const CMlAttribute& Attribute() const { return attribute_; }
  void SetAttribute(const CMlAttribute& a) { attribute_ = a; }
  // A made attribute is taken over: its texts' counts stay as they are.
  void SetAttribute(CMlAttribute&& a) { attribute_ = std::move(a); }

  const CMlAttribute& GetInheritedAttribute() const;
  bool ParentHasChildOfKind(int kind) const;

  // Shared generators.
  void GetStyleChanges(bool* color_changed, bool* size_changed, bool* style_changed, bool compare_style_id) const;
  // Whether the element's size is the one the nearest explicit attribute
  // above it that states a size states (in points either way).
  bool SizeAsInherited() const;
  // Whether the size in force around the element is stated above a script
  // level the element is in (down to the second; deeper levels keep their
  // size): a reader scales such a size down in the script, so the element's
  // own size, the same number, is a change there.
  bool ScaledInScript() const;
  // The style bits of the face the written MathML has in force around the
  // element: those of the nearest construct above it that writes a style
  // element (one stating a size or colour of its own, or the equation). A
  // construct that changes only its face writes none, so its face is not
  // in force in the text.
  int WrittenStyleBitsAround() const;
  std::string GetMathColorText() const;
  std::string GetMathSizeText() const;
  std::string GetMathVariantText() const;
  static std::string MathVariantOf(int style_bits);
  // The same without a string: "" for none.
  static const char* MathVariantName(int style_bits);
  CMlXMLElement AppendSemanticsWrapper(bool semantics, CMlXMLDocument& doc, CMlXMLElement& parent);
  CMlXMLElement AppendStyleElement(bool semantics, CMlXMLDocument& doc, CMlXMLElement& parent);
  static void AppendEntityText(const std::string& text, CMlXMLDocument& doc, CMlXMLElement& parent);
  static void AppendWarningComment(const std::string& text, int number, CMlXMLDocument& doc, CMlXMLElement& parent);
  static CMlXMLElement AppendElement(CMlXMLDocument& doc, CMlXMLElement& parent, std::string_view name);
  std::string GetQvfAttributeText(const CMlImportOptions* options, int form, bool with_size) const;
  std::string GetQvfAttributeTextOf(const CMlImportOptions* options, const CMlAttribute& a, int form,
                                    bool with_size) const;
  std::string GetMacQvfAttributeText(const CMlImportOptions* options) const;
  // The same texts added to `out`.
  void AppendQvfAttributeText(std::string& out, const CMlImportOptions* options, int form, bool with_size) const;
  void AppendQvfAttributeTextOf(std::string& out, const CMlImportOptions* options, const CMlAttribute& a, int form,
                                bool with_size) const;
  void AppendMacQvfAttributeText(std::string& out, const CMlImportOptions* options) const;
  // A template's text up to its first box: "\T", the Mac attributes, "(type){".
  std::string QvfTemplateOpening(const CMlImportOptions* options, long long type) const;
  // A template's variation and its end: "\V", the attributes, "(variation)}".
  void AppendQvfTemplateClosing(std::string& out, const CMlImportOptions* options, long long variation) const;
  std::string ApplyLatexStyle(const std::string& text, const CMlLatexExportOptions* options) const;
  static std::string WrapLatexArgument(const std::string& text, int mode);
  static std::string GetLatexPackageHint(const int* package_mask);
  // Appends a LaTeX piece, with a blank where the text ends in a command name
  // and the piece starts with a letter.
  static void AppendLatex(std::string& text, const std::string& next);
  static std::string MakeLatexComment(const std::string& a, const std::string& b, const std::string& c);
  static std::string ParenthesizeText(const std::string& text);
  // An argument of an AsciiMath construct (a script, a side of a fraction,
  // a root's radicand ...): parenthesised as ParenthesizeText does, and
  // also where it is one character that the reader joins to what is written
  // after it (a minus sign, the letters f and g).
  static std::string AsciiMathArgument(const std::string& text);
  static std::string TrimBlanks(const std::string& text);
  static std::string StripOuterParentheses(const std::string& text);
  static std::string GetSpeechSeparator(const CMlSpeechExportOptions* options);
  static std::string PadSpeechWords(std::string words, const CMlSpeechExportOptions* options, int mode);

 protected:
  // Counts one more element that becomes a node of its own (MadeCount).
  static void CountMade();

  int kind_ = kMlKindOther;
  // The script level ApplyLevelSize gave the element (1 the equation's,
  // 2 a script's, 3 a script's script ...); 1 where no level was applied.
  int level_ = 1;
  CMlTemplate* parent_ = nullptr;
  CMlAttribute attribute_;
};

// LaTeX has no bold or italic root sign, fraction bar, brace or line: a face
// command around a construct would not reach its sign and would set its
// slots in the sign's face instead. While the construct is written, its
// sign's face is set aside, so that the slots are written against the face
// around the construct; the destructor puts the face back. Say() warns of
// the face lost where the sign is written.
class CMlSignFaceSetAside {
 public:
  explicit CMlSignFaceSetAside(CMlBase& e);
  ~CMlSignFaceSetAside();
  CMlSignFaceSetAside(const CMlSignFaceSetAside&) = delete;
  CMlSignFaceSetAside& operator=(const CMlSignFaceSetAside&) = delete;
  // The warning (and the comment the options ask for) that the sign's face
  // is not written; "" when the sign has no face of its own to lose.
  std::string Say(const std::string& sign, const CMlLatexExportOptions* options) const;

 private:
  CMlBase& e_;
  int bits_, id_;
  bool set_aside_ = false;
};

class CMlTemplate : public CMlBase {
 public:
  // A template is a node of its own: it counts against the limit as a
  // character does (MadeCount), so that a text of templates without
  // characters (a million "()") is refused while it is read, not after
  // all of them were built. Boxes and the other containers that write no
  // node of their own are not counted.
  CMlTemplate() { CountMade(); }
  ~CMlTemplate() override;

  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void ApplyLevelSize(int* level, double* script_size, std::string* script_unit, double* ss_size,
                      std::string* ss_unit) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  void SetColor(int color, int color_index, bool apply) override;
  void NormalizeStyle() override;

  CMlTemplate* AsTemplate() override { return this; }
  void AddChild(CMlBase* child);
  // A new child of class T added at the end. Memory running out frees it,
  // and a constructor that fails after adding children frees them with the
  // template (the member pointers would not).
  template <class T>
  T* AddNewChild() {
    std::unique_ptr<T> child(new T());
    AddChild(child.get());
    return child.release();
  }
  // Room for `count` more children (a reader that knows how many may come).
  void ReserveChildren(size_t count) { children_.reserve(children_.size() + count); }
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  CMlBase* GetChild(int index) const;
  // The children in order, for a walk over all of them (GetChild checks
  // its index and counts a step each time).
  const CMlChildren& Children() const { return children_; }
  bool HasChildOfKind(int kind) const;
  void RemoveLastChild();
  void ClearChildList() {
    children_.clear();
    counted_.fill(0);
  }
  bool HasAlignPoint() const { return has_align_point_; }
  void SetHasAlignPoint(bool v) { has_align_point_ = v; }

  // The default walks, for classes that add to them.
  bool GenerateChildrenMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                              const CMlMathMLExportOptions* options);
  std::string ChildrenQvf(const CMlImportOptions* options);
  // The children from `from` on, as LaTeX.
  std::string ChildrenLatex(const CMlLatexExportOptions* options, size_t from = 0);
  std::string ChildrenSpeech(const CMlSpeechExportOptions* options);
  // What a text format that has no form for this element still writes of
  // it (the element has warned that it was not converted): the text of its
  // boxes one after another; its signs and bars have none.
  std::string BoxesLatex(const CMlLatexExportOptions* options);
  std::string BoxesAsciiMath(const CMlAsciiMathExportOptions* options);
  std::string BoxesSpeech(const CMlSpeechExportOptions* options);

 protected:
  struct NotCounted {};
  explicit CMlTemplate(NotCounted) {}

  CMlChildren children_;
  bool has_align_point_ = false;

 private:
  // How many children there are of the kinds a character asks its parent
  // about (its siblings' kinds), which must not cost a walk over them; other
  // kinds are rarely asked about and found by a walk.
  static int CountedSlot(int kind);
  std::array<uint32_t, 3> counted_{};
};

class CMlBox : public CMlTemplate {
 public:
  CMlBox() : CMlTemplate(NotCounted{}) { kind_ = kMlKindBox; }
  void AppendQvf(std::string& out, const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  bool IsSingleCharacterOrSymbol() const;
};

class CMlTopEquation : public CMlTemplate {
 public:
  CMlTopEquation() : CMlTemplate(NotCounted{}) { kind_ = kMlKindRoot; }
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void AppendQvf(std::string& out, const CMlImportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
};

// A nudge (in 32nds of a point) as a MathML length in points, exact.
std::string MlNudgeLength(int nudge);

// The decimal digits of a whole number (as std::to_string writes them)
// added to a QVF text.
void MlAppendQvfNumber(std::string& out, long long value);

