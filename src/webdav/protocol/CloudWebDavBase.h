#pragma once
// Root of the WebDAV component family: connection settings, the active state, the link to a
// synchroniser and the one request gateway (DoRequest) every verb of the family goes through.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/CloudMasking.h"
#include "platform/drawing/Colors.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"
#include "platform/values/DateUtils.h"
#include "webdav/protocol/CloudWebDavConnected.h"

namespace nephora {
class TStream;
}

namespace nephora::webdav {

class TProxyHttp;
class TWebDavOptions;
class TWebDavSyncBase;

/// Kept only: every request is synchronous.
enum TWebDavReqType { wdrtAsyncReq, wdrtSyncReq };

/// The HTTP verbs of the family; WebDavMethodText gives the verb of each.
enum TWebDavMethod {
  wdoOptions,
  wdoGet,
  wdoHead,
  wdoPost,
  wdoPut,
  wdoDelete,
  wdoTrace,
  wdoCopy,
  wdoMove,
  wdoPropFind,
  wdoPropPatch,
  wdoLock,
  WdoUnlock,
  wdoReport,
  wdoAcl,
  wdoVersionControl,
  wdoCHECKOUT,
  wdoCHECKIN,
  wdoUNCHECKOUT,
  wdoMKWORKSPACE,
  wdoUPDATE,
  wdoLABEL,
  wdoMERGE,
  wdoBaseLineControl,
  wdoMKActivity,
  wdoOrderPatch,
  wdoPatch,
  wdoDraftDusseaultHttpPatch,
  wdoSearch,
  wdoDraftReschkeWebdavSearch,
};
using TWebDavMethods = TSet<TWebDavMethod>;

/// The verb text of Method ("PROPFIND" for wdoPropFind).
const char* WebDavMethodText(TWebDavMethod Method) noexcept;

/// Before and after a request: the verb, the URL, the body and reply streams, and the
/// "handled" flag (a before-handler that sets it replaces the network exchange).
using TWDRunEvent = TEvent<TWebDavMethod, const std::string&, TStream*, TStream*, bool&>;

extern const char* const TWDDays[7];     // "Mon" .. "Sun"
extern const char* const TWDMonths[12];  // "Jan" .. "Dec"

/// Base of the WebDAV, CalDAV and CardDAV clients. It owns its HTTP client. Everything runs
/// on the caller's thread.
///
/// Descendants create what they own in Init (run in the AfterConstruction step) and free it
/// in Done (run before the destructors, while the whole object still exists).
///
/// Every error text made of a server's words, and the log, pass through MaskedText: the
/// password (and the Basic credential of the user name with it) is masked in every form a
/// reply may echo it in.
class TWebDavBase : public TComponent, public TWebDavLinkSource, public TSecretMasker {
 public:
  explicit TWebDavBase(TComponent* AOwner);
  ~TWebDavBase() override;

  std::string ClassName() const override { return "TWebDavBase"; }

  // Properties.
  /// Idle time-out of a request in milliseconds: no data for that long ends it.
  std::uint32_t Timeout() const;
  void SetTimeout(std::uint32_t Value);
  /// Total deadline of a request in milliseconds (redirects included), however steadily
  /// data arrives: 120000 after creation; 0 for none.
  std::uint32_t TotalTimeout() const;
  void SetTotalTimeout(std::uint32_t Value);
  TWebDavOptions* Options() const noexcept { return FWebDavOptions; }
  bool Authorized() const noexcept { return FAuthorized; }
  bool BasicAuthentication() { return GetBasicAuthentication(); }
  TWebDavReqType RequestType() const noexcept { return FRequestType; }
  std::string Username() { return GetUsername(); }
  const std::string& Password() const noexcept { return FPassword; }
  const std::string& Domain() const noexcept { return FDomain; }
  std::string Url() { return GetUrl(); }
  bool Active() const noexcept { return FActive; }
  bool IgnoreCertificateError() const noexcept { return FIgnoreCertificateError; }
  TWebDavSyncBase* Synchronizer() { return GetSynchronizer(); }

