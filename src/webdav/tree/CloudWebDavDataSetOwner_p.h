#pragma once
// What the data-set tree (accounts, folders, items) asks of the WebDAV data set that owns
// it; not part of the public API. The data set implements it; the tree holds it unowned.

#include <memory>
#include <string>

#include "webdav/protocol/CloudWebDavItems.h"

namespace nephora {
struct TFormatSettings;
class TWexvCard;
class TWexvCalendar;
}  // namespace nephora

namespace nephora::webdav {
class TWebDavDataSetItemCollection;
}

namespace nephora::webdav::internal {

/// The owning data set as the tree sees it. Main thread only.
class IWebDavDataSetOwner {
 public:
  virtual ~IWebDavDataSetOwner() = default;

  /// Has the data set's storage add the stored items of the folder keyed by Service and
  /// Username to Items; does nothing when the data set has no storage.
  virtual void QueryItems(const std::string& Service, const std::string& Username,
                          TWebDavDataSetItemCollection* Items, TWDComponentType ComponentType) = 0;
  /// Which items the data set shows (calendar events or cards).
  virtual TWDComponentType QueryComponent() const = 0;
  /// Rebuilds the data set's records from the selected accounts and folders.
  virtual void Fillitems() = 0;
  /// Refreshes the data set (the storage refills the accounts).
  virtual void Refresh() = 0;
  /// The format record the data set writes dates with; items use it for their display text.
  virtual const TFormatSettings& DisplayFormatSettings() const = 0;
};

/// The card (calendar) an item's text reads as, as the item reads it: bytes that are not
/// UTF-8 read as U+FFFD.
std::unique_ptr<TWexvCard> ReadItemCard(const std::string& Data);
std::unique_ptr<TWexvCalendar> ReadItemCalendar(const std::string& Data);
/// An item's caption: the first contact's name, or the first event's summary and dates
/// written with Settings.
std::string CardCaption(const TWexvCard& Card);
std::string CalendarCaption(const TWexvCalendar& Calendar, const TFormatSettings& Settings);

}  // namespace nephora::webdav::internal
