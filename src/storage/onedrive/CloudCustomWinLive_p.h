#pragma once
// The OneDrive item reader, reachable for tests and fuzzing. Not part of the public API.

namespace nephora {
class TCloudItem;
class TJSONObject;
}  // namespace nephora

namespace nephora::onedrive::internal {

/// Fills Item from one element of a listing's "value" array (a file or a folder).
void ReadEntry(const TJSONObject* O, TCloudItem* Item);

}  // namespace nephora::onedrive::internal
