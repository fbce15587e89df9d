#pragma once
// The generic WebDAV client: one operation per verb, the listing of a collection into items,
// the multistatus parser, principal discovery and the raw reply log.

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "webdav/protocol/CloudWebDavBase.h"
#include "webdav/protocol/CloudWebDavItems.h"

namespace nephora {
class TStream;
}

namespace nephora::webdav {

class TCustomWebDavFilter;

enum TWebDavContentType { wdcDefault, wdcAllDocuments, wdcMail, wdcCalendar, wdcContacts };

enum TWebDavSupport {
  wdsFirst,
  wdsSecond,
  wdsThird,
  wdsAccessControl,
  wdsAddressbook,
  wdsExtendedMkcol,
  wdsSyncCollection,
};
using TWebDavSupports = TSet<TWebDavSupport>;

/// The REPORT kinds a CalDAV or CardDAV server may support.
enum TCalDavReportType {
  crtAclPrincipalPropSet,
  crtPrincipalMatch,
  crtPrincipalPropertySearch,
  crtPrincipalSearchPropertySet,
  crtExpandProperty,
  crtCalendarQuery,
  crtCalendarMultiget,
  crtFreeBusyQuery,
  crtAddressbookQuery,
  crtAddressbookMultiget,
  crtSyncCollection,
};
using TCalDavReportTypes = TSet<TCalDavReportType>;

/// The report element name of a kind ("calendar-multiget").
const char* CalDavReportTypeText(TCalDavReportType Value) noexcept;
/// The kind named exactly Value; false when no kind has that name.
bool TryCalDavReportTypeOf(const std::string& Value, TCalDavReportType& Result) noexcept;

/// What an OPTIONS reply says about the server.
class TWebDavOptions : public TPersistent {
 public:
  TWebDavOptions() = default;
  std::string ClassName() const override { return "TWebDavOptions"; }

  TWebDavMethods SupportedMethods() const noexcept { return FSupportedMethods; }
  TWebDavSupports WebDavSupports() const noexcept { return FWebDavSupports; }
  void SetWebDavSupports(TWebDavSupports Value) noexcept { FWebDavSupports = Value; }
  const std::string& Server() const noexcept { return FServer; }
  bool RequestRequired() const noexcept { return FRequestRequired; }
  void SetRequestRequired(bool Value) noexcept { FRequestRequired = Value; }

  /// Reads the "DAV:" and "Allow:" lines of a reply header block (case-sensitive names);
  /// several lines add up.
  virtual void DispatchOptions(const std::string& RawHeader);

 protected:
  std::string FServer;
  TWebDavMethods FSupportedMethods;
  TWebDavSupports FWebDavSupports;
  bool FRequestRequired = false;
};

class TCardDavOptions : public TWebDavOptions {
 public:
  std::string ClassName() const override { return "TCardDavOptions"; }
  TCalDavReportTypes SupportedReports() const noexcept { return FSupportedReports; }
  void SetSupportedReports(TCalDavReportTypes Value) noexcept { FSupportedReports = Value; }

 protected:
  TCalDavReportTypes FSupportedReports;
};

/// The WebDAV client logic: the CalDAV and CardDAV clients derive from it.
class TCustomWebDav : public TWebDavBase {
 public:
  explicit TCustomWebDav(TComponent* AOwner);
  ~TCustomWebDav() override;

  std::string ClassName() const override { return "TCustomWebDav"; }

  // Properties.
  const std::string& DisplayText() const noexcept { return FDisplayText; }
  const std::string& Description() const noexcept { return FDescription; }
  const std::string& CurrentPath() const noexcept { return FCurrentPath; }
  TWebDavContentType ContentType() const noexcept { return FContentType; }
  TWebDavItemCollection* Items() const noexcept { return FItems.get(); }
  /// The raw text of the last multistatus reply parsed.
  const std::string& Result() const noexcept { return FResult; }
  bool ForceSynchronize() const noexcept { return FForceSynchronize; }
  void SetForceSynchronize(bool Value);
  std::string BasePath() { return GetBasePath(); }
  bool Logging() const noexcept { return FLogging; }
  void SetLogging(bool Value) noexcept { FLogging = Value; }
  const std::string& LogFileName() const noexcept { return FLogFileName; }
  void SetLogFileName(const std::string& Value) { FLogFileName = Value; }
  TCustomWebDavFilter* Filter() const noexcept { return FFilter; }
  void SetFilter(TCustomWebDavFilter* Value) noexcept { FFilter = Value; }
  std::string PrincipalPath() { return GetPrincipalPath(); }
  std::string PropFindPath() { return GetPropFindPath(); }
  std::string ReportPath() { return GetReportPath(); }
  std::string Version() { return GetVersion(); }

