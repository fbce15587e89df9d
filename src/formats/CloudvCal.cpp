/*
 * Implements the calendar component's stream and file entry points and its version number, the
 * text conversions of dates, offsets and enumeration words, and the packed read form kept for each
 * event. The reader calls PackReadForm once an event is complete, giving it the event's values and
 * the raw lines of its modelled properties. TReadForm parses that form back into per-property
 * fingerprints and lines, and SameFingerprint compares a stored fingerprint with the event's
 * current value. The description's lines travel in a separate record numbered kModelledCount:
 * TReadForm skips it, and ReadDescription and TakeReadDescription find it.
 */
#include "formats/CloudvCal.h"

#include "core/convert/CloudEncoders.h"
#include "formats/CloudvCal_p.h"
#include "formats/internal/ContentLines.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

// The four version parts, which GetVersionNr packs with major in the top byte down to build in the
// lowest.
constexpr std::uint8_t kMajor = 1, kMinor = 3, kRelease = 0, kBuild = 2;

std::string PaddedNumber(int value, std::size_t width) {
  std::string s = IntToStr(value);
  // Pads on the left only: PaddedNumber(7, 2) gives "07", while PaddedNumber(123, 2) stays "123".
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// The decimal value of the characters [pos, pos + len) that exist; 0 when there are none or
// they are not all digits.
int DigitsAt(std::string_view text, std::size_t pos, std::size_t len) {
  if (pos >= text.size()) return 0;
  const std::string_view part = text.substr(pos, len);
  int value = 0;
  for (const char c : part) {
    // A sign, blank or letter anywhere makes the whole part 0, so "1a" gives 0 rather than 1.
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

TDateTime DateFromParts(int y, int m, int d, int h, int mi, int s) {
  // Rejects month and day ranges early. The year bound makes the 0 that DigitsAt returns for a
  // missing or non-numeric year give 0 instead of a date. Days 29 to 31 and the time parts are
  // left to TryEncodeDateTime.
  if (d < 1 || m < 1 || m > 12 || d >= 32 || y <= 1898) return 0;
  TDateTime result = 0;
  // A date or time that does not exist leaves the value unset rather than ending the read.
  if (!TryEncodeDateTime(y, m, d, h, mi, s, 0, result)) return 0;
  return result;
}

}  // namespace

TWexvCalendar::TWexvCalendar(TComponent* AOwner)
    : TComponent(AOwner),
      FvEvents(std::make_unique<TvEventCollection>(this)),
      FvTimeZone(std::make_unique<TvTimeZone>(this)) {}

TWexvCalendar::~TWexvCalendar() = default;

// The events are emptied only once the new text is in hand: a file that cannot be opened or
// text that is not UTF-8 leaves the calendar as it was.
void TWexvCalendar::LoadFromStream(TStream& Stream) {
  std::string buffer;
  const std::string_view text = internal::ReadCalendarBytes(Stream, buffer);
  // OtherLines is emptied along with the events, so loading also replaces the calendar-level
  // lines, while InsertFromStream appends to them.
  FvEvents->Clear();
  OtherLines.clear();
  internal::ReadCalendarText(*this, text);
}

void TWexvCalendar::LoadFromFile(const std::string& FileName) {
  // fmShareDenyWrite lets others read the file during the load but not write it.
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  stream.SetPosition(0);
  LoadFromStream(stream);
}

void TWexvCalendar::InsertFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  stream.SetPosition(0);
  InsertFromStream(stream);
}

void TWexvCalendar::SaveToFile(const std::string& FileName) {
  // fmCreate creates the file or truncates an existing one before the write.
  TFileStream stream(FileName, fmCreate);
  SaveToStream(stream);
}

void TWexvCalendar::SetvEvents(const TvEventCollection* Value) {
  // A null Value is ignored and the events stay as they are.
  if (Value) FvEvents->Assign(Value);
}

void TWexvCalendar::SetTimeZone(const TvTimeZone* Value) {
  FvTimeZone->Assign(Value);
}

std::uint32_t TWexvCalendar::GetVersionNr() const {
  return MakeLong(MakeWord(kBuild, kRelease), MakeWord(kMinor, kMajor));
}

std::string TWexvCalendar::Version() const {
  const std::uint32_t nr = GetVersionNr();
  return IntToStr(nr >> 24) + "." + IntToStr((nr >> 16) & 0xFF) + "." + IntToStr((nr >> 8) & 0xFF) +
         "." + IntToStr(nr & 0xFF);
}

// ---------------------------------------------------------------------------------------------

std::string DateTimeToEventStr(TDateTime DateTime) {
  int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDateTime(DateTime, y, m, d, h, mi, s, ms);
  std::string text = IntToStr(y) + PaddedNumber(m, 2) + PaddedNumber(d, 2);
  // Milliseconds are not checked, so 2024-03-05 14:30:00 gives "20240305T143000", while 2024-03-05
  // at midnight plus 500 ms gives "20240305".
  if (h != 0 || mi != 0 || s != 0)
    text += "T" + PaddedNumber(h, 2) + PaddedNumber(mi, 2) + PaddedNumber(s, 2);
  return text;
}

TDateTime StrToEventDateTime(std::string_view Text) {
  // Character 8, the separator, is skipped. "20240305T143000Z" gives 2024, 3, 5, 14, 30, 0. A bare
  // "20240305" has nothing past index 8, so the time parts read as 0 and the result is midnight.
  return DateFromParts(DigitsAt(Text, 0, 4), DigitsAt(Text, 4, 2), DigitsAt(Text, 6, 2),
                       DigitsAt(Text, 9, 2), DigitsAt(Text, 11, 2), DigitsAt(Text, 13, 2));
}

TDateTime StrToEventDate(std::string_view Text) {
  return DateFromParts(DigitsAt(Text, 0, 4), DigitsAt(Text, 4, 2), DigitsAt(Text, 6, 2), 0, 0, 0);
}

std::int32_t StrToOffset(std::string_view Text) {
  int sign = 1;
  if (!Text.empty() && Text.front() == '-') {
    sign = -1;
    Text.remove_prefix(1);
  }
  if (!Text.empty() && Text.front() == '+') {
    sign = 1;
    Text.remove_prefix(1);
  }
  // "-0130" gives -(1*60 + 30) = -90 and "+0530" gives 330. Only four digits are read, so
  // "+053015" also gives 330.
  return sign * (DigitsAt(Text, 0, 2) * 60 + DigitsAt(Text, 2, 2));
}

std::string StatusToStr(TvEventStatus Status) {
  static const char* const kWords[] = {"ACCEPTED",  "NEEDS ACTION", "SENT",      "TENTATIVE",
                                       "CONFIRMED", "DECLINED",     "COMPLETED", "DELEGATED"};
  // Indexes by enum value, so the eight words must follow the esAccepted..esDelegated order.
  // StrToStatus does not list "NEEDS ACTION"; that word, like any unknown one, reaches
  // esNeedsAction by default.
  return Status >= esAccepted && Status <= esDelegated ? kWords[Status] : "";
}

std::string ClassToStr(TvEventClass Classification) {
  switch (Classification) {
    case ecPrivate:
      return "PRIVATE";
    case ecConfidential:
      return "CONFIDENTIAL";
    default:
      // ecPublic and any value outside the enum both give "PUBLIC".
      return "PUBLIC";
  }
}

TvEventStatus StrToStatus(std::string_view Value) {
  const std::string v = UpperCase(Value);
  if (v == "ACCEPTED") return esAccepted;
  if (v == "SENT") return esSent;
  if (v == "TENTATIVE") return esTentative;
  if (v == "CONFIRMED") return esConfirmed;
  if (v == "DECLINED") return esDeclined;
  if (v == "COMPLETED") return esCompleted;
  if (v == "DELEGATED") return esDelegated;
  return esNeedsAction;
}

TvEventClass StrToClass(std::string_view Value) {
  const std::string v = UpperCase(Value);
  if (v == "PRIVATE") return ecPrivate;
  if (v == "CONFIDENTIAL") return ecConfidential;
  return ecPublic;
}

TvEventCategories StrToCategories(std::string_view Value) {
  const std::string v = UpperCase(Value);
  TvEventCategories result;
  // Words are found as substrings of the upper-cased value, so "business;Phone Call" yields two
  // categories whatever the separator. The loop needs the category enum to be contiguous.
  for (int c = caAppointment; c <= caVacation; ++c) {
    const auto category = static_cast<TvEventCategory>(c);
    if (v.find(internal::CategoryWord(category)) != std::string::npos) result.Include(category);
  }
  return result;
}

namespace internal {

namespace {

std::string DateFingerprint(TDateTime t) {
  // Whole milliseconds since the Unix epoch, so two times match only when they agree to the
  // millisecond.
  return IntToStr(DateTimeToUnixMs(t));
}

std::string LinesFingerprint(const TStrings* lines) {
  std::string out;
  // Each line ends in 0x1F, so ["ab","c"] and ["a","bc"] differ. A null list and an empty one both
  // give "".
  for (int i = 0; lines && i < lines->Count(); ++i) out += lines->Strings(i) + '\x1F';
  return out;
}

// The record of a packed read form that holds the description's lines as read.
constexpr auto kDescriptionRecord = static_cast<unsigned char>(kModelledCount);

// Sizes in a packed read form: seven bits a byte, low bits first, the top bit set on every
// byte but the last.
void AppendSize(std::string& out, std::size_t size) {
  // 300 (0x12C) is written as 0xAC then 0x02: the low seven bits 0x2C with the top bit set, then
  // 300 >> 7 = 2.
  for (; size >= 0x80; size >>= 7) out += static_cast<char>((size & 0x7F) | 0x80);
  out += static_cast<char>(size);
}

std::size_t SizeOfSize(std::size_t size) {
  std::size_t bytes = 1;
  // Must count exactly the bytes AppendSize writes, or the reserve in PackReadForm is off; 300
  // gives 2.
  for (; size >= 0x80; size >>= 7) ++bytes;
  return bytes;
}

std::string_view TakeSized(std::string_view& in) {
  std::size_t size = 0;
  for (int shift = 0; !in.empty(); shift += 7) {
    const auto byte = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    size |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  // substr clamps, so a size that runs past the input yields whatever bytes remain instead of
  // throwing.
  const std::string_view piece = in.substr(0, size);
  in.remove_prefix(piece.size());
  return piece;
}

}  // namespace

// The prefix letter keeps fingerprints of different kinds apart. An unmodelled name gives "",
// which SameFingerprint never treats as a match.
std::string PropertyFingerprint(const TvEvent& Event, std::string_view Name) {
  if (Name == "DTSTART") return DateFingerprint(Event.DTStart);
  if (Name == "DTEND") return DateFingerprint(Event.DTEnd);
  if (Name == "LAST-MODIFIED") return DateFingerprint(Event.LastModified);
  if (Name == "PRIORITY") return "p" + IntToStr(Event.Priority);
  if (Name == "STATUS") return "s" + IntToStr(static_cast<int>(Event.Status));
  if (Name == "CLASS") return "c" + IntToStr(static_cast<int>(Event.Classification));
  if (Name == "TRANSP") return "t" + IntToStr(static_cast<int>(Event.Transp));
  if (Name == "SUMMARY") return "=" + Event.Summary;
  if (Name == "UID") return "=" + Event.UID;
  if (Name == "URL") return "=" + Event.URL;
  if (Name == "LOCATION") return "=" + Event.Location;
  if (Name == "RRULE") return "=" + Event.Recurrency;
  if (Name == "CATEGORIES") return "b" + IntToStr(EventCategoriesToBits(Event.Categories));
  // ResourcesIfMade may return null; LinesFingerprint reads that as no lines, so an unmade list
  // and an empty one both give "l".
  if (Name == "RESOURCES") return "l" + LinesFingerprint(TvEventAccess::ResourcesIfMade(Event));
  if (Name == "DESCRIPTION") {
    std::string out = "l";
    TvEventAccess::ForEachDescriptionLine(
        Event, [&](std::string_view line) { out.append(line).append(1, '\x1F'); });
    return out;
  }
  if (Name == "EXDATE") {
    std::string out = "d";
    // Each date ends in ",", so no excluded dates gives just "d".
    for (const TDateTime d : Event.ExDates()) out += DateFingerprint(d) + ",";
    return out;
  }
  return "";
}

bool SameFingerprint(const TvEvent& Event, const TReadProperty& Read) {
  // The text values are compared in place: their fingerprint is "=" and the value.
  const auto text = [&](const std::string& value) {
    const std::string_view fingerprint = Read.Fingerprint;
    return fingerprint.size() == value.size() + 1 && fingerprint.front() == '=' &&
           fingerprint.substr(1) == value;
  };
  const std::string_view name = Read.Name;
  // PackReadForm stores an empty fingerprint for properties kept without one (those the writer
  // makes alike, and the description), so these never count as matching.
  if (Read.Fingerprint.empty()) return false;  // no value was fingerprinted
  if (name == "SUMMARY") return text(Event.Summary);
  if (name == "UID") return text(Event.UID);
  if (name == "URL") return text(Event.URL);
  if (name == "LOCATION") return text(Event.Location);
  if (name == "RRULE") return text(Event.Recurrency);
  return Read.Fingerprint == PropertyFingerprint(Event, name);
}

int ModelledNumber(std::string_view Name) noexcept {
  // Exact, case-sensitive comparison, so callers must pass upper-case names, as the reader does.
  for (std::size_t i = 0; i < kModelledCount; ++i)
    if (Name == kModelledNames[i]) return static_cast<int>(i);
  return -1;
}

// A packed read form holds, for each property: its number (one byte), the fingerprint and
// the lines, each ended by a line feed, both preceded by their size.
std::string PackReadForm(const TvEvent& Event, bool Version2, std::string_view Text,
                         std::span<const TReadLine> Lines, std::string_view Description) {
  struct TPiece {
    int Number;
    std::string Fingerprint;
    std::size_t First;  // the property's first line in Lines
    bool KeepLines;     // all of them; else only the first (a description) or none
  };
  std::vector<TPiece> pieces;
  std::array<bool, kModelledCount> seen{};
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    const int number = Lines[i].Number;
    // Only a property's first line makes a piece; its later lines are gathered by linesOf from
    // First on. Number must be below kModelledCount to index seen.
    if (seen[static_cast<std::size_t>(number)]) continue;
    seen[static_cast<std::size_t>(number)] = true;
    const std::string_view name = kModelledNames[number];
    const std::string_view first = Text.substr(Lines[i].Begin, Lines[i].Size);
    bool single = true;
    // single stays true only when no later line has the same property number.
    for (std::size_t j = i + 1; j < Lines.size() && single; ++j) single = Lines[j].Number != number;
    // A property read once, whose line WriterMakesAlike accepts, is stored with no fingerprint and
    // no lines.
    if (single && WriterMakesAlike(Event, Version2, name, first)) {
      pieces.push_back({number, "", i, false});
    } else if (name == "DESCRIPTION") {
      // The writer lays out the description itself: of its lines, only the parameters of the
      // first one count.
      TContentLineParts parts;
      const bool params = SplitContentLine(first, parts) && !parts.ParamText.empty();
      pieces.push_back({number, "", i, params});
    } else {
      // Otherwise the current value's fingerprint and all of the property's lines are kept, so
      // SameFingerprint can later tell whether the value still matches these lines.
      pieces.push_back({number, PropertyFingerprint(Event, name), i, true});
    }
  }
  // The size first, so that the form takes one allocation of what it holds.
  const auto linesOf = [&](const TPiece& p, auto&& visit) {
    if (!p.KeepLines) return;
    for (std::size_t j = p.First; j < Lines.size(); ++j) {
      if (Lines[j].Number != p.Number) continue;
      visit(Text.substr(Lines[j].Begin, Lines[j].Size));
      // For the description only the first matching line is visited.
      if (kModelledNames[p.Number] == "DESCRIPTION") return;
    }
  };
  std::size_t size = 0;
  for (const TPiece& p : pieces) {
    std::size_t lines = 0;
    linesOf(p, [&](std::string_view line) { lines += line.size() + 1; });
    // Number byte, sized fingerprint, then sized lines, each with a line feed. Fingerprint "p5"
    // with the one line "PRIORITY:5" costs 1 + 1 + 2 + 1 + 11 = 16 bytes.
    size += 1 + SizeOfSize(p.Fingerprint.size()) + p.Fingerprint.size() + SizeOfSize(lines) + lines;
  }
  if (!Description.empty())
    size += 1 + SizeOfSize(0) + SizeOfSize(Description.size()) + Description.size();
  std::string out;
  out.reserve(size);
  // The description record goes first, with a zero-size fingerprint; its lines are the sized
  // pieces AppendDescriptionLine built.
  if (!Description.empty()) {
    out += static_cast<char>(kDescriptionRecord);
    AppendSize(out, 0);
    AppendSize(out, Description.size());
    out += Description;
  }
  for (const TPiece& p : pieces) {
    out += static_cast<char>(p.Number);
    AppendSize(out, p.Fingerprint.size());
    out += p.Fingerprint;
    std::size_t lines = 0;
    linesOf(p, [&](std::string_view line) { lines += line.size() + 1; });
    AppendSize(out, lines);
    // linesOf runs once to size the lines and once to append them; both passes must visit the same
    // lines, or the stored size would not match the bytes.
    linesOf(p, [&](std::string_view line) { out.append(line).append(1, '\n'); });
  }
  return out;
}

TReadForm::TReadForm(const TvEvent& Event) {
  std::string_view in = TvEventAccess::ReadForm(Event);
  while (!in.empty()) {
    const auto number = static_cast<std::size_t>(static_cast<unsigned char>(in.front()));
    in.remove_prefix(1);
    const std::string_view fingerprint = TakeSized(in);
    const std::string_view lines = TakeSized(in);
    if (number >= kModelledCount) continue;  // the description's lines
    // Records with the same number overwrite one another, though PackReadForm writes each number
    // once.
    FProperties[number] = {kModelledNames[number], fingerprint, TReadLines(lines)};
    FRead[number] = true;
  }
}

void AppendDescriptionLine(std::string& Buffer, std::string_view Line) {
  // Each line is size-prefixed so that NextPiece can walk the run back. Lines may hold line
  // breaks, since descriptions of vCalendar 1.0 turn "\n" into CR LF.
  AppendSize(Buffer, Line.size());
  Buffer += Line;
}

bool NextPiece(std::string_view& Run, std::string_view& Piece) {
  // Ends the walk when the run is empty; a truncated last piece yields the bytes that remain.
  if (Run.empty()) return false;
  Piece = TakeSized(Run);
  return true;
}

namespace {

// Where the description's record lies in a packed read form (its start and size), if any.
bool FindDescription(std::string_view Form, std::size_t& Start, std::size_t& Size,
                     std::string_view& Run) {
  std::string_view in = Form;
  while (!in.empty()) {
    // The record's offset within Form, taken before any of its bytes are consumed.
    const std::size_t start = Form.size() - in.size();
    const auto number = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    TakeSized(in);
    const std::string_view lines = TakeSized(in);
    if (number == kDescriptionRecord) {
      Start = start;
      // Covers the number byte, both sizes and the lines, so erasing this span removes the whole
      // record.
      Size = Form.size() - in.size() - start;
      Run = lines;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string_view ReadDescription(std::string_view Form) {
  std::size_t start = 0, size = 0;
  std::string_view run;
  // An empty view when the form has no description record.
  return FindDescription(Form, start, size, run) ? run : std::string_view();
}

void TakeReadDescription(std::string& Form, TStrings& List) {
  std::size_t start = 0, size = 0;
  std::string_view run, line;
  if (!FindDescription(Form, start, size, run)) return;
  while (NextPiece(run, line)) List.Add(std::string(line));
  // Erased only after the lines are copied into List, because run views Form's own bytes.
  Form.erase(start, size);
}

const TReadProperty* TReadForm::Find(std::string_view Name) const noexcept {
  const int number = ModelledNumber(Name);
  // Null both for names that are not modelled and for modelled properties the event's form does
  // not hold.
  return number >= 0 && FRead[static_cast<std::size_t>(number)]
             ? &FProperties[static_cast<std::size_t>(number)]
             : nullptr;
}

// Splits on ";" outside double quotes and returns the kept pieces as read, each with a leading
// ";". For "ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8;RELATED=END" with {ENCODING, CHARSET}, the
// result is ";RELATED=END".
std::string ParamsWithout(std::string_view Params, std::initializer_list<std::string_view> Names) {
  std::string out, piece;
  bool quoted = false;
  auto flush = [&] {
    if (piece.empty()) return;
    const std::size_t eq = piece.find('=');
    std::string name = eq == std::string::npos ? std::string() : piece.substr(0, eq);
    // A bare vCalendar 1.0 word such as "BASE64" counts as an ENCODING parameter. Other bare words
    // keep an empty name and stay unless "" is among Names.
    if (eq == std::string::npos) {
      const std::string word = UpperCase(Trim(piece));
      if (word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "8BIT" || word == "7BIT")
        name = "ENCODING";
    }
    bool drop = false;
    for (const std::string_view n : Names) drop = drop || SameText(Trim(name), n);
    if (!drop) out += ";" + piece;
    piece.clear();
  };
  for (const char c : Params) {
    // A quote toggles the state and stays in the piece, so quoted values keep their quotes.
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted)
      flush();
    else
      piece += c;
  }
  flush();
  return out;
}

TZoneDefinitions KeptZoneDefinitions(const std::vector<std::string>& Lines) {
  TZoneDefinitions out;
  std::vector<std::string> block;
  int depth = 0;  // inside a VTIMEZONE block
  for (const std::string& line : Lines) {
    TContentLine cl;
    // Lines that do not parse are skipped, even inside a block, and are not kept in it.
    if (!ParseContentLine(line, cl)) continue;
    const bool begin = SameText(cl.Name, "BEGIN"), end = SameText(cl.Name, "END");
    if (depth == 0) {
      // A BEGIN of any other component at the top level leaves depth at 0, so its own lines are
      // not collected.
      if (begin && SameText(Trim(cl.Value), "VTIMEZONE")) {
        depth = 1;
        block.assign(1, line);
      }
      continue;
    }
    block.push_back(line);
    if (begin) ++depth;
    if (end && --depth == 0) {
      const std::string tzid = DefinitionTzid(block);
      // The first definition of a TZID wins; a block without a TZID, and one never closed before
      // the lines end, is dropped.
      if (!tzid.empty() && !out.count(tzid)) out[tzid] = block;
    }
  }
  return out;
}

const char* CategoryWord(TvEventCategory Category) {
  static const char* const kWords[] = {"APPOINTMENT", "BUSINESS",         "EDUCATION", "HOLIDAY",
                                       "MEETING",     "MISCELLANEOUS",    "PERSONAL",  "PHONE CALL",
                                       "SICK DAY",    "SPECIAL OCCASION", "TRAVEL",    "VACATION"};
  // Indexed by enum value, like StatusToStr; StrToCategories loops over this same range.
  return Category >= caAppointment && Category <= caVacation ? kWords[Category] : "";
}

}  // namespace internal

}  // namespace nephora
