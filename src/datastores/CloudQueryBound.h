#pragma once
// The bound on what one query of a data store holds in all. Each reply of a query is bounded
// by the component's MaxReplyBytes; the sum of its pages by the settings below, so that a
// service that keeps naming further pages (or answers one huge table) ends the query with an
// error instead of filling the memory. Every store that queries derives from TQueryBounds
// beside its component base, so all of them have the same settings, and counts each query
// through a TQueryBound.

#include <cstddef>
#include <cstdint>

namespace nephora {

/// The default of MaxQueryRows: 250 000 rows (records, events, objects) in one query.
inline constexpr std::int64_t kDefaultMaxQueryRows = 250000;
/// The default of MaxQueryBytes: 256 MiB of reply text in one query.
inline constexpr std::int64_t kDefaultMaxQueryBytes = std::int64_t{256} << 20;
/// Pages in a row that bring no row yet name a further page that a query follows; the next
/// such page ends it.
inline constexpr int kMaxEmptyQueryPages = 3;

/// The settings of a store's queries. Both are generous: a table of that size is read whole,
/// and a query that would pass either ends with an error that names the setting.
class TQueryBounds {
 public:
  /// The most rows one query holds in all, over every page it reads.
  std::int64_t MaxQueryRows = kDefaultMaxQueryRows;
  /// The most bytes of reply text one query reads in all, over every page.
  std::int64_t MaxQueryBytes = kDefaultMaxQueryBytes;
};

/// Counts the pages of one query against its store's TQueryBounds (copied when made). A
/// query takes each page through Take before it keeps the page's rows.
class TQueryBound {
 public:
  explicit TQueryBound(const TQueryBounds& Bounds);

  /// A page of Bytes reply text that brought Rows rows; More: it names a further page that
  /// the query will read. Raises EListingError (code kInvalidServerResponse), before the rows
  /// are kept, when the rows or bytes of the query would pass the bounds ("Query stopped: it
  /// would hold more than 250000 rows (MaxQueryRows)"), or when this is page
  /// kMaxEmptyQueryPages + 1 in a row without a row that names a further page. (The pager
  /// itself ends a query that would read more than its bound of pages.)
  void Take(std::int64_t Rows, std::size_t Bytes, bool More);

 private:
  TQueryBounds FBounds;
  std::int64_t FRows = 0;
  std::int64_t FBytes = 0;
  int FEmptyPages = 0;
};

}  // namespace nephora
