#pragma once
// Forward-only JSON writer that checks the nesting of every token and places commas,
// colons, line breaks and indentation itself.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "persistence/CloudTypesObject.h"
#include "platform/objects/Exceptions.h"

// Private helpers are not exported, so calls to them inside the library stay direct and can
// be inlined.
#define NEPHORA_JSON_LOCAL [[gnu::visibility("hidden")]]

namespace nephora {

class TStream;

/// Collects the text of one JSON document in memory and copies all of it into the target
/// stream, at the target's position, when it is destroyed. The target is not owned and must
/// outlive this object. A failure of that final copy cannot be reported (it happens in a
/// destructor) and is dropped.
class TCloudJSONStreamWriter : public TObject, public TCloudJSONForwarders<TCloudJSONStreamWriter> {
 public:
  std::string ClassName() const override { return "TCloudJSONStreamWriter"; }

  explicit TCloudJSONStreamWriter(TStream& AStream);
  ~TCloudJSONStreamWriter() override;
  TCloudJSONStreamWriter(const TCloudJSONStreamWriter&) = delete;
  TCloudJSONStreamWriter& operator=(const TCloudJSONStreamWriter&) = delete;

  /// Appends the bytes of Value to the buffer.
  void Write(std::string_view Value) {
    char* d = Reserve(Value.size());
    if (!Value.empty()) std::char_traits<char>::copy(d, Value.data(), Value.size());
    FSize += Value.size();
  }
  void Write(char C) {
    *Reserve(1) = C;
    ++FSize;
  }

 private:
  friend class TCloudJSONWriter;
  /// Room for at least n more bytes at the end of the buffer; returns where they go.
  char* Reserve(std::size_t n) {
    if (FCapacity - FSize < n) Grow(n);
    return FData.get() + FSize;
  }
  void Grow(std::size_t n);

  struct FreeDeleter {
    void operator()(char* p) const noexcept;
  };

  TStream* FStream;
  std::unique_ptr<char, FreeDeleter> FData;  // the buffer (malloc'd, so it can grow in place)
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
};

/// Writes one JSON document token by token into a stream (through TCloudJSONStreamWriter,
/// so nothing reaches the stream before this writer is destroyed; then everything written
/// so far does, complete document or not). The top-level value must be an object or an
/// array; at most 255 arrays and objects can be open at once. Every misuse raises one of the
/// nested exception classes at the call that shows it. Names and string values are escaped
/// to pure ASCII; WriteRawString puts its text between the quotes exactly as given, so the
/// caller must hand it text that is already valid inside a JSON string. Not thread-safe.
class TCloudJSONWriter : public TObject, public TCloudJSONForwarders<TCloudJSONWriter> {
 public:
  std::string ClassName() const override { return "TCloudJSONWriter"; }

  enum TCloudJSONScope : std::uint8_t {
    jscEmptyDocument,
    jscEmptyArray,
    jscEmptyObject,
    jscNonEmptyDocument,
    jscNonEmptyArray,
    jscNonEmptyObject,
    jscDanglingName
  };

#define NEPHORA_JSON_WRITER_ERROR(Name, Text) \
  class Name : public Exception {             \
   public:                                    \
    Name() : Exception(Text) {}               \
  }
  NEPHORA_JSON_WRITER_ERROR(ECannotWriteName, "Cannot write name in current Json scope");
  NEPHORA_JSON_WRITER_ERROR(EMultipleRootNotAllowed, "Multiple root values not allowed");
  NEPHORA_JSON_WRITER_ERROR(EObjectOrArrayExpected, "Object or array expected as top-level value");
  NEPHORA_JSON_WRITER_ERROR(EInvalidNesting,
                            "Invalid nesting. Not all arrays/objects were properly closed.");
  NEPHORA_JSON_WRITER_ERROR(EMissingValue, "Json value missing");
  NEPHORA_JSON_WRITER_ERROR(ETooManyDepthLevels, "Maximum level of nested structured reached.");
  NEPHORA_JSON_WRITER_ERROR(EEmptyJson, "Json is still empty. Cannot perform operation.");
  NEPHORA_JSON_WRITER_ERROR(EEmptyName, "Cannot write empty name");
  /// A double that JSON cannot represent (NaN or an infinity).
  NEPHORA_JSON_WRITER_ERROR(EInvalidValue, "Invalid Json value: NaN and infinity not allowed");
#undef NEPHORA_JSON_WRITER_ERROR

