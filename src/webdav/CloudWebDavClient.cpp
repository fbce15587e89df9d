// The generic WebDAV client: verbs, listing, multistatus parser, principal discovery, log.

#include "webdav/CloudWebDavClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/CloudDates.h"
#include "core/CloudEncoders.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Gzip.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "platform/Xml.h"
#include "webdav/CloudWebDavConnected.h"
#include "webdav/CloudWebDavHttp.h"

namespace nephora::webdav {
namespace {

// Indexed by TCalDavReportType, so the order must match the enum, with sync-collection last.
const char* const kReportTypeNames[] = {
    "acl-principal-prop-set",    "principal-match",
    "principal-property-search", "principal-search-property-set",
    "expand-property",           "calendar-query",
    "calendar-multiget",         "free-busy-query",
    "addressbook-query",         "addressbook-multiget",
    "sync-collection",
};

const char* const kPrincipalRequest =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
    "<D:current-user-principal /><D:resourcetype /></D:prop></D:propfind>";

// True when Text begins with "YYYY-MM-DDTHH:NN:SS" (digits where digits belong).
bool LooksLikeRfc3339(std::string_view Text) {
  // A '0' in the shape stands for any digit; the other characters must match after upper-casing,
  // so a lower-case 't' passes too.
  static constexpr std::string_view kShape = "0000-00-00T00:00:00";
  if (Text.size() < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(Text[i]))
                         : std::toupper(static_cast<unsigned char>(Text[i])) != kShape[i])
      return false;
  return true;
}

bool BeginsWith(std::string_view Text, std::string_view Head) {
  // substr clamps to the text, so a text shorter than Head compares unequal.
  return Text.substr(0, Head.size()) == Head;
}

// The first child element of the "DAV:" namespace with that local name, whatever its prefix;
// a null handle (reading as empty) when there is none.
TXmlNode DavChild(const TXmlNode& Parent, std::string_view LocalName) {
  // Because a missing child is a null handle reading as empty, calls such as DavChild(DavChild(r,
  // "propstat"), "prop") chain without checks.
  for (const TXmlNode& child : Parent.ChildNodes())
    if (child.NodeType() == ntElement && child.LocalName() == LocalName &&
        child.NamespaceURI() == "DAV:")
      return child;
  return {};
}

std::string Utf8Bytes(TStream& Stream) {
  // Reads from the start whatever position the writes left.
  Stream.SetPosition(0);
  return ReadAll(Stream);
}

}  // namespace

const char* CalDavReportTypeText(TCalDavReportType Value) noexcept {
  // Value must be one of the enumerators, since it indexes the table directly.
  return kReportTypeNames[static_cast<int>(Value)];
}

