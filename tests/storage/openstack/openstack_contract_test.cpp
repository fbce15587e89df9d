// The Swift storage against the storage contract that every storage service passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OpenStackTestKit.h"
#include "core/convert/CloudEncoders.h"
#include "support/FakePresets.h"
#include "support/PagingConformance.h"
#include "support/StorageContract.h"

namespace nephora::openstack::test {
namespace {

using nephora::test::FakeReply;
using nephora::test::FakeService;
using nephora::test::OpenStackPreset;

// Builds the address a request for Name reaches on the fake: account, container, then the
// percent-encoded name. With an empty Name it gives the bare prefix that SentName strips.
std::string ContractPath(const std::string& Name) {
  return std::string(OpenStackPreset::Account) + "/" + OpenStackPreset::Container + "/" +
         URLEncode(Name);
}

// The storage contract's hooks for Swift. Each Script method registers on the fake the one reply
// an operation expects, at the exact address ContractPath gives for its object.
struct OpenStackTraits {
  using Component = TTestOpenStack;
  static FakeService::Options Fake() { return OpenStackPreset::Options(); }
  static void SignIn(Component& Storage) {
    Storage.Endpoint = std::string("https://storage.swift.test") + OpenStackPreset::Account;
    Storage.Token = "tok";
    Storage.Container = OpenStackPreset::Container;
    Storage.TestTokens();  // an upload uses the endpoint an earlier call fetched
  }

  // Fills the drive from the container listing, then returns the root collection that was filled.
  static TCloudItems* List(Component& Storage) {
    Storage.GetDriveInfo();
    return Storage.Drive();
  }
  static bool DownloadNamed(Component& Storage, const std::string& Name,
                            const std::string& Target) {
    // The item carries only the name as its ID, so Download addresses the object by name without
    // any listing first.
    TNamedObject object(Name);
    return Storage.Download(object.get(), Target);
  }
  static bool DeleteNamed(Component& Storage, const std::string& Name) {
    TNamedObject object(Name);
    return Storage.Delete(object.get());
  }

  static void ScriptListing(FakeService& Fake) {
    // The recorded script decides what the listing holds; ListedNames must name exactly what it
    // lists.
    Fake.Play(OpenStackPreset::Script("listing-three-pages.txt"));
  }
  static std::vector<std::string> ListedNames() {
    return {"Docs", "a.txt", "Z\xC3\xBCrich \xE2\x82\xAC.txt", "Fotos \xF0\x9F\x98\x80.jpg"};
  }
  static void ScriptCreateFolder(FakeService& Fake, const std::string& Name) {
    // A folder is a PUT at its own name, answered 201 as the storage requires.
    Fake.On("PUT", ContractPath(Name)).Reply(FakeReply::Text(201, ""));
  }
  static void ScriptUpload(FakeService& Fake, const std::string& Name, std::size_t) {
    FakeReply reply = FakeReply::Text(201, "");
    // An upload yields an item only when the reply carries a header spelled exactly "Etag", so the
    // scripted reply gets one.
    reply.Headers.emplace_back("Etag", "0123456789abcdef0123456789abcdef");
    Fake.On("PUT", ContractPath(Name)).Reply(std::move(reply));
  }
  static void ScriptDownload(FakeService& Fake, FakeReply Reply) {
    // The object name is fixed here, so the contract must download under this very name.
    Fake.On("GET", ContractPath("f \xE2\x82\xAC.bin")).Reply(std::move(Reply));
  }
  static void ScriptDelete(FakeService& Fake, const std::string& Name, bool Confirmed) {
    // Delete counts as confirmed only on 204, so an unconfirmed delete is answered 404.
    Fake.On("DELETE", ContractPath(Name))
        .Reply(Confirmed ? FakeReply::Text(204, "") : FakeReply::Text(404, "Not Found"));
  }
  // Every operation names its object in the address, after the container.
  static std::string SentName(const nephora::test::RecordedRequest& Request) {
    // Drops the account and container prefix, then decodes what is left; for example
    // "<prefix>a%20b" gives "a b".
    return URLDecode(Request.Path().substr(ContractPath("").size()));
  }
};

// The container listing pages by marker: the last name of a page.
struct OpenStackPagingTraits : ContainerPaging<OpenStackPagingTraits> {
  using Component = TTestOpenStack;
  static FakeService::Options Fake() { return OpenStackPreset::Options(); }
  static void SignIn(Component& Storage) { OpenStackTraits::SignIn(Storage); }
  // Pages of the container listing follow this target with "&marker=" and the last name of the
  // page before.
  static std::string Listing() {
    return std::string(OpenStackPreset::Account) + "/docs?format=json";
  }
  static std::string Held(Component& Storage) { return DrawTree(Storage.Drive()); }
  static std::string List(Component& Storage) {
    // The paging suite compares outcomes as text, so the listing call is wrapped in ListingError
    // to turn a raised error into its string.
    return nephora::test::ListingError([&] { Storage.GetDriveInfo(); });
  }
};

}  // namespace
}  // namespace nephora::openstack::test

namespace nephora::test {
// Runs the shared paging suite, which relies on ContainerPaging's marker scripting, against the
// Swift storage under the name OpenStack.
NEPHORA_CONFORMANCE(OpenStack, PagingConformance,
                               nephora::openstack::test::OpenStackPagingTraits);
NEPHORA_CONFORMANCE(OpenStack, StorageContract,
                               nephora::openstack::test::OpenStackTraits);
}  // namespace nephora::test