  // Virtual operations, in the family's slot order.
  virtual void Sync() { Refresh(); }
  /// Reads the current user's principal from a PROPFIND reply; raises for an empty reply.
  virtual void DispatchPrincipal(const std::string& Reply);
  virtual std::string GetOptionsPath() { return GetBasePath(); }
  virtual void SetPropfindPath(const std::string& Value) { FPropfindPath = Value; }
  virtual void SetReportPath(const std::string& Value) { FReportPath = Value; }
  virtual void SetPrincipalPath(const std::string& Value) { FPrincipalPath = Value; }
  virtual std::string GetPropFindPath();
  virtual std::string GetReportPath();
  /// The principal path ending in "/"; discovered by one PROPFIND while none is stored.
  virtual std::string GetPrincipalPath();
  virtual TWebDavOptions* GetOptions() { return FOptions.get(); }
  /// Stores the path as base and current path, empties Items, and lists it when active.
  virtual void SetBasePath(const std::string& Value);
  virtual void FetchCurrent();
  virtual void DoActivateInit() { GetOptions(); }
  virtual std::string ProvidePropfindRequest() { return {}; }
  virtual void FillPath(const std::string& Path, TWebDavItemCollection* AItems);
  /// The generic multistatus parser: one item per response. Elements of the "DAV:"
  /// namespace are matched by local name whatever their prefix.
  virtual void DispatchPropfind(const std::string& Reply, TWebDavItemCollection* AItems);
  /// Logs the reply; parses nothing.
  virtual void DispatchReport(const std::string& Reply, TWebDavItemCollection* AItems);
  virtual void CheckForServer();
  virtual std::string ProvideReportRequest() { return {}; }
  virtual std::string GetBasePath() { return FBasePath; }
  virtual void FetchListByPropfind(const std::string& Path, TWebDavItemCollection* AItems);
  virtual std::uint32_t GetVersionNr();
  void ApplyFilter() override {}
  virtual void Refresh();
  virtual void GoTopDir() {}
  virtual void FetchListByReport(const std::string& ServerPath, TWebDavItemCollection* AItems);
  /// REPORT; allowed while inactive.
  virtual void Report(const std::string& ServerPath, TStream* UploadStream, TStream* DownloadStream,
                      int Depth);
  virtual std::string Report(const std::string& ServerPath, const std::string& UploadString,
                             int Depth);
  virtual void PropFind(const std::string& ServerPath, TStream* UploadStream,
                        TStream* DownloadStream, int Depth);
  /// The reply text; a gzip body that came without "Content-Encoding" is inflated (kept as
  /// received when that fails).
  virtual std::string PropFind(const std::string& ServerPath, const std::string& UploadString,
                               int Depth);
  // The file verbs below take paths the application gives: names, which are percent-encoded
  // before they are sent ("a#b.txt" is the file "a#b.txt"). Items use hrefs as the server
  // wrote them.

  /// MOVE of SourceFileName to TargetFileName on the same server, "Overwrite: F": an
  /// existing target raises "HTTP Error 412: <target> already exists".
  virtual void Move(const std::string& SourceFileName, const std::string& TargetFileName);
  /// The same as Move.
  virtual void Rename(const std::string& SourceName, const std::string& TargetName);
  virtual void Delete(const std::string& ServerPath);
  virtual void Update(const std::string& ServerPath, TStream* Stream,
                      const std::string& AContentType);
  virtual void Update(const std::string& ServerPath, const std::string& FileName,
                      const std::string& AContentType);
  virtual void Upload(const std::string& ServerPath, TStream* Stream,
                      const std::string& AContentType);
  virtual void Download(const std::string& ServerPath, TStream* Stream);
  virtual std::string Download(const std::string& ServerPath);
  /// An exclusive write LOCK (RFC 4918) for Timeout seconds (0 or less: infinite); the
  /// component keeps the lock token for UnLock and sends it with its writes to the
  /// resource. WebDAV has no read locks: a Read lock raises ENotSupportedException.
  virtual void Lock(const std::string& ServerPath, TWebDavLockType LockType, int Timeout);
  /// UNLOCK with the token Lock kept; raises when this component holds no lock there.
  virtual void UnLock(const std::string& ServerPath);
  virtual void CreateDir(const std::string& ServerPath);
  virtual void RemoveDir(const std::string& ServerPath);
  virtual void SetContentType(TWebDavContentType Value);
  virtual void SetCurrentPath(const std::string& Value) { FCurrentPath = Value; }

