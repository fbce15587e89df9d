#pragma once
// Pull reader over one JSON document: the caller peeks at the next token and consumes it
// with a typed read.

#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/CloudTypesObject.h"
#include "platform/Exceptions.h"

// Private helpers are not exported, so calls to them inside the library stay direct and can
// be inlined.
#define NEPHORA_JSON_LOCAL [[gnu::visibility("hidden")]]

namespace nephora {

class TStream;

/// Kinds of token Peek reports.
enum TCloudJSONToken : std::uint8_t {
  jstoBeginObject,
  jstoEndObject,
  jstoBeginArray,
  jstoEndArray,
  jstoName,
  jstoBoolean,
  jstoNull,
  jstoText,
  jstoNumber,
  jstoEOF
};

/// A copy of a source stream's bytes, made once at construction, with a read position.
/// Nothing is read from the source afterwards, so it may change or go away.
class TCloudJSONStreamReader : public TObject, public TCloudJSONForwarders<TCloudJSONStreamReader> {
 public:
  std::string ClassName() const override { return "TCloudJSONStreamReader"; }

#define NEPHORA_JSON_STREAM_READER_ERROR(Name, Text) \
  class Name : public Exception {                    \
   public:                                           \
    Name() : Exception(Text) {}                      \
  }
  NEPHORA_JSON_STREAM_READER_ERROR(EEndOfInputReached, "End of JSON input reached.");
  NEPHORA_JSON_STREAM_READER_ERROR(EInvalidJsonInput, "Invalid JSON Input");
  NEPHORA_JSON_STREAM_READER_ERROR(EInternalError, "JSON stream reader internal error");
#undef NEPHORA_JSON_STREAM_READER_ERROR

  /// Copies the bytes from aStream's position to its end.
  explicit TCloudJSONStreamReader(TStream& aStream);
  TCloudJSONStreamReader(const TCloudJSONStreamReader&) = delete;
  TCloudJSONStreamReader& operator=(const TCloudJSONStreamReader&) = delete;

  /// The byte at the read position, then moves on; '\0' at the end.
  char ReadChar() noexcept {
    return FPos < FEnd ? *FPos++ : '\0';
  }
  /// The byte at the read position without moving; '\0' at the end.
  char PeekChar() const noexcept {
    return FPos < FEnd ? *FPos : '\0';
  }
  /// As ReadChar, but raises EEndOfInputReached at the end.
  char NextChar() {
    if (FPos >= FEnd) throw EEndOfInputReached();
    return *FPos++;
  }
  void Backup(char /*c*/) noexcept {
    if (FPos > FBegin) --FPos;
  }
  void MoveNext(int Count) noexcept {
    FPos = (Count >= 0 && Count <= FEnd - FPos) ? FPos + Count : FEnd;
  }
  bool Eof() const noexcept {
    return FPos >= FEnd;
  }

 private:
  friend class TCloudJSONReader;
  std::string FReadStream;
  const char* FBegin;
  const char* FPos;
  const char* FEnd;
};

/// Walks one JSON document token by token. Peek, HasNext, IsNull and Eof look at the next
/// token (at most one is held); the typed reads consume it. The top-level value must be an
/// object or an array; at most 255 arrays and objects can be open at once. Beyond strict
/// JSON it accepts keywords in any letter case ("True", "NULL") and raw control characters
/// inside strings. Text is UTF-8; invalid sequences in strings read as U+FFFD. Integers that
/// fit in 64 bits are held as integers, other numbers as their text. Every syntax error
/// raises one of the nested exception classes where it is met, and a document that ends
/// early raises TCloudJSONStreamReader::EEndOfInputReached or a syntax error, never
/// succeeds. After an exception the position is where the failure happened. Not
/// thread-safe.
class TCloudJSONReader : public TObject, public TCloudJSONForwarders<TCloudJSONReader> {
 public:
  std::string ClassName() const override { return "TCloudJSONReader"; }

  enum TCloudJSONState : std::uint8_t {
    jstNone,
    jstBeginObject,
    jstEndObject,
    jstBeginArray,
    jstEndArray,
    jstTrue,
    jstFalse,
    jstNull,
    jstDoubleQuoted,
    jstBuffered,
    jstDoubleQuotedName,
    jstInt64,
    jstNumber,
    jstEOF
  };
  enum TCloudJSONNumberState : std::uint8_t {
    jnstNone,
    jnstSign,
    jnstDigit,
    jnstDecimal,
    jnstFraction,
    jnstExpE,
    jnstExpSign,
    jnstExpDigit
  };
  enum TCloudJSONScope : std::uint8_t {
    jscEmptyDocument,
    jscEmptyArray,
    jscEmptyObject,
    jscNonEmptyDocument,
    jscNonEmptyArray,
    jscNonEmptyObject,
    jscDanglingName
  };

