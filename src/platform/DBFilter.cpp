/*
 * Parses a filter text made of "name = literal" comparisons joined by "and" into a list of field
 * and value pairs, and tests records against that list. The lexer hands out one token per call
 * from a reference to the text. Parse pulls a name, "=" and a literal for each term, converts the
 * literal to its field's kind, and then expects either the end or "and". Matches checks that every
 * term's value equals the record's value at that field's index.
 */
#include "platform/DB_p.h"
#include "platform/SysUtils.h"

namespace nephora::internal {

namespace {

enum TTokenKind { tkEnd, tkName, tkText, tkNumber, tkEquals };

struct TToken {
  TTokenKind Kind = tkEnd;
  std::string Text;
};

/// Splits a filter text into names (plain or in brackets), quoted texts (quotes doubled
/// inside), numbers and "=".
class TFilterLexer {
 public:
  TFilterLexer(const std::string& Text, const TComponent* DataSet)
      : FText(Text), FDataSet(DataSet) {}

  // Skips blanks, then reads one token; for example "[Last Name] = 'O''Brien'" gives the name
  // "Last Name", "=" and the text "O'Brien". At the end of the text it returns a default token,
  // which is tkEnd.
  TToken Next() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t' ||
                                   FText[FPos] == '\r' || FText[FPos] == '\n'))
      ++FPos;
    if (FPos >= FText.size()) return {};
    const char c = FText[FPos];
    if (c == '=') {
      ++FPos;
      return {tkEquals, "="};
    }
    if (c == '[') {
      const std::size_t close = FText.find(']', FPos + 1);
      // A bracket with no closing "]" cannot be read as a name.
      if (close == std::string::npos) Fail();
      TToken t{tkName, FText.substr(FPos + 1, close - FPos - 1)};
      FPos = close + 1;
      return t;
    }
    if (c == '\'') {
      std::string text;
      for (std::size_t i = FPos + 1; i < FText.size(); ++i) {
        if (FText[i] != '\'') {
          text += FText[i];
        } else if (i + 1 < FText.size() && FText[i + 1] == '\'') {
          text += '\'';
          ++i;
        } else {
          FPos = i + 1;
          return {tkText, text};
        }
      }
      // Reached only when the text ends before a closing quote.
      Fail();
    }
    // A sign or dot starts a number only when a digit or dot follows it, so "-5" is a number and a
    // lone "-" falls through to Fail.
    if (IsDigit(c) || ((c == '-' || c == '+' || c == '.') && FPos + 1 < FText.size() &&
                       (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '.'))) {
      const std::size_t start = FPos++;
      while (FPos < FText.size() && (IsDigit(FText[FPos]) || FText[FPos] == '.')) ++FPos;
      return {tkNumber, FText.substr(start, FPos - start)};
    }
    if (IsNameChar(c)) {
      const std::size_t start = FPos;
      while (FPos < FText.size() && (IsNameChar(FText[FPos]) || IsDigit(FText[FPos]))) ++FPos;
      return {tkName, FText.substr(start, FPos - start)};
    }
    // Any other character, such as "<" or "(", is rejected.
    Fail();
  }

  [[noreturn]] void Fail() const {
    DatabaseError("Invalid filter expression '" + FText + "'", FDataSet);
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsNameChar(char c) {
    // Bytes from 0x80 up count as name characters, so field names written in UTF-8 lex as names.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  }

  // A reference, so the filter text must outlive the lexer, as it does inside Parse.
  const std::string& FText;
  const TComponent* FDataSet;
  std::size_t FPos = 0;
};

}  // namespace

std::unique_ptr<TFilterExpr> TFilterExpr::Parse(const std::string& Text, const TFields& Fields,
                                                const TComponent* DataSet) {
  auto expr = std::make_unique<TFilterExpr>();
  TFilterLexer lexer(Text, DataSet);
  for (;;) {
    const TToken name = lexer.Next();
    if (name.Kind != tkName) lexer.Fail();
    const TField* field = Fields.FieldByName(Trim(name.Text));
    if (lexer.Next().Kind != tkEquals) lexer.Fail();
    const TToken literal = lexer.Next();
    TFieldValue value;
    // A text literal, or a number compared with a text field, is converted from its written form,
    // so "007" keeps its zeros.
    if (literal.Kind == tkText ||
        (literal.Kind == tkNumber && NativeKind(field->DataType()) == fvString)) {
      // A number compared with a text field is compared as it is written.
      value = field->Convert(TFieldValue(literal.Text));
    } else if (literal.Kind == tkNumber) {
      std::int64_t n = 0;
      double d = 0;
      // Tries an integer first and then a float: "42" becomes the integer 42 and "4.5" becomes the
      // double 4.5.
      if (TryStrToInt64(literal.Text, n))
        value = field->Convert(TFieldValue(n));
      else if (TryStrToFloat(literal.Text, d))
        value = field->Convert(TFieldValue(d));
      else
        lexer.Fail();
    } else {
      lexer.Fail();
    }
    expr->FTerms.push_back({field, std::move(value)});
    const TToken next = lexer.Next();
    if (next.Kind == tkEnd) break;
    // Only "and", in any case, may join terms, so "A = 1 or B = 2" fails at "or".
    if (next.Kind != tkName || !SameText(next.Text, "and")) lexer.Fail();
  }
  return expr;
}

bool TFilterExpr::Matches(const std::vector<TFieldValue>& Record) const {
  for (const TTerm& term : FTerms) {
    // A record too short for the field's index does not match.
    const auto i = static_cast<std::size_t>(term.Field->Index());
    // The comparison is case-sensitive and needs the whole value to be equal.
    if (i >= Record.size() || !SameFieldValue(*term.Field, Record[i], term.Value, false, false))
      return false;
  }
  return true;
}

}  // namespace nephora::internal