  TWDRunEvent BeforeExecuteCommand;
  TWDRunEvent AfterExecuteCommand;

  // Virtual operations, in the family's slot order.
  /// True runs Open when not active, false runs Close when active; a failure of either is
  /// swallowed and leaves Active false. While the stored properties are read, only the
  /// value is kept for Loaded.
  virtual void SetActive(bool Value);
  virtual bool GetBasicAuthentication();
  virtual void SetBasicAuthentication(bool Value);
  virtual void SetRequestType(TWebDavReqType Value);
  virtual void SetUsername(const std::string& Value);
  virtual std::string GetUsername();
  virtual void SetPassword(const std::string& Value);
  virtual void SetDomain(const std::string& Value);
  virtual void SetUrl(const std::string& Value);
  virtual std::string GetUrl();
  virtual void Close();
  virtual void Open();

 protected:
  virtual void Init() {}
  virtual void Done() {}
  virtual void RequiresNonActiveState();
  virtual void RequiresActiveState();

 public:
  /// The request gateway: BeforeExecuteCommand, the exchange through the HTTP client (unless
  /// the before-handler set the flag), AfterExecuteCommand. Refuses a URL whose scheme, host
  /// or port differ from those of Url before anything is sent.
  virtual void DoRequest(const std::string& Method, const std::string& AUrl, TStream* Source,
                         TStream* ResponseContent);
  virtual void SetIgnoreCertificateError(bool Value);
  virtual void SetSynchronizer(TWebDavSyncBase* Value);
  virtual TWebDavSyncBase* GetSynchronizer();
  virtual void LoadFromSynchronizer() {}
  virtual void Synchronize() {}

  void Loaded() override;
  void UnlinkTarget(TBaseConnectedComponent* Target) override;
  std::string MaskedHead(std::string_view Text, std::size_t Keep) const override;

  // Class operations.
  /// Path unchanged when it holds "://"; otherwise Url without its trailing "/" (unless it is
  /// all "/") joined to Path with one "/".
  static std::string MergeUrlPath(const std::string& Url, const std::string& Path);
  /// The percent-decoded last segment of a resource address ("cal" for "/dav/cal/").
  static std::string GetFileNameFromReferer(const std::string& Url);
  /// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") as written, no zone applied. Raises
  /// EListError without a comma, EConvertError for a part that is not a number or a date
  /// that does not exist.
  static TDateTime WDTimeToDateTime(const std::string& Value);
  /// "yyyymmddThhnnssZ" of the value as it is.
  static std::string DateTimeToWDTime(TDateTime Value);
  /// The method whose verb is Value (blanks trimmed, case-sensitive); wdoOptions for others.
  static TWebDavMethod StringToMethodSet(const std::string& Value);

 protected:
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TWebDavOptions* FWebDavOptions = nullptr;  // set by descendants; not owned
  bool FBasicAuthentication = false;
  bool FAuthorized = false;
  bool FActive = false;
  std::string FDisplayText;
  bool FInitialized = false;
  std::unique_ptr<TProxyHttp> FHttp;

 private:
  void ApplyActive(bool Value);
  void LeaveSynchronizer();

  bool FStreamedActive = false;
  TWebDavSyncBase* FSynchronizer = nullptr;
  std::string FUrl;
  std::string FDomain;
  std::string FUsername;
  std::string FPassword;
  TWebDavReqType FRequestType = wdrtAsyncReq;
  bool FIgnoreCertificateError = false;
};

/// The colour of "#rrggbb" (red in the low byte); Default when the digits are not
/// hexadecimal; clNone for a text that does not begin with "#".
TColor HtmlToColor(const std::string& Value, TColor Default);
/// "#RRGGBB" of Color, system colours resolved to their RGB value first.
std::string ColorToHtml(TColor Color);
/// Value with a "/" appended unless it ends with one ("/" for an empty text).
std::string BackSlashRequired(const std::string& Value);

}  // namespace nephora::webdav
