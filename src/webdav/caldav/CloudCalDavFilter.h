#pragma once
// The filter that narrows the Items list of a CalDAV client: a date window for events. A
// client links to the filter through its Filter property; every change of the filter's
// settings rebuilds the Items of each linked client at once (TCustomWebDavFilter::Apply). A
// filter that is freed first clears the Filter of every linked client; a client freed first
// leaves the filter's list.

#include <string>

#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavConnected.h"

namespace nephora::webdav {

class TCalDavItem;

/// Passes the events that lie inside the window [StartDate, EndDate]. Every setter and
/// preset re-applies the filter to the linked CalDAV clients. Main thread only.
class TWexCalDavFilter : public TCustomWebDavFilter {
 public:
  /// Filtered, and the window from now to 365 days later.
  explicit TWexCalDavFilter(TComponent* AOwner);

  std::string ClassName() const override { return "TWexCalDavFilter"; }

  TDateTime StartDate() const noexcept { return FStartDate; }
  void SetStartDate(TDateTime Value);
  TDateTime EndDate() const noexcept { return FEndDate; }
  void SetEndDate(TDateTime Value);

  /// Both bounds, then one Apply.
  void FilterByDate(TDateTime AStartDate, TDateTime AEndDate);
  /// Moves the window 7 (30) days later; applies twice (once through SetEndDate).
  void NextSevenDays();
  void NextThirtyDays();
  /// From now minus CountOfPriorDays to now plus CountOfNextDays, time of day kept.
  void DaysBetween(int CountOfPriorDays, int CountOfNextDays);
  /// From now minus the day of the week (Sunday = 1), time of day kept, for seven days.
  void ThisWeek();
  /// From the first of the month at 00:00 to one day after the month's last day ends.
  void ThisMonth();
  /// From 1 January at 00:00 to 1 January of the next year.
  void ThisYear();

  /// Whether Item passes: always when Filtered is false; otherwise when one of its events
  /// starts and ends inside the window (bounds included). Recurrence is not expanded.
  bool Check(TCalDavItem* Item) const;

  /// The one report type named exactly Value (letter case counts), or the empty set.
  static TCalDavReportTypes StringToCalDavReport(const std::string& Value);

 private:
  void MoveWindow(int Days);

  TDateTime FStartDate = 0;
  TDateTime FEndDate = 0;
};

}  // namespace nephora::webdav