  /// OPTIONS with Depth 0; the reply header block goes to AOptions.DispatchOptions.
  void Options(const std::string& ServerPath, TWebDavOptions* AOptions);
  using TWebDavBase::Options;
  /// PUT of a local file; an empty content type sends no "Content-Type" line.
  void Upload(const std::string& ServerPath, const std::string& FileName,
              const std::string& AContentType);
  /// GET into an existing local file, which is replaced only once the whole body is in.
  void Download(const std::string& ServerPath, const std::string& FileName);
  /// Appends Text and a line break to the log file when Logging is on.
  void Log(const std::string& Text);
  void BeginUpdate() noexcept { ++FUpdateCount; }
  void EndUpdate() noexcept { --FUpdateCount; }
  bool IsUpdating() const noexcept { return FUpdateCount > 0; }
  /// "1.0.4.0": the bytes of GetVersionNr, high to low.
  std::string GetVersion();

  void Open() override;

  /// The lock token this component holds for an href as sent; empty when none.
  std::string LockToken(const std::string& Href) const;

 protected:
  friend class TWebDavItem;

  void Init() override;
  void Done() override;

  using TWriteGuard = TWebDavWriteGuard;
  /// The verbs for an href as the server wrote it (sent as it came).
  /// PUT; gives the reply's entity tag. With Modified it also learns what the next write
  /// needs: a PROPFIND of the href when the reply has no tag (or a weak one without a
  /// date), giving its tag (empty when that fails) and setting Modified. AsSent, when
  /// given, tells whether the reply's own strong tag says the server keeps the body as it
  /// was sent (a server that changes a body sends no tag, RFC 4791, 5.3.4).
  std::string PutHref(const std::string& Href, TStream* Stream, const std::string& AContentType,
                      const TWriteGuard& Guard, TDateTime* Modified, bool* AsSent = nullptr);
  void DeleteHref(const std::string& Href, const TWriteGuard& Guard);
  void GetHref(const std::string& Href, TStream* Stream);
  /// GET into an existing local file, which is replaced only once the whole body is in.
  void GetHrefToFile(const std::string& Href, const std::string& FileName);
  void MkcolHref(const std::string& Href);
  void MoveHref(const std::string& Href, const std::string& TargetHref);
  /// Gives the lock token.
  std::string LockHref(const std::string& Href, TWebDavLockType LockType, int Timeout);
  void UnlockHref(const std::string& Href);

  /// The first write conflict (EWebDavConflict) met while the stored client changes were
  /// posted before a refresh; the refresh goes on and raises it at its end.
  std::exception_ptr FPostConflict;

  bool FForceSynchronize = false;
  std::unique_ptr<TWebDavOptions> FOptions;
  TCustomWebDavFilter* FFilter = nullptr;
  int FUpdateCount = 0;
  std::string FDescription;
  std::string FResult;
  std::string FBasePath;
  std::unique_ptr<TWebDavItemCollection> FItems;
  TWebDavContentType FContentType = wdcDefault;
  std::string FCurrentPath;
  std::string FPrincipalPath;
  std::string FPropfindPath;
  std::string FReportPath;
  bool FLogging = false;
  std::string FLogFileName;
  bool FSynching = false;

 private:
  void Send(const char* Method, const std::string& ServerPath, TStream* Body, TStream* Reply);
  void PrepareXmlRequest(TStream* Body, int Depth);
  void PreparePut(TStream* Body, const std::string& AContentType);
  /// The "If" header of a write to an href this component holds a lock on.
  void AddLockCondition(const std::string& Href);
  void AddWriteGuard(const TWriteGuard& Guard);
  /// The entity tag and modification date of an href by PROPFIND (Depth 0).
  std::string FetchETag(const std::string& Href, TDateTime& Modified);

  std::map<std::string, std::string> FLockTokens;  // href as sent: token
};

/// The palette component of the generic client.
class TWexWebDav : public TCustomWebDav {
 public:
  explicit TWexWebDav(TComponent* AOwner) : TCustomWebDav(AOwner) {}
  std::string ClassName() const override { return "TWexWebDav"; }

  // Const readers of the published properties whose getters are virtual and non-const.
  std::string PublishedBasePath() const { return Self()->GetBasePath(); }
  std::string PublishedUsername() const { return Self()->GetUsername(); }
  std::string PublishedUrl() const { return Self()->GetUrl(); }
  std::string PublishedVersion() const { return Self()->GetVersion(); }

 private:
  TWexWebDav* Self() const { return const_cast<TWexWebDav*>(this); }
};

}  // namespace nephora::webdav
