#pragma once
// Pieces shared by the data-set sources: the kind of value each field type stores, the
// comparison of Locate and filters, and the parsed filter.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DBFields.h"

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

/// A parsed filter: comparisons "field = literal" joined with "and".
class TFilterExpr {
 public:
  /// Parses Text against the open data set's fields; raises EDatabaseError for a syntax
  /// error, an unknown field or a literal its field cannot hold.
  static std::unique_ptr<TFilterExpr> Parse(const std::string& Text, const TFields& Fields,
                                            const TComponent* DataSet);
  bool Matches(const std::vector<TFieldValue>& Record) const;

 private:
  struct TTerm {
    const TField* Field;
    TFieldValue Value;
  };
  std::vector<TTerm> FTerms;
};

}  // namespace nephora::internal
