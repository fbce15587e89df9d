/*
 * Validates a store's three query limits and counts the pages of one query against a copy of them,
 * stopping the query with EListingError once a page would pass one.
 */
#include "datastores/CloudQueryLimits.h"

#include <string>

#include "core/rpc/CloudRpc.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

[[noreturn]] void RaiseQueryStopped(const std::string& Why) {
  throw EListingError("Query stopped: " + Why, kInvalidServerResponse);
}

// A limit of 0 or less would fail every query, an empty table's too.
void CheckQueryLimit(std::int64_t Value, const char* Name) {
  // For example, SetMaxEmptyQueryPages(0) raises "MaxEmptyQueryPages must be above 0, not 0", and
  // the setting keeps its old value.
  if (Value <= 0)
    throw EArgumentException(std::string(Name) + " must be above 0, not " + IntToStr(Value));
}

}  // namespace

void TQueryLimits::SetMaxQueryRows(std::int64_t Value) {
  CheckQueryLimit(Value, "MaxQueryRows");
  FMaxQueryRows = Value;
}

void TQueryLimits::SetMaxQueryBytes(std::int64_t Value) {
  CheckQueryLimit(Value, "MaxQueryBytes");
  FMaxQueryBytes = Value;
}

void TQueryLimits::SetMaxEmptyQueryPages(int Value) {
  CheckQueryLimit(Value, "MaxEmptyQueryPages");
  FMaxEmptyQueryPages = Value;
}

TQueryTally::TQueryTally(const TQueryLimits& Limits) : FLimits(Limits) {}

void TQueryTally::Take(std::int64_t Rows, std::size_t Bytes, bool More) {
  // This compares against the room left rather than adding first, so FRows + Rows is never formed
  // past the limit.
  if (Rows > FLimits.MaxQueryRows() - FRows)
    RaiseQueryStopped("it would hold more than " + IntToStr(FLimits.MaxQueryRows()) +
                      " rows (MaxQueryRows)");
  const auto bytes = static_cast<std::int64_t>(Bytes);
  if (bytes > FLimits.MaxQueryBytes() - FBytes)
    RaiseQueryStopped("it would read more than " + IntToStr(FLimits.MaxQueryBytes()) +
                      " bytes (MaxQueryBytes)");
  FRows += Rows;
  FBytes += bytes;
  // Any page with rows, or one naming no further page, resets the run. With the default of 500,
  // the 501st empty page in a row raises.
  FEmptyPages = Rows == 0 && More ? FEmptyPages + 1 : 0;
  if (FEmptyPages > FLimits.MaxEmptyQueryPages())
    RaiseQueryStopped(IntToStr(FEmptyPages) +
                      " pages in a row brought no row but named a further page "
                      "(MaxEmptyQueryPages)");
}

}  // namespace nephora
