// The Google Photos records (reading media items and albums, copies) and the component on
// the Google account base: defaults, scopes and the loopback sign-in suite.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pim/OutlookJsonObject.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "social/googlephotos/CloudGooglePhotos.h"
#include "support/GoogleSignIn.h"
#include "support/SignInConformance.h"

namespace nephora::googlephotos {
namespace {

// The id arrives as the number 12 and reads as the text "12"; the width is a string and the height
// a number, and both are read.
TEST(GooglePhotosRecords, APhotoReadsItsMediaItem) {
  TGooglePhotosPhotos photos;
  TGooglePhotosPhoto* photo = photos.Add();
  photo->FromJSON(test::JsonObjectOf(R"({"id": 12, "description": "Beach", "baseUrl": "https://b",
      "filename": "IMG.JPG", "mimeType": "image/jpeg", "mediaMetadata": {
      "creationTime": "2019-12-31T23:59:58Z", "width": "4032", "height": 3024}})")
                      .get());
  EXPECT_EQ(photo->ID, "12");
  EXPECT_EQ(photo->Summary, "Beach");
  EXPECT_EQ(photo->ImageURL, "https://b");
  EXPECT_EQ(photo->FileName, "IMG.JPG");
  EXPECT_EQ(photo->MimeType, "image/jpeg");
  EXPECT_EQ(photo->Created, EncodeDateTime(2019, 12, 31, 23, 59, 58, 0));
  EXPECT_EQ(photo->Width, 4032);
  EXPECT_EQ(photo->Height, 3024);
  // A photo with a summary shows it as its display name.
  EXPECT_EQ(photo->GetDisplayName(), "Beach");

  // Without metadata the date and the size stay; absent texts empty the others.
  photo->FromJSON(test::JsonObjectOf(R"({"id": "n"})").get());
  EXPECT_EQ(photo->Summary, "");
  EXPECT_EQ(photo->Width, 4032);
  // With no summary the display name falls back to Item and the photo's index in its list, 0.
  EXPECT_EQ(photo->GetDisplayName(), "Item 0");
  // An empty width leaves it alone; one that is no number is refused.
  photo->FromJSON(test::JsonObjectOf(R"({"mediaMetadata": {"width": "", "height": "10"}})").get());
  EXPECT_EQ(photo->Width, 4032);
  EXPECT_EQ(photo->Height, 10);
  EXPECT_THROW(photo->FromJSON(test::JsonObjectOf(R"({"mediaMetadata": {"width": "wide"}})").get()),
               EConvertError);
}

// The source is deleted after Assign, so every check below also shows the copy holds its own
// photos and not the source's.
TEST(GooglePhotosRecords, CopiesAreDeepAndLeaveTheAlbumIDBehind) {
  TGooglePhotosAlbums albums(nullptr);
  TGooglePhotosAlbum* source = albums.Add();
  source->FromJSON(test::JsonObjectOf(R"({"id": "A", "title": "T", "coverPhotoBaseUrl": "c",
      "productUrl": "u", "mediaItemsCount": 2})")
                       .get());
  TGooglePhotosPhoto* photo = source->Photos()->Add();
  photo->ID = "P";
  photo->AlbumID = "mine";
  photo->Width = 5;

  TGooglePhotosAlbum* copy = albums.Add();
  copy->Assign(source);
  albums.Delete(0);  // the copy owns what it holds
  EXPECT_EQ(copy->ID, "A");
  EXPECT_EQ(copy->Title, "T");
  EXPECT_EQ(copy->ImageURL, "c");
  EXPECT_EQ(copy->URL, "u");
  EXPECT_EQ(copy->ItemsCount, 2);
  // The display name is Item 0 even though the title is T: for an album it comes from its place in
  // the list, which is 0 once the source is deleted.
  EXPECT_EQ(copy->GetDisplayName(), "Item 0");
  ASSERT_EQ(copy->Photos()->Count(), 1);
  EXPECT_EQ(copy->Photos()->Items(0)->ID, "P");
  EXPECT_EQ(copy->Photos()->Items(0)->Width, 5);
  // The copied photo's AlbumID is emptied, not carried over.
  EXPECT_EQ(copy->Photos()->Items(0)->AlbumID, "");
  EXPECT_EQ(copy->Photos()->Owner(), copy);
}

// The component's albums are owned by the component, while its search results have no owner.
TEST(GooglePhotosComponent, DefaultsAndTheConsentAddressScopes) {
  auto photos = MakeComponent<TWexGooglePhotos>();
  EXPECT_EQ(photos->Version(), "1.0.0.1");
  EXPECT_EQ(photos->App()->Service, "Google Photos");
  EXPECT_EQ(photos->App()->CallBackPort, 8888);
  EXPECT_TRUE(photos->ExternalBrowser);
  EXPECT_EQ(photos->Albums()->Owner(), photos.get());
  EXPECT_EQ(photos->SearchResults()->Owner(), nullptr);
  const std::string url = photos->AuthorizationURL();
  // The consent address asks for the profile, email, send-mail and photo library scopes,
  // URL-encoded and joined by +, in that order.
  EXPECT_NE(url.find("?scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.profile+"
                     "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.email+"
                     "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fgmail.send+"
                     "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fphotoslibrary&"),
            std::string::npos)
      << url;
}

}  // namespace
}  // namespace nephora::googlephotos

namespace nephora::test {
using GooglePhotosSignIn = GoogleSignInTraits<googlephotos::TWexGooglePhotos>;
// The shared loopback sign-in suite is run against the component.
NEPHORA_CONFORMANCE(GooglePhotos, SignInConformance, GooglePhotosSignIn);
}  // namespace nephora::test
