#pragma once
// Pieces shared by the data-set sources: the kind of value each field type stores, the
// comparisons of Locate, filters, indexes and constraints, and the parsed filter and
// constraint expressions.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/DBFields.h"

namespace nephora::internal {

/// The kind of value a field of type Type stores.
TFieldValueKind NativeKind(TFieldType Type) noexcept;

/// Whether a stored value equals Key, which Field.Convert made of the same kind (or null).
/// In text fields a null reads as the empty text; CaseInsensitive compares the texts after
/// Unicode simple case folding and Partial accepts a stored text that starts with the key.
/// FoldedKey, when given, is FoldCase of the key's text, made once for many comparisons.
bool SameFieldValue(const TField& Field, const TFieldValue& Stored, const TFieldValue& Key,
                    bool CaseInsensitive, bool Partial, const std::u32string* FoldedKey = nullptr);

/// Unicode simple case folding of one code point, and of a UTF-8 text (an invalid sequence
/// folds as U+FFFD).
char32_t FoldCase(char32_t C) noexcept;
std::u32string FoldCase(std::string_view Text);
/// Whether Text, folded, equals FoldedKey, or with Partial starts with it.
bool FoldedMatch(std::string_view Text, std::u32string_view FoldedKey, bool Partial) noexcept;

/// Orders two texts: by their case-folded code points, then, unless CaseInsensitive, by their
/// code points (so "a" and "A" sit together, "A" first). No language's collation applies.
int CompareTexts(std::string_view A, std::string_view B, bool CaseInsensitive) noexcept;
/// Orders two values of one column: null first; texts as CompareTexts; integers, floats and
/// date-times by value (NaN after every number); false before true.
int CompareFieldValues(const TFieldValue& A, const TFieldValue& B, bool CaseInsensitive) noexcept;
/// Appends to Out the sort key of Value: bytes whose order (byte by byte, a shorter key
/// first when one is the start of the other) is the order of CompareFieldValues within one
/// column. The key of a value ends itself, so that the keys of several columns can be
/// joined. False, with Out unspecified, for an integer beyond 2^53, which could not be
/// placed among floats exactly.
bool AppendSortKey(const TFieldValue& Value, bool CaseInsensitive, std::string& Out);

/// The field names of a ";"-separated list, trimmed, empty entries left out.
std::vector<std::string> SplitFieldNames(std::string_view Text);

/// Raises EDatabaseError "Calculated field '<name>' cannot be used in <Use>" when Field is
/// calculated: its value is not in the stored records.
void CheckDataField(const TField& Field, const char* Use, const TComponent* DataSet);

/// A parsed filter: comparisons "field = literal" joined with "and".
class TFilterExpr {
 public:
  /// Parses Text against the open data set's fields; raises EDatabaseError for a syntax
  /// error, an unknown or calculated field or a literal its field cannot hold. Texts compare
  /// case-insensitively with CaseInsensitive; with Partial a quoted text ending in "*"
  /// matches the texts that begin with the rest.
  static std::unique_ptr<TFilterExpr> Parse(const std::string& Text, const TFields& Fields,
                                            const TComponent* DataSet, bool CaseInsensitive,
                                            bool Partial);
  bool Matches(const std::vector<TFieldValue>& Record) const;

 private:
  struct TTerm {
    const TField* Field;
    TFieldValue Value;
    bool Partial;
    std::u32string Folded;  // the folded key text when comparing without case
  };
  std::vector<TTerm> FTerms;
  bool FCaseInsensitive = false;
};

/// A parsed record constraint: "field = literal", "field <> literal", "field < literal",
/// "field > literal" and "field IS NOT NULL", joined with "and". A comparison with a null
/// value holds (an unknown is no violation, as in SQL); texts compare as CompareTexts with
/// case.
class TConstraintExpr {
 public:
  /// Raises EDatabaseError "Invalid constraint expression '<text>'" for another form, and
  /// the field's errors for an unknown or calculated field or a literal it cannot hold.
  static std::unique_ptr<TConstraintExpr> Parse(const std::string& Text, const TFields& Fields,
                                                const TComponent* DataSet);
  bool Holds(const std::vector<TFieldValue>& Record) const;

 private:
  enum TOp { opEqual, opNotEqual, opLess, opGreater, opNotNull };
  struct TTerm {
    std::size_t Column;
    TOp Op;
    TFieldValue Value;
  };
  std::vector<TTerm> FTerms;
};

}  // namespace nephora::internal