  /// AStream is not owned and must outlive the writer.
  explicit TCloudJSONWriter(TStream& AStream);
  /// Copies everything written so far into the stream; does not call Close.
  ~TCloudJSONWriter() override;
  TCloudJSONWriter(const TCloudJSONWriter&) = delete;
  TCloudJSONWriter& operator=(const TCloudJSONWriter&) = delete;

  TCloudJSONWriter& WriteBeginObject();
  TCloudJSONWriter& WriteBeginArray();
  TCloudJSONWriter& WriteEndObject();
  TCloudJSONWriter& WriteEndArray();
  /// Keeps Name as the pending member name; it is written (and checked against the scope)
  /// by the next value.
  TCloudJSONWriter& WriteName(std::string_view Name);
  TCloudJSONWriter& WriteString(std::string_view Value);
  TCloudJSONWriter& WriteRawString(std::string_view Value);
  TCloudJSONWriter& WriteBoolean(bool Value);
  TCloudJSONWriter& WriteNull();
  TCloudJSONWriter& WriteInteger(std::int64_t Value);
  /// Writes the shortest text that reads back as Value, in the form of
  /// TCloudUtils::FloatToStrDot (the same text for values that 15 significant digits hold);
  /// NaN and infinities raise EInvalidValue.
  TCloudJSONWriter& WriteDouble(double Value);
  /// Raises EInvalidNesting unless exactly one complete top-level value has been written,
  /// and EMissingValue while a name is pending. Writes nothing.
  void Close();

  /// Spaces per nesting level; 0 (the default) writes no whitespace at all. A value of 1 or
  /// more breaks lines with CR LF and writes ": " between a name and its value.
  int IndentLength() const noexcept {
    return static_cast<int>(FIndent.size());
  }
  void SetIndentLength(int Value);

 private:
  friend class TCloudWriter;
  /// WriteDouble for a float property of a type whose largest value is Limit: the text of
  /// internal::FormatFloatDot15.
  TCloudJSONWriter& WriteFloatProperty(double Value, double Limit);

  NEPHORA_JSON_LOCAL void PushScope(TCloudJSONScope Scope);
  NEPHORA_JSON_LOCAL TCloudJSONScope PeekScope() const;
  NEPHORA_JSON_LOCAL void ReplaceTop(TCloudJSONScope Scope);
  NEPHORA_JSON_LOCAL void BeforeValue(bool Root);
  NEPHORA_JSON_LOCAL void BeforeValueSlow(bool Root);
  NEPHORA_JSON_LOCAL void BeforeName();
  NEPHORA_JSON_LOCAL void OpenItem(TCloudJSONScope Scope, char Bracket);
  NEPHORA_JSON_LOCAL void CloseItem(TCloudJSONScope Empty, TCloudJSONScope NonEmpty, char Bracket);
  NEPHORA_JSON_LOCAL void NewLine();
  NEPHORA_JSON_LOCAL void WriteLineBreak();
  NEPHORA_JSON_LOCAL void WriteDeferredName();
  NEPHORA_JSON_LOCAL void InternalWriteString(std::string_view Value);
  NEPHORA_JSON_LOCAL void BeginScalar();

  TCloudJSONStreamWriter FWriter;
  TCloudJSONScope FStack[256];
  std::int32_t FStackSize = 0;
  std::string FIndent;
  std::string_view FSeparator = ":";  // ":" or ": "
  // A pending name inside an object is already in the buffer from FNameStart on (with the
  // comma and line break before it from FNameMark on); anywhere else it waits in
  // FDeferredName, where its value call raises ECannotWriteName.
  bool FNameWritten = false;
  std::size_t FNameMark = 0;
  std::size_t FNameStart = 0;
  TCloudJSONScope FNameScope = jscEmptyObject;
  std::string FDeferredName;
  bool NamePending() const noexcept {
    return FNameWritten || !FDeferredName.empty();
  }
};

}  // namespace nephora

#undef NEPHORA_JSON_LOCAL
