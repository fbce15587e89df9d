/*
 * The WebDAV client component's base. It keeps the server address, credentials, domain, timeouts
 * and certificate handling, which may change only while inactive, and passes them to the HTTP
 * object it owns, at Open or on each request. DoRequest is the path each request takes: the
 * BeforeExecuteCommand hook may handle it; otherwise the target must be on the server of Url
 * before the HTTP call runs with its errors masked. AfterExecuteCommand follows a request that
 * returns. Also here: conversions of WebDAV dates, method names, HTML colours and paths.
 */
#include "webdav/protocol/CloudWebDavBase.h"

#include <algorithm>
#include <iterator>

#include "core/base/CloudLog.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "webdav/protocol/CloudWebDavHttp.h"
#include "webdav/protocol/CloudWebDavSync.h"
#include "webdav/protocol/CloudWebDav_p.h"

namespace nephora::webdav {

namespace {

// The method texts in the order of TWebDavMethod: a value's index is its enumerator, which both
// WebDavMethodText and StringToMethodSet rely on.
constexpr const char* kMethodTexts[] = {
    "OPTIONS",    "GET",
    "HEAD",       "POST",
    "PUT",        "DELETE",
    "TRACE",      "COPY",
    "MOVE",       "PROPFIND",
    "PROPPATCH",  "LOCK",
    "UNLOCK",     "REPORT",
    "ACL",        "VERSION-CONTROL",
    "CHECKOUT",   "CHECKIN",
    "UNCHECKOUT", "MKWORKSPACE",
    "UPDATE",     "LABEL",
    "MERGE",      "BASELINE-CONTROL",
    "MKACTIVITY", "ORDERPATCH",
    "PATCH",      "draft-dusseault-http-patch",
    "SEARCH",     "draft-reschke-webdav-search",
};
// Keeps the table as long as the enumeration: a method added to one and not the other stops the
// build.
static_assert(std::size(kMethodTexts) == wdoDraftReschkeWebdavSearch + 1);

constexpr const char* kActiveStateText =
    "Unable to exeucte this command when WebDav is in Active State";
constexpr const char* kNotActiveStateText =
    "Unable to exeucte this command when WebDav is not in Active State";

// Characters From..From+Count-1 (1-based) of S, as much of them as S holds.
std::string CopyText(const std::string& S, std::size_t From, std::size_t Count) {
  // From is 1-based, and substr clips Count: CopyText("08:49:37", 4, 2) is substr(3, 2), "49". A
  // From of 0 or past the end gives an empty string instead of raising.
  if (From < 1 || From > S.size()) return std::string();
  return S.substr(From - 1, Count);
}

}  // namespace

const char* const TWDDays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// WDTimeToDateTime takes a month's number as its index here plus one.
const char* const TWDMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* WebDavMethodText(TWebDavMethod Method) noexcept {
  const auto i = static_cast<std::size_t>(Method);
  // A value outside the table gives an empty text rather than a read past its end.
  return i < std::size(kMethodTexts) ? kMethodTexts[i] : "";
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

TWebDavBase::TWebDavBase(TComponent* AOwner)
    : TComponent(AOwner), FHttp(MakeComponent<TProxyHttp>()) {}

TWebDavBase::~TWebDavBase() {
  // Normally done in BeforeDestruction; this covers a component freed some other way.
  LeaveSynchronizer();
}

void TWebDavBase::AfterConstruction() {
  TComponent::AfterConstruction();
  Init();
}

void TWebDavBase::BeforeDestruction() {
  // Disconnects before Done, so the synchronizer drops its link to this component before the
  // component's own cleanup.
  LeaveSynchronizer();
  Done();
  TComponent::BeforeDestruction();
}

void TWebDavBase::LeaveSynchronizer() {
  if (FSynchronizer == nullptr) return;
  FSynchronizer->DisconnectComponents(this);
  // Cleared so that the destructor's second call returns at once.
  FSynchronizer = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Properties

std::uint32_t TWebDavBase::Timeout() const {
  return FHttp->Timeout;
}

void TWebDavBase::SetTimeout(std::uint32_t Value) {
  FHttp->Timeout = Value;
}

std::uint32_t TWebDavBase::TotalTimeout() const {
  return FHttp->TotalTimeout;
}

void TWebDavBase::SetTotalTimeout(std::uint32_t Value) {
  FHttp->TotalTimeout = Value;
}

void TWebDavBase::SetActive(bool Value) {
  const TComponentState state = ComponentState();
  // While streamed in, Active is only remembered. Loaded applies it once every property, Url and
  // credentials included, has been read.
  if (state.Contains(csReading) || state.Contains(csLoading)) {
    FStreamedActive = Value;
    return;
  }
  ApplyActive(Value);
}

void TWebDavBase::ApplyActive(bool Value) {
  try {
    if (Value && !FActive)
      Open();
    else if (!Value && FActive)
      Close();
    // Set only after Open or Close returned. A failure of either leaves the component inactive.
    FActive = Value;
  } catch (const std::exception&) {
    // The caller learns of a failed opening by reading Active.
    FActive = false;
  }
}

void TWebDavBase::Loaded() {
  TComponent::Loaded();
  // Applies an Active of true that SetActive remembered during loading.
  if (FStreamedActive) ApplyActive(true);
}

bool TWebDavBase::GetBasicAuthentication() {
  return FBasicAuthentication;
}

void TWebDavBase::SetBasicAuthentication(bool Value) {
  // Settings are refused while active, since Open has already handed them to the HTTP object.
  RequiresNonActiveState();
  FBasicAuthentication = Value;
}

void TWebDavBase::SetRequestType(TWebDavReqType Value) {
  FRequestType = Value;
}

void TWebDavBase::SetUsername(const std::string& Value) {
  RequiresNonActiveState();
  FUsername = Value;
  FHttp->Username = Value;
}

std::string TWebDavBase::GetUsername() {
  return FUsername;
}

std::string TWebDavBase::MaskedHead(std::string_view Text, std::size_t Keep) const {
  // Values first: a name's value ends at a blank, and a password may hold one.
  return nephora::internal::MaskCredentials(nephora::internal::MaskSecretValues(
      Text, {FPassword}, {{FUsername, FPassword}}, UTF8CharacterStart(Text, Keep)));
}

void TWebDavBase::SetPassword(const std::string& Value) {
  RequiresNonActiveState();
  FPassword = Value;
  FHttp->Password = Value;
}

void TWebDavBase::SetDomain(const std::string& Value) {
  RequiresNonActiveState();
  FDomain = Value;
}

void TWebDavBase::SetUrl(const std::string& Value) {
  RequiresNonActiveState();
  FUrl = Value;
}

std::string TWebDavBase::GetUrl() {
  return FUrl;
}

void TWebDavBase::SetIgnoreCertificateError(bool Value) {
  RequiresNonActiveState();
  FIgnoreCertificateError = Value;
}

void TWebDavBase::SetSynchronizer(TWebDavSyncBase* Value) {
  // Disconnects from the old synchronizer before connecting the new one. A nullptr only unlinks.
  if (FSynchronizer != nullptr) FSynchronizer->DisconnectComponents(this);
  FSynchronizer = Value;
  if (Value != nullptr) Value->ConnectComponents(this);
}

TWebDavSyncBase* TWebDavBase::GetSynchronizer() {
  return FSynchronizer;
}

void TWebDavBase::UnlinkTarget(TBaseConnectedComponent* Target) {
  // Called for a target going away: the link is dropped only when it is this component's
  // synchronizer.
  if (FSynchronizer != nullptr && static_cast<TBaseConnectedComponent*>(FSynchronizer) == Target)
    SetSynchronizer(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Active state

void TWebDavBase::Close() {
  FActive = false;
  // Cleared so that the next Open starts from uninitialized state.
  FInitialized = false;
  FDisplayText.clear();
}

void TWebDavBase::Open() {
  if (FActive) return;
  // The credentials are copied at each Open. Their setters are refused while active, so they stay
  // in step until Close.
  FHttp->Username = GetUsername();
  FHttp->Password = FPassword;
}

void TWebDavBase::RequiresNonActiveState() {
  if (FActive) throw Exception(kActiveStateText);
}

void TWebDavBase::RequiresActiveState() {
  if (!FActive) throw Exception(kNotActiveStateText);
}

// ---------------------------------------------------------------------------------------------
// Requests

void TWebDavBase::DoRequest(const std::string& Method, const std::string& AUrl, TStream* Source,
                            TStream* ResponseContent) {
  bool handled = false;
  // A method text outside the table comes to the hooks as wdoOptions (see StringToMethodSet).
  const TWebDavMethod method = StringToMethodSet(Method);
  BeforeExecuteCommand(method, AUrl, Source, ResponseContent, handled);
  // Copied on each request, even one a hook handles, so the HTTP object has the current setting.
  FHttp->IgnoreCertificateError = FIgnoreCertificateError;
  if (!handled) {
    // Hrefs in server replies may be absolute: the credentials go only to the server this
    // component was set up for (the root as Url gives it now, which discovery may move).
    const internal::TDavTarget target = internal::DavTargetOf(AUrl);
    // The host is quoted as the href writes it, not folded to lower case: masking finds the
    // password only as written.
    if (!(target == internal::DavTargetOf(GetUrl())))
      throw Exception(ErrorTextOf(*this, "Request refused: \"" +
                                             TProxyHttp::GetServerAddress(AUrl, true) +
                                             "\" is not the server of Url"));
    // A write's multistatus names the precondition it failed, an element of the reply.
    MaskingErrors(*this, [&] { FHttp->DoRequest(Method, AUrl, Source, ResponseContent); });
  }
  // Runs for handled requests too, but not when the origin check or the HTTP call raised.
  AfterExecuteCommand(method, AUrl, Source, ResponseContent, handled);
}

// ---------------------------------------------------------------------------------------------
// Class operations

std::string TWebDavBase::MergeUrlPath(const std::string& Url, const std::string& Path) {
  if (Path.find("://") != std::string::npos) return Path;
  std::string base = Url;
  const std::size_t last = base.find_last_not_of('/');
  if (last != std::string::npos) base.erase(last + 1);  // a base of "/" only stays whole
  return !Path.empty() && Path.front() == '/' ? base + Path : base + "/" + Path;
}

std::string TWebDavBase::GetFileNameFromReferer(const std::string& Url) {
  if (Url.empty()) return std::string();
  // 0-based: e is the last character that is not "/" (the last one when all are "/"), s the
  // last "/" before it (e itself when there is none).
  std::size_t e = Url.find_last_not_of('/');
  if (e == std::string::npos) e = Url.size() - 1;
  const std::size_t slash = e == 0 ? std::string::npos : Url.rfind('/', e - 1);
  const std::size_t s = slash == std::string::npos ? e : slash;
  // For "/dav/file%20a.txt/", e is at the final "t" and s at index 4, so the result is "file
  // a.txt". Without a "/" before e, as in "name", s equals e and the result is empty.
  return URLDecode(std::string_view(Url).substr(s + 1, e - s));
}

TDateTime TWebDavBase::WDTimeToDateTime(const std::string& Value) {
  // Fields the text lacks keep these defaults: day 1, month 1, year 2000, midnight.
  int day = 1, month = 1, year = 2000, hour = 0, minute = 0, second = 0;
  TStringList parts;
  Split(',', Value, &parts);
  // Only the text after the first comma is read, as "day month year hh:mm:ss zone". Blank pieces
  // are skipped, so n counts only non-empty ones.
  const std::string rest = parts.Strings(1);  // EListError without a comma
  TStringList pieces;
  Split(' ', rest, &pieces);
  int n = 0;
  for (int i = 0; i < pieces.Count(); ++i) {
    const std::string piece = pieces.Strings(i);
    if (Trim(piece).empty()) continue;
    switch (++n) {
      case 1:
        day = StrToInt(piece);
        break;
      case 2:
        for (int m = 0; m < 12; ++m)
          if (SameText(Trim(piece), TWDMonths[m])) month = m + 1;
        break;
      case 3:
        year = StrToInt(piece);
        break;
      case 4:
        // The time is read at fixed positions, hh:mm:ss: characters 1-2, 4-5 and 7-8.
        hour = StrToInt(CopyText(piece, 1, 2));
        minute = StrToInt(CopyText(piece, 4, 2));
        second = StrToInt(CopyText(piece, 7, 2));
        break;
      default:
        break;  // the zone name
    }
  }
  return EncodeDateTime(year, month, day, hour, minute, second, 0);
}

std::string TWebDavBase::DateTimeToWDTime(TDateTime Value) {
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(Value, year, month, day, hour, minute, second, msec);
  // Two digits, the tens taken modulo 10: 7 gives "07", and a value of 100 or more keeps its last
  // two digits.
  auto two = [](int v) {
    return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
  };
  std::string year4 = IntToStr(year);
  // A year below 1000 is padded to four digits: 987 gives "0987", for the form yyyymmddThhmmssZ.
  year4.insert(0, year4.size() < 4 ? 4 - year4.size() : 0, '0');
  return year4 + two(month) + two(day) + "T" + two(hour) + two(minute) + two(second) + "Z";
}

TWebDavMethod TWebDavBase::StringToMethodSet(const std::string& Value) {
  // Trimmed, then compared case-sensitively. A text matching no method gives wdoOptions.
  const std::string verb = Trim(Value);
  for (std::size_t i = 0; i < std::size(kMethodTexts); ++i)
    if (verb == kMethodTexts[i]) return static_cast<TWebDavMethod>(i);
  return wdoOptions;
}

// ---------------------------------------------------------------------------------------------
// Free helpers

TColor HtmlToColor(const std::string& Value, TColor Default) {
  // Empty or not starting with "#" gives clNone, not Default. Default answers only a failed
  // conversion.
  if (Value.empty() || Value.front() != '#') return clNone;
  // The platform reads "$" + blue + green + red as one number.
  const std::string text =
      "$" + CopyText(Value, 6, 2) + CopyText(Value, 4, 2) + CopyText(Value, 2, 2);
  try {
    return StringToColor(text);
  } catch (const EConvertError&) {
    return Default;
  }
}

std::string ColorToHtml(TColor Color) {
  const auto rgb = static_cast<std::uint32_t>(ColorToRGB(Color));
  std::string out = "#";
  // Low byte first: red 0x10, green 0x20, blue 0x30 read as 0x302010 and are written "#102030",
  // the high hex digit of each byte before the low one.
  for (const unsigned shift : {0u, 8u, 16u}) {
    const unsigned byte = (rgb >> shift) & 0xFFu;
    out += HexDigit(byte >> 4);
    out += HexDigit(byte);
  }
  return out;
}

std::string BackSlashRequired(const std::string& Value) {
  // Adds a "/" only when none ends Value. An empty Value gives "/".
  if (!Value.empty() && Value.back() == '/') return Value;
  return Value + "/";
}

}  // namespace nephora::webdav
