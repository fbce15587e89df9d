#pragma once
// The JSON object model of the platform stand-in: a small tree of values that ParseJSONValue
// builds from text and the writers turn back into text.
//
// A container owns its values and pairs; a pair owns its name and value. Objects keep their
// pairs in the order read, duplicate names included; look-up by name finds the first pair.
// A number keeps the text it was written with ("12.50" stays "12.50"). Text is UTF-8.
//
// Writers: ToString gives compact JSON (no blanks between tokens). In strings it escapes the
// double quote and the backslash with a backslash, the characters below 32 as \b, \t, \n, \f,
// \r or \u00XX (upper-case hex), and nothing else: "/" and characters above 127 are written as
// they are (invalid UTF-8 in a value becomes U+FFFD). ToBytes gives the same text as bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects/Classes.h"

namespace nephora {

class TJSONValue;

namespace internal {
/// Raises EInvalidCast "Invalid class typecast".
[[noreturn]] void RaiseInvalidCast();
class TJSONBuilder;
class TJSONTextWriter;
class TJSONArena;

/// Memory of the values and pairs. A parsed tree takes its nodes one after the other from
/// the chunks of an arena of its own, which frees them once its last node is deleted; any
/// other node comes from the general heap. Nodes are created and deleted with new and delete
/// as usual, in any order and from any thread.
class TJSONNode {
 public:
  static void* operator new(std::size_t Size);
  static void* operator new(std::size_t Size, TJSONArena& Arena);
  static void* operator new(std::size_t, void* Where) noexcept { return Where; }
  static void* operator new(std::size_t Size, std::align_val_t Align) {
    return ::operator new(Size, Align);
  }
  static void operator delete(void* Block, std::size_t Size) noexcept;
  static void operator delete(void* Block, TJSONArena& Arena) noexcept;
  static void operator delete(void*, void*) noexcept {}
  // The global sized forms are declared only where the compiler enables sized deallocation.
  static void operator delete(void* Block, std::size_t, std::align_val_t Align) noexcept {
    ::operator delete(Block, Align);
  }
};
}  // namespace internal

/// Parses JSON text (UTF-8; invalid UTF-8 becomes U+FFFD, a lone surrogate escape U+FFFD).
/// Never throws: a syntax error, text after the value, an invalid escape, a raw control
/// character in a string, a number beyond the range of a double, or nesting deeper than 1000
/// levels gives nullptr.
std::unique_ptr<TJSONValue> ParseJSONValue(std::string_view Text);

/// Any JSON value.
class TJSONValue : public TObject, public internal::TJSONNode {
 public:
  std::string ClassName() const override { return "TJSONValue"; }

  /// The value text: a string without quotes and with escapes resolved, a number as written,
  /// "true", "false", "null", and empty text for an object or an array.
  virtual std::string Value() const { return std::string(); }
  /// Compact JSON text (escaping in the header comment).
  std::string ToString() const;
  /// The UTF-8 bytes of ToString.
  std::string ToBytes() const;
  virtual bool Null() const { return false; }

  /// The value a path leads to from this one: member names joined by "." and array elements
  /// as "[n]" ("items[0].name", "[2][1]"); the empty path gives this value. nullptr when a
  /// step is missing, meets a value of the other kind, or the path is malformed. A name
  /// holding "." or "[" cannot be reached this way. Never throws.
  TJSONValue* FindValue(std::string_view Path) const noexcept;

  /// This value as a T; raises EInvalidCast "Invalid class typecast" when it is not one.
  template <class T>
  T& As() {
    T* p = dynamic_cast<T*>(this);
    if (p == nullptr) internal::RaiseInvalidCast();
    return *p;
  }
  template <class T>
  const T& As() const {
    const T* p = dynamic_cast<const T*>(this);
    if (p == nullptr) internal::RaiseInvalidCast();
    return *p;
  }

  /// Appends the compact JSON text of the value.
  virtual void WriteTo(std::string& Out) const = 0;
};

/// A string value.
class TJSONString : public TJSONValue {
 public:
  explicit TJSONString(std::string AValue = std::string());
  std::string ClassName() const override { return "TJSONString"; }
  std::string Value() const override { return FValue; }
  void WriteTo(std::string& Out) const override;

 protected:
  std::string FValue;

