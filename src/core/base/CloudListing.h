#pragma once
// What a listing's caller chooses: how the listing fills its collection and how many pages it
// may read. The calls that fill are FillWhole and ReadPageWhole (core/rpc/CloudRpc.h) and
// TCloudBase::FilledWhole.

namespace nephora {

/// The default of TCloudBase::MaxListingPages.
inline constexpr int kMaxListingPages = 100000;

/// How a listing fills its collection.
enum TListingFill {
  /// The listing's items replace what the collection held.
  lfRefill,
  /// The listing's items follow what the collection held.
  lfAppend
};

}  // namespace nephora
