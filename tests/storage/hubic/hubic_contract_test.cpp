// The Hubic storage against the storage contract that every storage service passes: the
// Swift credentials come from the account service, the objects from the container
// "default".

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "storage/hubic/CloudCustomHubic.h"
#include "storage/openstack/OpenStackTestKit.h"
#include "support/FakePresets.h"
#include "support/PagingConformance.h"
#include "support/StorageContract.h"
#include "support/WithTokens.h"

namespace nephora::hubic::contract {
namespace {

using nephora::test::FakeReply;
using nephora::test::FakeService;
using nephora::test::HubicPreset;

// Builds the path a request for object Name reaches on the fake Swift host: account, then
// container, then the URL-encoded name, so the scripted routes match what the storage sends; with
// an empty Name it yields the bare prefix that SentName strips.
std::string HubicObjectPath(const std::string& Name) {
  return std::string(HubicPreset::Account) + "/" + HubicPreset::Container + "/" + URLEncode(Name);
}

/// A standalone item naming the object Name.
bool WithNamedObject(const std::string& Name, const std::function<bool(THubicItem*)>& Use) {
  // The item lives on the stack and belongs to no drive, so it is valid only while Use runs and
  // the callback must not keep the pointer.
  THubicItem item;
  item.ID = Name;
  item.ItemType = ciFile;
  return Use(&item);
}

// The StorageContract suite drives the Hubic storage only through these hooks: sign in, list,
// download and delete by name, and script the fake for each operation.
struct HubicTraits {
  using Component = nephora::test::WithTokens<TWexCustomHubic>;
  // The suite's fake is the Swift host alone; the account host is the sign-in's own fake.
  static FakeService::Options Fake() { return FakeService::Options{{"storage.swift.test"}, true}; }
  static void SignIn(Component& Storage) {
    // The account fake is local, so it serves only during this call; TestTokens must fetch the
    // Swift credentials now, and later operations go to the endpoint taken from this reply.
    FakeService account{FakeService::Options{{kHubicApiHost}, true}};
    account.On("GET", HubicPreset::Credentials)
        .Reply(FakeReply::Json(200, std::string(R"({"endpoint": "https://storage.swift.test)") +
                                        HubicPreset::Account + R"(", "token": "st"})"));
    // Only an access token is set; the contract needs no refresh token.
    Storage.SetTokens("AT");
    EXPECT_TRUE(Storage.TestTokens());
  }

  static TCloudItems* List(Component& Storage) {
    // GetDriveInfo fills the drive that Drive then returns; the storage keeps ownership of it.
    Storage.GetDriveInfo();
    return Storage.Drive();
  }
  static bool DownloadNamed(Component& Storage, const std::string& Name,
                            const std::string& Target) {
    // Downloads by name without a listing, through a standalone item whose ID is the name.
    return WithNamedObject(Name, [&](THubicItem* item) { return Storage.Download(item, Target); });
  }
  static bool DeleteNamed(Component& Storage, const std::string& Name) {
    return WithNamedObject(Name, [&](THubicItem* item) { return Storage.Delete(item); });
  }

  static void ScriptListing(FakeService& Fake) {
    // The three-page exchange comes from a recorded file, and ListedNames must match the names it
    // holds, in order.
    Fake.Play(std::string(NEPHORA_TEST_DATA) + "/hubic/listing-three-pages.txt");
  }
  static std::vector<std::string> ListedNames() {
    // Multi-byte names check that encoding survives the listing.
    return {"Docs", "a.txt", "Z\xC3\xBCrich \xE2\x82\xAC.txt", "Fotos \xF0\x9F\x98\x80.jpg"};
  }
  static void ScriptCreateFolder(FakeService& Fake, const std::string& Name) {
    // A 201 with an empty body answers a folder's PUT.
    Fake.On("PUT", HubicObjectPath(Name)).Reply(FakeReply::Text(201, ""));
  }
  static void ScriptUpload(FakeService& Fake, const std::string& Name, std::size_t) {
    FakeReply reply = FakeReply::Text(201, "");
    // The upload's reply carries an Etag of 32 hex digits.
    reply.Headers.emplace_back("Etag", "0123456789abcdef0123456789abcdef");
    Fake.On("PUT", HubicObjectPath(Name)).Reply(std::move(reply));
  }
  static void ScriptDownload(FakeService& Fake, FakeReply Reply) {
    Fake.On("GET", HubicObjectPath("f \xE2\x82\xAC.bin")).Reply(std::move(Reply));
  }
  static void ScriptDelete(FakeService& Fake, const std::string& Name, bool Confirmed) {
    // Confirmed picks a 204 for a delete that took effect or a 404 for an object that is not
    // there.
    Fake.On("DELETE", HubicObjectPath(Name))
        .Reply(Confirmed ? FakeReply::Text(204, "") : FakeReply::Text(404, "Not Found"));
  }
  static std::string SentName(const nephora::test::RecordedRequest& Request) {
    // Strips the account and container prefix and decodes the rest, so a path ending in "/a%20b"
    // gives "a b".
    return URLDecode(Request.Path().substr(HubicObjectPath("").size()));
  }
};

// The container listing pages by marker, as every Swift container listing does.
struct HubicPagingTraits : openstack::test::ContainerPaging<HubicPagingTraits> {
  using Component = HubicTraits::Component;
  static FakeService::Options Fake() { return HubicTraits::Fake(); }
  static void SignIn(Component& Storage) { HubicTraits::SignIn(Storage); }
  // The listing path the paging kit starts from, with the format=json query.
  static std::string Listing() {
    return std::string(HubicPreset::Account) + "/" + HubicPreset::Container + "?format=json";
  }
  // Draws the drive's current tree as text so each page's result can be compared.
  static std::string Held(Component& Storage) { return openstack::test::DrawTree(Storage.Drive()); }
  static std::string List(Component& Storage) {
    // Returns what ListingError reports for one run of GetDriveInfo.
    return nephora::test::ListingError([&] { Storage.GetDriveInfo(); });
  }
};

}  // namespace
}  // namespace nephora::hubic::contract

namespace nephora::test {
// Instantiates the contract and the paging suites for Hubic.
NEPHORA_CONFORMANCE(Hubic, StorageContract, nephora::hubic::contract::HubicTraits);
NEPHORA_CONFORMANCE(Hubic, PagingConformance, nephora::hubic::contract::HubicPagingTraits);
}  // namespace nephora::test
