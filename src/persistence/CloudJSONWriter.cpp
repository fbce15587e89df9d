#include "persistence/CloudJSONWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>

#include "persistence/internal/FloatText.h"
#include "persistence/internal/JSONText.h"
#include "platform/Streams.h"

namespace nephora {

namespace {
// Size of the blocks in which the finished text is handed to the target stream.
constexpr std::size_t kTransferBlock = 1048576;
constexpr std::int32_t kMaxStack = 256;
}  // namespace

// ---------------------------------------------------------------------------------------------
// TCloudJSONStreamWriter

TCloudJSONStreamWriter::TCloudJSONStreamWriter(TStream& AStream) : FStream(&AStream) {}

TCloudJSONStreamWriter::~TCloudJSONStreamWriter() {
  try {
    for (std::size_t done = 0; done < FSize;) {
      const std::size_t n = std::min(kTransferBlock, FSize - done);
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

TCloudJSONWriter::~TCloudJSONWriter() = default;

inline void TCloudJSONWriter::PushScope(TCloudJSONScope Scope) {
  if (FStackSize >= kMaxStack) throw ETooManyDepthLevels();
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
  if (FIndent.empty()) return;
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

inline void TCloudJSONWriter::BeforeValue(bool Root) {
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
      FWriter.Write(':');
      if (FSeparator.size() > 1) FWriter.Write(' ');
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
  d = internal::EscapeJSONTo(d, Value);
  *d++ = '"';
  FWriter.FSize += static_cast<std::size_t>(d - start);
}

inline void TCloudJSONWriter::WriteDeferredName() {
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
  const TCloudJSONScope scope = PeekScope();
  if (scope != Empty && scope != NonEmpty) throw EInvalidNesting();
  if (!FDeferredName.empty()) throw EMissingValue();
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
  if (!FDeferredName.empty()) throw EMissingValue();
  if (FStackSize == 0) throw EEmptyJson();
  FDeferredName.assign(Name);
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
  char* d = FWriter.Reserve(20);
  FWriter.FSize += static_cast<std::size_t>(std::to_chars(d, d + 20, Value).ptr - d);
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

void TCloudJSONWriter::Close() {
  if (FStackSize != 1 || PeekScope() != jscNonEmptyDocument) throw EInvalidNesting();
  if (!FDeferredName.empty()) throw EMissingValue();
}

void TCloudJSONWriter::SetIndentLength(int Value) {
  if (Value >= 1) {
    FIndent.assign(static_cast<std::size_t>(Value), ' ');
    FSeparator = ": ";
  } else {
    FIndent.clear();
    FSeparator = ":";
  }
}

}  // namespace nephora
