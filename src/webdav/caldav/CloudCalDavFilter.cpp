/*
 * Keeps the CalDAV filter's date window and tests items against it. Every setter and preset writes
 * FStartDate and FEndDate and then calls Apply, which rebuilds the linked clients' Items; only the
 * constructor skips Apply. That rebuild calls Check for each item.
 */
#include "webdav/caldav/CloudCalDavFilter.h"

#include "formats/CloudvCal.h"
#include "platform/objects/SysUtils.h"
#include "webdav/caldav/CloudCalDavItems.h"

namespace nephora::webdav {

// ---------------------------------------------------------------------------------------------
// TWexCalDavFilter

TWexCalDavFilter::TWexCalDavFilter(TComponent* AOwner) : TCustomWebDavFilter(AOwner) {
  // No client can be linked yet, so the fields are set without applying.
  FFiltered = true;
  FStartDate = Now();
  FEndDate = IncDay(FStartDate, 365);
}

void TWexCalDavFilter::SetStartDate(TDateTime Value) {
  FStartDate = Value;
  Apply();
}

void TWexCalDavFilter::SetEndDate(TDateTime Value) {
  FEndDate = Value;
  Apply();
}

void TWexCalDavFilter::FilterByDate(TDateTime AStartDate, TDateTime AEndDate) {
  FStartDate = AStartDate;
  FEndDate = AEndDate;
  Apply();
}

void TWexCalDavFilter::MoveWindow(int Days) {
  FStartDate = IncDay(FStartDate, Days);
  // The start moves first, so the Apply inside SetEndDate already sees the whole shifted window.
  SetEndDate(IncDay(FEndDate, Days));
  Apply();
}

void TWexCalDavFilter::NextSevenDays() {
  MoveWindow(7);
}

void TWexCalDavFilter::NextThirtyDays() {
  MoveWindow(30);
}

void TWexCalDavFilter::DaysBetween(int CountOfPriorDays, int CountOfNextDays) {
  const TDateTime now = Now();
  // Widening to 64 bits before negating keeps a count of INT_MIN from overflowing int.
  FStartDate = IncDay(now, -static_cast<std::int64_t>(CountOfPriorDays));
  FEndDate = IncDay(now, CountOfNextDays);
  Apply();
}

void TWexCalDavFilter::ThisWeek() {
  const TDateTime now = Now();
  FStartDate = IncDay(now, -DayOfWeek(now));
  FEndDate = IncDay(FStartDate, 7);
  Apply();
}

void TWexCalDavFilter::ThisMonth() {
  int year, month, day;
  DecodeDate(Now(), year, month, day);
  FStartDate = EncodeDate(year, month, 1);
  // For a 30-day month, IncDay of 31 from the 1st lands on the 2nd of the next month at 00:00.
  FEndDate = IncDay(FStartDate, DaysInAMonth(year, month) + 1);
  Apply();
}

void TWexCalDavFilter::ThisYear() {
  int year, month, day;
  DecodeDate(Now(), year, month, day);
  FStartDate = EncodeDate(year, 1, 1);
  FEndDate = EncodeDate(year + 1, 1, 1);
  Apply();
}

bool TWexCalDavFilter::Check(TCalDavItem* Item) const {
  if (!FFiltered) return true;
  // A null item fails only while filtering; when unfiltered, even nullptr passes.
  if (Item == nullptr) return false;
  // The first event inside the window ends the loop; an item without events fails.
  for (const TvEvent* event : *Item->vCalendar()->vEvents()) {
    // Dates compared as stored, bounds included; an event without end date has DTEnd 0.
    if (FStartDate <= event->DTStart && FStartDate <= event->DTEnd && event->DTEnd <= FEndDate)
      return true;
  }
  return false;
}

TCalDavReportTypes TWexCalDavFilter::StringToCalDavReport(const std::string& Value) {
  TCalDavReportType type;
  if (!TryCalDavReportTypeOf(Value, type)) return {};
  return {type};
}

}  // namespace nephora::webdav
