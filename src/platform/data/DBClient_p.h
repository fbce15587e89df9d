#pragma once
// Inside the client data set: the record order of an index, and the running state of an
// aggregate with the observer that keeps it current.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/DBClient.h"
#include "platform/data/DBTable_p.h"

namespace nephora::internal {

/// The order of an index: columns by position, each ascending or descending, with or without
/// letter case.
class TIndexOrder : public TRowOrder {
 public:
  struct TKey {
    std::size_t Column;
    bool Descending;
    bool CaseInsensitive;
  };
  explicit TIndexOrder(std::vector<TKey> Keys) : FKeys(std::move(Keys)) {}
  int Compare(const std::vector<TFieldValue>& A,
              const std::vector<TFieldValue>& B) const noexcept override;
  /// The keys of the index's columns joined, a descending column's bytes inverted.
  bool AppendSortKey(const std::vector<TFieldValue>& Record, std::string& Out) const override;

 private:
  std::vector<TKey> FKeys;
};

/// What an aggregate in use knows: its function and column, and its running totals while
/// Valid (else it counts again over the visible records when read).
struct TAggregateState {
  enum TFunction { afSum, afCount, afCountAll, afMin, afMax, afAvg };
  TFunction Function = afCount;
  std::size_t Column = 0;
  bool IntegerField = false;  // SUM over an integer field stays an integer

  bool Valid = false;
  std::int64_t Count = 0;  // values (rows for COUNT(*)) counted
  std::int64_t IntSum = 0;
  bool Overflow = false;                  // IntSum left the 64-bit range: the float sum holds
  double FloatSum = 0, Compensation = 0;  // a Neumaier sum
  TFieldValue Min, Max;

  void Clear() noexcept;
  /// Counts a visible record in.
  void Add(const std::vector<TFieldValue>& Record);
  /// Counts a record out; totals that cannot be undone exactly (an extreme removed, an
  /// integer sum out of range) become invalid.
  void Remove(const std::vector<TFieldValue>& Record) noexcept;
  TFieldValue Result() const;

 private:
  void AddFloat(double X) noexcept;
};

/// Passes the changes of the visible records to the aggregates in use.
class TAggregateObserver : public TRowObserver {
 public:
  explicit TAggregateObserver(const TCustomClientDataSet& DataSet) : FDataSet(DataSet) {}
  void RowShown(const std::vector<TFieldValue>& Values) override;
  void RowHidden(const std::vector<TFieldValue>& Values) noexcept override;
  void RowsReset() noexcept override;

 private:
  const TCustomClientDataSet& FDataSet;
};

}  // namespace nephora::internal
