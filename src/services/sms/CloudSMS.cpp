/*
 * Sends one text message per call through one of four gateways. Each SendSMS override builds its
 * own request and hands it to Dispatch, which sends it, records the outcome text in FLastError and
 * applies the gateway's status rule. BulkSMS maps the body with GSMText and turns every form value
 * into ISO-8859-1 bytes; Esendex wraps the number and body in XML; TelAPI and Twilio post a plain
 * form. The form gateways reuse RequestParams and clear it first.
 */
#include "services/sms/CloudSMS.h"

#include <utility>

#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "core/signin/CloudOAuth2.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"

namespace nephora::sms {

namespace {

// The marker before a code character of the BulkSMS gateway.
constexpr char32_t kGSMEscape = 0x00BB;

// GSMText writes kGSMEscape and then Code in place of Char.
struct TGSMCode {
  char32_t Char;
  char32_t Code;  // sent after kGSMEscape
};

// The GSM 03.38 extension characters, with their codes in the extension table.
constexpr TGSMCode kGSMExtension[] = {
    {0x000C, 0x000A}, {U'^', 0x0014}, {U'{', U'('}, {U'}', U')'}, {U'\\', U'/'},
    {U'[', U'<'},     {U'~', U'='},   {U']', U'>'}, {U'|', U'@'}, {0x20AC, U'e'},
};

// The Greek capitals of the GSM alphabet that Latin has no letter for, with the ISO-8859-1
// code character the gateway reads each from.
constexpr TGSMCode kGSMGreek[] = {
    {0x0394, 0x00D0},  // delta
    {0x0393, 0x00AC},  // gamma
    {0x0398, 0x00D4},  // theta
    {0x039B, 0x00C2},  // lambda
    {0x039E, 0x00C9},  // xi
    {0x03A0, 0x00BA},  // pi
    {0x03A3, 0x00CA},  // sigma
    {0x03A6, 0x00DE},  // phi
    {0x03A8, 0x00DD},  // psi
    {0x03A9, 0x00DB},  // omega
};

// The Latin-1 letters and signs the gateway's alphabet shares, passed on as they are.
constexpr char32_t kGSMLatin1[] = {0xA1, 0xA3, 0xA4, 0xA5, 0xA7, 0xBF, 0xC4, 0xC5, 0xC6, 0xC7,
                                   0xC9, 0xD1, 0xD6, 0xD8, 0xDC, 0xDF, 0xE0, 0xE4, 0xE5, 0xE6,
                                   0xE8, 0xE9, 0xEC, 0xF1, 0xF2, 0xF6, 0xF8, 0xF9, 0xFC};

// Covers line breaks, the run from space through 'Z', the underscore, the lowercase letters and
// the shared Latin-1 entries. '[', '^', '`' and '{' lie outside these ranges, so each needs a
// table entry or is rejected.
bool GSMPassesAsItIs(char32_t c) {
  if (c == U'\n' || c == U'\r' || (c >= 0x20 && c <= 0x5A) || c == U'_' || (c >= U'a' && c <= U'z'))
    return true;
  for (const char32_t l : kGSMLatin1)
    if (c == l) return true;
  return false;
}

// The rule of the gateways that accept only 200.
bool IsSMSError(const TRpcReply& Reply) {
  return Reply.Status != 200;
}

// Twilio accepts a new message with 201 as well.
bool IsTwilioError(const TRpcReply& Reply) {
  return Reply.Status != 200 && Reply.Status != 201;
}

}  // namespace

// The table lookups come before the pass-through test. For "a{" the result is "a", then
// kGSMEscape, then "(". The first character that neither the tables nor GSMPassesAsItIs cover
// throws, and the partial result is discarded.
std::string internal::GSMText(std::string_view Text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < Text.size()) {
    const char32_t c = DecodeUTF8Char(Text, pos);
    const TGSMCode* code = nullptr;
    for (const TGSMCode& e : kGSMExtension)
      if (e.Char == c) code = &e;
    for (const TGSMCode& g : kGSMGreek)
      if (g.Char == c) code = &g;
    if (code != nullptr) {
      AppendUTF8(out, kGSMEscape);
      AppendUTF8(out, code->Code);
    } else if (GSMPassesAsItIs(c)) {
      AppendUTF8(out, c);
    } else {
      throw Exception("Unsupported GSM charcter in text!");
    }
  }
  return out;
}

// Each character up to 0xFF becomes one byte, so "é" (U+00E9, two UTF-8 bytes) becomes the byte
// 0xE9, while the euro sign U+20AC becomes "?". Output of GSMText never reaches that branch.
std::string internal::Latin1Bytes(std::string_view Text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < Text.size()) {
    const char32_t c = DecodeUTF8Char(Text, pos);
    out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
}

// The base knows no gateway, so it always throws.
bool TCloudBaseSMS::SendSMS(const std::string& /*PhoneNr*/, const std::string& /*Body*/) {
  throw EAbstractError();
}

