#include "persistence/CloudJSONWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "persistence/internal/FloatText.h"
#include "persistence/internal/JSONText.h"
#include "platform/objects/Streams.h"

namespace nephora {

namespace {

constexpr auto kDigitPairs = [] {
  struct Table {
    char v[200];
  } t{};
  for (int i = 0; i < 100; ++i) {
    t.v[2 * i] = static_cast<char>('0' + i / 10);
    t.v[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

inline char* WritePair(char* d, std::uint32_t v) noexcept {
  std::memcpy(d, kDigitPairs.v + 2 * v, 2);
  return d + 2;
}

// Exactly eight digits, zero-padded; the four pairs do not depend on each other.
inline char* WriteEightDigits(char* d, std::uint32_t v) noexcept {
  const std::uint32_t high = v / 10000, low = v % 10000;
  d = WritePair(d, high / 100);
  d = WritePair(d, high % 100);
  d = WritePair(d, low / 100);
  return WritePair(d, low % 100);
}

// Decimal digits of v, in 32-bit steps of eight digits where it can (faster than the
// library's 64-bit loop for the identifiers and counts JSON documents are full of).
char* WriteDecimal(char* d, std::uint64_t v) noexcept {
  if (v >= 100000000) {
    d = WriteDecimal(d, v / 100000000);
    return WriteEightDigits(d, static_cast<std::uint32_t>(v % 100000000));
  }
  auto x = static_cast<std::uint32_t>(v);
  if (x < 10) {
    *d = static_cast<char>('0' + x);
    return d + 1;
  }
  char buf[8];
  char* p = buf + 8;
  while (x >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs.v + 2 * (x % 100), 2);
    x /= 100;
  }
  if (x >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs.v + 2 * x, 2);
  } else {
    *--p = static_cast<char>('0' + x);
  }
  const auto n = static_cast<std::size_t>(buf + 8 - p);
  std::memcpy(d, p, n);
  return d + n;
}

// Size of the blocks in which the finished text is handed to the target stream.
constexpr std::size_t kWriterTransferBlock = 1048576;
constexpr std::int32_t kWriterMaxStack = 256;
}  // namespace

// ---------------------------------------------------------------------------------------------
// TCloudJSONStreamWriter

TCloudJSONStreamWriter::TCloudJSONStreamWriter(TStream& AStream) : FStream(&AStream) {}

TCloudJSONStreamWriter::~TCloudJSONStreamWriter() {
  try {
    for (std::size_t done = 0; done < FSize;) {
      const std::size_t n = std::min(kWriterTransferBlock, FSize - done);
      FStream->WriteBuffer(FData.get() + done, static_cast<std::int64_t>(n));
      done += n;
    }
  } catch (...) {
    // A destructor cannot report the failure; the stream keeps what it took.
  }
}

void TCloudJSONStreamWriter::FreeDeleter::operator()(char* p) const noexcept {
  std::free(p);
}

void TCloudJSONStreamWriter::Grow(std::size_t n) {
  std::size_t capacity = std::max<std::size_t>(FCapacity * 2, 16384);
  while (capacity - FSize < n) capacity *= 2;
  // realloc lets large buffers grow by remapping instead of copying.
  char* data = static_cast<char*>(std::realloc(FData.get(), capacity));
  if (!data) throw std::bad_alloc();
  static_cast<void>(FData.release());
  FData.reset(data);
  FCapacity = capacity;
}

// ---------------------------------------------------------------------------------------------
// TCloudJSONWriter

TCloudJSONWriter::TCloudJSONWriter(TStream& AStream) : FWriter(AStream) {
  PushScope(jscEmptyDocument);
}

TCloudJSONWriter::~TCloudJSONWriter() {
  // A name still waiting for its value was never written, as far as the stream is concerned.
  if (FNameWritten) FWriter.FSize = FNameMark;
}

inline void TCloudJSONWriter::PushScope(TCloudJSONScope Scope) {
  if (FStackSize >= kWriterMaxStack) throw ETooManyDepthLevels();
  FStack[FStackSize++] = Scope;
}

inline TCloudJSONWriter::TCloudJSONScope TCloudJSONWriter::PeekScope() const {
  if (FStackSize == 0) throw EEmptyJson();
  return FStack[FStackSize - 1];
}

inline void TCloudJSONWriter::ReplaceTop(TCloudJSONScope Scope) {
  if (FStackSize == 0) throw EEmptyJson();
  FStack[FStackSize - 1] = Scope;
}

inline void TCloudJSONWriter::NewLine() {
  if (!FIndent.empty()) WriteLineBreak();
}

void TCloudJSONWriter::WriteLineBreak() {
  const std::size_t levels = static_cast<std::size_t>(FStackSize - 1);
  char* d = FWriter.Reserve(2 + levels * FIndent.size());
  *d++ = '\r';
  *d++ = '\n';
  for (std::size_t i = 0; i < levels; ++i) {
    std::char_traits<char>::copy(d, FIndent.data(), FIndent.size());
    d += FIndent.size();
  }
  FWriter.FSize += 2 + levels * FIndent.size();
}

// The frequent cases inline; the rest, with every error, in BeforeValueSlow.
inline void TCloudJSONWriter::BeforeValue(bool Root) {
  TCloudJSONScope& top = FStack[FStackSize - 1];  // the document scope is never popped
  if (top == jscDanglingName) {
    char* d = FWriter.Reserve(2);
    *d++ = ':';
    if (!FIndent.empty()) *d++ = ' ';
    FWriter.FSize += FIndent.empty() ? 1 : 2;
    top = jscNonEmptyObject;
  } else if (top == jscNonEmptyArray) {
    FWriter.Write(',');
    NewLine();
  } else {
    BeforeValueSlow(Root);
  }
}

void TCloudJSONWriter::BeforeValueSlow(bool Root) {
  switch (PeekScope()) {
    case jscEmptyDocument:
      if (!Root) throw EObjectOrArrayExpected();
      ReplaceTop(jscNonEmptyDocument);
      break;
    case jscNonEmptyDocument:
      throw EMultipleRootNotAllowed();
    case jscEmptyArray:
      ReplaceTop(jscNonEmptyArray);
      NewLine();
      break;
    case jscNonEmptyArray:
      FWriter.Write(',');
      NewLine();
      break;
    case jscDanglingName:
      FWriter.Write(FSeparator);
      ReplaceTop(jscNonEmptyObject);
      break;
    case jscEmptyObject:
    case jscNonEmptyObject:
      throw EInvalidNesting();
  }
}

inline void TCloudJSONWriter::BeforeName() {
  switch (PeekScope()) {
    case jscEmptyObject:
      NewLine();
      ReplaceTop(jscDanglingName);
      break;
    case jscNonEmptyObject:
      FWriter.Write(',');
      NewLine();
      ReplaceTop(jscDanglingName);
      break;
    default:
      throw ECannotWriteName();
  }
}

inline void TCloudJSONWriter::InternalWriteString(std::string_view Value) {
  char* d = FWriter.Reserve(internal::MaxEscapedJSONLength(Value.size()) + 2);
  char* const start = d;
  *d++ = '"';
  // Short plain texts (most names and many values) in a few word copies.
  char* plainEnd = nullptr;
  if (std::endian::native == std::endian::little && Value.size() <= 16)
    plainEnd = internal::CopyPlainShort(d, Value);
  d = plainEnd ? plainEnd : internal::EscapeJSONTo(d, Value);
  *d++ = '"';
  FWriter.FSize += static_cast<std::size_t>(d - start);
}

inline void TCloudJSONWriter::WriteDeferredName() {
  if (FNameWritten) {
    FNameWritten = false;  // already in place; the scope waits for the value
    return;
  }
  if (FDeferredName.empty()) return;
  BeforeName();
  InternalWriteString(FDeferredName);
  FDeferredName.clear();
}

inline void TCloudJSONWriter::BeginScalar() {
  WriteDeferredName();
  BeforeValue(false);
}

inline void TCloudJSONWriter::OpenItem(TCloudJSONScope Scope, char Bracket) {
  BeforeValue(true);
  PushScope(Scope);
  FWriter.Write(Bracket);
}

inline void TCloudJSONWriter::CloseItem(TCloudJSONScope Empty, TCloudJSONScope NonEmpty,
                                        char Bracket) {
  const TCloudJSONScope scope = FNameWritten ? FNameScope : PeekScope();
  if (scope != Empty && scope != NonEmpty) throw EInvalidNesting();
  if (NamePending()) throw EMissingValue();
  --FStackSize;
  if (scope == NonEmpty) NewLine();
  FWriter.Write(Bracket);
}

TCloudJSONWriter& TCloudJSONWriter::WriteBeginObject() {
  WriteDeferredName();
  OpenItem(jscEmptyObject, '{');
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteBeginArray() {
  WriteDeferredName();
  OpenItem(jscEmptyArray, '[');
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteEndObject() {
  CloseItem(jscEmptyObject, jscNonEmptyObject, '}');
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteEndArray() {
  CloseItem(jscEmptyArray, jscNonEmptyArray, ']');
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteName(std::string_view Name) {
  if (Name.empty()) throw EEmptyName();
  if (NamePending()) throw EMissingValue();
  if (FStackSize == 0) throw EEmptyJson();
  const TCloudJSONScope scope = FStack[FStackSize - 1];
  if (scope == jscEmptyObject || scope == jscNonEmptyObject) {
    // In an object the name's place is known now, so it goes straight into the buffer; the
    // destructor and SetIndentLength take it back if its value never comes.
    FNameMark = FWriter.FSize;
    FNameScope = scope;
    BeforeName();
    FNameStart = FWriter.FSize;
    InternalWriteString(Name);
    FNameWritten = true;
  } else {
    FDeferredName.assign(Name);  // the next value raises ECannotWriteName
  }
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteString(std::string_view Value) {
  BeginScalar();
  InternalWriteString(Value);
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteRawString(std::string_view Value) {
  BeginScalar();
  FWriter.Write('"');
  FWriter.Write(Value);
  FWriter.Write('"');
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteBoolean(bool Value) {
  BeginScalar();
  FWriter.Write(Value ? std::string_view("true") : std::string_view("false"));
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteNull() {
  BeginScalar();
  FWriter.Write(std::string_view("null"));
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteInteger(std::int64_t Value) {
  BeginScalar();
  char* const start = FWriter.Reserve(20);
  char* d = start;
  std::uint64_t magnitude = static_cast<std::uint64_t>(Value);
  if (Value < 0) {
    *d++ = '-';
    magnitude = 0 - magnitude;
  }
  d = WriteDecimal(d, magnitude);
  FWriter.FSize += static_cast<std::size_t>(d - start);
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteDouble(double Value) {
  // Checked before anything is written: JSON has no text for these.
  if (!std::isfinite(Value)) throw EInvalidValue();
  BeginScalar();
  char* d = FWriter.Reserve(internal::kFloatTextSize);
  FWriter.FSize += internal::FormatFloatDot(Value, d);
  return *this;
}

TCloudJSONWriter& TCloudJSONWriter::WriteFloatProperty(double Value, double Limit) {
  if (!std::isfinite(Value)) throw EInvalidValue();
  BeginScalar();
  char* d = FWriter.Reserve(internal::kFloatTextSize);
  FWriter.FSize += internal::FormatFloatDot15(Value, Limit, d);
  return *this;
}

void TCloudJSONWriter::Close() {
  if (FStackSize != 1 || PeekScope() != jscNonEmptyDocument) throw EInvalidNesting();
  if (NamePending()) throw EMissingValue();
}

void TCloudJSONWriter::SetIndentLength(int Value) {
  if (Value >= 1) {
    FIndent.assign(static_cast<std::size_t>(Value), ' ');
    FSeparator = ": ";
  } else {
    FIndent.clear();
    FSeparator = ":";
  }
  if (FNameWritten) {
    // The line break before a pending name follows the indentation in force when its
    // value comes: write it again.
    const std::string name(FWriter.FData.get() + FNameStart, FWriter.FSize - FNameStart);
    FWriter.FSize = FNameMark;
    FStack[FStackSize - 1] = FNameScope;
    BeforeName();
    FNameStart = FWriter.FSize;
    FWriter.Write(name);
  }
}

}  // namespace nephora
