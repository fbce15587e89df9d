#pragma once
// Pieces shared by the data-set sources: the kind of value each field type stores, the
// comparison of Locate and filters, and the parsed filter.

#include <memory>
#include <string>
#include <vector>

#include "platform/DBFields.h"

namespace nephora::internal {

/// The kind of value a field of type Type stores.
TFieldValueKind NativeKind(TFieldType Type) noexcept;

/// Whether a stored value equals Key, which Field.Convert made of the same kind (or null).
/// In text fields a null reads as the empty text; CaseInsensitive compares ASCII letters
/// without case and Partial accepts a stored text that starts with the key.
bool SameFieldValue(const TField& Field, const TFieldValue& Stored, const TFieldValue& Key,
                    bool CaseInsensitive, bool Partial);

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
