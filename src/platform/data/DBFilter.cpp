/*
 * Parses the filter and constraint texts of a data set into lists of terms joined by "and", and
 * tests records against them. TExprLexer cuts the text into tokens. Each Parse reads a field name,
 * an operator and a literal for every term, looks the field up by name (refusing calculated
 * fields) and converts the literal with that field's Convert, so that tests compare values of the
 * field's own kind. Filters know only "="; constraints also know "<>", "<", ">" and "is not null".
 * A syntax error raises EDatabaseError quoting the whole expression.
 */
#include "platform/data/DB_p.h"
#include "platform/objects/SysUtils.h"

namespace nephora::internal {

namespace {

enum TExprTokenKind { tkEnd, tkName, tkText, tkNumber, tkEquals, tkNotEqual, tkLess, tkGreater };

struct TExprToken {
  TExprTokenKind Kind = tkEnd;
  std::string Text;
};

/// Splits a filter or constraint text into names (plain or in brackets), quoted texts
/// (quotes doubled inside), numbers and the comparison signs "=", "<>", "<" and ">".
class TExprLexer {
 public:
  TExprLexer(const std::string& Text, const char* What, const TComponent* DataSet)
      : FText(Text), FWhat(What), FDataSet(DataSet) {}

  // Skips spaces, tabs and line breaks; at the end of the text it returns the default token,
  // tkEnd.
  TExprToken Next() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t' ||
                                   FText[FPos] == '\r' || FText[FPos] == '\n'))
      ++FPos;
    if (FPos >= FText.size()) return {};
    const char c = FText[FPos];
    if (c == '=') {
      ++FPos;
      return {tkEquals, "="};
    }
    if (c == '<') {
      // "<>" is checked before "<" so that it is not read as "<" followed by ">".
      if (FPos + 1 < FText.size() && FText[FPos + 1] == '>') {
        FPos += 2;
        return {tkNotEqual, "<>"};
      }
      ++FPos;
      return {tkLess, "<"};
    }
    if (c == '>') {
      ++FPos;
      return {tkGreater, ">"};
    }
    if (c == '[') {
      // A bracketed name runs to the first ']', so it may hold spaces but cannot contain ']'; an
      // unclosed bracket fails.
      const std::size_t close = FText.find(']', FPos + 1);
      if (close == std::string::npos) Fail();
      TExprToken t{tkName, FText.substr(FPos + 1, close - FPos - 1)};
      FPos = close + 1;
      return t;
    }
    if (c == '\'') {
      std::string text;
      // A doubled quote inside a text stands for one quote, so 'O''Brien' reads as O'Brien; a text
      // with no closing quote fails.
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
      Fail();
    }
    // A sign or point starts a number only when a digit or point follows it, so "-5" and ".5" are
    // numbers and a lone "-" fails. The token then takes only digits and points.
    if (IsDigit(c) || ((c == '-' || c == '+' || c == '.') && FPos + 1 < FText.size() &&
                       (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '.'))) {
      const std::size_t start = FPos++;
      while (FPos < FText.size() && (IsDigit(FText[FPos]) || FText[FPos] == '.')) ++FPos;
      return {tkNumber, FText.substr(start, FPos - start)};
    }
    // Names start with a letter, an underscore or any non-ASCII byte, and may hold digits after
    // that.
    if (IsNameChar(c)) {
      const std::size_t start = FPos;
      while (FPos < FText.size() && (IsNameChar(FText[FPos]) || IsDigit(FText[FPos]))) ++FPos;
      return {tkName, FText.substr(start, FPos - start)};
    }
    Fail();
  }

  /// After a term: false at the end of the text, true for "and"; anything else fails.
  bool NextAnd() {
    const TExprToken next = Next();
    if (next.Kind == tkEnd) return false;
    if (next.Kind != tkName || !SameText(next.Text, "and")) Fail();
    return true;
  }

  /// The next token must be the word Word (letter case ignored).
  void Expect(const char* Word) {
    const TExprToken t = Next();
    if (t.Kind != tkName || !SameText(t.Text, Word)) Fail();
  }

  [[noreturn]] void Fail() const {
    // The message quotes the whole expression text, and the data set's name prefixes it when one
    // is set.
    DatabaseError(std::string("Invalid ") + FWhat + " expression '" + FText + "'", FDataSet);
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  }

  const std::string& FText;
  const char* FWhat;
  const TComponent* FDataSet;
  std::size_t FPos = 0;
};

// The literal as a value of Field's kind. A number compared with a text field is compared as
// it is written.
TFieldValue ReadLiteral(const TExprToken& Literal, const TField& Field, TExprLexer& Lexer) {
  // Quoted texts are converted by the field itself, so '12' given for an integer field parses as
  // 12.
  if (Literal.Kind == tkText ||
      (Literal.Kind == tkNumber && NativeKind(Field.DataType()) == fvString))
    return Field.Convert(TFieldValue(Literal.Text));
  if (Literal.Kind == tkNumber) {
    std::int64_t n = 0;
    double d = 0;
    // Integers are tried first, so "12" stays an exact integer instead of becoming a float.
    if (TryStrToInt64(Literal.Text, n)) return Field.Convert(TFieldValue(n));
    if (TryStrToFloat(Literal.Text, d)) return Field.Convert(TFieldValue(d));
  }
  // A name or comparison sign in the place of a literal fails.
  Lexer.Fail();
}