bool TryCalDavReportTypeOf(const std::string& Value, TCalDavReportType& Result) noexcept {
  // Exact, case-sensitive match against each name up to crtSyncCollection; Result is left
  // untouched when false is returned.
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
  static const std::pair<const char*, TWebDavSupport> kSupports[] = {
      {"1", wdsFirst},
      {"2", wdsSecond},
      {"3", wdsThird},
      {"access-control", wdsAccessControl},
      {"addressbook", wdsAddressbook},
      {"extended-mkcol", wdsExtendedMkcol},
      {"sync-collection", wdsSyncCollection},
  };
  // Both sets are reset, so only the last reply's headers count.
  FSupportedMethods = {};
  FWebDavSupports = {};
  TStringList lines;
  lines.SetText(RawHeader);
  TStringList pieces;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Strings(i);
    // A "DAV: 1, 2, access-control" line adds wdsFirst, wdsSecond and wdsAccessControl; tokens are
    // trimmed and matched exactly, and unknown ones are ignored.
    if (BeginsWith(line, "DAV:")) {
      Split(',', std::string_view(line).substr(4), &pieces);
      for (int k = 0; k < pieces.Count(); ++k)
        for (const auto& [text, support] : kSupports)
          if (Trim(pieces.Strings(k)) == text) FWebDavSupports.Include(support);
    } else if (BeginsWith(line, "Allow:")) {
      // Each trimmed verb of the Allow line is compared with the text of every TWebDavMethod up to
      // wdoDraftReschkeWebdavSearch.
      Split(',', std::string_view(line).substr(6), &pieces);
      for (int k = 0; k < pieces.Count(); ++k) {
        const std::string verb = Trim(pieces.Strings(k));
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

void TCustomWebDav::Init() {
  TWebDavBase::Init();
  FOptions = std::make_unique<TWebDavOptions>();
  FWebDavOptions = FOptions.get();
}

void TCustomWebDav::Done() {
  TWebDavBase::Done();
  // FWebDavOptions is a plain pointer to the owned FOptions; it is cleared before FOptions is
  // freed so it never outlives its target.
  FWebDavOptions = nullptr;
  FOptions.reset();
}

void TCustomWebDav::Open() {
  if (FActive) return;
  TWebDavBase::Open();
  FInitialized = false;
  SetCurrentPath(GetBasePath());
  // FActive is set before DoActivateInit and reset when it throws, so a failed init leaves the
  // client inactive and a later Open runs again instead of returning early.
  FActive = true;
  try {
    DoActivateInit();
  } catch (...) {
    FActive = false;
    throw;
  }
}

void TCustomWebDav::SetForceSynchronize(bool Value) {
  RequiresNonActiveState();
  FForceSynchronize = Value;
}

std::string TCustomWebDav::GetPropFindPath() {
  // An empty FPropfindPath falls back to the base path; GetReportPath does the same with
  // FReportPath.
  return FPropfindPath.empty() ? GetBasePath() : FPropfindPath;
}

std::string TCustomWebDav::GetReportPath() {
  return FReportPath.empty() ? GetBasePath() : FReportPath;
}

std::string TCustomWebDav::GetPrincipalPath() {
  // The principal is found once by a Depth 0 PROPFIND and kept in FPrincipalPath; later calls
  // reuse it.
  if (FPrincipalPath.empty()) DispatchPrincipal(PropFind(GetPropFindPath(), kPrincipalRequest, 0));
  return BackSlashRequired(FPrincipalPath);
}

void TCustomWebDav::DispatchPrincipal(const std::string& Reply) {
  if (Reply.empty()) throw Exception("Invalid WebDav Server, Please contact your administrator");
  FResult = Reply;
  TXmlDocument doc;
  doc.LoadFromXML(Reply);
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
            // The current-user-principal href wins; without one the response's own href is used.
            // With several responses, the last one carrying the property sets the path.
            FPrincipalPath = href.empty() ? address : href;
          }
        }
      }
    }
  }
}

void TCustomWebDav::SetBasePath(const std::string& Value) {
  // Changing the base path resets the current path and drops the listed items, refilling them at
  // once only when active.
  FBasePath = Value;
  FCurrentPath = Value;
  FItems->Clear();
  if (FActive) FetchCurrent();
}

void TCustomWebDav::FetchCurrent() {
  FillPath(GetBasePath(), FItems.get());
}

void TCustomWebDav::FillPath(const std::string& /*Path*/, TWebDavItemCollection* AItems) {
  // A filter that filters switches the listing from PROPFIND on the propfind path to REPORT on the
  // report path.
  if (FFilter && FFilter->Filtered())
    FetchListByReport(GetReportPath(), AItems);
  else
    FetchListByPropfind(GetPropFindPath(), AItems);
}

