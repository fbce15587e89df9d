#pragma once
// Private helpers shared by the calendar component's reader and writer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/CloudvCalRecords.h"
#include "formats/internal/CalendarZones.h"

namespace nephora {
class TStream;
class TWexvCalendar;
}  // namespace nephora

namespace nephora::internal {

/// The reader's and writer's access to an event's private parts.
struct TvEventAccess {
  /// Gives a new event (no zone of its own yet) the calendar's zone as read, shared with
  /// the other events read with it; a blank zone leaves the event's zone unmade.
  static void ShareReadZone(TvEvent& Event, std::shared_ptr<const TvTimeZone> Zone);
  static const std::string& ReadForm(const TvEvent& Event) noexcept { return Event.FReadForm; }
  static void SetReadForm(TvEvent& Event, std::string Form) noexcept {
    Event.FReadForm = std::move(Form);
  }
  /// Calls Visit with each of the description's lines, from the list when it was made, else
  /// as read; the list is not made.
  template <class Visit>
  static void ForEachDescriptionLine(const TvEvent& Event, Visit&& visit);
  /// The list when it was made (nullptr otherwise), without making it.
  static const TStringList* ResourcesIfMade(const TvEvent& Event) noexcept {
    return Event.FResources.get();
  }
};

/// The properties the event record models; a property's position here is its number in a
/// packed read form.
inline constexpr std::string_view kModelledNames[] = {
    "DTSTART",    "DTEND",       "LAST-MODIFIED", "STATUS", "PRIORITY", "SUMMARY",
    "TRANSP",     "DESCRIPTION", "URL",           "UID",    "LOCATION", "CLASS",
    "CATEGORIES", "RESOURCES",   "RRULE",         "EXDATE"};
inline constexpr std::size_t kModelledCount = std::size(kModelledNames);

/// The number of a modelled property by its upper-case name; -1 for any other name.
int ModelledNumber(std::string_view Name) noexcept;

/// Lines held in one text, each followed by a line feed (no unfolded line holds one).
class TReadLines {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    iterator() = default;
    explicit iterator(std::string_view Rest) noexcept : FRest(Rest) {}
    std::string_view operator*() const noexcept { return FRest.substr(0, FRest.find('\n')); }
    iterator& operator++() noexcept {
      FRest.remove_prefix(FRest.find('\n') + 1);
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& Other) const noexcept {
      return FRest.size() == Other.FRest.size();
    }

   private:
    std::string_view FRest;
  };
  explicit TReadLines(std::string_view Text) noexcept : FText(Text) {}
  iterator begin() const noexcept { return iterator(FText); }
  iterator end() const noexcept { return iterator(FText.substr(FText.size())); }
  bool empty() const noexcept { return FText.empty(); }
  std::string_view front() const noexcept { return *begin(); }

 private:
  std::string_view FText;
};

/// A modelled property of an event as it was read: the unfolded lines it came from and a
/// fingerprint of the value the record took from them (PropertyFingerprint). A property
/// whose line the writer makes alike from the value holds no lines and no fingerprint: it
/// only tells that the property was read. A description keeps only its first line, and
/// only when that line has parameters (the writer lays out the text itself).
struct TReadProperty {
  std::string_view Name;  // upper case ("DTSTART")
  std::string_view Fingerprint;
  TReadLines Lines{{}};
};

/// The read form of an event unpacked, by property number; views into the event, valid
/// while it is not changed.
class TReadForm {
 public:
  explicit TReadForm(const TvEvent& Event);
  /// The property as read; nullptr when the event read none of that name.
  const TReadProperty* Find(std::string_view Name) const noexcept;

 private:
  std::array<TReadProperty, kModelledCount> FProperties{};
  std::array<bool, kModelledCount> FRead{};
};

/// Appends a line of a description as read to a buffer for PackReadForm.
void AppendDescriptionLine(std::string& Buffer, std::string_view Line);
/// The description's lines in a packed read form, without taking them out: a run of pieces
/// for NextPiece ("" when the form holds none).
std::string_view ReadDescription(std::string_view Form);
/// The next piece of such a run, taken off its front; false at its end.
bool NextPiece(std::string_view& Run, std::string_view& Piece);
/// Takes the description's lines out of a packed read form into List (appended).
void TakeReadDescription(std::string& Form, TStrings& List);

template <class Visit>
void TvEventAccess::ForEachDescriptionLine(const TvEvent& Event, Visit&& visit) {
  if (Event.FDescription) {
    for (int i = 0; i < Event.FDescription->Count(); ++i) visit(Event.FDescription->Strings(i));
    return;
  }
  std::string_view run = ReadDescription(Event.FReadForm), line;
  while (NextPiece(run, line)) visit(line);
}

/// A line of a modelled property met while reading an event: the property's number and
/// where the line lies in the reader's buffer of such lines.
struct TReadLine {
  int Number = 0;
  std::size_t Begin = 0, Size = 0;
};

/// The packed read form of an event just read (its values complete), from the lines of its
/// modelled properties in the order met, and the lines of its description (from
/// AppendDescriptionLine); one buffer, each property once, in the order first met, its lines
/// in order.
std::string PackReadForm(const TvEvent& Event, bool Version2, std::string_view Text,
                         std::span<const TReadLine> Lines, std::string_view Description);

/// True when the writer, writing Version2 or vCalendar 1.0, makes exactly Line for the
/// property Name of the event from its value, with no line read to go by: such a line need
/// not be kept.
bool WriterMakesAlike(const TvEvent& Event, bool Version2, std::string_view Name,
                      std::string_view Line);

/// The file word of a category ("PHONE CALL"); "" outside the type.
const char* CategoryWord(TvEventCategory Category);

/// The text from the stream's position to its end, without a UTF-8 byte-order mark: a view
/// into a memory stream, else into Buffer (see StreamBytes). Raises EConvertError when it is
/// not UTF-8.
std::string_view ReadCalendarBytes(TStream& Stream, std::string& Buffer);

/// Appends the events of the text to the calendar.
void ReadCalendarText(TWexvCalendar& Calendar, std::string_view Text);

/// A fingerprint of the event's value of a modelled property (by upper-case name: "DTSTART",
/// "SUMMARY", "EXDATE", ...): equal fingerprints mean an unchanged value. "" for a name the
/// record does not model.
std::string PropertyFingerprint(const TvEvent& Event, std::string_view Name);
/// True when the property's value in the event still has the fingerprint it was read with.
bool SameFingerprint(const TvEvent& Event, const TReadProperty& Read);

/// The parameter section (";A=1;B=\"x;y\"") without the parameters of the given names (ASCII
/// case-insensitive); a bare word parameter counts under the name "" and also matches the
/// name it stands for when that is ENCODING (QUOTED-PRINTABLE, BASE64, 8BIT).
std::string ParamsWithout(std::string_view Params, std::initializer_list<std::string_view> Names);

/// The VTIMEZONE blocks among the lines (at any depth), by TZID; the first of a TZID counts.
TZoneDefinitions KeptZoneDefinitions(const std::vector<std::string>& Lines);

}  // namespace nephora::internal
