/*
 * Tests the Flickr record classes: which members Assign copies for photos, sets and galleries, how
 * collection setters and deletion behave, and that the component owns its collections.
 * FillFlickrPhoto fills one photo under a prefix, with one size, one tag and one comment. After
 * each copy, a copied value shows the source's prefix and a kept value shows the target's. Access
 * writes members that the public classes expose only through getters.
 */
#include <gtest/gtest.h>

#include <string>

#include "social/flickr/CloudFlickr.h"
#include "social/flickr/CloudFlickrRecords_p.h"

namespace nephora::flickr {
namespace {

using Access = internal::TFlickrRecordAccess;

/// A photo with every member set, one size, one tag and one comment.
void FillFlickrPhoto(TFlickrPhoto& P, const std::string& Prefix) {
  // A nonzero Tag, so that a copy reading 0 shows Tag was not carried over.
  P.Tag = 7;
  // The prefix marks the source: with "a-" the ID becomes "a-id", so copied and kept values can be
  // told apart.
  Access::ID(P) = Prefix + "id";
  Access::Secret(P) = Prefix + "secret";
  Access::Owner(P) = Prefix + "owner";
  Access::Server(P) = Prefix + "server";
  P.Title = Prefix + "title";
  P.Description = Prefix + "description";
  // Nonzero coordinates, so that zeros after Assign show they were skipped.
  P.Latitude = 1.5;
  P.Longitude = -2.5;
  TFlickrSize* size = P.Sizes()->Add();
  Access::Width(*size) = 640;
  Access::Height(*size) = 480;
  Access::Size(*size) = "Medium";
  Access::URL(*size) = Prefix + "page";
  // DownloadURL is set here so the tests can show that Assign leaves it behind.
  Access::DownloadURL(*size) = Prefix + "file.jpg";
  TFlickrTag* tag = P.Tags()->Add();
  Access::Tag(*tag) = "t";
  Access::Author(*tag) = "author";
  Access::ID(*tag) = "tag-id";
  tag->Value = Prefix + "tag";
  TFlickrComment* comment = P.Comments()->Add();
  Access::Tag(*comment) = "c";
  Access::Author(*comment) = "author";
  Access::AuthorName(*comment) = "Ann";
  Access::ID(*comment) = "comment-id";
  // DateCreate is set so the tests can show that a copied comment arrives without it.
  Access::DateCreate(*comment) = "1400000000";
  comment->Value = Prefix + "comment";
}

TEST(FlickrRecords, PhotoAssignCopiesItsTableOnly) {
  TFlickrPhotos photos(nullptr);
  TFlickrPhoto* source = photos.Add();
  FillFlickrPhoto(*source, "a-");

  TFlickrPhoto* fresh = photos.Add();
  // fresh starts empty, so every member checked below either came from source or kept its default.
  fresh->Assign(source);
  EXPECT_EQ(fresh->ID(), "a-id");
  EXPECT_EQ(fresh->Owner(), "a-owner");
  EXPECT_EQ(fresh->Secret(), "a-secret");
  // Not copied: a copy has no title, description, server, place or tag.
  EXPECT_EQ(fresh->Tag, 0);
  EXPECT_EQ(fresh->Title, "");
  EXPECT_EQ(fresh->Description, "");
  EXPECT_EQ(fresh->Server(), "");
  EXPECT_EQ(fresh->Latitude, 0);
  EXPECT_EQ(fresh->Longitude, 0);
  // The sizes come without the image address, so a copy cannot be downloaded.
  ASSERT_EQ(fresh->Sizes()->Count(), 1);
  const TFlickrSize* size = fresh->Sizes()->Items(0);
  EXPECT_EQ(size->Width(), 640);
  EXPECT_EQ(size->Height(), 480);
  EXPECT_EQ(size->Size(), "Medium");
  EXPECT_EQ(size->URL(), "a-page");
  // Width, height, size name and page URL arrive, but the download address comes through empty.
  EXPECT_EQ(size->DownloadURL(), "");
  ASSERT_EQ(fresh->Tags()->Count(), 1);
  const TFlickrTag* tag = fresh->Tags()->Items(0);
  EXPECT_EQ(tag->Tag(), "t");
  EXPECT_EQ(tag->Author(), "author");
  EXPECT_EQ(tag->ID(), "tag-id");
  EXPECT_EQ(tag->Value, "a-tag");
  ASSERT_EQ(fresh->Comments()->Count(), 1);
  const TFlickrComment* comment = fresh->Comments()->Items(0);
  EXPECT_EQ(comment->Tag(), "c");
  EXPECT_EQ(comment->Author(), "author");
  EXPECT_EQ(comment->AuthorName(), "Ann");
  EXPECT_EQ(comment->ID(), "comment-id");
  EXPECT_EQ(comment->Value, "a-comment");
  // ID, author, name and value are copied, but DateCreate is not.
  EXPECT_EQ(comment->DateCreate(), "");

  // Into an existing record: what is not copied stays as it was.
  TFlickrPhoto* existing = photos.Add();
  FillFlickrPhoto(*existing, "b-");
  // 9 differs from the filled 7, so reading 9 afterwards shows Assign left Tag alone.
  existing->Tag = 9;
  existing->Assign(source);
  EXPECT_EQ(existing->ID(), "a-id");
  EXPECT_EQ(existing->Tag, 9);
  EXPECT_EQ(existing->Title, "b-title");
  EXPECT_EQ(existing->Description, "b-description");
  EXPECT_EQ(existing->Server(), "b-server");
  EXPECT_EQ(existing->Latitude, 1.5);
  // Both photos had one size, and the count stays 1 rather than 2, so the size list is replaced,
  // not appended to.
  EXPECT_EQ(existing->Sizes()->Count(), 1);
  // "a-page" replaces "b-page", and DownloadURL ends empty rather than "b-file.jpg", because the
  // replacing sizes carry no download address.
  EXPECT_EQ(existing->Sizes()->Items(0)->URL(), "a-page");
  EXPECT_EQ(existing->Sizes()->Items(0)->DownloadURL(), "");
}

TEST(FlickrRecords, SetAndGalleryAssignCopyTheirTables) {
  TFlickrSets sets(nullptr);
  TFlickrSet* set = sets.Add();
  // Tag 3 on the source against 0 on the copy shows that sets skip Tag too.
  set->Tag = 3;
  set->Title = "Title";
  set->Description = "Description";
  set->Primary = "77";
  Access::ID(*set) = "set-id";
  Access::Secret(*set) = "secret";
  Access::Server(*set) = "server";
  FillFlickrPhoto(*set->Photos()->Add(), "p-");
  set->Comments()->Add()->Value = "nice";
  TFlickrSet* setCopy = sets.Add();
  setCopy->Assign(set);
  EXPECT_EQ(setCopy->Tag, 0);
  EXPECT_EQ(setCopy->Title, "Title");
  EXPECT_EQ(setCopy->Description, "Description");
  EXPECT_EQ(setCopy->Primary, "77");
  EXPECT_EQ(setCopy->ID(), "set-id");
  EXPECT_EQ(setCopy->Secret(), "secret");
  EXPECT_EQ(setCopy->Server(), "server");
  ASSERT_EQ(setCopy->Photos()->Count(), 1);
  // A set's Assign copies its photos, while the gallery below does not.
  EXPECT_EQ(setCopy->Photos()->Items(0)->ID(), "p-id");
  ASSERT_EQ(setCopy->Comments()->Count(), 1);
  EXPECT_EQ(setCopy->Comments()->Items(0)->Value, "nice");

  TFlickrGalleries galleries(nullptr);
  TFlickrGallery* gallery = galleries.Add();
  gallery->Tag = 4;
  gallery->Title = "G";
  gallery->Description = "D";
  Access::ID(*gallery) = "g-id";
  Access::DateCreate(*gallery) = "1400000000";
  Access::URL(*gallery) = "https://www.flickr.com/g";
  Access::Owner(*gallery) = "owner";
  // One empty photo on the source, so the copy's count of 0 shows gallery photos are skipped.
  gallery->Photos()->Add();
  TFlickrGallery* galleryCopy = galleries.Add();
  galleryCopy->Assign(gallery);
  EXPECT_EQ(galleryCopy->Tag, 0);
  EXPECT_EQ(galleryCopy->Title, "G");
  EXPECT_EQ(galleryCopy->Description, "D");
  EXPECT_EQ(galleryCopy->ID(), "g-id");
  EXPECT_EQ(galleryCopy->DateCreate(), "1400000000");
  EXPECT_EQ(galleryCopy->URL(), "https://www.flickr.com/g");
  EXPECT_EQ(galleryCopy->Owner(), "owner");
  EXPECT_EQ(galleryCopy->Photos()->Count(), 0);  // photos are not copied
}

TEST(FlickrRecords, AssignFromAnotherClassChangesNothing) {
  TFlickrPhotos photos(nullptr);
  TFlickrPhoto* photo = photos.Add();
  FillFlickrPhoto(*photo, "a-");
  TFlickrSets sets(nullptr);
  TFlickrSet* set = sets.Add();
  set->Title = "kept";
  // Assign between a photo and a set is a no-op in both directions: the set keeps its Title, and
  // the photo keeps its ID and sizes.
  set->Assign(photo);
  EXPECT_EQ(set->Title, "kept");
  photo->Assign(set);
  EXPECT_EQ(photo->ID(), "a-id");
  EXPECT_EQ(photo->Sizes()->Count(), 1);
}

TEST(FlickrRecords, CollectionWritesKeepTheTargetObject) {
  TFlickrPhotos photos(nullptr);
  FillFlickrPhoto(*photos.Add(), "a-");
  TFlickrPhoto* target = photos.Add();
  target->Tags()->Add()->Value = "old1";
  target->Tags()->Add()->Value = "old2";
  // The collection pointers are kept so the test can show the setters write into these same
  // objects.
  TFlickrTags* const tags = target->Tags();
  TFlickrSizes* const sizes = target->Sizes();
  TFlickrComments* const comments = target->Comments();

  // The target's two old tags give way to copies of the source's one tag, so the count becomes 1.
  target->SetTags(photos.Items(0)->Tags());
  target->SetSizes(photos.Items(0)->Sizes());
  target->SetComments(photos.Items(0)->Comments());
  EXPECT_EQ(target->Tags(), tags);
  EXPECT_EQ(target->Sizes(), sizes);
  EXPECT_EQ(target->Comments(), comments);
  ASSERT_EQ(tags->Count(), 1);
  EXPECT_EQ(tags->Items(0)->Value, "a-tag");
  // Different item pointers show that the tags were copied rather than shared with the source
  // photo.
  EXPECT_NE(tags->Items(0), photos.Items(0)->Tags()->Items(0));  // copies, not shared
  EXPECT_EQ(sizes->Count(), 1);
  EXPECT_EQ(comments->Count(), 1);

  // Writing a slot copies the record into the item that is there.
  TFlickrPhoto* slot = photos.Items(1);
  // SetItems copies into the photo already in slot 1, so the slot pointer stays the same.
  photos.SetItems(1, photos.Items(0));
  EXPECT_EQ(photos.Items(1), slot);
  EXPECT_EQ(slot->ID(), "a-id");

  // Free integers of the collections are the application's.
  tags->Tag = 5;
  comments->Comment = 6;
  // A second SetTags must copy the items without touching the collections' own Tag and Comment
  // integers.
  target->SetTags(photos.Items(0)->Tags());
  EXPECT_EQ(tags->Tag, 5);
  EXPECT_EQ(comments->Comment, 6);
}

TEST(FlickrRecords, FreeingARecordRemovesItAndFreesWhatItHolds) {
  TFlickrPhotos photos(nullptr);
  FillFlickrPhoto(*photos.Add(), "a-");
  TFlickrPhoto* second = photos.Add();
  FillFlickrPhoto(*second, "b-");
  FillFlickrPhoto(*photos.Add(), "c-");
  delete second;  // AddressSanitizer reports the sizes, tags or comments if they leaked
  // Deleting the record unlinks it from its collection: 3 becomes 2, and the remaining order is a
  // then c.
  ASSERT_EQ(photos.Count(), 2);
  EXPECT_EQ(photos.Items(0)->ID(), "a-id");
  EXPECT_EQ(photos.Items(1)->ID(), "c-id");

  TFlickrSets sets(nullptr);
  TFlickrSet* set = sets.Add();
  FillFlickrPhoto(*set->Photos()->Add(), "s-");
  set->Comments()->Add();
  // Deleting a set also frees its photos and comments, and removes it from sets.
  delete set;
  EXPECT_EQ(sets.Count(), 0);
  // Insert(0) puts an empty photo in front of a and c, giving a count of 3.
  photos.Insert(0);
  EXPECT_EQ(photos.Items(0)->ID(), "");
  EXPECT_EQ(photos.Count(), 3);
}

TEST(FlickrRecords, TheComponentOwnsItsCollectionsAndTheirPhotoLists) {
  // Each collection reports the component as its Owner, including the photo lists of sets and
  // galleries.
  auto flickr = MakeComponent<TWexFlickr>();
  TFlickrPhotos* stream = flickr->PhotoStream();
  EXPECT_EQ(stream->Owner(), flickr.get());
  EXPECT_EQ(flickr->Sets()->Owner(), flickr.get());
  EXPECT_EQ(flickr->Galleries()->Owner(), flickr.get());
  // A set's or gallery's photos reach the component through their collection's owner.
  EXPECT_EQ(flickr->Sets()->Add()->Photos()->Owner(), flickr.get());
  EXPECT_EQ(flickr->Galleries()->Add()->Photos()->Owner(), flickr.get());
  // Insert wires up the owner of a set's photo list just as Add does.
  EXPECT_EQ(flickr->Sets()->Insert(0)->Photos()->Owner(), flickr.get());

  TFlickrPhotos other(nullptr);
  FillFlickrPhoto(*other.Add(), "x-");
  FillFlickrPhoto(*other.Add(), "y-");
  // SetPhotoStream copies other's two photos into the component's existing stream instead of
  // adopting other.
  flickr->SetPhotoStream(&other);
  EXPECT_EQ(flickr->PhotoStream(), stream);
  ASSERT_EQ(stream->Count(), 2);
  EXPECT_EQ(stream->Items(1)->ID(), "y-id");

  TFlickrSets sets(nullptr);
  sets.Add()->Title = "one";
  flickr->SetSets(&sets);
  ASSERT_EQ(flickr->Sets()->Count(), 1);
  EXPECT_EQ(flickr->Sets()->Items(0)->Title, "one");
  // Sets copied in through SetSets still reach the component through their photo lists.
  EXPECT_EQ(flickr->Sets()->Items(0)->Photos()->Owner(), flickr.get());
}

}  // namespace
}  // namespace nephora::flickr