void TCustomWebDav::DispatchPropfind(const std::string& Reply, TWebDavItemCollection* AItems) {
  FResult = Reply;
  // The collection is emptied first; each element response, the listed collection's own included,
  // becomes one item.
  AItems->Clear();
  TXmlDocument doc;
  doc.LoadFromXML(Reply);
  for (const TXmlNode& response : doc.DocumentElement().ChildNodes()) {
    if (response.NodeType() != ntElement) continue;
    TWebDavItem* item = AItems->Add();
    item->SetReferer(DavChild(response, "href").Text());
    // Only the first propstat is read, so properties under a later one are not picked up.
    const TXmlNode prop = DavChild(DavChild(response, "propstat"), "prop");
    const std::string length = DavChild(prop, "getcontentlength").Text();
    // An absent length leaves the size unset.
    if (!length.empty()) item->SetSize(StrToInt64(length));
    const std::string created = Trim(DavChild(prop, "creationdate").Text());
    if (LooksLikeRfc3339(created)) {
      // Written as RFC 3339; a text that cannot be read leaves the date unset.
      try {
        item->SetCreationDate(IsoToDateTime(created, true));
      } catch (const EConvertError&) {
      }
    }
    const std::string modified = DavChild(prop, "getlastmodified").Text();
    // getlastmodified carries an HTTP date, read by WDTimeToDateTime.
    if (!modified.empty()) item->SetModifiedDate(WDTimeToDateTime(modified));
    item->SetETag(DavChild(prop, "getetag").Text());
  }
}

void TCustomWebDav::DispatchReport(const std::string& Reply, TWebDavItemCollection* /*AItems*/) {
  if (FLogging) Log(Reply);
}

void TCustomWebDav::CheckForServer() {
  throw Exception("Not Implemented");
}