  /// A typed read met another token; the message names the state the read expected.
  class EInvalidStateException : public Exception {
   public:
    explicit EInvalidStateException(TCloudJSONState Expected);
  };
#define NEPHORA_JSON_READER_ERROR(Name, Text) \
  class Name : public Exception {             \
   public:                                    \
    Name() : Exception(Text) {}               \
  }
  NEPHORA_JSON_READER_ERROR(EUnterminatedArray, "Unterminated array");
  NEPHORA_JSON_READER_ERROR(EUnterminatedObject, "Unterminated object");
  NEPHORA_JSON_READER_ERROR(ENameExpected, "Name expected");
  NEPHORA_JSON_READER_ERROR(EColonExpected, "Colon expected");
  NEPHORA_JSON_READER_ERROR(EMultipleRootNotAllowed, "Multiple root values not allowed");
  NEPHORA_JSON_READER_ERROR(EExpectedValue, "Value expected but invalid character found");
  NEPHORA_JSON_READER_ERROR(EObjectOrArrayExpected, "Object or array expected as top-level value");
  NEPHORA_JSON_READER_ERROR(ETooManyDepthLevels, "Maximum level of nested structured reached.");
  /// Declared for callers; the reader does not raise it.
  NEPHORA_JSON_READER_ERROR(EReaderClosed, "Reader already closed");
  /// Declared for callers; the reader does not raise it (a bad escape raises the
  /// Exception of TCloudUtils::UnescapeString).
  NEPHORA_JSON_READER_ERROR(EInvalidEscaped, "Invalid escaped sequence");
#undef NEPHORA_JSON_READER_ERROR

  /// Copies the bytes from AStream's position to its end; the stream is not kept.
  explicit TCloudJSONReader(TStream& AStream);
  ~TCloudJSONReader() override;
  TCloudJSONReader(const TCloudJSONReader&) = delete;
  TCloudJSONReader& operator=(const TCloudJSONReader&) = delete;

  TCloudJSONToken Peek();
  /// False when the next token closes an object or an array; true otherwise, at the end of
  /// the document too.
  bool HasNext();
  bool IsNull();
  /// The next token is the end of the document.
  bool Eof();

  void ReadBeginObject();
  void ReadEndObject();
  void ReadBeginArray();
  void ReadEndArray();
  std::string ReadName();
  /// The member name that is peeked, without consuming it (peeks first when nothing is);
  /// EInvalidStateException when the next token is not a name.
  std::string PeekName();
  /// A string value, or a number as its text; escapes resolved.
  std::string ReadString();
  bool ReadBoolean();
  void ReadNull();
  /// Also accepts a number with a fraction or exponent, or a quoted number, when its value
  /// is a whole number in range; otherwise EInvalidStateException, and the value stays
  /// available to ReadString and ReadDouble.
  std::int32_t ReadInteger();
  std::int64_t ReadInt64();
  double ReadDouble();
  /// Consumes the next value with all its content; at a member name, only the name; at a
  /// closing bracket, that bracket.
  void SkipValue();

 private:
  TCloudJSONState NextPeek() {
    if (FPeeked == jstNone) DoPeek();
    return FPeeked;
  }
  NEPHORA_JSON_LOCAL void DoPeek();
  NEPHORA_JSON_LOCAL void PeekValue(bool AfterEmptyArray);
  NEPHORA_JSON_LOCAL void PeekMemberName(bool EmptyObject);
  NEPHORA_JSON_LOCAL bool PeekKeyword();
  NEPHORA_JSON_LOCAL bool PeekNumber();
  NEPHORA_JSON_LOCAL bool PeekNumberExact();
  NEPHORA_JSON_LOCAL void PushScope(TCloudJSONScope Scope);
  NEPHORA_JSON_LOCAL char NextNonWhitespace() noexcept;
  NEPHORA_JSON_LOCAL void SkipChar() noexcept;
  NEPHORA_JSON_LOCAL std::string_view ScanQuoted(bool& Escaped, bool& NonAscii);
  NEPHORA_JSON_LOCAL std::string ReadQuoted();
  NEPHORA_JSON_LOCAL void SkipQuoted();
  NEPHORA_JSON_LOCAL void CheckState(TCloudJSONState AState);
  NEPHORA_JSON_LOCAL bool BufferedToInt64(std::int64_t& Value, bool Int32);
  [[gnu::noinline]] NEPHORA_JSON_LOCAL double ReadDoubleSlow();

  TCloudJSONStreamReader FReader;
  TCloudJSONScope FStack[256];
  std::int32_t FStackSize = 0;
  TCloudJSONState FPeeked = jstNone;
  std::int64_t FPeekedInt64 = 0;
  std::string_view FPeekedNumber;  // the number's text, inside the reader's copy of the input
  // Its value as FPeekedDigits * 10^FPeekedExponent when FPeekedDigitsKnown (the scan found at
  // most 19 significant digits), so that reading it needs no second pass over the text.
  std::uint64_t FPeekedDigits = 0;
  std::int64_t FPeekedExponent = 0;
  bool FPeekedDigitsKnown = false;
  std::string FPeekedString;       // a buffered value's text, escapes still in place
};

}  // namespace nephora

#undef NEPHORA_JSON_LOCAL