const TField& ReadField(const TExprToken& Name, const TFields& Fields, const char* Use,
                        const TComponent* DataSet, TExprLexer& Lexer) {
  if (Name.Kind != tkName) Lexer.Fail();
  // The name is trimmed, so "[ Name ]" finds Name; an unknown name raises through FieldByName.
  const TField* field = Fields.FieldByName(Trim(Name.Text));
  CheckDataField(*field, Use, DataSet);
  return *field;
}

}  // namespace

std::vector<std::string> SplitFieldNames(std::string_view Text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // The "<=" keeps the part after the last ';'. Parts are trimmed and empty ones dropped: "A; ;B;"
  // gives A and B, and an empty text gives none.
  while (start <= Text.size()) {
    std::size_t end = Text.find(';', start);
    if (end == std::string_view::npos) end = Text.size();
    std::string name = Trim(Text.substr(start, end - start));
    if (!name.empty()) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

void CheckDataField(const TField& Field, const char* Use, const TComponent* DataSet) {
  if (Field.FieldKind() == fkCalculated)
    DatabaseError("Calculated field '" + Field.FieldName() + "' cannot be used in " + Use, DataSet);
}

std::unique_ptr<TFilterExpr> TFilterExpr::Parse(const std::string& Text, const TFields& Fields,
                                                const TComponent* DataSet, bool CaseInsensitive,
                                                bool Partial) {
  auto expr = std::make_unique<TFilterExpr>();
  expr->FCaseInsensitive = CaseInsensitive;
  TExprLexer lexer(Text, "filter", DataSet);
  // Each pass reads one "name = literal" term and stops when the text ends right after a term, so
  // an empty text fails at once on tkEnd.
  for (;;) {
    const TField& field = ReadField(lexer.Next(), Fields, "a filter", DataSet, lexer);
    if (lexer.Next().Kind != tkEquals) lexer.Fail();
    TExprToken literal = lexer.Next();
    const bool text = NativeKind(field.DataType()) == fvString;
    // "Name = 'Jo*'" asks for the names that begin with "Jo".
    const bool partial = Partial && text && literal.Kind == tkText && !literal.Text.empty() &&
                         literal.Text.back() == '*';
    // The '*' marks a prefix only when Partial is set, the field stores text and the literal is
    // quoted; "Jo*" becomes "Jo". In every other case the '*' stays part of the value.
    if (partial) literal.Text.pop_back();
    TTerm term{&field, ReadLiteral(literal, field, lexer), partial, {}};
    // The key is folded once here, so Matches reuses it for every record.
    if (CaseInsensitive && text && !term.Value.IsNull()) term.Folded = FoldCase(term.Value.Text());
    expr->FTerms.push_back(std::move(term));
    if (!lexer.NextAnd()) break;
  }
  return expr;
}

bool TFilterExpr::Matches(const std::vector<TFieldValue>& Record) const {
  for (const TTerm& term : FTerms) {
    // A term whose field lies beyond the end of the record makes the record fail.
    const auto i = static_cast<std::size_t>(term.Field->Index());
    if (i >= Record.size() ||
        !SameFieldValue(*term.Field, Record[i], term.Value, FCaseInsensitive, term.Partial,
                        FCaseInsensitive ? &term.Folded : nullptr))
      return false;
  }
  return true;
}

std::unique_ptr<TConstraintExpr> TConstraintExpr::Parse(const std::string& Text,
                                                        const TFields& Fields,
                                                        const TComponent* DataSet) {
  auto expr = std::make_unique<TConstraintExpr>();
  TExprLexer lexer(Text, "constraint", DataSet);
  for (;;) {
    const TField& field = ReadField(lexer.Next(), Fields, "a constraint", DataSet, lexer);
    // opNotNull stays as the operator only when the token read next is "is".
    TTerm term{static_cast<std::size_t>(field.Index()), opNotNull, {}};
    const TExprToken op = lexer.Next();
    switch (op.Kind) {
      case tkEquals:
        term.Op = opEqual;
        break;
      case tkNotEqual:
        term.Op = opNotEqual;
        break;
      case tkLess:
        term.Op = opLess;
        break;
      case tkGreater:
        term.Op = opGreater;
        break;
      case tkName:
        // "is" must be followed by "not" and then "null"; a plain "is null" fails.
        if (!SameText(op.Text, "is")) lexer.Fail();
        lexer.Expect("not");
        lexer.Expect("null");
        break;
      default:
        lexer.Fail();
    }
    // "is not null" takes no literal.
    if (term.Op != opNotNull) term.Value = ReadLiteral(lexer.Next(), field, lexer);
    expr->FTerms.push_back(std::move(term));
    if (!lexer.NextAnd()) break;
  }
  return expr;
}

bool TConstraintExpr::Holds(const std::vector<TFieldValue>& Record) const {
  for (const TTerm& term : FTerms) {
    // A column beyond the end of the record fails the constraint.
    if (term.Column >= Record.size()) return false;
    const TFieldValue& value = Record[term.Column];
    if (term.Op == opNotNull) {
      if (value.IsNull()) return false;
      continue;
    }
    // A null value or a null literal leaves a comparison term satisfied, so "Age > 17" holds for a
    // record whose Age is null; only "is not null" refuses nulls.
    if (value.IsNull() || term.Value.IsNull()) continue;
    const int c = CompareFieldValues(value, term.Value, false);
    const bool holds = term.Op == opEqual      ? c == 0
                       : term.Op == opNotEqual ? c != 0
                       : term.Op == opLess     ? c < 0
                                               : c > 0;
    if (!holds) return false;
  }
  return true;
}

}  // namespace nephora::internal
