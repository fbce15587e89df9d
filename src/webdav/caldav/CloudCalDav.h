#pragma once
// The CalDAV client: discovery of the principal, its scheduling inbox and outbox and its
// calendar home set, the calendars found there, and the flat list of their events.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"
#include "webdav/caldav/CloudCalDavItems.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavItems.h"

namespace nephora {
class TWexvCalendar;
}

namespace nephora::webdav {

class TCalDavCalendar;
class TCalDavCalendarCollection;
class TCustomCalDav;
class TWexCalDavFilter;

/// A calendar whose refresh failed: the client, the calendar and the error's text.
using TCalDavRefreshErrorEvent = TEvent<TObject*, TCalDavCalendar*, const std::string&>;

// The report kinds under the names the calendar code uses.
inline constexpr TCalDavReportType cdrtAclPrincipalProptSet = crtAclPrincipalPropSet;
inline constexpr TCalDavReportType cdrtPrincipalMatch = crtPrincipalMatch;
inline constexpr TCalDavReportType cdrtPrincipalPropertySearch = crtPrincipalPropertySearch;
inline constexpr TCalDavReportType cdrtExpandProperty = crtExpandProperty;
inline constexpr TCalDavReportType cdrtAddressbookQuery = crtAddressbookQuery;
inline constexpr TCalDavReportType cdrtPricipalSearchPropertySet = crtPrincipalSearchPropertySet;
inline constexpr TCalDavReportType cdrtSyncCollection = crtSyncCollection;
inline constexpr TCalDavReportType cdrtCalendarQuery = crtCalendarQuery;
inline constexpr TCalDavReportType cdrtMultiget = crtCalendarMultiget;
inline constexpr TCalDavReportType cdrtFreeBusyQuery = crtFreeBusyQuery;
inline constexpr TCalDavReportType cdrtAddressBookMultiGet = crtAddressbookMultiget;

/// Which server the client talks to: one reached through Url, or a hosted service with fixed
/// addresses and paths.
enum TCalDavServerType : std::uint8_t { cdstStandard, cdstYahooCalendar, cdstICloudCalendar };

/// What a "DAV:" line of an OPTIONS reply grants.
enum TCalDavPermission {
  wdpAccessControl,
  wdpCalendarAccess,
  wdpCalendarSchedule,
  wdpCalendarAutoSchedule,
  wdpCalendarAvailability,
  wdpInboxAvailability,
  wdpCalendarProxy,
  wdpCalendarServerPrivateEvents,
  wdpCalendarServerPrivateComments,
  wdpCalendarServerSharing,
  wdpAddressBook,
  wdpCalendarServerPrincipalPropertySearch,
};
using TCalDavPermissions = TSet<TCalDavPermission>;

/// An OPTIONS reply read the CalDAV way, and the reports a calendar supports.
class TCalDavOptions : public TWebDavOptions {
 public:
  std::string ClassName() const override { return "TCalDavOptions"; }

  TCalDavPermissions CalDavPermissions() const noexcept { return FCalDavPermissions; }
  TCalDavReportTypes SupportedReports() const noexcept { return FSupportedReports; }
  void SetSupportedReports(TCalDavReportTypes Value) noexcept { FSupportedReports = Value; }

  /// The WebDAV reading, then the permissions of every line that begins with exactly "DAV:"
  /// (several lines add up; unknown tokens are skipped).
  void DispatchOptions(const std::string& RawHeader) override;

 private:
  TCalDavPermissions FCalDavPermissions;
  TCalDavReportTypes FSupportedReports;
};

/// What the start-up discovery found: the scheduling inbox and outbox, the calendar home set
/// and their OPTIONS replies. Owned by the client; owns its options objects.
class TCalDavInfo : public TPersistent {
 public:
  TCalDavInfo();
  ~TCalDavInfo() override;
  std::string ClassName() const override { return "TCalDavInfo"; }

  bool HaveInbox = false;
  bool HaveOutbox = false;
  const std::string& InboxPath() const noexcept { return FInboxPath; }
  const std::string& OutboxPath() const noexcept { return FOutboxPath; }
  const std::string& HomesetPath() const noexcept { return FHomesetPath; }
  TCalDavOptions* HomeOptions() const noexcept { return FHomeOptions.get(); }
  /// Never made: always nullptr.
  TCalDavOptions* UsersetOptions() const noexcept { return nullptr; }
  TCalDavOptions* InboxOptions() const noexcept { return FInboxOptions.get(); }
  TCalDavOptions* OutboxOptions() const noexcept { return FOutboxOptions.get(); }

