// Direct messages and media upload of TWexCustomTwitter.

#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "social/twitter/CloudCustomTwitter.h"

namespace nephora::twitter {

namespace {

// Sent as the "count" query value of every direct-message page request.
constexpr const char* kTwitterDMPageSize = "20";

/// The text with every CR LF pair as one blank.
std::string OneLineMessage(const std::string& Msg) {
  std::string out;
  out.reserve(Msg.size());
  for (std::size_t i = 0; i < Msg.size(); ++i) {
    // Only a CR directly followed by LF collapses, and the extra increment skips that LF; a lone
    // CR or LF is copied as it is, so "a\r\nb" gives "a b" but "a\nb" keeps its break.
    if (Msg[i] == '\r' && i + 1 < Msg.size() && Msg[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else {
      out += Msg[i];
    }
  }
  return out;
}

}  // namespace

bool TWexCustomTwitter::ReadDirectMessages(bool First) {
  // First starts from an empty position; a later page continues from the stored DMPosition.
  const TPagePosition from = First ? TPagePosition() : DMPosition;
  const auto read = [&](const std::string& Cursor) {
    TSignedCall call;
    call.Url = APIBase + "direct_messages/events/list.json";
    call.Query = {{"count", kTwitterDMPageSize}};
    // With an empty cursor the request has no cursor member and asks for the first page; a cursor
    // from a previous page's "next_cursor" selects the following one.
    if (!Cursor.empty()) call.Query.emplace_back("cursor", Cursor);
    const TRpcReply page = SendListingPage(call);
    for (const TJSONObject* event :
         ListingObjects(*this, ListingItems(page, "events"), "Twitter direct messages"))
      FDirectMessages->Add()->FromJSON(event);
    // The "next_cursor" text is handed back to ReadPageWhole as the cursor for the following page.
    return GetJSONText(page.Object(), "next_cursor");
  };
  // A page that fails leaves the messages and the cursor as they were: the next call asks
  // for the same page again.
  return ListedWhole([&] {
    // A first read refills the list, a later page appends to it.
    ReadPageWhole(*this, *FDirectMessages, First ? lfRefill : lfAppend, DMPosition, from, read);
  });
}

bool TWexCustomTwitter::GetDirectMessages() {
  return ReadDirectMessages(true);
}

bool TWexCustomTwitter::GetNextDirectMessages() {
  // Without a next cursor no request is made and false is answered.
  if (DMPosition.Next.empty()) return false;
  return ReadDirectMessages(false);
}

bool TWexCustomTwitter::HasNextDirectMessages() const {
  return !DMPosition.Next.empty();
}

std::string TWexCustomTwitter::DirectMessage(const std::string& Msg,
                                             const std::string& ScreenName) {
  TSignedCall call;
  call.Verb = "POST";
  call.Url = APIBase + "direct_messages/new.json";
  call.Form = {{"text", Msg}, {"screen_name", ScreenName}};
  return CallForID(call);
}

std::string TWexCustomTwitter::DirectMessage(const std::string& Msg, std::int64_t ID) {
  return DirectMessageWithMedia(Msg, ID, std::string());
}

std::string TWexCustomTwitter::DirectMessageWithMedia(const std::string& Msg, std::int64_t ID,
                                                      const std::string& MediaID) {
  // A zero or negative recipient ID sends nothing and answers an empty ID.
  if (ID <= 0) return std::string();
  TJSONBody data;
  // The event body gets the text as one line, with CR LF pairs as blanks; the screen-name overload
  // sends Msg unchanged as a form field.
  data.Add("text", OneLineMessage(Msg));
  // The attachment is added only when a media ID is given, such as the one UploadMedia answers.
  if (!MediaID.empty())
    data.Add("attachment",
             TJSONBody().Add("type", "media").Add("media", TJSONBody().Add("id", MediaID)));
  const TJSONBody create = TJSONBody()
                               .Add("target", TJSONBody().Add("recipient_id", IntToStr(ID)))
                               .Add("message_data", data);
  TSignedCall call;
  call.Verb = "POST";
  call.Url = APIBase + "direct_messages/events/new.json";
  call.Body =
      TJSONBody()
          .Add("event", TJSONBody().Add("type", "message_create").Add("message_create", create))
          .Text();
  // The event travels as a JSON body rather than a form, so the content type has to say so.
  call.ContentType = "application/json";
  return CallForID(call);
}

std::string TWexCustomTwitter::UploadMedia(const std::string& FileName) {
  // The upload goes to kTwitterUploadHost, not APIBase, as a multipart part named "media"; the
  // reply's "media_id_string" is the answer, usable as DirectMessageWithMedia's MediaID.
  return UploadSigned(std::string(kTwitterUploadHost) + "/1.1/media/upload.json", FileName,
                      TMultipartForm().FileHeader(FormDataPartHeader(
                          "media", ExtractFileName(FileName), "application/octet-stream")),
                      "media_id_string");
}

}  // namespace nephora::twitter
