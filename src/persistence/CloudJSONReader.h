#pragma once
// Pull reader over one JSON document: the caller peeks at the next token and consumes it
// with a typed read.

#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/CloudTypesObject.h"
#include "platform/objects/Exceptions.h"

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
/// token; the typed reads consume it. The top-level value must be an object or an array; at
/// most 255 arrays and objects can be open at once. Beyond strict JSON it accepts keywords in
/// any letter case ("True", "NULL") and raw control characters inside strings. Text is
/// UTF-8; invalid sequences in strings read as U+FFFD. Integers that fit in 64 bits are held
/// as integers, other numbers as their text. Every syntax error raises one of the nested
/// exception classes when the reads reach the token where it is (and again on any later
/// read), and a document that ends early raises TCloudJSONStreamReader::EEndOfInputReached
/// or a syntax error, never succeeds. Not thread-safe.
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

  TCloudJSONToken Peek() {
    TCloudJSONToken token = FNext->Kind;
    if (token > jstoEOF) [[unlikely]]
      token = TokenOf(NextPeekSlow());
    if (token > jstoEOF) __builtin_unreachable();  // spares the caller's switch a range check
    return token;
  }
  /// False when the next token closes an object or an array; true otherwise, at the end of
  /// the document too.
  bool HasNext() {
    const TCloudJSONState s = NextPeek();
    return s != jstEndObject && s != jstEndArray;
  }
  bool IsNull() { return NextPeek() == jstNull; }
  /// The next token is the end of the document.
  bool Eof() { return NextPeek() == jstEOF; }

  void ReadBeginObject() { ReadOpening(jstBeginObject); }
  void ReadEndObject() { ReadClosing(jstEndObject); }
  void ReadBeginArray() { ReadOpening(jstBeginArray); }
  void ReadEndArray() { ReadClosing(jstEndArray); }
  std::string ReadName() {
    // The token is consumed once the name is made (a bad escape leaves it in place), from a
    // copy of the position: the text's stores may alias FNext, which would be loaded again.
    TToken* const t = &Expect(jstDoubleQuotedName);
    std::string name = t->Flags == 0 ? std::string(t->Text, t->Size) : Decode(*t);
    FNext = t + 1;
    return name;
  }
  /// The member name that is peeked, without consuming it (peeks first when nothing is);
  /// EInvalidStateException when the next token is not a name.
  std::string PeekName() {
    const TToken& t = Expect(jstDoubleQuotedName);
    return t.Flags == 0 ? std::string(t.Text, t.Size) : Decode(t);
  }
  /// A string value, or a number as its text; escapes resolved.
  std::string ReadString() {
    NextPeek();
    const TToken& t = *FNext;
    if (t.State != jstDoubleQuoted || t.Flags != 0) return ReadStringSlow();
    ++FNext;
    return std::string(t.Text, t.Size);
  }
  bool ReadBoolean() {
    const TCloudJSONState s = NextPeek();
    if (s != jstTrue && s != jstFalse) RaiseInvalidState(jstTrue);
    ++FNext;
    return s == jstTrue;
  }
  void ReadNull() {
    Expect(jstNull);
    ++FNext;
  }
  /// Also accepts a number with a fraction or exponent, or a quoted number, when its value
  /// is a whole number in range; otherwise EInvalidStateException, and the value stays
  /// available to ReadString and ReadDouble.
  std::int32_t ReadInteger();
  std::int64_t ReadInt64() {
    if (NextPeek() != jstInt64) return ReadInt64Slow();
    return static_cast<std::int64_t>((*FNext++).Value);
  }
  double ReadDouble() {
    if (NextPeek() != jstInt64) return ReadDoubleOther();
    return static_cast<double>(static_cast<std::int64_t>((FNext++)->Value));
  }
  /// Consumes the next value with all its content; at a member name, only the name; at a
  /// closing bracket, that bracket.
  void SkipValue();

 private:
  // The reader scans ahead: Refill reads the next tokens of the document into FTokens in one
  // tight loop (one code path per container state), and the reads above take them one by
  // one. A syntax error becomes a token of its own that raises when it is reached, so errors
  // still surface in document order, at the token where they are.
  static constexpr int kBatch = 64;
  static constexpr std::int32_t kMaxScopes = 256;  // the document and 255 containers
  static constexpr auto jstError = static_cast<TCloudJSONState>(jstEOF + 1);
  // Follows the last token scanned: reaching it scans on.
  static constexpr auto jstRefill = static_cast<TCloudJSONState>(jstEOF + 2);
  enum TFlags : std::uint8_t {
    // strings
    jfEscaped = 1,
    jfNonAscii = 2,
    jfUnterminated = 4,
    // numbers
    jfDigitsKnown = 8
  };
  // What Peek reports for a state; beyond jstoEOF for the states that are no token.
  static constexpr TCloudJSONToken TokenOf(TCloudJSONState AState) noexcept {
    switch (AState) {
      case jstNone:
      case jstEOF:
        return jstoEOF;
      case jstBeginObject:
        return jstoBeginObject;
      case jstEndObject:
        return jstoEndObject;
      case jstBeginArray:
        return jstoBeginArray;
      case jstEndArray:
        return jstoEndArray;
      case jstTrue:
      case jstFalse:
        return jstoBoolean;
      case jstNull:
        return jstoNull;
      case jstDoubleQuoted:
      case jstBuffered:
        return jstoText;
      case jstDoubleQuotedName:
        return jstoName;
      case jstInt64:
      case jstNumber:
        return jstoNumber;
      default:
        return static_cast<TCloudJSONToken>(jstoEOF + 1);
    }
  }
  struct TToken {
    const char* Text;  // strings: the raw text between the quotes; numbers: their text
    std::size_t Size;
    // jstInt64: the value; jstNumber: its significant digits when jfDigitsKnown, the value
    // then being Value * 10^Exponent; jstError: which error.
    std::uint64_t Value;
    std::int32_t Exponent;
    TCloudJSONState State;
    std::uint8_t Flags;
    TCloudJSONToken Kind;  // TokenOf(State), read by Peek without a look-up

    void Set(TCloudJSONState AState) noexcept {
      State = AState;
      Kind = TokenOf(AState);
    }
  };
  enum TResume : std::uint8_t {
    jrRoot,
    jrArrayFirst,
    jrArrayNext,
    jrObjectFirst,
    jrObjectNext,
    jrColon,
    jrValue,
    jrAfterValue,
    jrDocumentEnd,
    jrHalted
  };

  TCloudJSONState NextPeek() {
    const TCloudJSONState s = FNext->State;
    if (s >= jstError) [[unlikely]]
      return NextPeekSlow();
    return s;
  }
  TToken& Expect(TCloudJSONState AState) {
    if (NextPeek() != AState) RaiseInvalidState(AState);
    return *FNext;
  }
  void ReadOpening(TCloudJSONState AState) {
    Expect(AState);
    if (FStackSize >= kMaxScopes) RaiseTooDeep();
    ++FStackSize;
    ++FNext;
  }
  void ReadClosing(TCloudJSONState AState) {
    Expect(AState);
    --FStackSize;
    ++FNext;
  }

  void Refill();
  TCloudJSONState NextPeekSlow();
  [[noreturn]] void RaiseError() const;
  [[noreturn]] static void RaiseInvalidState(TCloudJSONState AState);
  [[noreturn]] static void RaiseTooDeep();
  NEPHORA_JSON_LOCAL static std::uint64_t ScanKeyword(const char*& At, const char* end,
                                                      TToken& Token) noexcept;
  // Where a scan ended, and kNoError or the error it found.
  struct TScanEnd {
    const char* At;
    std::uint64_t Error;
  };
  [[gnu::always_inline]] NEPHORA_JSON_LOCAL static TScanEnd ScanNumber(const char* At,
                                                                       const char* end,
                                                                       TToken& Token) noexcept;
  NEPHORA_JSON_LOCAL static TScanEnd ScanNumberExact(const char* At, const char* end,
                                                     TToken& Token) noexcept;
  NEPHORA_JSON_LOCAL static bool ScanString(const char*& At, const char* end,
                                            TToken& Token) noexcept;
  static std::string Decode(const TToken& AToken);
  std::string ReadStringSlow();
  std::int64_t ReadInt64Slow();
  NEPHORA_JSON_LOCAL std::int64_t BufferedToInt64(TToken& AToken, bool Int32);
  double ReadDoubleOther();
  [[gnu::noinline]] NEPHORA_JSON_LOCAL double ReadDoubleSlow();

  TCloudJSONStreamReader FReader;  // the bytes; its position is where scanning goes on
  std::int32_t FStackSize = 1;     // open scopes of the tokens taken, the document included
  TResume FResume = jrRoot;        // where Refill goes on
  std::int32_t FScanDepth = 1;     // open scopes at the scan position, the document included
  std::uint8_t FScanStack[kMaxScopes];    // 0 the document, 1 an array, 2 an object
  TToken FHalt{};                      // the token Refill gives again once scanning has stopped
  TToken FTokens[kBatch + 1]{};        // the tokens scanned, then one of state jstRefill
  TToken* FNext = FTokens;             // the next token
};

}  // namespace nephora

#undef NEPHORA_JSON_LOCAL
