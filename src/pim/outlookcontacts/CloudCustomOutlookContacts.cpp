/*
 * Implements the Outlook contacts component: it reads one page of contacts into Items, creates,
 * changes and deletes contacts, and fetches and sends contact photos. Each write sends the JSON
 * that GetItemData builds from a contact record, then reads the service's reply back into that
 * record through FromJSON. Items is created in AfterConstruction with the component as owner, and
 * that is how a contact in the list reaches DownloadContactImage and UploadContactImage. A photo
 * download first asks for the photo's description, then fetches its bytes, names the file from the
 * contact ID and the picture format, and writes the file in the current folder.
 */
#include "pim/outlookcontacts/CloudCustomOutlookContacts.h"

#include <string_view>
#include <vector>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "pim/outlookcontacts/CloudCustomOutlookContacts_p.h"
#include "platform/markup/Json.h"
#include "platform/system/Files.h"

namespace nephora::outlookcontacts {

namespace {

constexpr const char* kContactsDevURL =
    "https://msdn.microsoft.com/office/office365/api/contacts-rest-operations";
// The contact body as the service's samples write it: "{" and a line break, then the
// members on one line, each after the first following "  ,".
constexpr TJSONLayout kContactInnerLayout{"{", "}", "", "  ,", ":", "{}", ","};
// The outer layout, which GetItemData passes to Text, differs from kContactInnerLayout only by the
// line break after its opening brace.
constexpr TJSONLayout kContactLayout{"{\r\n", "}", "", "  ,", ":", "{}", ",", &kContactInnerLayout};

// Writes all five members every time, empty ones included. Country goes out as CountryOrRegion,
// the same name ReadContactAddress reads it back from.
TJSONBody ContactAddressBody(const TOutlookContactAddress& Address) {
  return TJSONBody()
      .Add("Street", Address.Street)
      .Add("City", Address.City)
      .Add("State", Address.State)
      .Add("CountryOrRegion", Address.Country)
      .Add("PostalCode", Address.PostalCode);
}

// The key of an OData address in single quotes: a quote inside it is doubled.
std::string ODataQuotedKey(const std::string& Key) {
  std::string quoted;
  for (const char c : Key) {
    // Example: a'b becomes a''b, so the quote cannot end the key inside me/contacts('...').
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted;
}

}  // namespace

namespace internal {

TPictureFormat OutlookPictureFormat(std::string_view Bytes) {
  // Fewer than 44 bytes never reach PictureFormatOf, so a short or empty download gives pfNone and
  // therefore no extension.
  return Bytes.size() < 44 ? pfNone : PictureFormatOf(Bytes);
}

std::string OutlookPictureExtension(TPictureFormat Format) {
  static constexpr const char* extensions[] = {".BMP", ".GIF",  ".JPG", ".PNG",
                                               ".ICO", ".TIFF", ".WMF", ""};
  // The enum value indexes this table directly, so the table's order must match TPictureFormat,
  // with pfNone at the last, empty entry; any value past pfNone also answers empty.
  return Format <= pfNone ? extensions[Format] : "";
}

std::string ContactImageBaseName(std::string_view ContactID) {
  // A whole "." becomes "_" and a whole ".." becomes "__". A longer name keeps its dots, because
  // it cannot name the folder or its parent.
  if (ContactID == "." || ContactID == "..") return std::string(ContactID.size(), '_');
  std::string name(ContactID);
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Example: "a/b\c" becomes "a_b_c". Bytes at 0x80 and above, such as the parts of UTF-8
    // characters, are kept.
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
  }
  return name;
}

}  // namespace internal

TWexCustomOutlookContacts::~TWexCustomOutlookContacts() = default;

void TWexCustomOutlookContacts::AfterConstruction() {
  TCloudOutlookWin::AfterConstruction();
  // Created after the base setup, with this component as owner. Image and UploadImage on a contact
  // find the component through that owner.
  FItems = std::make_unique<TOutlookContactItems>(this);
  Scopes()->Add(OutlookScope("contacts.readwrite"));
  // offline_access is the OAuth scope under which refresh tokens are issued, and the account
  // base's token refresh depends on those tokens.
  Scopes()->Add("offline_access");
  App()->DevURL = kContactsDevURL;
  App()->Service = "Microsoft Outlook Contacts";
}

void TWexCustomOutlookContacts::SetItems(const TOutlookContactItems* Value) {
  // Copies Value's records into the owned list. The FItems object itself stays the same, so
  // pointers to it remain valid.
  FItems->Assign(Value);
}

void TWexCustomOutlookContacts::GetContacts(int PageSize, int PageIndex) {
  // Each contact object on the page becomes a new item filled by FromJSON. With PageSize 25 and
  // PageIndex 2, the query skips 50 contacts.
  FillWhole(*this, *FItems, [&] {
    ReadOutlookPage(
        TRpcRequest("GET", "me/contacts?" + outlook::OutlookPageQuery(PageSize, PageIndex)),
        [&](const TJSONObject& Contact) { FItems->Add()->FromJSON(&Contact); });
  });
}

std::string TWexCustomOutlookContacts::GetItemData(const TOutlookContactItem& Item) const {
  // Each e-mail record becomes an object with Name and Address members, in the list's order.
  std::vector<TJSONBody> emails;
  for (const TOutlookContactEmail* email : *Item.EmailAddresses())
    emails.push_back(TJSONBody().Add("Name", email->DisplayName).Add("Address", email->Address));
  TJSONBody body;
  body.Add("GivenName", Item.FirstName).Add("Surname", Item.LastName);
  // Without a birthday the member stays out: day 0 would store 1899-12-30 on the service.
  if (Item.BirthDay != 0) body.Add("Birthday", DateTimeToIsoDelimited(Item.BirthDay));
  body.Add("MobilePhone1", Item.MobilePhone)
      .Add("CompanyName", Item.CompanyName)
      .Add("JobTitle", Item.JobTitle)
      .Add("BusinessAddress", ContactAddressBody(*Item.BusinessAddress()))
      .Add("HomeAddress", ContactAddressBody(*Item.HomeAddress()))
      .Add("EmailAddresses", emails);
  return body.Text(kContactLayout);
}

bool TWexCustomOutlookContacts::Add(TOutlookContactItem* AItem) {
  // A null item sends nothing.
  if (AItem == nullptr) return false;
  const std::unique_ptr<TJSONObject> reply =
      OutlookRpc(true).Call("POST", "me/contacts", GetItemData(*AItem));
  // No reply object means the service did not create the contact, and AItem keeps its values.
  if (!reply) return false;
  // Reading the reply gives AItem the ID the service assigned, which Update and Delete need later.
  AItem->FromJSON(reply.get());
  return true;
}

bool TWexCustomOutlookContacts::Update(TOutlookContactItem* AItem) {
  // Without an identifier the address would name the contacts collection.
  if (AItem == nullptr || AItem->ID().empty()) return false;
  // The ID is URL-encoded so that characters such as '/' or '?' stay inside one path segment.
  const std::unique_ptr<TJSONObject> reply =
      OutlookRpc(true).Call("PATCH", "me/contacts/" + URLEncode(AItem->ID()), GetItemData(*AItem));
  if (!reply) return false;
  AItem->FromJSON(reply.get());
  return true;
}

bool TWexCustomOutlookContacts::Delete(const std::string& AContactID) {
  // An empty ID would address the contacts collection itself, so no request is sent.
  if (AContactID.empty()) return false;
  return OutlookDelete("me/contacts/" + URLEncode(AContactID), true);
}

bool TWexCustomOutlookContacts::Delete(const TOutlookContactItem* AItem) {
  // The item's ID goes through the string overload, so an item with an empty ID also answers false
  // without a request.
  return AItem != nullptr && Delete(AItem->ID());
}

std::string TWexCustomOutlookContacts::PhotoPath(const std::string& AContactID) {
  // Quotes are doubled before URL encoding. Example: the ID a'b gives the key 'a''b' in
  // me/contacts('...')/photo.
  return "me/contacts('" + URLEncode(ODataQuotedKey(AContactID)) + "')/photo";
}

std::string TWexCustomOutlookContacts::DownloadContactImage(const std::string& AContactID) {
  if (AContactID.empty()) return std::string();
  const TRpcClient rpc = OutlookRpc(true);
  const std::string photo = PhotoPath(AContactID);
  // The description names a photo by its "Id"; a contact without one has none.
  const TRpcReply description = rpc.Send("GET", photo);
  // An error reply, or a description without an Id, ends the download here with no file written.
  if (outlook::IsOutlookError(description) || GetJSONText(description.Object(), "Id").empty())
    return std::string();
  // Prepare gives the $value request its full URL and headers. HttpsGetBytes sends it outside the
  // JSON client, because the reply is raw picture bytes.
  const TRpcRequest request = rpc.Prepare(TRpcRequest("GET", photo + "/$value"));
  // Only a whole 2xx reply counts; its format names the file, so it is held until then.
  std::string bytes;
  if (!DownloadSucceeded(HttpsGetBytes(request.Url, request.Headers, bytes))) return std::string();
  // Example: the ID "x/y" with PNG bytes gives "x_y.PNG"; bytes of an unrecognised format give
  // "x_y" with no extension.
  const std::string name = internal::ContactImageBaseName(AContactID) +
                           internal::OutlookPictureExtension(internal::OutlookPictureFormat(bytes));
  const std::string folder = GetCurrentDir();
  // An empty current folder leaves the bare file name.
  const std::string target = folder.empty() ? name : IncludeTrailingPathDelimiter(folder) + name;
  // Raises when the file cannot be written, so a path is only answered once the write has
  // finished.
  WriteFileAtomic(target, bytes);
  return target;
}

bool TWexCustomOutlookContacts::UploadContactImage(const std::string& AContactID,
                                                   const std::string& FileName) {
  if (AContactID.empty() || !FileExists(FileName)) return false;
  TRpcUpload upload;
  // The file is sent as a PATCH to the photo's $value address.
  upload.Url = PhotoPath(AContactID) + "/$value";
  upload.Command = hcPatch;
  upload.FileName = FileName;
  // Any error reply answers false.
  return !outlook::IsOutlookError(OutlookRpc().Upload(std::move(upload)));
}

}  // namespace nephora::outlookcontacts
