#pragma once
// The limits on what one query of a data store holds in all. Each reply of a query is bounded
// by the component's MaxReplyBytes; the sum of its pages by the settings below, so that a
// service that keeps naming further pages (or answers one huge table) ends the query with an
// error instead of filling the memory. Every store that queries derives from TQueryLimits
// beside its component base, so all of them have the same settings, and counts each query
// through a TQueryTally.

#include <cstddef>
#include <cstdint>

namespace nephora {

/// The default of MaxQueryRows: 250 000 rows (records, events, objects) in one query.
inline constexpr std::int64_t kDefaultMaxQueryRows = 250000;
/// The default of MaxQueryBytes: 256 MiB of reply text in one query.
inline constexpr std::int64_t kDefaultMaxQueryBytes = std::int64_t{256} << 20;
/// The default of MaxEmptyQueryPages: 500 pages in a row that bring no row yet name a
/// further page. A service may hand out many such pages while it scans a sparse table.
inline constexpr int kDefaultMaxEmptyQueryPages = 500;

/// The settings of a store's queries. All are generous: a table of that size is read whole,
/// and a query that would pass one ends with an error that names the setting. Each must be
/// above 0: setting one to 0 or less raises EArgumentException naming it, and the setting
/// stays as it was.
class TQueryLimits {
 public:
  /// The most rows one query holds in all, over every page it reads.
  std::int64_t MaxQueryRows() const noexcept { return FMaxQueryRows; }
  void SetMaxQueryRows(std::int64_t Value);
  /// The most bytes of reply text one query reads in all, over every page.
  std::int64_t MaxQueryBytes() const noexcept { return FMaxQueryBytes; }
  void SetMaxQueryBytes(std::int64_t Value);
  /// The most pages in a row that bring no row but name a further page which a query
  /// follows; the next such page ends it.
  int MaxEmptyQueryPages() const noexcept { return FMaxEmptyQueryPages; }
  void SetMaxEmptyQueryPages(int Value);

 private:
  std::int64_t FMaxQueryRows = kDefaultMaxQueryRows;
  std::int64_t FMaxQueryBytes = kDefaultMaxQueryBytes;
  int FMaxEmptyQueryPages = kDefaultMaxEmptyQueryPages;
};

/// What one query has read so far: its rows, its bytes and its empty pages in a row, counted
/// against its store's TQueryLimits (copied when made). A query takes each page through Take
/// before it keeps the page's rows.
class TQueryTally {
 public:
  explicit TQueryTally(const TQueryLimits& Limits);

  /// A page of Bytes reply text that brought Rows rows; More: it names a further page that
  /// the query will read. Raises EListingError (code kInvalidServerResponse), before the rows
  /// are kept, when the rows or bytes of the query would pass the limits ("Query stopped: it
  /// would hold more than 250000 rows (MaxQueryRows)"), or when this is the page after
  /// MaxEmptyQueryPages pages in a row without a row that name a further page. (The pager
  /// itself ends a query that would read more than MaxListingPages pages.)
  void Take(std::int64_t Rows, std::size_t Bytes, bool More);

 private:
  TQueryLimits FLimits;
  std::int64_t FRows = 0;
  std::int64_t FBytes = 0;
  int FEmptyPages = 0;
};

}  // namespace nephora
