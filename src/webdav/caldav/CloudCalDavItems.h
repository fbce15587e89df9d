#pragma once
// The events of a CalDAV client: one item per iCalendar resource of a calendar, parsed into a
// calendar component, the collection of one calendar's items and the client's flat list.

#include <cstdint>
#include <memory>
#include <string>

#include "webdav/protocol/CloudWebDavItems.h"

namespace nephora {
class TWexvCalendar;
class TXmlNode;
}  // namespace nephora

namespace nephora::webdav {

class TCalDavCalendar;
class TCalDavOptions;
class TCustomCalDav;

/// The content type of an event resource.
inline constexpr const char* kCalDavContentType = "text/calendar; charset=utf-8";

/// One event resource of a calendar: its text is parsed into an owned calendar component.
class TCalDavItem : public TWebDavItem {
 public:
  TCalDavItem();
  ~TCalDavItem() override;
  std::string ClassName() const override { return "TCalDavItem"; }

  /// Kept for the application; no operation reads it.
  std::int32_t SyncStep = 0;

  /// The calendar component, made on first use; every read sets its version to iCalendar 2.0.
  TWexvCalendar* vCalendar();
  /// Replaces the calendar component (the old one is freed); the item owns the new one.
  void SetvCalendar(std::unique_ptr<TWexvCalendar> Value);
  /// The calendar of the item's collection (nullptr outside one).
  TCalDavCalendar* Calendar() const;
  /// The item's options object (made for the item as a TCalDavOptions).
  TCalDavOptions* Options();

  /// Stores the text, then loads vCalendar from it; an empty text keeps the events.
  void SetStringData(const std::string& Value) override;
  /// "<summary> :" (or "Unnamed : ") and the first event's start and end joined by "-"; empty
  /// for a calendar without events; the stored display text while no calendar was made.
  std::string GetDisplayText() override;
  /// Gives every event without UID a new one and writes vCalendar into a new content stream.
  void SaveToStream() override;
  /// Reloads vCalendar from the item's current string data.
  void LoadFromStream() override;

  using TWebDavItem::Download;
  using TWebDavItem::Update;
  using TWebDavItem::Upload;
  /// PUTs vCalendar to the item's address with the item's content type.
  void Update();
  /// Does nothing: an event goes to the server through Post.
  void Upload() {}
  /// Fetches the item's own data with a calendar-multiget (REPORT, Depth 0).
  void Download() override;

  /// Applies the children of a "prop" element of a reply (display name, length, dates, etag,
  /// calendar data) to the item.
  void ApplyProp(const TXmlNode& Prop);

 protected:
  std::unique_ptr<TWebDavOptions> CreateOptions() override;
  void RestoreContent(const std::string& Text) override;

 private:
  std::unique_ptr<TWexvCalendar> FvCalendar;
};

/// The events of one calendar, which owns the collection.
class TCalDavItemCollection : public TWebDavItemCollection {
 public:
  TCalDavItemCollection(TCalDavCalendar* ACalendar, TCustomCalDav* ACalDav);
  std::string ClassName() const override { return "TCalDavItemCollection"; }

  TCalDavCalendar* Calendar = nullptr;

  TCalDavItem* Add() { return static_cast<TCalDavItem*>(TCollection::Add()); }
  TCalDavItem* Insert(int Index) { return static_cast<TCalDavItem*>(TCollection::Insert(Index)); }
  TCalDavItem* Items(int Index) const {
    return static_cast<TCalDavItem*>(TCollection::Items(Index));
  }

 protected:
  std::unique_ptr<TWebDavItem> GetItemClass() const override;
};

/// The client's flat list of the events of its selected calendars; it owns none of them.
class TCalDavItemList : public TWebDavItemList {
 public:
  explicit TCalDavItemList(TCustomCalDav* AOwner);
  std::string ClassName() const override { return "TCalDavItemList"; }

  TCalDavItem* Items(int Index) const {
    return static_cast<TCalDavItem*>(TListOf<TWebDavItem>::Items(Index));
  }
  TCalDavItem* Insert(const std::string& CalendarName) {
    return static_cast<TCalDavItem*>(InternalInsert(CalendarName));
  }
  /// Marks the item at the cursor as changed in the client.
  TCalDavItem* Update() { return static_cast<TCalDavItem*>(InternalUpdate(-1)); }
  using TWebDavItemList::Update;

  /// A new item in the calendar of that name (the current calendar for a blank one); raises
  /// "Folder %s Not Exists" when there is no such calendar.
  TWebDavItem* GetNew(const std::string& CalendarName) override;
  /// A new event in the calendar, addressed "<calendar>/<identifier>.ics" and holding the empty
  /// calendar text; the component must be active (the item stays in its calendar otherwise).
  TWebDavItem* InternalInsert(const std::string& CalendarName) override;
  /// Sends the client changes of every calendar and rebuilds the list.
  void Post() override;

 private:
  TCustomCalDav* CalDav() const;
};

/// A new resource name or event UID: the first three fields of a new GUID as unsigned decimals
/// and a random number below 50000, joined by "-".
std::string NewCalDavIdentifier();

}  // namespace nephora::webdav
