/*
 * Implements a client for the Pryv REST service. Each request goes through Rpc, which targets the
 * account host built from the user name (held as extra data) and carries the access token;
 * IsPryvError judges each reply. Events are read as typed objects, chosen by their "type" text,
 * and rebuilt into JSON bodies for adding and updating. Streams form a tree that is read
 * recursively from "children". Event pages are read into a separate list, and Events is replaced
 * only once every page has been read. Most operations test Ready first, and otherwise answer false
 * or do nothing without sending a request.
 */
#include "datastores/pryv/CloudCustomPryv.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/base/CloudUpload.h"
#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora::pryv {

namespace {

// Bodies: "{" CR, members joined by "," CR, CR "}"; nested objects on one line.
constexpr TJSONLayout kPryvEventLayout{"{\r", "\r}", "", ",\r", ": ", "{}", ", ", &kJSONOneLine};
// A stream: "{" CR, members joined by CR ", ", CR "}".
constexpr TJSONLayout kPryvStreamLayout{"{\r", "\r}", "", "\r, ", ": ", "{}", ", "};

// Looks up a member of jo by name; answers null when jo itself is null, so callers can pass
// through absent objects without checking.
const TJSONValue* PryvMember(const TJSONObject* jo, std::string_view Name) {
  return jo == nullptr ? nullptr : jo->GetValue(Name);
}

// A time of the service (seconds since 1970, a decimal number) as a UTC date-time; the
// fraction is dropped. False when the value is no time.
bool PryvTime(const TJSONObject* jo, std::string_view Name, TDateTime& Out) {
  const TJSONValue* value = PryvMember(jo, Name);
  if (value == nullptr) return false;
  double seconds = 0;
  // A value that is not a number in the invariant format, or that parses as NaN or infinity,
  // answers false and leaves Out untouched.
  if (!TryStrToFloat(value->Value(), seconds, InvariantFormatSettings()) || !std::isfinite(seconds))
    return false;
  try {
    // The value is truncated toward zero and passed as text: 1500000000.75 becomes "1500000000",
    // and -0.5 becomes "0". If EpochToTime raises EConvertError, the assignment never happens, so
    // Out keeps its earlier value.
    Out = EpochToTime(std::to_string(static_cast<std::int64_t>(std::trunc(seconds))));
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// Writes to Out only when the member exists, so reading a reply that omits a member keeps the
// field's earlier value.
void PryvText(const TJSONObject* jo, std::string_view Name, std::string& Out) {
  if (const TJSONValue* value = PryvMember(jo, Name)) Out = value->Value();
}

// A missing value gives zero. Parsing uses the invariant format, so "1.5" reads as 1.5 whatever
// the local decimal separator is.
double PryvNumber(const TJSONValue* Value) {
  double number = 0;
  if (Value != nullptr) TryStrToFloat(Value->Value(), number, InvariantFormatSettings());
  return number;
}

// Whole seconds since 1970 of a UTC date-time.
std::int64_t PryvSeconds(TDateTime Value) {
  // 25569 is the TDateTime day number of the epoch the service counts from, and 86400 is the
  // number of seconds in a day. The result is rounded to the nearest second, so 25569.5 gives
  // 43200.
  return static_cast<std::int64_t>(std::llround((Value - 25569.0) * 86400.0));
}

std::string PryvWithoutCRLF(std::string Text) {
  // Removes only CR LF pairs, not lone CRs or LFs: "a\r\nb\nc" becomes "ab\nc". Each search
  // restarts from the front, so a pair that an erase brings together is removed too: "\r\r\n\n"
  // ends up empty.
  for (std::size_t at; (at = Text.find("\r\n")) != std::string::npos;) Text.erase(at, 2);
  return Text;
}

// The relative address of an event's first attachment; empty without one.
std::string PryvAttachment(const TJSONObject* jo, const std::string& EventID,
                           std::string& FileName) {
  // Only the first element of "attachments" is used. A missing, non-array or empty list clears
  // FileName and answers empty.
  const auto* list = dynamic_cast<const TJSONArray*>(PryvMember(jo, "attachments"));
  if (list == nullptr || list->Count() == 0) {
    FileName.clear();
    return std::string();
  }
  // A first element that is not an object becomes null; PryvMember then finds nothing, so id stays
  // empty and no address is built.
  const auto* first = dynamic_cast<const TJSONObject*>(list->Items(0));
  std::string id, readToken;
  PryvText(first, "id", id);
  PryvText(first, "readToken", readToken);
  FileName.clear();
  PryvText(first, "fileName", FileName);
  // Without an attachment id there is no address, but FileName keeps whatever the element gave.
  if (id.empty()) return std::string();
  // Every part is URL-encoded. For example, event "e1", attachment "a1" and token "t" give
  // "/events/e1/a1?readToken=t". The readToken parameter is added even when the token is empty.
  return "/events/" + URLEncode(EventID) + "/" + URLEncode(id) +
         "?readToken=" + URLEncode(readToken);
}

// An attachment's address read as a path becomes a whole address on the account host.
void PryvWholeAddress(TPryvObject* Event, const std::string& Account) {
  std::string* url = nullptr;
  if (auto* picture = dynamic_cast<TPryvPicture*>(Event))
    url = &picture->ImageURL;
  else if (auto* file = dynamic_cast<TPryvFile*>(Event))
    url = &file->FileURL;
  // Only a picture's ImageURL or a file's FileURL is changed, and only when it starts with "/". An
  // empty or already whole address is left alone, and an empty Account (from an invalid user name)
  // leaves the path relative.
  if (url != nullptr && !url->empty() && (*url)[0] == '/') *url = Account + *url;
}

}  // namespace

// A reply is an error when the transport reports failure, when it carries no JSON object, or when
// its object has an "error" member, even if data is present alongside it.
bool IsPryvError(const TRpcReply& Reply) {
  return !Reply.Success() || Reply.Object() == nullptr ||
         Reply.Object()->GetValue("error") != nullptr;
}

// Accepts 1 to 63 ASCII letters, digits or hyphens. AccountURL and Ready place the user name in
// the host only after this check, so names such as "ann.b" or "ann/x" are refused.
bool IsPryvHostLabel(std::string_view Name) {
  if (Name.empty() || Name.size() > 63) return false;
  for (const char c : Name)
    if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '-')
      return false;
  return true;
}

// --- Events -----------------------------------------------------------------------------------

TPryvObject::TPryvObject() : FTags(std::make_unique<TStringList>()) {}

TPryvObject::~TPryvObject() = default;

// Copies the strings of Value into the owned FTags; the caller keeps ownership of Value.
void TPryvObject::SetTags(const TStrings* Value) {
  FTags->Assign(Value);
}

// Members absent from jo keep their earlier values, and so does a time that fails to parse.
// Reading a reply into an existing event therefore overwrites only what the reply carries.
void TPryvObject::FromJSON(const TJSONObject* jo) {
  PryvText(jo, "id", ID);
  PryvText(jo, "description", Description);
  PryvText(jo, "streamId", StreamID);
  PryvTime(jo, "time", DateTime);
  PryvTime(jo, "created", Created);
  PryvTime(jo, "modified", Updated);
  // An absent or non-array "tags" keeps the current tags, while an empty array clears them.
  if (const auto* tags = dynamic_cast<const TJSONArray*>(PryvMember(jo, "tags"))) {
    // The tags' own texts, escapes resolved.
    FTags->Clear();
    for (int i = 0; i < tags->Count(); ++i) FTags->Add(tags->Items(i)->Value());
  }
}

void TPryvText::FromJSON(const TJSONObject* jo) {
  TPryvObject::FromJSON(jo);
  PryvText(jo, "content", Content);
}

double TPryvValue::AsFloat() const {
  double value = 0;
  TryStrToFloat(Content, value, InvariantFormatSettings());
  return value;
}

void TPryvValue::SetAsFloat(double Value) {
  // Written in the invariant format, so AsFloat reads it back whatever the local decimal separator
  // is.
  Content = FloatToStr(Value, InvariantFormatSettings());
}

// Truncates toward zero through the double: "2.9" gives 2 and "-2.9" gives -2. Integers beyond
// 2^53 lose precision on the way.
std::int64_t TPryvValue::AsInteger() const {
  return static_cast<std::int64_t>(AsFloat());
}

void TPryvValue::SetAsInteger(std::int64_t Value) {
  Content = std::to_string(Value);
}

void TPryvPosition::FromJSON(const TJSONObject* jo) {
  TPryvObject::FromJSON(jo);
  // Coordinates are taken only from an object "content". A coordinate that is missing keeps its
  // earlier value.
  if (const auto* content = dynamic_cast<const TJSONObject*>(PryvMember(jo, "content"))) {
    if (const TJSONValue* v = content->GetValue("latitude")) Latitude = PryvNumber(v);
    if (const TJSONValue* v = content->GetValue("longitude")) Longitude = PryvNumber(v);
  }
}

void TPryvPicture::FromJSON(const TJSONObject* jo) {
  TPryvObject::FromJSON(jo);
  // Runs after the base read, so the address uses the ID that was just read. A reply without
  // "attachments" keeps the earlier address, while an empty list clears both the address and
  // FileName.
  if (PryvMember(jo, "attachments") != nullptr) ImageURL = PryvAttachment(jo, ID, FileName);
}

void TPryvFile::FromJSON(const TJSONObject* jo) {
  TPryvObject::FromJSON(jo);
  // Follows the same rules as a picture, but fills FileURL.
  if (PryvMember(jo, "attachments") != nullptr) FileURL = PryvAttachment(jo, ID, FileName);
}

// --- Streams ----------------------------------------------------------------------------------

TPryvStreamItem::TPryvStreamItem() : FSubStreams(std::make_unique<TPryvStreams>(this)) {}

TPryvStreamItem::~TPryvStreamItem() = default;

std::string TPryvStreamItem::GetDisplayName() const {
  // An unnamed stream shows its collection index, so Index 2 gives "Item 2".
  return Summary.empty() ? "Item " + std::to_string(Index()) : Summary;
}

// Copies only the stream's own fields; SubStreams are not copied. A source of any other type goes
// to the base Assign.
void TPryvStreamItem::Assign(const TPersistent* Source) {
  const auto* item = dynamic_cast<const TPryvStreamItem*>(Source);
  if (item == nullptr) return TCollectionItem::Assign(Source);
  ID = item->ID;
  ParentID = item->ParentID;
  Summary = item->Summary;
  Created = item->Created;
  Updated = item->Updated;
}

void TPryvStreamItem::FromJSON(const TJSONObject* jo) {
  FromJSON(jo, NoSecretsHeld());
}

void TPryvStreamItem::FromJSON(const TJSONObject* jo, const TSecretMasker& Client) {
  // The children first, read whole (an element that is no object raises EConvertError), and
  // in place of those the stream held: a stream read again holds its children once. The
  // element quoted is masked by the client's secrets before the error cuts it.
  if (const auto* children = dynamic_cast<const TJSONArray*>(PryvMember(jo, "children")))
    FillWhole(Client, *FSubStreams, [&] {
      for (const TJSONObject* child : ListingObjects(Client, children, "The stream's children"))
        FSubStreams->Add()->FromJSON(child, Client);
    });
  // The stream's own fields are read after its children, and each is set only when present.
  PryvText(jo, "id", ID);
  PryvText(jo, "parentId", ParentID);
  PryvText(jo, "name", Summary);
  PryvTime(jo, "created", Created);
  PryvTime(jo, "modified", Updated);
}

// Searches depth-first: each stream is tested before its substreams, and the first match wins. If
// an ID is duplicated, the stream nearest the front of the tree is answered.
TPryvStreamItem* TPryvStreams::FindStreamById(std::string_view ID) const {
  for (TPryvStreamItem* item : *this) {
    if (item->ID == ID) return item;
    if (TPryvStreamItem* found = item->SubStreams()->FindStreamById(ID)) return found;
  }
  return nullptr;
}

// --- The client -------------------------------------------------------------------------------

TWexCustomPryv::TWexCustomPryv(TComponent* AOwner)
    : TCloudBaseWin(AOwner),
      FStreams(std::make_unique<TPryvStreams>(this)),
      FEvents(std::make_unique<TPryvEvents>()) {}

TWexCustomPryv::~TWexCustomPryv() = default;

// The callback address and CallBackPort both name port 8888, so changing one means changing the
// other.
void TWexCustomPryv::AfterConstruction() {
  TCloudBaseWin::AfterConstruction();
  App()->SetCallBackURL("http://127.0.0.1:8888/?pryv");
  App()->CallBackPort = 8888;
  App()->Service = "Pryv";
  App()->DevURL = kPryvDevURL;
}

std::uint32_t TWexCustomPryv::GetVersionNr() const {
  return MakeLong(MakeWord(0, 0), MakeWord(0, 1));
}

// The account's user name is carried as the extra data. It is not checked here; Ready and
// AccountURL validate it before use.
std::string TWexCustomPryv::GetExtraData() const {
  return FUserName;
}

void TWexCustomPryv::SetExtraData(const std::string& Value) {
  FUserName = Value;
}

// Needs a token and a user name that IsPryvHostLabel accepts. The request methods below test it
// before sending, except Download, which uses the event's stored address.
bool TWexCustomPryv::Ready() const {
  return !FToken_Access.empty() && IsPryvHostLabel(FUserName);
}

std::string TWexCustomPryv::AccountURL() const {
  if (!IsPryvHostLabel(FUserName)) return std::string();
  return "https://" + FUserName + "." + Domain;
}

TRpcClient TWexCustomPryv::Rpc() {
  // Paths given to Send are relative to the account address, and each reply is judged by
  // IsPryvError.
  TRpcClient client(*this, IsPryvError);
  // The service takes the token itself, without a scheme word.
  client.Base(AccountURL()).Authorization(FToken_Access);
  return client;
}

TPryvStreamItem* TWexCustomPryv::FindStreamById(std::string_view ID) const {
  return FStreams->FindStreamById(ID);
}

// When Ready fails, answers false without a request. Otherwise it sends a GET of "/profile/public"
// and answers true unless IsPryvError rejects the reply.
bool TWexCustomPryv::TestTokens() {
  if (!Ready()) return false;
  TRpcReply reply = Rpc().Send("GET", "/profile/public");
  reply.CutObject();
  return !IsPryvError(reply);
}

void TWexCustomPryv::GetStreams() {
  // When not Ready, does nothing and keeps the streams already held.
  if (!Ready()) return;
  FillWhole(*this, *FStreams, [&] {
    // Each element of "streams" must be an object, and each stream then reads its own children
    // with this client as the masker.
    const TRpcReply reply = SendListingItem(Rpc(), TRpcRequest("GET", "/streams"));
    for (const TJSONObject* stream :
         ListingObjects(*this, ListingItems(reply, "streams"), "The stream list"))
      FStreams->Add()->FromJSON(stream, *this);
  });
}

void TWexCustomPryv::GetEvents(int MaxResults, int Page, bool SortAscending) {
  // Zero times mean no time bound.
  GetEventsInt({}, {}, 0, 0, MaxResults, Page, SortAscending);
}

void TWexCustomPryv::GetEvents(TDateTime FromTime, TDateTime ToTime, int MaxResults, int Page,
                               bool SortAscending) {
  GetEventsInt({}, {}, FromTime, ToTime, MaxResults, Page, SortAscending);
}

void TWexCustomPryv::GetEvents(const TStringArray& AStreams, const TStringArray& ATags,
                               int MaxResults, int Page, bool SortAscending) {
  GetEventsInt(AStreams, ATags, 0, 0, MaxResults, Page, SortAscending);
}

void TWexCustomPryv::GetEvents(const TStringArray& AStreams) {
  // Filters by streams only: at most 20 events from the start, without sortAscending.
  GetEventsInt(AStreams, {}, 0, 0, 20, 0, false);
}

void TWexCustomPryv::GetEventsInt(const TStringArray& AStreams, const TStringArray& ATags,
                                  TDateTime FromTime, TDateTime ToTime, int MaxResults, int Page,
                                  bool SortAscending) {
  if (!Ready()) return;
  std::string query;
  // Each stream and each tag adds its own repeated parameter, with the "[]" sent as part of the
  // name.
  for (const std::string& stream : AStreams) query += "&streams[]=" + URLEncode(stream);
  for (const std::string& tag : ATags) query += "&tags[]=" + URLEncode(tag);
  // A zero date-time means no bound on that side.
  if (FromTime != 0) query += "&fromTime=" + DateTimeToMSec(FromTime);
  if (ToTime != 0) query += "&toTime=" + DateTimeToMSec(ToTime);
  if (MaxResults > 0) query += "&limit=" + std::to_string(MaxResults);
  // skip counts events, not pages: MaxResults 20 with Page 3 skips 60. The product is taken in 64
  // bits. With MaxResults 0, any positive Page sends "&skip=0".
  if (Page > 0) query += "&skip=" + std::to_string(static_cast<std::int64_t>(MaxResults) * Page);
  if (SortAscending) query += "&sortAscending=true";
  // Each part is built with a leading "&", and the first one is turned into "?":
  // "&limit=20&skip=40" becomes "?limit=20&skip=40". An empty query adds nothing to the path.
  if (!query.empty()) query[0] = '?';
  // Read into a list of its own: a page refused, cut short or not an event list raises and
  // leaves Events as they were.
  std::vector<std::unique_ptr<TPryvObject>> read;
  TQueryTally tally(*this);
  // The account address is taken once, before any page is read, and used by PryvWholeAddress for
  // every event.
  const std::string account = AccountURL();
  PageThrough(
      Rpc(), [&](const std::string&) { return TRpcRequest("GET", "/events" + query); },
      [&](const TRpcReply& Page) {
        const std::vector<const TJSONObject*> events =
            ListingObjects(*this, ListingItems(Page, "events"), "The event list");
        tally.Take(static_cast<std::int64_t>(events.size()), Page.Text.size(), false);
        for (const TJSONObject* jo : events) {
          std::string type;
          PryvText(jo, "type", type);
          std::unique_ptr<TPryvObject> event;
          if (type == "note/txt") {
            event = std::make_unique<TPryvText>();
          } else if (type == "picture/attached") {
            event = std::make_unique<TPryvPicture>();
          } else if (type == "position/wgs84") {
            event = std::make_unique<TPryvPosition>();
          } else if (type == "file/attached") {
            event = std::make_unique<TPryvFile>();
          } else {
            event = std::make_unique<TPryvValue>();
          }
          event->FromJSON(jo);
          if (auto* value = dynamic_cast<TPryvValue*>(event.get())) value->UnitValue = type;
          // Attachment addresses read as paths are made whole before the event is kept.
          PryvWholeAddress(event.get(), account);
          read.push_back(std::move(event));
        }
        return std::string();
      });
  // Events changes only after every page has been read: the old events are cleared, then each read
  // event's pointer is released into FEvents.
  FEvents->Clear();
  for (std::unique_ptr<TPryvObject>& event : read) FEvents->Add(event.release());
}

// With Attachment set, builds the multipart "message" part: it leaves out "content" and keeps the
// description's line breaks.
std::string TWexCustomPryv::EventBody(const TPryvObject* Event, bool Attachment) {
  TJSONBody body;
  body.Add("streamId", Event->StreamID);
  // A zero time is left out; any other time goes as whole seconds, so TDateTime 25570.25 gives
  // 108000.
  if (Event->DateTime != 0) body.Add("time", PryvSeconds(Event->DateTime));
  if (Event->Tags()->Count() > 0) {
    std::vector<std::string> tags;
    for (int i = 0; i < Event->Tags()->Count(); ++i) tags.push_back(Event->Tags()->Strings(i));
    body.Add("tags", tags);
  }
  // The event's dynamic type picks "type" and "content". An event of none of these classes gets no
  // "type" member.
  if (const auto* value = dynamic_cast<const TPryvValue*>(Event)) {
    body.Add("type", value->UnitValue);
    // CR LF pairs are stripped from text content before it is sent.
    if (!Attachment) body.Add("content", PryvWithoutCRLF(value->Content));
  } else if (const auto* text = dynamic_cast<const TPryvText*>(Event)) {
    body.Add("type", "note/txt");
    if (!Attachment) body.Add("content", PryvWithoutCRLF(text->Content));
  } else if (const auto* position = dynamic_cast<const TPryvPosition*>(Event)) {
    body.Add("type", "position/wgs84");
    if (!Attachment)
      body.Add("content", TJSONBody()
                              .AddNumber("latitude", position->Latitude)
                              .AddNumber("longitude", position->Longitude));
  } else if (dynamic_cast<const TPryvPicture*>(Event) != nullptr) {
    body.Add("type", "picture/attached");
  } else if (dynamic_cast<const TPryvFile*>(Event) != nullptr) {
    body.Add("type", "file/attached");
  }
  body.Add("description", Attachment ? Event->Description : PryvWithoutCRLF(Event->Description));
  return body.Text(kPryvEventLayout);
}

std::string TWexCustomPryv::StreamBody(const TPryvStreamItem* Stream) {
  TJSONBody body;
  body.Add("name", Stream->Summary);
  // A stream without a ParentID is sent without "parentId".
  if (!Stream->ParentID.empty()) body.Add("parentId", Stream->ParentID);
  return body.Text(kPryvStreamLayout);
}

// Reads the named object of an accepted reply back into Event, so Event takes the ID, times and
// attachment address the service answered. A rejected reply, or one without that object, answers
// false and leaves Event unchanged.
bool TWexCustomPryv::ReadInto(const TRpcReply& Reply, const char* Member, TPryvObject* Event) {
  if (IsPryvError(Reply)) return false;
  const auto* jo = dynamic_cast<const TJSONObject*>(PryvMember(Reply.Object(), Member));
  if (jo == nullptr) return false;
  Event->FromJSON(jo);
  PryvWholeAddress(Event, AccountURL());
  return true;
}

// Sends Body as JSON through the account client and returns the reply unjudged, for the caller to
// check.
TRpcReply TWexCustomPryv::SendJson(std::string_view Verb, const std::string& Url,
                                   std::string Body) {
  TRpcRequest request(std::string(Verb), Url);
  AddHeader(request.Headers, "Content-Type", "application/json");
  request.Body = std::move(Body);
  return Rpc().Send(std::move(request));
}

bool TWexCustomPryv::AddEvent(TPryvObject* Event) {
  if (Event == nullptr || !Ready()) return false;
  // On success the event holds what the service answered, including its new ID.
  return ReadInto(SendJson("POST", "/events", EventBody(Event)), "event", Event);
}

bool TWexCustomPryv::AddAttached(TPryvObject* Event, const std::string& FileName,
                                 const std::string& ContentType) {
  // A local file that does not exist answers false without a request.
  if (Event == nullptr || !Ready() || !FileExists(FileName)) return false;
  TRpcUpload upload;
  upload.Url = "/events";
  upload.Command = hcPostMultiPart;
  upload.FileName = FileName;
  // The event goes as a JSON part named "message" without content; the file goes as the part
  // "source", named by its file name alone, not its path.
  upload.Form.Part(
      "Content-Disposition: form-data; name=\"message\"\r\n"
      "Content-Type: application/json\r\n",
      EventBody(Event, true));
  upload.Form.FileHeader(FormDataPartHeader("source", ExtractFileName(FileName), ContentType));
  return ReadInto(Rpc().Upload(std::move(upload)), "event", Event);
}

bool TWexCustomPryv::AddEvent(TPryvPicture* Event, const std::string& FileName) {
  // Pictures are always sent as image/jpeg, whatever the file's extension.
  return AddAttached(Event, FileName, "image/jpeg");
}

bool TWexCustomPryv::AddEvent(TPryvFile* Event, const std::string& FileName) {
  // Files take the content type GetMimeType finds for their name.
  return AddAttached(Event, FileName, GetMimeType(FileName));
}

bool TWexCustomPryv::UpdateEvent(TPryvObject* Event) {
  if (Event == nullptr || !Ready()) return false;
  // The event is addressed by its ID, and the body is the same one AddEvent sends.
  return ReadInto(SendJson("PUT", "/events/" + URLEncode(Event->ID), EventBody(Event)), "event",
                  Event);
}

bool TWexCustomPryv::DeleteEvent(TPryvObject* Event) {
  if (Event == nullptr || !Ready()) return false;
  // True when IsPryvError accepts the reply; the held Events list is not changed.
  return !IsPryvError(Rpc().Send("DELETE", "/events/" + URLEncode(Event->ID)));
}

bool TWexCustomPryv::ReadStream(const TRpcReply& Reply, TPryvStreamItem* Stream) {
  // The member is looked up before the reply is judged. A rejected reply, or one without a
  // "stream" object, answers false. Reading goes through FromJSON with this client, so any
  // children returned replace the item's substreams.
  const auto* jo = dynamic_cast<const TJSONObject*>(PryvMember(Reply.Object(), "stream"));
  if (IsPryvError(Reply) || jo == nullptr) return false;
  Stream->FromJSON(jo, *this);
  return true;
}

bool TWexCustomPryv::AddStream(TPryvStreamItem* Stream) {
  if (Stream == nullptr || !Ready()) return false;
  return ReadStream(SendJson("POST", "/streams", StreamBody(Stream)), Stream);
}

bool TWexCustomPryv::UpdateStream(TPryvStreamItem* Stream) {
  if (Stream == nullptr || !Ready()) return false;
  return ReadStream(SendJson("PUT", "/streams/" + URLEncode(Stream->ID), StreamBody(Stream)),
                    Stream);
}

bool TWexCustomPryv::DeleteStream(TPryvStreamItem* Stream) {
  if (Stream == nullptr || !Ready()) return false;
  const std::string url = "/streams/" + URLEncode(Stream->ID);
  Rpc().Send("DELETE", url);  // the first delete moves the stream to the trash
  // Only the second reply decides the result; the first reply is not checked, and the held Streams
  // tree is not changed.
  return !IsPryvError(Rpc().Send("DELETE", url));
}

// Uses the stored address of a picture or file event. Any other event, a null Event, or an event
// without an address answers false without a request.
bool TWexCustomPryv::Download(TPryvObject* Event, const std::string& TargetFile) {
  std::string url;
  if (const auto* picture = dynamic_cast<const TPryvPicture*>(Event))
    url = picture->ImageURL;
  else if (const auto* file = dynamic_cast<const TPryvFile*>(Event))
    url = file->FileURL;
  if (url.empty()) return false;
  // The request goes through HttpsGetFile, not Rpc, and relies on the readToken carried in the
  // address.
  return DownloadSucceeded(HttpsGetFile(url, TCoreCloudHeaders(), TargetFile, 0));
}

}  // namespace nephora::pryv
