// Names beyond ASCII travel from a listing to a download and a delete of the listed item:
// raw UTF-8 in the reply, \u escapes (surrogate pairs outside the basic plane) in the
// Dropbox-API-Arg header, proper JSON in request bodies.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/system/Files.h"
#include "platform/markup/Json.h"
#include "storage/dropbox/CloudCustomDropBox.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::dropbox {
namespace {

using test::FakeReply;
using test::FakeService;

using TTokenDropBox = test::WithTokens<TWexCustomDropBox>;

std::string JsonValue(const std::string& Json, const std::string& Name) {
  auto v = ParseJSONValue(Json);
  auto* o = dynamic_cast<TJSONObject*>(v.get());
  return o != nullptr && o->GetValue(Name) != nullptr ? o->GetValue(Name)->Value() : "<absent>";
}

TEST(DropBoxNames, NonAsciiNamesRoundTripThroughListingDownloadAndDelete) {
  // "Fotos 😀 Zürich.txt": U+1F600 is a surrogate pair in the header escape.
  const std::string name = "Fotos \xF0\x9F\x98\x80 Z\xC3\xBCrich.txt";
  const std::string path = "/\xC3\x84rger/" + name;
  const std::string escaped = "/\\u00C4rger/Fotos \\uD83D\\uDE00 Z\\u00FCrich.txt";

  FakeService fake(test::DropBoxPreset::Options());
  fake.On("POST", "/2/files/list_folder")
      .Reply(FakeReply::Json(200, "{\"entries\": [{\".tag\": \"file\", \"name\": \"" + name +
                                      "\", \"path_display\": \"" + path +
                                      "\", \"id\": \"id:1\", \"size\": 7}], \"cursor\": \"c\", "
                                      "\"has_more\": false}"));
  fake.On("POST", "/2/files/download").Reply(FakeReply::Text(200, "content"));
  fake.On("POST", "/2/files/delete")
      .Reply(FakeReply::Json(200, "{\"metadata\": {\"path_display\": \"" + path + "\"}}"));

  auto box = MakeComponent<TTokenDropBox>();
  box->SetTokens("tok");
  TDropBoxItem* folder = box->DDrive()->Add();
  folder->FileName = "\xC3\x84rger";
  folder->Path = "/\xC3\x84rger";
  folder->ItemType = ciFolder;

  TCloudItems* listed = box->GetFolderList(folder);
  ASSERT_NE(listed, nullptr);
  ASSERT_EQ(listed->Count(), 1);
  TCloudItem* item = listed->Items(0);
  EXPECT_EQ(item->FileName, name);
  EXPECT_EQ(JsonValue(fake.Request(0).Body, "path"), "/\xC3\x84rger");

  test::TempFolder dir("nephora-dropbox-names");
  const std::string target = dir.Path(name);
  ASSERT_TRUE(box->Download(item, target));
  EXPECT_EQ(ReadFileBytes(target), "content");
  EXPECT_EQ(fake.Request(1).Header("Dropbox-API-Arg"), "{\"path\": \"" + escaped + "\"}");
  EXPECT_EQ(JsonValue(fake.Request(1).Header("Dropbox-API-Arg"), "path"), path);

  EXPECT_TRUE(box->Delete(item));
  EXPECT_EQ(JsonValue(fake.Request(2).Body, "path"), path);
}

}  // namespace
}  // namespace nephora::dropbox