 private:
  friend class TCustomCalDav;
  std::string FInboxPath;
  std::string FOutboxPath;
  std::string FHomesetPath;
  std::unique_ptr<TCalDavOptions> FHomeOptions;
  std::unique_ptr<TCalDavOptions> FInboxOptions;
  std::unique_ptr<TCalDavOptions> FOutboxOptions;
};

/// The CalDAV client logic. Requests run on the caller's thread, one at a time; the
/// component owns its calendars, their events and its options objects.
class TCustomCalDav : public TCustomWebDav {
 public:
  explicit TCustomCalDav(TComponent* AOwner);
  ~TCustomCalDav() override;

  std::string ClassName() const override { return "TCustomCalDav"; }

  // Properties.
  TCalDavInfo* CalDavInfo() const noexcept { return FCalDavInfo.get(); }
  TCalDavItemList* Items() const noexcept { return FCalDavItems.get(); }
  const std::string& DefaultCalendarPath() const noexcept { return FDefaultCalendarPath; }
  TCalDavCalendarCollection* Calendars() const noexcept { return FCalendars.get(); }
  /// The name of the calendar found for the stored name (the default calendar for an empty
  /// one); empty when none is found.
  std::string CalendarName() const;
  /// Raises "Invalid Calendar Name <name>" unless a calendar has that name.
  void SetCalendarName(const std::string& Value);
  /// The names of the calendars that are not the inbox or outbox, each ended by CR LF.
  std::string CalendarsList() const;
  TWexvCalendar* vCalendar = nullptr;  // not owned; attached by the application
  TCalDavServerType ServerType() const noexcept { return FServerType; }
  /// Refused while active.
  void SetServerType(TCalDavServerType Value);
  TDateTime ServerStartDate;
  TDateTime ServerEndDate;
  const std::string& UniqueID() const noexcept { return FUniqueID; }
  /// The date filter of Items (not owned); also the base's filter.
  TWexCalDavFilter* Filter() const noexcept { return FCalDavFilter; }
  /// Leaves the old filter, links to Value, then refreshes unless the application is
  /// terminating.
  void SetFilter(TWexCalDavFilter* Value);
  /// Sets the linked filter's StartDate, then its EndDate; nothing without a filter.
  void FilterByTime(TDateTime StartDate, TDateTime EndDate);

  /// Fired when the refresh of a calendar fails. The refresh goes on with the other
  /// calendars and raises nothing (a failed post of stored changes aside); the calendar
  /// keeps what it had, its RefreshCompleted() reads false and RefreshError() holds the text.
  TCalDavRefreshErrorEvent OnRefreshError;

  /// Raises the not-active error unless the component is active.
  void RequireActive() { RequiresActiveState(); }
  /// Raises unless active, then "Calendar <name> Not Found" unless a calendar has that name.
  void CheckForCalendarName(const std::string& Name);
  /// Refused while active.
  void SetUniqueID(const std::string& Value);
  void SetDisplayText(const std::string& Value) { FDisplayText = Value; }
  void SetDescription(const std::string& Value) { FDescription = Value; }
  /// Sends nothing.
  void MKCalendar(const std::string& /*Name*/) {}
  /// Rebuilds Items from the selected calendars that are not the inbox or outbox.
  void Fillitems();

