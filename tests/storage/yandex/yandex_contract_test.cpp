// Yandex Disk against the storage contract that every storage service passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/convert/CloudEncoders.h"
#include "storage/yandex/CloudCustomYandexDisk.h"
#include "support/FakePresets.h"
#include "support/SignInTest.h"
#include "support/StorageContract.h"
#include "support/WithTokens.h"

namespace nephora::yandex {
namespace {

using test::FakeReply;
using test::FakeService;
using test::YandexPreset;

// Yandex Disk addresses resources by path: the contract's names become items under the root.
TYandexDiskItem* RootItem(TWexCustomYandexDisk& Disk, const std::string& Name) {
  // The item joins the YandexDisk() root collection. Its Path carries the "disk:/" prefix, so Name
  // "a.txt" gives "disk:/a.txt", the value SentName later reads back from the request's path
  // parameter.
  auto* item = static_cast<TYandexDiskItem*>(Disk.YandexDisk()->Add());
  item->FileName = Name;
  item->Path = "disk:/" + Name;
  item->ItemType = ciFile;
  return item;
}

// Builds the link object the API answers with, whose "href" the component follows next; Url is
// inserted unescaped, so it must hold no quote.
std::string Href(const std::string& Url) {
  return "{\"href\": \"" + Url + "\", \"method\": \"GET\", \"templated\": false}";
}

// Plugs Yandex Disk into the StorageContract suite: each Script method queues the fake replies for
// one operation, and the rest map the contract's plain names onto root items.
struct YandexTraits {
  using Component = test::WithTokens<TWexCustomYandexDisk>;
  static FakeService::Options Fake() { return YandexPreset::Options(); }
  // Signing in only sets the access token "tok"; no request is made.
  static void SignIn(Component& Disk) { Disk.SetTokens("tok"); }

  static void ScriptListing(FakeService& Fake) {
    Fake.Play(YandexPreset::Script("listing-root.txt"));
  }
  // The names the scripted root listing is expected to yield.
  static std::vector<std::string> ListedNames() {
    return {"Docs", "Z\xC3\xBCrich \xE2\x82\xAC.txt"};
  }
  static void ScriptCreateFolder(FakeService& Fake, const std::string& Name) {
    // Folder creation answers 201 with a link to the new resource, its name URL-encoded into the
    // path parameter.
    Fake.On("PUT", YandexPreset::Resources)
        .Reply(FakeReply::Json(
            201, Href("https://cloud-api.yandex.net/v1/disk/resources?path=" + URLEncode(Name))));
  }
  static void ScriptUpload(FakeService& Fake, const std::string& Name, std::size_t Size) {
    // An upload takes three requests: the upload link, the PUT of the bytes to the transfer host,
    // and a metadata read whose "size" lets the contract compare Size.
    Fake.On("GET", YandexPreset::Upload)
        .Reply(FakeReply::Json(200, Href("https://transfer.yandex.test/up/1")));
    Fake.On("PUT", "/up/1").Reply(FakeReply::Text(201, ""));
    Fake.On("GET", YandexPreset::Resources)
        .Reply(FakeReply::Json(
            200, "{\"name\": \"" + Name + "\", \"path\": \"disk:/" + Name +
                     "\", \"type\": \"file\", \"size\": " + std::to_string(Size) + "}"));
  }
  // In both upload and download the request carrying the file's bytes comes second, after the link
  // request at index 0.
  static std::size_t ContentRequest() { return 1; }
  static void ScriptDownload(FakeService& Fake, FakeReply Reply) {
    // A download first asks for a link, then fetches /dl/1, where the contract's Reply (content or
    // failure) is played.
    Fake.On("GET", YandexPreset::Download)
        .Reply(FakeReply::Json(200, Href("https://transfer.yandex.test/dl/1")));
    Fake.On("GET", "/dl/1").Reply(std::move(Reply));
  }
  static void ScriptDelete(FakeService& Fake, const std::string&, bool Confirmed) {
    // Confirmed picks between 204 for a deleted resource and a 404 error object; the name is not
    // needed to script it.
    Fake.On("DELETE", YandexPreset::Resources)
        .Reply(Confirmed ? FakeReply::Text(204, "")
                         : FakeReply::Json(404, "{\"error\": \"DiskNotFoundError\"}"));
  }
  // Every API request names the resource in its "path" parameter.
  static std::string SentName(const test::RecordedRequest& Request) {
    // Example: "disk:/Docs/a b.txt" gives "a b.txt". A path without '/' gives the whole string,
    // since rfind returns npos and npos + 1 wraps to 0.
    const std::string path = URLDecode(test::QueryValue(Request.Target, "path"));
    return path.substr(path.rfind('/') + 1);
  }
  static bool DownloadNamed(Component& Disk, const std::string& Name, const std::string& Target) {
    // Download and Delete act on items, so a fresh root item is made for the name on each call.
    return Disk.Download(RootItem(Disk, Name), Target);
  }
  static bool DeleteNamed(Component& Disk, const std::string& Name) {
    return Disk.Delete(RootItem(Disk, Name));
  }
};

}  // namespace
}  // namespace nephora::yandex

namespace nephora::test {
// Instantiates the shared StorageContract tests under the name Yandex with these traits.
NEPHORA_CONFORMANCE(Yandex, StorageContract, nephora::yandex::YandexTraits);
}  // namespace nephora::test