 private:
  friend class TJSONObject;  // compares names without copying them
  friend class internal::TJSONTextWriter;
};

/// A number, kept as the text it was written with.
class TJSONNumber : public TJSONString {
 public:
  explicit TJSONNumber(std::int64_t AValue);
  explicit TJSONNumber(int AValue) : TJSONNumber(static_cast<std::int64_t>(AValue)) {}
  /// The shortest text with up to 15 significant digits; a NaN or an infinity gives null.
  explicit TJSONNumber(double AValue);
  std::string ClassName() const override { return "TJSONNumber"; }
  std::string Value() const override { return std::string(Text()); }
  void WriteTo(std::string& Out) const override;

  double AsDouble() const;
  /// An integer text in range converts exactly; any other number is truncated toward zero
  /// and held to the type's range.
  std::int64_t AsInt64() const;
  std::int32_t AsInt() const;

 private:
  friend class internal::TJSONBuilder;
  friend class internal::TJSONTextWriter;
  struct FromText {};
  TJSONNumber(FromText, std::string_view AText);
  void SetText(std::string_view AText);
  std::string_view Text() const noexcept {
    return FInlineSize != kLong ? std::string_view(FInline, FInlineSize) : std::string_view(FValue);
  }

  // Most number texts fit here, which spares the string's own allocation (a text of more
  // than 15 characters, as most fractions have, would need one).
  static constexpr std::uint8_t kLong = 0xFF;
  char FInline[23];
  std::uint8_t FInlineSize = 0;
};

/// true or false.
class TJSONBool : public TJSONValue {
 public:
  std::string ClassName() const override { return "TJSONBool"; }
  bool AsBoolean() const noexcept { return FValue; }
  std::string Value() const override { return FValue ? "true" : "false"; }
  void WriteTo(std::string& Out) const override;

 protected:
  explicit TJSONBool(bool AValue) : FValue(AValue) {}

 private:
  bool FValue;
};

class TJSONTrue : public TJSONBool {
 public:
  TJSONTrue() : TJSONBool(true) {}
  std::string ClassName() const override { return "TJSONTrue"; }
};

class TJSONFalse : public TJSONBool {
 public:
  TJSONFalse() : TJSONBool(false) {}
  std::string ClassName() const override { return "TJSONFalse"; }
};

class TJSONNull : public TJSONValue {
 public:
  std::string ClassName() const override { return "TJSONNull"; }
  std::string Value() const override { return "null"; }
  bool Null() const override { return true; }
  void WriteTo(std::string& Out) const override;
};

/// A name and its value, owned by the pair (and the pair by its object).
class TJSONPair : public TObject, public internal::TJSONNode {
 public:
  TJSONPair(std::string Name, std::unique_ptr<TJSONValue> Value);
  std::string ClassName() const override { return "TJSONPair"; }

  TJSONString* JsonString() const noexcept { return &FName; }
  TJSONValue* JsonValue() const noexcept { return FValue.get(); }

 private:
  friend class TJSONObject;
  friend class internal::TJSONTextWriter;
  mutable TJSONString FName;  // held in the pair: one allocation less per pair
  std::unique_ptr<TJSONValue> FValue;
};

/// An object: pairs in the order added, duplicates kept.
class TJSONObject : public TJSONValue {
 public:
  std::string ClassName() const override { return "TJSONObject"; }
  void WriteTo(std::string& Out) const override;

  int Count() const noexcept { return static_cast<int>(FPairs.size()); }
  /// The pair at Index (0-based); raises EListError "List index out of bounds (<Index>)".
  TJSONPair* Pairs(int Index) const;
  /// The first pair whose name equals Name exactly; nullptr when there is none.
  TJSONPair* Get(std::string_view Name) const noexcept;
  /// The value of Get(Name); nullptr when there is none.
  TJSONValue* GetValue(std::string_view Name) const noexcept;

  TJSONObject& AddPair(std::string Name, std::unique_ptr<TJSONValue> Value);
  /// Adds a string pair.
  TJSONObject& AddPair(std::string Name, std::string Value);

 private:
  friend class internal::TJSONBuilder;
  friend class internal::TJSONTextWriter;
  std::vector<std::unique_ptr<TJSONPair>> FPairs;
};

/// An array of values.
class TJSONArray : public TJSONValue {
 public:
  std::string ClassName() const override { return "TJSONArray"; }
  void WriteTo(std::string& Out) const override;

  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  /// The value at Index (0-based); raises EListError "List index out of bounds (<Index>)".
  TJSONValue* Items(int Index) const;
  TJSONArray& Add(std::unique_ptr<TJSONValue> Value);

 private:
  friend class internal::TJSONBuilder;
  friend class internal::TJSONTextWriter;
  std::vector<std::unique_ptr<TJSONValue>> FItems;
};

}  // namespace nephora