void TCustomWebDav::FetchListByPropfind(const std::string& Path, TWebDavItemCollection* AItems) {
  const std::string body = ProvidePropfindRequest();
  DispatchPropfind(PropFind(Path, body, 1), AItems);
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

void TCustomWebDav::SetContentType(TWebDavContentType Value) {
  FContentType = Value;
  Refresh();
}

// ---------------------------------------------------------------------------------------------
// Verbs

void TCustomWebDav::Send(const char* Method, const std::string& ServerPath, TStream* Body,
                         TStream* Reply) {
  // ServerPath is joined to the client URL; every verb below goes through here.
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
  // Content-Length is the body's size, or 0 without a body.
  FHttp->RequestHeaders.SetValue("Content-Length", std::to_string(Body ? Body->Size() : 0));
}

void TCustomWebDav::PreparePut(TStream* Body, const std::string& AContentType) {
  FHttp->ContentType = AContentType;
  FHttp->RequestHeaders.SetValue("Content-Length", std::to_string(Body ? Body->Size() : 0));
  FHttp->RequestHeaders.SetValue("Accept-Encoding", "gzip");
}

void TCustomWebDav::Options(const std::string& ServerPath, TWebDavOptions* AOptions) {
  // OPTIONS sends no body and no content type; the reply body goes into a scratch stream and is
  // dropped, and only the raw response headers are parsed.
  FHttp->ContentType.clear();
  FHttp->CharSet = "UTF-8";
  FHttp->RequestHeaders.SetValue("Depth", "0");
  TMemoryStream scratch;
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
  TStringStream body(UploadString);
  TMemoryStream reply;
  PropFind(ServerPath, &body, &reply, Depth);
  std::string bytes = Utf8Bytes(reply);
  // Some servers send a gzip body without saying so; a body that fails to inflate is kept.
  if (bytes.size() > 4 && BeginsWith(bytes, std::string_view("\x1F\x8B\x08\x00", 4))) {
    std::string plain;
    if (GzipInflate(bytes, plain)) bytes = std::move(plain);
  }
  return bytes;
}

void TCustomWebDav::Report(const std::string& ServerPath, TStream* UploadStream,
                           TStream* DownloadStream, int Depth) {
  PrepareXmlRequest(UploadStream, Depth);
  Send("REPORT", ServerPath, UploadStream, DownloadStream);
}

std::string TCustomWebDav::Report(const std::string& ServerPath, const std::string& UploadString,
                                  int Depth) {
  TStringStream body(UploadString);
  TMemoryStream reply;
  Report(ServerPath, &body, &reply, Depth);
  // Returned as received; only the PropFind string overload checks for an unannounced gzip body.
  return Utf8Bytes(reply);
}

void TCustomWebDav::Delete(const std::string& ServerPath) {
  RequiresActiveState();
  Send("DELETE", ServerPath, nullptr, nullptr);
}

void TCustomWebDav::Update(const std::string& ServerPath, TStream* Stream,
                           const std::string& AContentType) {
  RequiresActiveState();
  // Rewinds so the whole content is sent and matches the Content-Length that PreparePut takes from
  // the stream's size.
  if (Stream) Stream->SetPosition(0);
  PreparePut(Stream, AContentType);
  Send("PUT", ServerPath, Stream, nullptr);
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
  PreparePut(Stream, AContentType);
  Send("PUT", ServerPath, Stream, nullptr);
}

void TCustomWebDav::Upload(const std::string& ServerPath, const std::string& FileName,
                           const std::string& AContentType) {
  RequiresActiveState();
  TFileStream file(FileName, fmOpenRead);
  Upload(ServerPath, &file, AContentType);
}

void TCustomWebDav::Download(const std::string& ServerPath, TStream* Stream) {
  RequiresActiveState();
  // GET writes the reply body into Stream.
  Send("GET", ServerPath, nullptr, Stream);
}

std::string TCustomWebDav::Download(const std::string& ServerPath) {
  TMemoryStream reply;
  Download(ServerPath, &reply);
  // Returns the whole body as raw bytes.
  return Utf8Bytes(reply);
}

void TCustomWebDav::Download(const std::string& ServerPath, const std::string& FileName) {
  RequiresActiveState();
  { TFileStream existing(FileName, fmOpenReadWrite); }  // the target must exist
  TMemoryStream reply;
  Download(ServerPath, &reply);
  // The old content is replaced only by a whole new one, never partly overwritten.
  const std::string body = Utf8Bytes(reply);
  TPartFile part(FileName);
  part.Write(body.data(), body.size());
  // Keep runs only after the whole body was written, so an exception from Write skips it.
  part.Keep();
}

void TCustomWebDav::CreateDir(const std::string& ServerPath) {
  RequiresActiveState();
  Send("MKCOL", ServerPath, nullptr, nullptr);
}

void TCustomWebDav::RemoveDir(const std::string& ServerPath) {
  RequiresActiveState();
  // A collection is removed with the same DELETE as a resource.
  Delete(ServerPath);
}

// ---------------------------------------------------------------------------------------------
// Log

void TCustomWebDav::Log(const std::string& Text) {
  if (!FLogging) return;
  std::string fileName;
  // A name with a slash, backslash or colon is taken as a path and used as given; a bare name goes
  // into the documents folder, or the temp folder when that is missing.
  if (FLogFileName.find_first_of("\\/:") != std::string::npos) {
    fileName = FLogFileName;
  } else {
    std::string folder = GetDocumentsFolder();
    if (folder.empty() || !DirectoryExists(folder)) folder = GetTempFolder();
    // A separator is added so the file name is not glued to the folder name.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    fileName = folder + (FLogFileName.empty() ? "zevezizizedad.log" : FLogFileName);
  }
  // The log holds calendar and contact data: only the user may read it.
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  // A file that cannot be opened is skipped silently; only write and close failures raise.
  if (fd < 0) return;
  const std::string line = Text + "\n";
  std::size_t done = 0;
  int err = 0;
  // write may send only part of the line, so the loop continues from where it stopped, and retries
  // when a signal interrupts it.
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The descriptor is always closed; a close error is reported only when no write error came
  // first.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) throw EInOutError(std::string("I/O error ") + std::strerror(err), err);
}

}  // namespace nephora::webdav
