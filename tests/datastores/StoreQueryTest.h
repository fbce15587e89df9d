#pragma once
// What the tests of every data store share about its queries: the rows of a query that one
// page takes past its bound, and the half of a paging-suite traits type that reads a store's
// Query.

#include <cstdint>
#include <string>

#include "datastores/CloudCustomDataStore.h"
#include "datastores/CloudQueryBound.h"
#include "support/PagingConformance.h"

namespace nephora::test {

/// A query whose one page of three rows (and more than 100 bytes) passes a bound.
struct TQueryBoundCase {
  const char* Name;
  std::int64_t MaxRows;   // the store's MaxQueryRows
  std::int64_t MaxBytes;  // the store's MaxQueryBytes
  const char* Error;      // what the query's error names
};
inline const TQueryBoundCase kPagePastTheBound[] = {
    {"rows", 2, kDefaultMaxQueryBytes, "more than 2 rows (MaxQueryRows)"},
    {"bytes", kDefaultMaxQueryRows, 100, "more than 100 bytes (MaxQueryBytes)"},
};

/// Sets the bounds of Case on Store.
inline void SetQueryBounds(TQueryBounds& Store, const TQueryBoundCase& Case) {
  Store.MaxQueryRows = Case.MaxRows;
  Store.MaxQueryBytes = Case.MaxBytes;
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
