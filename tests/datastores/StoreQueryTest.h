#pragma once
// What the tests of every data store share about its queries: the rows of a query that one
// page takes past its limit, the replies that fail a listing of one request, and the half of a
// paging-suite traits type that reads a store's Query.

#include <cstdint>
#include <string>
#include <vector>

#include "datastores/CloudCustomDataStore.h"
#include "datastores/CloudQueryLimits.h"
#include "support/PagingConformance.h"

namespace nephora::test {

/// A query whose one page of three rows (and more than 100 bytes) passes a limit.
struct TQueryLimitCase {
  const char* Name;
  std::int64_t MaxRows;   // the store's MaxQueryRows
  std::int64_t MaxBytes;  // the store's MaxQueryBytes
  const char* Error;      // what the query's error names
};
inline const TQueryLimitCase kPagePastTheLimit[] = {
    {"rows", 2, kDefaultMaxQueryBytes, "more than 2 rows (MaxQueryRows)"},
    {"bytes", kDefaultMaxQueryRows, 100, "more than 100 bytes (MaxQueryBytes)"},
};

/// Sets the limits of Case on Store.
inline void SetQueryLimits(TQueryLimits& Store, const TQueryLimitCase& Case) {
  Store.SetMaxQueryRows(Case.MaxRows);
  Store.SetMaxQueryBytes(Case.MaxBytes);
}

/// A reply that fails a listing of one request.
struct TOneRequestFailure {
  const char* Name;
  FakeReply Reply;
};

/// The replies that fail a listing of one request whose whole reply is Whole: refused (500),
/// cut short (Whole, its connection closed part way), a 200 page that is not the listing (an
/// HTML page), and an empty JSON object.
inline std::vector<TOneRequestFailure> OneRequestFailures(const std::string& Whole) {
  FakeReply cut = FakeReply::Json(200, Whole);
  cut.CloseAfter = Whole.size() / 2;
  return {
      {"refused (500)", FakeReply::Json(500, R"({"error": "down"})")},
      {"cut short", cut},
      {"not a listing", FakeReply::Text(200, "<html><body>Maintenance</body></html>", "text/html")},
      {"an empty object", FakeReply::Json(200, "{}")},
  };
}

/// The paging suite's Held and List of a store's Query (an operation that answers a
/// Boolean): the entities' IDs, and the failure's LastErrorText.
struct StoreQueryPaging {
  static constexpr bool Boolean = true;
  static std::string Held(TCustomDataStore& Store) {
    std::string ids;
    for (const TDataStoreEntity* entity : *Store.Entities()) ids += entity->ID + ";";
    return ids;
  }
  static std::string List(TCustomDataStore& Store) {
    return FalseListingError(Store, Store.Query());
  }
};

}  // namespace nephora::test
