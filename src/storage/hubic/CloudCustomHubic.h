#pragma once
// The Hubic storage: an OAuth 2.0 account whose files live in the OpenStack Swift container
// "default". The account's credentials service supplies the Swift address and token; the
// links service makes public links. No sign-in here (see CloudHubic.h).

#include <cstdint>
#include <memory>
#include <string>

#include "storage/openstack/CloudCustomOpenStack.h"

namespace nephora {
class TRpcClient;
}  // namespace nephora

namespace nephora::hubic {

/// The host of the Hubic API, its token and its consent endpoints.
inline constexpr const char* kHubicApiHost = "api.hubic.com";

/// The service's error rule, used by every request of the account API: a reply is an error
/// unless its status is 2xx and it is a JSON object.
bool IsHubicError(const TRpcReply& Reply);

/// One object of the container; Share asks the links service for a new link on every read.
class THubicItem : public openstack::TOpenStackItem {
 public:
  std::string ClassName() const override { return "THubicItem"; }

 protected:
  /// A read-only link valid for 30 days ("indirectUrl" of the reply); empty when the item is
  /// in no Hubic storage or the service answers no link.
  std::string GetShare() override;
};

/// A collection of THubicItem; its sub-folder collections are THubicItems too.
class THubicItems : public TCloudItemsOf<THubicItems, THubicItem, openstack::TOpenStackItems> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
  std::string ClassName() const override { return "THubicItems"; }
};

/// The Hubic storage logic. The Swift address and token are fetched when missing and kept
/// only in memory (not with the tokens); RefreshAccess clears them. Caller's thread only.
class TWexCustomHubic : public openstack::TWexCustomOpenStack {
 public:
  using TWexCustomOpenStack::TWexCustomOpenStack;
  std::string ClassName() const override { return "TWexCustomHubic"; }

  /// Drive as THubicItems.
  THubicItems* HubicDrive() const noexcept;

  /// GetEndPoint.
  bool TestTokens() override;
  /// A new access token from the refresh token, the client authenticated with HTTP Basic
  /// (App.Key, App.Secret). Clears the access token and the Swift address and token first;
  /// the refresh token stays. False without a refresh token (nothing sent, nothing cleared)
  /// or when no access token came. No event fires and nothing is saved.
  bool RefreshAccess() override;
  std::unique_ptr<TCloudItems> CreateCloudItems() override;
  std::unique_ptr<TCloudItems> CreateCloudItemsFolder(TCloudItem* AFolder) override;

 protected:
  void AfterConstruction() override;
  std::uint32_t GetVersionNr() const override;
  /// Fetches the Swift address and token from "account/credentials" when either is
  /// missing; true when both are set. False without an access token (nothing sent).
  bool GetEndPoint() override;

 private:
  friend class THubicItem;
  /// The public link of Item from "account/links".
  std::string RequestLink(const THubicItem& Item);
  /// The service's request layer: its error rule, the API base address, the bearer token
  /// and "Accept: application/json".
  TRpcClient Rpc();
};

}  // namespace nephora::hubic