// FLastError is set only after Send returns, so a transport exception keeps the previous text. For
// statuses that PostReadsReplyBody does not accept, the text ends at the colon, e.g. "HTTP result
// 500:".
bool TCloudBaseSMS::Dispatch(TRpcRequest Request, bool (*IsError)(const TRpcReply&)) {
  const TRpcClient client(*this, IsError);
  const TRpcReply reply = client.Send(std::move(Request));
  FLastError = "HTTP result " + IntToStr(reply.Status) + ":" +
               (PostReadsReplyBody(reply.Status) ? ErrorTextOf(*this, reply.Text) : std::string());
  return !client.IsError(reply);
}

// Only the values are converted and the names pass unchanged, so EncodeParams quotes and
// form-encodes single-byte text instead of UTF-8.
std::string TWexBulkSMS::SMSEncodeParams(const TStrings& List, std::string_view Delimiter,
                                         bool Quoted, bool FormEncode) {
  TStringList bytes;
  for (int i = 0; i < List.Count(); ++i)
    bytes.Add(List.Names(i) + "=" + internal::Latin1Bytes(List.ValueFromIndex(i)));
  return EncodeParams(bytes, Delimiter, Quoted, FormEncode);
}

bool TWexBulkSMS::SendSMS(const std::string& PhoneNr, const std::string& Body) {
  // The mapping comes first, so an unsupported character throws before RequestParams changes or
  // anything is sent.
  const std::string message = internal::GSMText(Body);
  TStrings& params = *RequestParams();
  params.Clear();
  params.SetValues("username", App()->Key());
  params.SetValues("password", App()->Secret());
  params.SetValues("message", message);
  params.SetValues("msisdn", PhoneNr);
  TRpcRequest request("POST", GatewayBase + "/eapi/submission/send_sms/2/2.0");
  AddHeader(request.Headers, "Content-Type", "application/x-www-form-urlencoded");
  request.Body = SMSEncodeParams(params, "&", false, true);
  return Dispatch(std::move(request), IsSMSError);
}

std::string TWexEsendex::MessageDocument(const std::string& PhoneNr,
                                         const std::string& Body) const {
  // Indexed by CharacterSet, so the names must follow the enum order: csGSM (2) gives "GSM". A
  // cast value outside the table falls back to "Unicode".
  static constexpr const char* kCharacterSets[] = {"Auto", "Unicode", "GSM"};
  const auto set = static_cast<std::size_t>(CharacterSet);
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
         "<messages><accountreference>" + XmlEscapeText(App()->Name) +
         "</accountreference><message><to>" + XmlEscapeText(PhoneNr) + "</to><body>" +
         XMLCData(Body) + "</body><characterset>" +
         (set < std::size(kCharacterSets) ? kCharacterSets[set] : "Unicode") +
         "</characterset></message></messages>";
}

// The body goes out unmapped inside CDATA, and the credentials travel as a Basic header rather
// than as form fields.
bool TWexEsendex::SendSMS(const std::string& PhoneNr, const std::string& Body) {
  TRpcRequest request("POST", GatewayBase + "/v1.0/messagedispatcher");
  AddHeader(request.Headers, "Authorization", BasicAuthorization(App()->Key(), App()->Secret()));
  AddHeader(request.Headers, "Content-Type", "application/xml");
  request.Body = MessageDocument(PhoneNr, Body);
  return Dispatch(std::move(request), IsSMSError);
}

// App()->Key() serves both as the encoded account segment and as the Basic user name. The form is
// not form-encoded (the last EncodeParams argument is false).
bool TWexTelApi::SendSMS(const std::string& PhoneNr, const std::string& Body) {
  TStrings& params = *RequestParams();
  params.Clear();
  params.SetValues("From", App()->Name);
  params.SetValues("To", PhoneNr);
  params.SetValues("Body", Body);
  TRpcRequest request("POST",
                      GatewayBase + "/v2/Accounts/" + URLEncode(App()->Key()) + "/SMS/Messages");
  AddHeader(request.Headers, "Authorization", BasicAuthorization(App()->Key(), App()->Secret()));
  AddHeader(request.Headers, "Content-Type", "application/x-www-form-urlencoded");
  request.Body = EncodeParams(params, "&", false, false);
  return Dispatch(std::move(request), IsSMSError);
}

// Same shape as TelAPI, with a dated account path; IsTwilioError also accepts 201.
bool TWexTwilio::SendSMS(const std::string& PhoneNr, const std::string& Body) {
  TStrings& params = *RequestParams();
  params.Clear();
  params.SetValues("To", PhoneNr);
  params.SetValues("From", App()->Name);
  params.SetValues("Body", Body);
  TRpcRequest request(
      "POST", GatewayBase + "/2010-04-01/Accounts/" + URLEncode(App()->Key()) + "/Messages.json");
  // The gateway challenges a request without credentials; they go with the first one.
  AddHeader(request.Headers, "Authorization", BasicAuthorization(App()->Key(), App()->Secret()));
  AddHeader(request.Headers, "Content-Type", "application/x-www-form-urlencoded");
  request.Body = EncodeParams(params, "&", false, false);
  return Dispatch(std::move(request), IsTwilioError);
}

}  // namespace nephora::sms