  // Overrides of the WebDAV client.
  bool GetBasicAuthentication() override;
  /// Stores the start address, also while active; the requests go to the server root.
  void SetUrl(const std::string& Value) override;
  std::string GetUrl() override;
  void Close() override;
  void Sync() override;
  std::string GetPropFindPath() override;
  std::string GetReportPath() override;
  /// The start-up discovery: principal, inbox, outbox, home set and its calendars.
  void DoActivateInit() override;
  std::string ProvidePropfindRequest() override;
  /// The refresh of the calendars: the storage's load, the refresh of every calendar that is
  /// not the inbox or outbox, the storage exchange, then Items rebuilt. Both arguments are
  /// ignored.
  void FillPath(const std::string& Path, TWebDavItemCollection* AItems) override;
  /// The listing body of a calendar: sync-collection while synchronising a calendar that
  /// supports it, the calendar-query of every event in the server date range otherwise; over
  /// the whole default range, a calendar not kept for events alone is queried for every
  /// calendar object (tasks and journals too).
  std::string ProvideReportRequest(TCalDavCalendar* Calendar);
  using TCustomWebDav::ProvideReportRequest;
  /// The calendar-multiget body for the items of one calendar that a listing marked.
  std::string ProvideItemDataRequest(TWebDavItemCollection* AItems);
  /// Reads a listing of a calendar (Items is its TCalDavItemCollection): a full refresh
  /// rebuilds the items, an incremental one marks those named; the new sync token is kept.
  void DispatchPropfind(const std::string& Reply, TWebDavItemCollection* AItems) override;
  /// Reads a calendar-multiget reply into the items it names; adds none and reads no status.
  void DispatchReport(const std::string& Reply, TWebDavItemCollection* AItems) override;
  void ApplyFilter() override { Fillitems(); }
  void UnlinkTarget(TBaseConnectedComponent* Target) override;
  /// Before the refresh, with a synchroniser: per calendar (system folders included), the
  /// stored token (forgotten first unless synchronising) and items, whose client changes are
  /// posted; without a token the calendar starts empty.
  void LoadFromSynchronizer() override;
  /// After the refresh, also a failed one: removed events (status 404) leave the calendars;
  /// with a synchroniser every item goes to its storage, the tokens are stored and the
  /// storage saves. A calendar whose refresh did not complete keeps its stored items and
  /// token (an emptied one is stored) and none of its server changes are stored.
  void Synchronize() override;

  /// Reads the principal reply: display name, inbox, outbox and the calendar home set, whose
  /// absolute href moves the server root (never from https to http).
  void DispatchCalendarDefaults(const std::string& Reply);
  /// Reads the inbox reply: the default calendar's href.
  void DispatchDefaults(const std::string& Reply);

 protected:
  void Init() override;
  void Done() override;

 private:
  friend class TCalDavCalendar;
  /// The refresh of one calendar (TCalDavCalendar::Refresh): its listing and the fetch of
  /// what it marked, whole or not at all.
  void RefreshCalendar(TCalDavCalendar* Calendar);
  /// The listing of one calendar, following a sync-collection reply cut short. A token the
  /// server refuses is dropped (TokenDropped) and the listing starts over without it, once.
  void ListCalendar(TCalDavCalendar* Calendar, const std::string& Path, bool& TokenDropped);
  /// Empties a calendar whose listing starts over without a token (the application's
  /// changes and the events just posted stay); its stored items are cleared once its
  /// refresh completed.
  void StartCalendarOver(TCalDavCalendar* Calendar);
  /// The user name as the hosted paths need it.
  std::string MixedUsername();
  /// True when the server date range is the whole default range (1900 to 2100), so that a
  /// calendar-query brings every member.
  bool QueryTakesAll() const;

  std::string FCalendarName;
  std::string FStartUrl;
  std::unique_ptr<TCalDavInfo> FCalDavInfo;
  std::string FUniqueID;
  TWexCalDavFilter* FCalDavFilter = nullptr;
  std::unique_ptr<TCalDavCalendarCollection> FCalendars;
  std::unique_ptr<TCalDavOptions> FCalDavOptions;
  std::string FDefaultCalendarPath;
  std::unique_ptr<TCalDavItemList> FCalDavItems;
  TCalDavServerType FServerType = cdstStandard;
  std::string FServerRoot;
  bool FListingTruncated = false;  // the last listing reply was cut short (507)
  // Calendars that started this refresh without a token: their stored items are cleared
  // once their refresh completed.
  std::vector<const TCollectionItem*> FStoredToClear;
};

/// The palette component of the CalDAV client.
class TWexCalDav : public TCustomCalDav {
 public:
  explicit TWexCalDav(TComponent* AOwner) : TCustomCalDav(AOwner) {}
  std::string ClassName() const override { return "TWexCalDav"; }

  // Const readers of the published properties whose getters are virtual and non-const.
  std::string PublishedUsername() const { return Self()->GetUsername(); }
  std::string PublishedUrl() const { return Self()->GetUrl(); }
  std::string PublishedVersion() const { return Self()->GetVersion(); }
  TWebDavSyncBase* PublishedSynchronizer() const { return Self()->GetSynchronizer(); }

 private:
  TWexCalDav* Self() const { return const_cast<TWexCalDav*>(this); }
};

/// A CalDAV client preset to the iCloud calendar service.
class TiCloudCalendar : public TWexCalDav {
 public:
  explicit TiCloudCalendar(TComponent* AOwner) : TWexCalDav(AOwner) {}
  std::string ClassName() const override { return "TiCloudCalendar"; }

 protected:
  void AfterConstruction() override;
};

}  // namespace nephora::webdav
