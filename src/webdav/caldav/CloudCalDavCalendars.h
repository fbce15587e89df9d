#pragma once
// The calendars a CalDAV client found under the user's calendar home set.

#include <memory>
#include <string>

#include "platform/drawing/Colors.h"
#include "platform/objects/Classes.h"

namespace nephora::webdav {

class TCalDavItemCollection;
class TCalDavOptions;
class TCustomCalDav;

/// One calendar collection on the server. It owns its events (Items) and its options.
class TCalDavCalendar : public TCollectionItem {
 public:
  explicit TCalDavCalendar(TCustomCalDav* ACalDav);
  ~TCalDavCalendar() override;

  std::string ClassName() const override { return "TCalDavCalendar"; }

  TCustomCalDav* CalDav() const noexcept { return FCalDav; }
  /// The options; when they say a request is required, an OPTIONS to Referer fills them
  /// first. The flag is cleared in every case.
  TCalDavOptions* Options();
  TCalDavItemCollection* Items() const noexcept { return FItems.get(); }

  std::string Status;
  std::string Referer;   // the calendar's href, as the server wrote it
  std::string CompName;  // the supported components, each after a "/" ("/VEVENT/VTODO")
  std::string Name;
  TColor Color = 0;
  std::string DisplayText;
  std::string SyncToken;
  bool Selected() const noexcept { return FSelected; }
  /// Stores the value and rebuilds the client's Items.
  void SetSelected(bool Value);

  /// True for the client's scheduling inbox or outbox: the hrefs' paths compared
  /// lower-cased, a trailing "/" ignored.
  bool IsSystemFolder() const;
  /// True when Referer is the client's default calendar (lower-cased, trailing "/" added).
  bool IsDefaultFolder() const;
  /// True when CompName lists ComponentName (case-sensitive).
  bool SupportComponent(const std::string& ComponentName) const;
  bool SupportSync() const noexcept { return !SyncToken.empty(); }
  /// True when the last status seen is exactly "HTTP/1.1 200 OK".
  bool Loaded() const noexcept { return Status == "HTTP/1.1 200 OK"; }
  /// Loads the calendar's events: a listing (sync-collection or calendar-query REPORT, or a
  /// PROPFIND), then one calendar-multiget of the items it marked. A sync token the server
  /// refuses is dropped and the listing starts over without it, once. Errors are not raised:
  /// the calendar keeps the events and the sync token it had before the refresh,
  /// RefreshError() holds the text and the client's OnRefreshError fires.
  void Refresh();
  /// True when the last Refresh brought both the listing and the data.
  bool RefreshCompleted() const noexcept { return FRefreshCompleted; }
  void SetRefreshCompleted(bool Value) noexcept { FRefreshCompleted = Value; }
  /// The text of the error that ended the last Refresh; empty when it did not fail.
  const std::string& RefreshError() const noexcept { return FRefreshError; }
  void SetRefreshError(const std::string& Value) { FRefreshError = Value; }

 private:
  friend class TCalDavCalendarCollection;
  TCustomCalDav* FCalDav;
  bool FCalendarMark = false;
  std::unique_ptr<TCalDavItemCollection> FItems;
  std::unique_ptr<TCalDavOptions> FOptions;
  bool FSelected = true;
  bool FRefreshCompleted = false;
  std::string FRefreshError;
};

/// The calendars of a CalDAV client, which owns the collection.
class TCalDavCalendarCollection : public TCollection {
 public:
  explicit TCalDavCalendarCollection(TCustomCalDav* AOwner);

  std::string ClassName() const override { return "TCalDavCalendarCollection"; }

  TCustomCalDav* CalDav() const noexcept { return FCalDav; }

  TCalDavCalendar* Add() { return static_cast<TCalDavCalendar*>(TCollection::Add()); }
  TCalDavCalendar* Insert(int Index) {
    return static_cast<TCalDavCalendar*>(TCollection::Insert(Index));
  }
  TCalDavCalendar* Items(int Index) const {
    return static_cast<TCalDavCalendar*>(TCollection::Items(Index));
  }

  /// A blank name finds the first default calendar; otherwise (or when there is none) the
  /// first calendar whose Name, trimmed and lower-cased, equals the name trimmed and
  /// lower-cased. -1 when none does.
  int FindIndexByName(const std::string& CalendarName) const;
  bool Exists(const std::string& CalendarName) const { return FindIndexByName(CalendarName) != -1; }
  /// Refresh of every calendar that is not the inbox or outbox.
  void Refresh();
  /// Sends the client changes of every calendar that is not the inbox or outbox, then
  /// rebuilds the client's Items.
  void SyncToServer();
  /// Reads a Depth 1 home-set reply: one calendar per response whose resourcetype names
  /// calendar; every other response is dropped.
  void DispatchCalendarList(const std::string& WebDavXMLData);

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;

 private:
  TCustomCalDav* FCalDav;
};

}  // namespace nephora::webdav
