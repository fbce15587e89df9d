// The generic WebDAV client: verbs, listing, multistatus parser, principal discovery, log.

#include "webdav/protocol/CloudWebDavClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/convert/CloudDates.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/protocol/CloudWebDavHttp.h"
#include "webdav/protocol/CloudWebDav_p.h"

namespace nephora::webdav {
namespace {

// Indexed by TCalDavReportType: CalDavReportTypeText reads it directly and TryCalDavReportTypeOf
// scans it up to crtSyncCollection, so its order must follow the enumeration's order.
const char* const kReportTypeNames[] = {
    "acl-principal-prop-set",    "principal-match",
    "principal-property-search", "principal-search-property-set",
    "expand-property",           "calendar-query",
    "calendar-multiget",         "free-busy-query",
    "addressbook-query",         "addressbook-multiget",
    "sync-collection",
};

// A depth-0 PROPFIND body asking for current-user-principal and resourcetype; GetPrincipalPath
// sends it and DispatchPrincipal reads the reply.
const char* const kPrincipalRequest =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:current-user-principal /><D:resourcetype /></D:prop></D:propfind>";

// True when Text begins with "YYYY-MM-DDTHH:NN:SS" (digits where digits belong).
bool LooksLikeRfc3339(std::string_view Text) {
  // Each '0' marks a position that must hold a digit; every other character must match after
  // toupper, so a lowercase 't' between date and time also passes.
  static constexpr std::string_view kShape = "0000-00-00T00:00:00";
  // A longer text is accepted, so fractions of a second and a zone may follow the checked prefix.
  if (Text.size() < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(Text[i]))
                         : std::toupper(static_cast<unsigned char>(Text[i])) != kShape[i])
      return false;
  return true;
}

// substr clamps its length, so a Head longer than Text gives a shorter piece that cannot compare
// equal: false, never an exception.
bool BeginsWith(std::string_view Text, std::string_view Head) {
  return Text.substr(0, Head.size()) == Head;
}

// The first child element of the "DAV:" namespace with that local name, whatever its prefix;
// a null handle (reading as empty) when there is none.
TXmlNode DavChild(const TXmlNode& Parent, std::string_view LocalName) {
  // Matched by namespace URI and local name, so "D:href", "d:href" and an unprefixed href in a
  // default "DAV:" namespace are all found.
  for (const TXmlNode& child : Parent.ChildNodes())
    if (child.NodeType() == ntElement && child.LocalName() == LocalName &&
        child.NamespaceURI() == "DAV:")
      return child;
  return {};
}

// The stream has just been written and its position is at its end, so it is rewound before
// everything is read.
std::string Utf8Bytes(TStream& Stream) {
  Stream.SetPosition(0);
  return ReadAll(Stream);
}

// A reply larger than this is read a piece at a time (internal::SliceMultistatus): a parsed
// tree of the whole reply takes several times its size, and a piece's tree stays in the
// processor's cache while its responses are read.
constexpr std::size_t kWholeListingLimit = std::size_t{256} << 10;
// A run of children is cut only once it has reached at least this size, so a piece may exceed it
// by up to one response.
constexpr std::size_t kListingPiece = std::size_t{256} << 10;

constexpr std::size_t npos = std::string_view::npos;

bool IsXmlBlank(char C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

// The position after the first Close at or after From; npos when there is none.
std::size_t After(std::string_view Xml, std::size_t From, std::string_view Close) {
  // A From past the end yields npos, as an unclosed construct does.
  const std::size_t at = From > Xml.size() ? npos : Xml.find(Close, From);
  return at == npos ? npos : at + Close.size();
}

// The position after the ">" of the tag whose "<" is at At (a quoted value may hold ">");
// npos when it is not closed.
std::size_t TagEnd(std::string_view Xml, std::size_t At) {
  // quote holds the quote character that is open; a '>' inside a quoted value does not end the
  // tag, so <a x="1>2"> ends after its last '>'.
  char quote = 0;
  for (std::size_t i = At + 1; i < Xml.size(); ++i) {
    const char c = Xml[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return npos;
}

// The name of a tag, from its first character on.
std::string_view TagName(std::string_view Xml, std::size_t From) {
  // Stops at a blank, '>' or '/': from just after "<" it gives "D:response" for "<D:response
  // xmlns:D=...>" and "br" for "<br/>".
  std::size_t end = From;
  while (end < Xml.size() && !IsXmlBlank(Xml[end]) && Xml[end] != '>' && Xml[end] != '/') ++end;
  return Xml.substr(From, end - From);
}

// Moves At past blanks, comments and processing instructions; false at an unclosed one.
bool SkipMisc(std::string_view Xml, std::size_t& At) {
  // Alternates skipping blanks with skipping one comment or instruction until neither starts at
  // At; At equal to the size compares unequal and ends with true.
  for (;;) {
    while (At < Xml.size() && IsXmlBlank(Xml[At])) ++At;
    if (Xml.compare(At, 4, "<!--") == 0)
      At = After(Xml, At + 4, "-->");
    else if (Xml.compare(At, 2, "<?") == 0)
      At = After(Xml, At + 2, "?>");
    else
      return true;
    if (At == npos) return false;
  }
}

// The items of a listing's responses, children of its root, in order.
void ReadListing(const TXmlNode& Root, TWebDavItemCollection* AItems) {
  // Each element child gives one item, whatever its name; text and comment nodes are skipped.
  for (const TXmlNode& response : Root.ChildNodes()) {
    if (response.NodeType() != ntElement) continue;
    TWebDavItem* item = AItems->Add();
    item->SetReferer(DavChild(response, "href").Text());
    // Only the first propstat's prop is read; a missing element gives a null handle that reads
    // empty, so the matching field below is left unset.
    const TXmlNode prop = DavChild(DavChild(response, "propstat"), "prop");
    const std::string length = DavChild(prop, "getcontentlength").Text();
    if (!length.empty()) item->SetSize(StrToInt64(length));
    const std::string created = Trim(DavChild(prop, "creationdate").Text());
    // The shape is tested first, so a creation date in another format is skipped without an
    // attempt to parse it.
    if (LooksLikeRfc3339(created)) {
      // Written as RFC 3339; a text that cannot be read leaves the date unset.
      try {
        item->SetCreationDate(IsoToDateTime(created, true));
      } catch (const EConvertError&) {
      }
    }
    const std::string modified = DavChild(prop, "getlastmodified").Text();
    // Unlike the creation date, a last-modified text that WDTimeToDateTime cannot read raises here
    // and ends the reading of the listing.
    if (!modified.empty()) item->SetModifiedDate(TWebDavBase::WDTimeToDateTime(modified));
    item->SetETag(DavChild(prop, "getetag").Text());
  }
}

}  // namespace

// The root's start tag (with its namespace declarations), one run of children and the closing tag
// make a whole document that parses on its own.
std::string internal::TMultistatusSlices::Document(std::size_t Index) const {
  std::string text;
  text.reserve(Head.size() + Children[Index].size() + Tail.size());
  text.append(Head).append(Children[Index]).append(Tail);
  return text;
}

// Walks the text without building a tree, counting element depth, and cuts the root's children
// into runs between responses; any construct it cannot follow makes it return false, with Slices
// left empty from the reset below.
bool internal::SliceMultistatus(std::string_view Xml, std::size_t PieceSize,
                                TMultistatusSlices& Slices) {
  Slices = TMultistatusSlices();
  // A UTF-8 byte order mark is skipped.
  std::size_t at = Xml.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // After the prolog a start tag must follow; a document type or other declaration makes it return
  // false, so the caller parses the reply whole.
  if (!SkipMisc(Xml, at) || Xml.compare(at, 1, "<") != 0 || Xml.compare(at, 2, "<!") == 0)
    return false;
  const std::size_t headEnd = TagEnd(Xml, at);
  // A root closed by "/>" has no children to slice; the character before its '>' tells.
  if (headEnd == npos || Xml[headEnd - 2] == '/') return false;
  const std::string_view root = TagName(Xml, at + 1);
  if (root.empty()) return false;
  TMultistatusSlices out;
  out.Head = Xml.substr(at, headEnd - at);
  // The root counts as depth 1; cuts are made only at depth 1, that is between the root's
  // children.
  int depth = 1;
  std::size_t run = headEnd;  // where the current run of children began
  std::size_t i = headEnd;
  // Text between tags is passed over by find; only markup moves depth.
  while ((i = Xml.find('<', i)) != npos) {
    if (Xml.compare(i, 4, "<!--") == 0) {
      // Comments, CDATA sections and instructions are skipped whole so a '<' inside them is not
      // taken for a tag; an unclosed one sets npos and ends the walk with false.
      i = After(Xml, i + 4, "-->");
    } else if (Xml.compare(i, 9, "<![CDATA[") == 0) {
      i = After(Xml, i + 9, "]]>");
    } else if (Xml.compare(i, 2, "<?") == 0) {
      i = After(Xml, i + 2, "?>");
    } else if (Xml.compare(i, 2, "<!") == 0) {
      // Any other declaration inside the root refuses slicing.
      return false;
    } else {
      const bool closing = Xml.compare(i, 2, "</") == 0;
      const std::size_t end = TagEnd(Xml, i);
      if (end == npos) return false;
      // Depth 0 after a closing tag means the root itself has just ended.
      if (closing && --depth == 0) {
        // The root's end: only comments and instructions may follow it.
        if (TagName(Xml, i + 2) != root) return false;
        // The children since the last cut become the last piece; a root with no children gives no
        // pieces, and ReadMultistatus then calls Read zero times.
        if (i > run) out.Children.push_back(Xml.substr(run, i - run));
        std::size_t rest = end;
        // Anything but blanks, comments and instructions after the root makes it return false.
        if (!SkipMisc(Xml, rest) || rest != Xml.size()) return false;
        // Rebuilt from the name, so blanks inside the original closing tag are dropped.
        out.Tail = "</" + std::string(root) + ">";
        Slices = std::move(out);
        return true;
      }
      // Only a start tag that is not self-closing opens a level: <D:response> goes to 2, <D:href/>
      // stays at 2, </D:response> returns to 1.
      if (!closing && Xml[end - 2] != '/') ++depth;
      i = end;
      // At depth 1 a run that has reached PieceSize is cut: with 256 KiB pieces and responses of
      // 100 KiB each, the first cut falls after the third response, at 300 KiB.
      if (depth == 1 && i - run >= PieceSize) {
        out.Children.push_back(Xml.substr(run, i - run));
        run = i;
      }
      continue;
    }
    // Reached when a comment, CDATA section or instruction is left unclosed.
    if (i == npos) return false;
  }
  return false;
}

// Only the local name is checked, so any prefix or namespace passes; otherwise EListingError with
// kInvalidServerResponse and a message masked through the client.
void internal::RequireMultistatus(const TSecretMasker& Client, const TXmlNode& Root) {
  // By its local name, as the readers take every element of a reply.
  if (Root.LocalName() == "multistatus") return;
  throw EListingError(
      ErrorTextOf(Client, "Listing reply is not a listing: its root is <" + Root.NodeName() + ">"),
      kInvalidServerResponse);
}

void internal::ReadMultistatus(const TSecretMasker& Client, std::string_view Reply,
                               const std::function<void(const TXmlNode& Root)>& Read) {
  TXmlDocument doc;
  TMultistatusSlices slices;
  // Slicing is tried only for replies larger than kWholeListingLimit and no larger than the
  // parser's MaxSize; a smaller reply, or one SliceMultistatus refuses, is parsed whole below.
  if (Reply.size() > kWholeListingLimit && Reply.size() <= doc.MaxSize &&
      SliceMultistatus(Reply, kListingPiece, slices)) {
    for (std::size_t i = 0; i < slices.Children.size(); ++i) {
      // Every piece is loaded into the same document in turn and Read is called once per piece, in
      // the order of the reply.
      doc.LoadFromXML(slices.Document(i));
      RequireMultistatus(Client, doc.DocumentElement());
      Read(doc.DocumentElement());
    }
    return;
  }
  doc.LoadFromXML(Reply);
  RequireMultistatus(Client, doc.DocumentElement());
  Read(doc.DocumentElement());
}

// The scheme and authority of an absolute URL are kept as they are; in the rest, every byte other
// than letters, digits, "-._~" and '/' goes through AppendHexEscape, '%' included, so an
// already-encoded "%20" has its '%' escaped again.
std::string internal::EncodeNamePath(const std::string& Path) {
  std::size_t from = 0;
  if (const std::size_t scheme = Path.find("://"); scheme != std::string::npos) {
    const std::size_t slash = Path.find('/', scheme + 3);
    from = slash == std::string::npos ? Path.size() : slash;
  }
  std::string out = Path.substr(0, from);
  for (std::size_t i = from; i < Path.size(); ++i) {
    const auto b = static_cast<unsigned char>(Path[i]);
    if (std::isalnum(b) || b == '-' || b == '.' || b == '_' || b == '~' || b == '/')
      out += static_cast<char>(b);
    else
      AppendHexEscape(out, '%', b);
  }
  return out;
}

// Trimmed first; "W/" or "w/" at the start marks a weak tag, so W/"x" is weak while "W/x" in
// quotes is not.
bool internal::IsWeakETag(const std::string& ETag) {
  const std::string tag = Trim(ETag);
  return tag.size() >= 2 && (tag[0] == 'W' || tag[0] == 'w') && tag[1] == '/';
}

// The fields are written as decoded, with no zone conversion, and labelled GMT.
std::string internal::HttpDateText(TDateTime Value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDateTime(Value, year, month, day, hour, minute, second, msec);
  // TDateTime 0 (30 December 1899) was a Saturday; TWDDays begins with Monday.
  const auto days = static_cast<long long>(Value);
  // days counts whole days from TDateTime 0; adding 5 maps day 0 to index 5 ("Sat") and day 2 to
  // index 0 ("Mon"); the second modulo keeps negative day counts in 0..6.
  const int monday0 = static_cast<int>(((days + 5) % 7 + 7) % 7);
  // Writes the last two decimal digits of v, each as a character.
  auto two = [](int v) {
    return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
  };
  return std::string(TWDDays[monday0]) + ", " + two(day) + " " + TWDMonths[month - 1] + " " +
         std::to_string(year) + " " + two(hour) + ":" + two(minute) + ":" + two(second) + " GMT";
}

// No range check: Value must be one of the enumeration's members.
const char* CalDavReportTypeText(TCalDavReportType Value) noexcept {
  return kReportTypeNames[static_cast<int>(Value)];
}

// An exact, case-sensitive match; Result is left untouched when false is returned.
bool TryCalDavReportTypeOf(const std::string& Value, TCalDavReportType& Result) noexcept {
  for (int i = 0; i <= static_cast<int>(crtSyncCollection); ++i)
    if (Value == kReportTypeNames[i]) {
      Result = static_cast<TCalDavReportType>(i);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------------------
// TWebDavOptions

void TWebDavOptions::DispatchOptions(const std::string& RawHeader) {
  // Tokens of the DAV header that set a support flag; other tokens are ignored.
  static const std::pair<const char*, TWebDavSupport> kSupports[] = {
      {"1", wdsFirst},
      {"2", wdsSecond},
      {"3", wdsThird},
      {"access-control", wdsAccessControl},
      {"addressbook", wdsAddressbook},
      {"extended-mkcol", wdsExtendedMkcol},
      {"sync-collection", wdsSyncCollection},
  };
  // Both sets are cleared first, so a later call reflects only the latest header.
  FSupportedMethods = {};
  FWebDavSupports = {};
  TStringList lines;
  // One header per line of the raw reply header.
  lines.SetText(RawHeader);
  TStringList pieces;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Strings(i);
    // The header names are matched case-sensitively as written, so a "dav:" line is ignored.
    if (BeginsWith(line, "DAV:")) {
      // The value after the colon is split on commas and each piece trimmed: "DAV: 1, 2,
      // calendar-access" sets wdsFirst and wdsSecond only.
      Split(',', std::string_view(line).substr(4), &pieces);
      for (int k = 0; k < pieces.Count(); ++k)
        for (const auto& [text, support] : kSupports)
          if (Trim(pieces.Strings(k)) == text) FWebDavSupports.Include(support);
    } else if (BeginsWith(line, "Allow:")) {
      Split(',', std::string_view(line).substr(6), &pieces);
      for (int k = 0; k < pieces.Count(); ++k) {
        const std::string verb = Trim(pieces.Strings(k));
        // Each Allow verb is compared with the verb text of every method; a verb that no method
        // has is dropped.
        for (int m = 0; m <= static_cast<int>(wdoDraftReschkeWebdavSearch); ++m)
          if (verb == WebDavMethodText(static_cast<TWebDavMethod>(m)))
            FSupportedMethods.Include(static_cast<TWebDavMethod>(m));
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomWebDav

TCustomWebDav::TCustomWebDav(TComponent* AOwner)
    : TWebDavBase(AOwner), FItems(std::make_unique<TWebDavItemCollection>(nullptr, this)) {}

TCustomWebDav::~TCustomWebDav() = default;

// The options are created here and published through FWebDavOptions, which the base reads but does
// not own.
void TCustomWebDav::Init() {
  TWebDavBase::Init();
  FOptions = std::make_unique<TWebDavOptions>();
  FWebDavOptions = FOptions.get();
}

// The published pointer is cleared before the object it points to is freed.
void TCustomWebDav::Done() {
  TWebDavBase::Done();
  FWebDavOptions = nullptr;
  FOptions.reset();
}

// The base Open runs first; the current path is reset to the base path each time; FActive is
// raised before DoActivateInit, so the verbs it calls pass RequiresActiveState.
void TCustomWebDav::Open() {
  if (FActive) return;
  TWebDavBase::Open();
  FInitialized = false;
  SetCurrentPath(GetBasePath());
  FActive = true;
  // On failure the component is left inactive and the exception passes on; SetActive swallows it.
  try {
    DoActivateInit();
  } catch (...) {
    FActive = false;
    throw;
  }
}

// Changeable only while the component is not active.
void TCustomWebDav::SetForceSynchronize(bool Value) {
  RequiresNonActiveState();
  FForceSynchronize = Value;
}

// An empty PROPFIND path falls back to the base path; GetReportPath does the same for REPORT.
std::string TCustomWebDav::GetPropFindPath() {
  return FPropfindPath.empty() ? GetBasePath() : FPropfindPath;
}

std::string TCustomWebDav::GetReportPath() {
  return FReportPath.empty() ? GetBasePath() : FReportPath;
}

// Fetched by a depth-0 PROPFIND on the first call and kept; when the reply names no principal it
// stays empty, so every call asks again and returns "/" from BackSlashRequired.
std::string TCustomWebDav::GetPrincipalPath() {
  if (FPrincipalPath.empty()) DispatchPrincipal(PropFind(GetPropFindPath(), kPrincipalRequest, 0));
  return BackSlashRequired(FPrincipalPath);
}

// Elements are matched by local name only, whatever their namespace; the reply is kept in FResult
// before it is parsed.
void TCustomWebDav::DispatchPrincipal(const std::string& Reply) {
  if (Reply.empty()) throw Exception("Invalid WebDav Server, Please contact your administrator");
  FResult = Reply;
  TXmlDocument doc;
  doc.LoadFromXML(Reply);
  // Each response's own href is remembered for use when its current-user-principal carries no href
  // of its own.
  for (const TXmlNode& response : doc.DocumentElement().ChildNodes()) {
    std::string address;
    for (const TXmlNode& child : response.ChildNodes()) {
      if (child.LocalName() == "href") {
        address = child.Text();
      } else if (child.LocalName() == "propstat") {
        for (const TXmlNode& prop : child.ChildNodes()) {
          if (prop.LocalName() != "prop") continue;
          for (const TXmlNode& principal : prop.ChildNodes()) {
            if (principal.LocalName() != "current-user-principal") continue;
            std::string href;
            for (const TXmlNode& c : principal.ChildNodes())
              if (c.LocalName() == "href") {
                href = c.Text();
                break;
              }
            // The own href is used only if it came before the propstat in that response; a later
            // match overwrites an earlier one, so the last wins.
            FPrincipalPath = href.empty() ? address : href;
          }
        }
      }
    }
  }
}

// Both paths change and the old items are cleared; they are fetched again only while active.
void TCustomWebDav::SetBasePath(const std::string& Value) {
  FBasePath = Value;
  FCurrentPath = Value;
  FItems->Clear();
  if (FActive) FetchCurrent();
}

void TCustomWebDav::FetchCurrent() {
  FillPath(GetBasePath(), FItems.get());
}

// A filter that reports Filtered selects REPORT on the report path; otherwise PROPFIND on the
// PROPFIND path.
void TCustomWebDav::FillPath(const std::string& /*Path*/, TWebDavItemCollection* AItems) {
  if (FFilter && FFilter->Filtered())
    FetchListByReport(GetReportPath(), AItems);
  else
    FetchListByPropfind(GetPropFindPath(), AItems);
}

void TCustomWebDav::DispatchPropfind(const std::string& Reply, TWebDavItemCollection* AItems) {
  FResult = Reply;
  // The folder's items are replaced only by a listing read whole.
  FillWhole(*this, *AItems, [&] {
    internal::ReadMultistatus(*this, Reply,
                              [AItems](const TXmlNode& Root) { ReadListing(Root, AItems); });
  });
}

void TCustomWebDav::DispatchReport(const std::string& Reply, TWebDavItemCollection* /*AItems*/) {
  if (FLogging) Log(Reply);
}

void TCustomWebDav::CheckForServer() {
  throw Exception("Not Implemented");
}

// Depth 1 asks for the collection and its direct members.
void TCustomWebDav::FetchListByPropfind(const std::string& Path, TWebDavItemCollection* AItems) {
  const std::string body = ProvidePropfindRequest();
  // The reply goes straight into Result, which the parser keeps it in anyway: one copy of a
  // listing that may be large, not two.
  FResult = PropFind(Path, body, 1);
  DispatchPropfind(FResult, AItems);
}

void TCustomWebDav::FetchListByReport(const std::string& ServerPath,
                                      TWebDavItemCollection* AItems) {
  const std::string body = ProvideReportRequest();
  DispatchReport(Report(ServerPath, body, 1), AItems);
}

std::uint32_t TCustomWebDav::GetVersionNr() {
  return 0x01000400u;
}

std::string TCustomWebDav::GetVersion() {
  const std::uint32_t nr = GetVersionNr();
  return std::to_string(nr >> 24) + "." + std::to_string((nr >> 16) & 0xFF) + "." +
         std::to_string((nr >> 8) & 0xFF) + "." + std::to_string(nr & 0xFF);
}

void TCustomWebDav::Refresh() {
  if (FActive) FetchCurrent();
}

// The listing is fetched again when active, since the content type may change what it holds.
void TCustomWebDav::SetContentType(TWebDavContentType Value) {
  FContentType = Value;
  Refresh();
}

// ---------------------------------------------------------------------------------------------
// Verbs

void TCustomWebDav::Send(const char* Method, const std::string& ServerPath, TStream* Body,
                         TStream* Reply) {
  // A relative path is joined onto Url; an absolute URL passes unchanged, and DoRequest refuses
  // one of another origin.
  DoRequest(Method, MergeUrlPath(GetUrl(), ServerPath), Body, Reply);
}

void TCustomWebDav::PrepareXmlRequest(TStream* Body, int Depth) {
  FHttp->ContentType = "text/xml; charset=utf-8";
  FHttp->CharSet = "UTF-8";
  // A negative Depth sends no Depth header.
  if (Depth >= 0) FHttp->RequestHeaders.SetValue("Depth", std::to_string(Depth));
  FHttp->RequestHeaders.SetValue("Accept", "text/xml");
  // Only gzip is decoded, so only gzip is offered.
  FHttp->RequestHeaders.SetValue("Accept-Encoding", "gzip");
  // The length comes from the body stream's size; 0 without a body.
  FHttp->RequestHeaders.SetValue("Content-Length", std::to_string(Body ? Body->Size() : 0));
}

void TCustomWebDav::PreparePut(TStream* Body, const std::string& AContentType) {
  FHttp->ContentType = AContentType;
  FHttp->RequestHeaders.SetValue("Content-Length", std::to_string(Body ? Body->Size() : 0));
  FHttp->RequestHeaders.SetValue("Accept-Encoding", "gzip");
}

// Only the raw response header is used: the reply body goes into a scratch stream and is dropped.
void TCustomWebDav::Options(const std::string& ServerPath, TWebDavOptions* AOptions) {
  FHttp->ContentType.clear();
  FHttp->CharSet = "UTF-8";
  FHttp->RequestHeaders.SetValue("Depth", "0");
  TMemoryStream scratch;
  // DispatchOptions clears and refills AOptions from the header of this reply alone.
  Send("OPTIONS", ServerPath, nullptr, &scratch);
  AOptions->DispatchOptions(FHttp->ResponseRawHeader);
}

void TCustomWebDav::PropFind(const std::string& ServerPath, TStream* UploadStream,
                             TStream* DownloadStream, int Depth) {
  RequiresActiveState();
  PrepareXmlRequest(UploadStream, Depth);
  Send("PROPFIND", ServerPath, UploadStream, DownloadStream);
}

std::string TCustomWebDav::PropFind(const std::string& ServerPath, const std::string& UploadString,
                                    int Depth) {
  // The body as it came (inflated by the HTTP client only when labelled gzip), taken out of
  // the stream that received it without a copy.
  TStringStream body(UploadString);
  internal::TReplyBuffer reply;
  PropFind(ServerPath, &body, &reply, Depth);
  return reply.Take();
}

void TCustomWebDav::Report(const std::string& ServerPath, TStream* UploadStream,
                           TStream* DownloadStream, int Depth) {
  PrepareXmlRequest(UploadStream, Depth);
  Send("REPORT", ServerPath, UploadStream, DownloadStream);
}

std::string TCustomWebDav::Report(const std::string& ServerPath, const std::string& UploadString,
                                  int Depth) {
  TStringStream body(UploadString);
  internal::TReplyBuffer reply;
  Report(ServerPath, &body, &reply, Depth);
  return reply.Take();
}

void TCustomWebDav::Delete(const std::string& ServerPath) {
  RequiresActiveState();
  DeleteHref(internal::EncodeNamePath(ServerPath), TWriteGuard());
}

void TCustomWebDav::Update(const std::string& ServerPath, TStream* Stream,
                           const std::string& AContentType) {
  RequiresActiveState();
  // Update rewinds the stream before sending; Upload leaves its position as the caller set it.
  if (Stream) Stream->SetPosition(0);
  PutHref(internal::EncodeNamePath(ServerPath), Stream, AContentType, TWriteGuard(), nullptr);
}

void TCustomWebDav::Update(const std::string& ServerPath, const std::string& FileName,
                           const std::string& AContentType) {
  RequiresActiveState();
  TFileStream file(FileName, fmOpenRead);
  Update(ServerPath, &file, AContentType);
}

void TCustomWebDav::Upload(const std::string& ServerPath, TStream* Stream,
                           const std::string& AContentType) {
  RequiresActiveState();
  PutHref(internal::EncodeNamePath(ServerPath), Stream, AContentType, TWriteGuard(), nullptr);
}

void TCustomWebDav::Upload(const std::string& ServerPath, const std::string& FileName,
                           const std::string& AContentType) {
  RequiresActiveState();
  TFileStream file(FileName, fmOpenRead);
  Upload(ServerPath, &file, AContentType);
}

void TCustomWebDav::Download(const std::string& ServerPath, TStream* Stream) {
  RequiresActiveState();
  GetHref(internal::EncodeNamePath(ServerPath), Stream);
}

std::string TCustomWebDav::Download(const std::string& ServerPath) {
  internal::TReplyBuffer reply;
  Download(ServerPath, &reply);
  return reply.Take();
}

void TCustomWebDav::Download(const std::string& ServerPath, const std::string& FileName) {
  RequiresActiveState();
  GetHrefToFile(internal::EncodeNamePath(ServerPath), FileName);
}

void TCustomWebDav::CreateDir(const std::string& ServerPath) {
  RequiresActiveState();
  MkcolHref(internal::EncodeNamePath(ServerPath));
}

// A collection is removed with the same DELETE as a file.
void TCustomWebDav::RemoveDir(const std::string& ServerPath) {
  RequiresActiveState();
  Delete(ServerPath);
}

void TCustomWebDav::Move(const std::string& SourceFileName, const std::string& TargetFileName) {
  RequiresActiveState();
  MoveHref(internal::EncodeNamePath(SourceFileName), internal::EncodeNamePath(TargetFileName));
}

void TCustomWebDav::Rename(const std::string& SourceName, const std::string& TargetName) {
  Move(SourceName, TargetName);
}

// The lock token returned by LockHref is kept in FLockTokens, where the writes on that href find
// it.
void TCustomWebDav::Lock(const std::string& ServerPath, TWebDavLockType LockType, int Timeout) {
  RequiresActiveState();
  LockHref(internal::EncodeNamePath(ServerPath), LockType, Timeout);
}

void TCustomWebDav::UnLock(const std::string& ServerPath) {
  RequiresActiveState();
  UnlockHref(internal::EncodeNamePath(ServerPath));
}

// Tokens are keyed by the encoded href, so lookups must use the same EncodeNamePath form; an
// unknown href gives an empty text.
std::string TCustomWebDav::LockToken(const std::string& Href) const {
  const auto it = FLockTokens.find(Href);
  return it == FLockTokens.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------------------------------------
// Verbs on hrefs

void TCustomWebDav::AddLockCondition(const std::string& Href) {
  // No If header is set when no token is held for Href.
  const std::string token = LockToken(Href);
  if (!token.empty()) FHttp->RequestHeaders.SetValue("If", "(<" + token + ">)");
}

// Create sends If-None-Match "*", so the write fails if the resource exists; a strong tag sends
// If-Match; a weak tag with a date sends If-Unmodified-Since; no tag, or a weak tag without a
// date, leaves the write unconditioned.
void TCustomWebDav::AddWriteGuard(const TWriteGuard& Guard) {
  if (Guard.Create) {
    FHttp->RequestHeaders.SetValue("If-None-Match", "*");
  } else if (!Guard.ETag.empty() && !internal::IsWeakETag(Guard.ETag)) {
    FHttp->RequestHeaders.SetValue("If-Match", Guard.ETag);
  } else if (!Guard.ETag.empty() && Guard.Modified != 0) {
    FHttp->RequestHeaders.SetValue("If-Unmodified-Since", internal::HttpDateText(Guard.Modified));
  }
}

// Returns the resource's tag after the write; AsSent is true only when the reply carried a
// non-empty strong tag.
std::string TCustomWebDav::PutHref(const std::string& Href, TStream* Stream,
                                   const std::string& AContentType, const TWriteGuard& Guard,
                                   TDateTime* Modified, bool* AsSent) {
  RequiresActiveState();
  PreparePut(Stream, AContentType);
  AddWriteGuard(Guard);
  AddLockCondition(Href);
  Send("PUT", Href, Stream, nullptr);
  // The ETag and Last-Modified of this reply are read before any further request replaces the
  // response headers.
  std::string etag = FHttp->ResponseHeaders.GetValue("ETag");
  if (AsSent != nullptr) *AsSent = !Trim(etag).empty() && !internal::IsWeakETag(etag);
  // Without Modified the tag is returned as it came, and no PROPFIND is made to fetch a missing
  // one.
  if (Modified == nullptr) return etag;
  const std::string lastModified = FHttp->ResponseHeaders.GetValue("Last-Modified");
  if (!lastModified.empty()) {
    try {
      *Modified = WDTimeToDateTime(lastModified);
    } catch (const Exception&) {
    }
  }
  // Without the new tag the next write could not be guarded; a weak one needs the date.
  if (etag.empty() || (internal::IsWeakETag(etag) && lastModified.empty())) {
    // Asks the server with a depth-0 PROPFIND; on failure an empty tag is returned although the
    // write itself succeeded.
    try {
      etag = FetchETag(Href, *Modified);
    } catch (const Exception&) {
      etag.clear();  // written, but what the server holds now is not known
    }
  }
  return etag;
}

// Reads the first response's first propstat; Modified changes only when the reply holds
// getlastmodified.
std::string TCustomWebDav::FetchETag(const std::string& Href, TDateTime& Modified) {
  const std::string reply =
      PropFind(Href,
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
               "<D:getetag /><D:getlastmodified /></D:prop></D:propfind>",
               0);
  TXmlDocument doc;
  doc.LoadFromXML(reply);
  const TXmlNode prop =
      DavChild(DavChild(DavChild(doc.DocumentElement(), "response"), "propstat"), "prop");
  const std::string modified = Trim(DavChild(prop, "getlastmodified").Text());
  if (!modified.empty()) Modified = WDTimeToDateTime(modified);
  return Trim(DavChild(prop, "getetag").Text());
}

void TCustomWebDav::DeleteHref(const std::string& Href, const TWriteGuard& Guard) {
  RequiresActiveState();
  AddWriteGuard(Guard);
  AddLockCondition(Href);
  Send("DELETE", Href, nullptr, nullptr);
  // The lock token is dropped once DELETE has returned, since the resource and its lock are gone.
  FLockTokens.erase(Href);
}

void TCustomWebDav::GetHref(const std::string& Href, TStream* Stream) {
  RequiresActiveState();
  Send("GET", Href, nullptr, Stream);
}

// The target file is opened for read and write before anything is sent, so a missing or unwritable
// file fails before the download.
void TCustomWebDav::GetHrefToFile(const std::string& Href, const std::string& FileName) {
  RequiresActiveState();
  { TFileStream existing(FileName, fmOpenReadWrite); }  // the target must exist
  TMemoryStream reply;
  GetHref(Href, &reply);
  // The old content is replaced only by a whole new one, never partly overwritten.
  const std::string body = Utf8Bytes(reply);
  TPartFile part(FileName);
  part.Write(body.data(), body.size());
  // Keep is reached only after the whole body has been written.
  part.Keep();
}

void TCustomWebDav::MkcolHref(const std::string& Href) {
  RequiresActiveState();
  Send("MKCOL", Href, nullptr, nullptr);
}

void TCustomWebDav::MoveHref(const std::string& Href, const std::string& TargetHref) {
  RequiresActiveState();
  // The destination is an absolute URL of this server (RFC 4918, 10.3); an existing
  // resource there is never replaced.
  FHttp->RequestHeaders.SetValue("Destination", MergeUrlPath(GetUrl(), TargetHref));
  // Overwrite "F" makes the server refuse when the target exists.
  FHttp->RequestHeaders.SetValue("Overwrite", "F");
  AddLockCondition(Href);
  try {
    Send("MOVE", Href, nullptr, nullptr);
  } catch (const EWebDavHttpError& e) {
    // Only a 412 whose Precondition is empty is rewritten into a message naming the decoded
    // target; other errors pass unchanged.
    if (e.StatusCode() != 412 || !e.Precondition().empty()) throw;
    throw EWebDavHttpError(412, std::string(),
                           "HTTP Error 412: " + URLDecode(TargetHref) + " already exists");
  }
  FLockTokens.erase(Href);  // a lock does not move with its resource
}

std::string TCustomWebDav::LockHref(const std::string& Href, TWebDavLockType LockType,
                                    int Timeout) {
  RequiresActiveState();
  // Any lock type but Write is refused before a request is made.
  if (LockType != TWebDavLockType::Write)
    throw ENotSupportedException("WebDAV has no read locks: only a write lock can be taken");
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:lockinfo xmlns:D=\"DAV:\">"
      "<D:lockscope><D:exclusive/></D:lockscope><D:locktype><D:write/></D:locktype>"
      "<D:owner>" +
      XmlEscapeText(GetUsername()) + "</D:owner></D:lockinfo>";
  TStringStream source(body);
  TMemoryStream reply;
  FHttp->ContentType = "text/xml; charset=utf-8";
  // A href ending in "/" is a collection and is locked with Depth infinity; any other with Depth
  // 0.
  FHttp->RequestHeaders.SetValue("Depth", !Href.empty() && Href.back() == '/' ? "infinity" : "0");
  // A positive Timeout of 600 sends "Second-600"; zero or a negative value sends "Infinite".
  FHttp->RequestHeaders.SetValue(
      "Timeout", Timeout > 0 ? "Second-" + std::to_string(Timeout) : std::string("Infinite"));
  FHttp->RequestHeaders.SetValue("Content-Length", std::to_string(source.Size()));
  Send("LOCK", Href, &source, &reply);
  // The token is in the Lock-Token header ("<opaquelocktoken:...>").
  std::string token = Trim(FHttp->ResponseHeaders.GetValue("Lock-Token"));
  // The angle brackets are stripped, so the stored token is bare; AddLockCondition and UnlockHref
  // wrap it again.
  if (token.size() >= 2 && token.front() == '<' && token.back() == '>')
    token = token.substr(1, token.size() - 2);
  if (token.empty()) throw Exception("The server granted no lock on " + URLDecode(Href));
  // A second lock on the same href replaces the token held for it.
  FLockTokens[Href] = token;
  return token;
}

// Fails before any request when this component holds no token for Href.
void TCustomWebDav::UnlockHref(const std::string& Href) {
  RequiresActiveState();
  const std::string token = LockToken(Href);
  if (token.empty())
    throw Exception("No lock of this component on " + URLDecode(Href) + " to release");
  FHttp->RequestHeaders.SetValue("Lock-Token", "<" + token + ">");
  Send("UNLOCK", Href, nullptr, nullptr);
  FLockTokens.erase(Href);
}

// ---------------------------------------------------------------------------------------------
// Log

void TCustomWebDav::Log(const std::string& Text) {
  // Nothing is written unless logging is on.
  if (!FLogging) return;
  std::string fileName;
  // A name holding '\', '/' or ':' is used as a path; any other is placed in the documents folder,
  // or the temporary folder when that is missing.
  if (FLogFileName.find_first_of("\\/:") != std::string::npos) {
    fileName = FLogFileName;
  } else {
    std::string folder = GetDocumentsFolder();
    if (folder.empty() || !DirectoryExists(folder)) folder = GetTempFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    fileName = folder + (FLogFileName.empty() ? "zevezizizedad.log" : FLogFileName);
  }
  // The log holds calendar and contact data: only the user may read it.
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  // A log file that cannot be opened is skipped without error; the 0600 mode applies only when the
  // file is created.
  if (fd < 0) return;
  // A reply may echo the password: the log masks it as error texts do.
  const std::string line = MaskedText(Text) + "\n";
  std::size_t done = 0;
  int err = 0;
  // Loops until every byte is written, retrying a call interrupted by a signal and stopping at the
  // first other error.
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A failed close is reported only when every write succeeded; either error raises EInOutError
  // with the system's text.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) throw EInOutError(std::string("I/O error ") + std::strerror(err), err);
}

}  // namespace nephora::webdav
