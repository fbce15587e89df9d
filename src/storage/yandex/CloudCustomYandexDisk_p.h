#pragma once
// The Yandex Disk item reader, reachable for tests and fuzzing. Not part of the public API.

namespace nephora {
class TCloudItem;
class TJSONObject;
}  // namespace nephora

namespace nephora::yandex::internal {

/// Fills Item from one resource of a listing's "_embedded"."items" array.
void ReadResource(const TJSONObject* O, TCloudItem* Item);

}  // namespace nephora::yandex::internal
