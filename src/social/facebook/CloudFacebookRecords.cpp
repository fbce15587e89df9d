/*
 * Reads Graph reply objects into the Facebook record classes. Each FromJSON copies text members
 * with GetJSONText or GetJSONPropCheck and parses dates only when their text is non-empty. Nested
 * objects are read into records the owner already holds. Embedded listings ("likes", "comments",
 * "to") go through ReadDataList, which checks every element before it clears and refills the
 * target list. The nested records and lists are made in the constructors and owned through
 * unique_ptr, so those accessors return live objects from construction on.
 */
#include "social/facebook/CloudFacebookRecords.h"

#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"

namespace nephora::facebook {

namespace {

// The base of the profile picture address that TFacebookProfile::FromJSON builds from the ID.
constexpr const char* kPictureHost = "http://graph.facebook.com/";

std::string PlainText(const TJSONObject* O, std::string_view Name) {
  return GetJSONText(O, Name);
}

// O's member Name as an object; nullptr when it is absent or of another type, so the readers below
// skip it.
const TJSONObject* MemberObject(const TJSONObject* O, std::string_view Name) {
  return dynamic_cast<const TJSONObject*>(TCloudBase::GetJSONValue(O, Name));
}

// Date members change only when the reply carries a non-empty text.
void ReadIsoDate(const std::string& Text, TDateTime& Field) {
  if (!Text.empty()) Field = IsoToDateTime(Text);
}

void ReadZonedIsoDate(const std::string& Text, TDateTime& Field) {
  // Feed items read their dates through this form, which passes false to IsoToDateTime; albums,
  // pictures, comments and profiles use ReadIsoDate.
  if (!Text.empty()) Field = IsoToDateTime(Text, false);
}

// The elements of the "data" array of the member Name, each read into a new record of List.
// The list is cleared only when the member exists. Every element is checked before the list
// changes: one that is no object raises EConvertError rather than add a blank record.
template <class List>
void ReadDataList(const TJSONObject* O, std::string_view Name, List& Into) {
  const TJSONValue* member = TCloudBase::GetJSONValue(O, Name);
  // With no such member, the list keeps its current items.
  if (member == nullptr) return;
  const auto* holder = dynamic_cast<const TJSONObject*>(member);
  const auto* data = dynamic_cast<const TJSONArray*>(TCloudBase::GetJSONValue(holder, "data"));
  const std::vector<const TJSONObject*> records =
      // A record reads without its component: the listing that reads it masks by value.
      ListingObjects(NoSecretsHeld(), data, "Facebook " + std::string(Name) + " list");
  // The list is cleared only after ListingObjects has returned, so a failing element leaves the
  // old items in place.
  Into.Clear();
  for (const TJSONObject* record : records) Into.Add()->FromJSON(record);
}

}  // namespace

// --- TFacebookObject -----------------------------------------------------------------------

void TFacebookObject::FromJSON(const TJSONObject* O) {
  ID = PlainText(O, "id");
  Name = PlainText(O, "name");
}

// --- TFacebookProfile ----------------------------------------------------------------------

TFacebookProfile::TFacebookProfile()
    : FLocation(std::make_unique<TFacebookObject>()),
      FSignificantOther(std::make_unique<TFacebookObject>()),
      FHomeTown(std::make_unique<TFacebookObject>()),
      FLikes(std::make_unique<TFacebookObjectList>()),
      FFeed(std::make_unique<TFeed>()),
      FAlbums(std::make_unique<TFacebookAlbumList>()) {}

TFacebookProfile::~TFacebookProfile() = default;

void TFacebookProfile::SetAlbums(std::unique_ptr<TFacebookAlbumList> Value) {
  if (Value) FAlbums = std::move(Value);
}

void TFacebookProfile::FromJSON(const TJSONObject* O) {
  FullName = GetJSONPropCheck(O, "name");
  LastName = GetJSONPropCheck(O, "last_name");
  const std::string gender = GetJSONPropCheck(O, "gender");
  // Only the exact texts "male" and "female" map to a gender; anything else, an absent member
  // included, gives fbUnknown.
  Gender = gender == "male" ? fbMale : gender == "female" ? fbFemale : fbUnknown;
  FirstName = GetJSONPropCheck(O, "first_name");
  Link = GetJSONPropCheck(O, "link");
  ID = GetJSONPropCheck(O, "id");
  Email = GetJSONPropCheck(O, "email");
  BirthDay = GetJSONPropCheck(O, "birthday");
  // Verified is true only for the text "true".
  Verified = GetJSONPropCheck(O, "verified") == "true";
  Locale = GetJSONPropCheck(O, "locale");
  // The number's own text, read with "." whatever the process's number format.
  if (!TryStrToFloat(GetJSONPropCheck(O, "timezone"), TimeZone, InvariantFormatSettings()))
    TimeZone = -1;
  ReadIsoDate(GetJSONPropCheck(O, "updated_time"), UpdatedTime);
  UserName = GetJSONPropCheck(O, "username");
  MiddleName = GetJSONPropCheck(O, "middle_name");
  if (!ID.empty()) ImageURL = kPictureHost + URLEncode(ID) + "/picture";
  // Each nested object is read only when it is present as an object; otherwise its earlier name
  // and ID stay.
  if (const TJSONObject* location = MemberObject(O, "location")) FLocation->FromJSON(location);
  RelationShip = GetJSONPropCheck(O, "relationship_status");
  if (const TJSONObject* other = MemberObject(O, "significant_other"))
    FSignificantOther->FromJSON(other);
  Website = GetJSONPropCheck(O, "website");
  if (const TJSONObject* home = MemberObject(O, "hometown")) FHomeTown->FromJSON(home);
}

void TFacebookProfile::Assign(const TPersistent* /*Source*/) {}

// --- TFacebookFeedItem ---------------------------------------------------------------------

TFacebookFeedItem::TFacebookFeedItem()
    : FUser(std::make_unique<TFacebookProfile>()),
      FLikes(std::make_unique<TFacebookProfileList>()),
      FToUsers(std::make_unique<TFacebookProfileList>()),
      FComments(std::make_unique<TFacebookCommentList>()) {}

TFacebookFeedItem::~TFacebookFeedItem() = default;

void TFacebookFeedItem::SetUser(const TFacebookProfile* Value) {
  FUser->Assign(Value);
}

void TFacebookFeedItem::FromJSON(const TJSONObject* O) {
  Text = PlainText(O, "message");
  ID = PlainText(O, "id");
  ImageURL = PlainText(O, "picture");
  Link = PlainText(O, "link");
  Summary = PlainText(O, "name");
  Caption = PlainText(O, "caption");
  Description = PlainText(O, "description");
  ReadZonedIsoDate(PlainText(O, "created_time"), CreatedTime);
  ReadZonedIsoDate(PlainText(O, "updated_time"), UpdatedTime);
  Story = PlainText(O, "story");
  ObjectID = PlainText(O, "object_id");
  // Each embedded listing refills its list only when the member is present. A non-object element
  // raises before that list is cleared, after the fields above have already been set.
  ReadDataList(O, "likes", *FLikes);
  ReadDataList(O, "comments", *FComments);
  ReadDataList(O, "to", *FToUsers);
  if (const TJSONObject* from = MemberObject(O, "from")) FUser->FromJSON(from);
}

void TFacebookFeedItem::Assign(const TPersistent* Source) {
  // Only Text and ID are copied; the other fields, the lists and the user stay as they were. Any
  // other source goes to TPersistent::Assign.
  if (const auto* src = dynamic_cast<const TFacebookFeedItem*>(Source)) {
    Text = src->Text;
    ID = src->ID;
    return;
  }
  TPersistent::Assign(Source);
}

// --- TFacebookAlbum ------------------------------------------------------------------------

TFacebookAlbum::TFacebookAlbum() : FPictures(std::make_unique<TFacebookPictureList>()) {}

TFacebookAlbum::~TFacebookAlbum() = default;

void TFacebookAlbum::FromJSON(const TJSONObject* O) {
  Title = PlainText(O, "name");
  ID = PlainText(O, "id");
  ReadIsoDate(GetJSONPropCheck(O, "created_time"), CreatedTime);
  Link = PlainText(O, "link");
  ReadIsoDate(GetJSONPropCheck(O, "updated_time"), UpdatedTime);
  CoverPhotoID = PlainText(O, "cover_photo");
  // cover_photo may be an ID text or an object; when the text read is empty and the member is an
  // object, its "id" is used instead.
  if (CoverPhotoID.empty())
    if (const TJSONObject* cover = MemberObject(O, "cover_photo"))
      CoverPhotoID = PlainText(cover, "id");
  Description = PlainText(O, "description");
}

// --- TFacebookPicture ----------------------------------------------------------------------

void TFacebookPicture::FromJSON(const TJSONObject* O) {
  Caption = GetJSONPropCheck(O, "name");
  ID = GetJSONPropCheck(O, "id");
  ReadIsoDate(GetJSONPropCheck(O, "created_time"), CreatedTime);
  ImageURL = GetJSONPropCheck(O, "source");
  Link = GetJSONPropCheck(O, "link");
}

// --- TFacebookComment ----------------------------------------------------------------------

TFacebookComment::TFacebookComment()
    : FUser(std::make_unique<TFacebookProfile>()),
      FLikes(std::make_unique<TFacebookProfileList>()) {}

TFacebookComment::~TFacebookComment() = default;

void TFacebookComment::FromJSON(const TJSONObject* O) {
  ID = PlainText(O, "id");
  ReadIsoDate(PlainText(O, "created_time"), CreatedTime);
  if (const TJSONObject* from = MemberObject(O, "from")) FUser->FromJSON(from);
  Text = PlainText(O, "message");
  // With user_likes absent, UserLikes keeps its value; when present, only a JSON true sets it, so
  // a string "true" or a number gives false.
  if (const TJSONValue* likes = TCloudBase::GetJSONValue(O, "user_likes")) {
    const auto* literal = dynamic_cast<const TJSONBool*>(likes);
    UserLikes = literal != nullptr && literal->AsBoolean();
  }
}

// --- TFacebookPage -------------------------------------------------------------------------

TFacebookPage::TFacebookPage()
    : FPermissions(std::make_unique<TStringList>()), FFeed(std::make_unique<TFeed>()) {}

TFacebookPage::~TFacebookPage() = default;

void TFacebookPage::FromJSON(const TJSONObject* O) {
  FID = GetJSONPropCheck(O, "id");
  FAccessToken = GetJSONPropCheck(O, "access_token");
  FSummary = GetJSONPropCheck(O, "name");
  FCategory = GetJSONPropCheck(O, "category");
  // Example: tasks ["MANAGE","CREATE_CONTENT"] serialize to that text; removing quotes and
  // brackets leaves MANAGE,CREATE_CONTENT, which SetCommaText splits into two lines. Absent tasks
  // leave Permissions as they were.
  if (const TJSONValue* tasks = TCloudBase::GetJSONValue(O, "tasks")) {
    std::string text = tasks->ToString();
    std::erase_if(text, [](char c) { return c == '"' || c == '[' || c == ']'; });
    FPermissions->SetCommaText(text);
  }
}

// --- TFacebookGroup ------------------------------------------------------------------------

TFacebookGroup::TFacebookGroup() : FFeed(std::make_unique<TFeed>()) {}

TFacebookGroup::~TFacebookGroup() = default;

void TFacebookGroup::FromJSON(const TJSONObject* O) {
  FID = GetJSONPropCheck(O, "id");
  FSummary = GetJSONPropCheck(O, "name");
  // An unmatched text keeps FPrivacy, which a new group starts at gpClosed.
  const std::string privacy = GetJSONPropCheck(O, "privacy");
  if (privacy == "CLOSED")
    FPrivacy = gpClosed;
  else if (privacy == "OPEN")
    FPrivacy = gpOpen;
  else if (privacy == "SECRET")
    FPrivacy = gpSecret;
}

// --- Items that copy nothing ---------------------------------------------------------------

void TFacebookProfileItem::Assign(const TPersistent* /*Source*/) {}
void TFacebookPageItem::Assign(const TPersistent* /*Source*/) {}
void TFacebookGroupItem::Assign(const TPersistent* /*Source*/) {}

}  // namespace nephora::facebook
