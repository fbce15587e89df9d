/*
 * Counts the pages of one query against fixed bounds copied when the counter is made, and stops
 * the query with EListingError once it would pass one.
 */
#include "datastores/CloudQueryBound.h"

#include <string>

#include "core/rpc/CloudRpc.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

[[noreturn]] void RaiseQueryStopped(const std::string& Why) {
  throw EListingError("Query stopped: " + Why, kInvalidServerResponse);
}

}  // namespace

TQueryBound::TQueryBound(const TQueryBounds& Bounds) : FBounds(Bounds) {}

void TQueryBound::Take(std::int64_t Rows, std::size_t Bytes, bool More) {
  // Each bound is checked against the room left, so the sum is never formed past it. With 249900
  // rows held, a page of 200 gives 200 > 100 and raises, leaving the counts as they were.
  if (Rows > FBounds.MaxQueryRows - FRows)
    RaiseQueryStopped("it would hold more than " + IntToStr(FBounds.MaxQueryRows) +
                      " rows (MaxQueryRows)");
  const auto bytes = static_cast<std::int64_t>(Bytes);
  if (bytes > FBounds.MaxQueryBytes - FBytes)
    RaiseQueryStopped("it would read more than " + IntToStr(FBounds.MaxQueryBytes) +
                      " bytes (MaxQueryBytes)");
  FRows += Rows;
  FBytes += bytes;
  FEmptyPages = Rows == 0 && More ? FEmptyPages + 1 : 0;
  if (FEmptyPages > kMaxEmptyQueryPages)
    RaiseQueryStopped(IntToStr(FEmptyPages) +
                      " pages in a row brought no row but named a further page");
}

}  // namespace nephora
