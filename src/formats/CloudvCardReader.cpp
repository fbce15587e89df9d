// Reading vCard 2.1, 3.0 and 4.0 text into the card component.

#include <array>
#include <string>
#include <vector>

#include "formats/CloudvCard.h"
#include "formats/CloudvCard_p.h"
#include "formats/internal/ContentLines.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

using internal::TContentLine;

// --- decoding the bytes into lines -----------------------------------------------------------

std::string FromUTF16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  return UTF16ToUTF8(units);
}

// The text as UTF-8 where a byte-order mark says how it is encoded; without one the bytes
// stay as they are, and each value is decoded by its own CHARSET later. Converted text goes
// to Converted, which the result then views; otherwise the result views the bytes.
std::string_view TextOfBytes(std::string_view bytes, std::string& converted) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  if (bytes.starts_with("\xFF\xFE")) return converted = FromUTF16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return converted = FromUTF16(bytes.substr(2), true);
  return bytes;
}

// --- values ----------------------------------------------------------------------------------

std::string Decoded(const TContentLine& cl, std::string_view raw) {
  return internal::DecodedValue(cl, raw);
}

std::string TextValue(const TContentLine& cl) {
  return internal::UnescapeText(Decoded(cl, Trim(cl.Value)));
}

std::string PartAt(const std::vector<std::string>& parts, std::size_t i) {
  return i < parts.size() ? Trim(parts[i]) : std::string();
}

std::string ParamValue(const TContentLine& cl, std::string_view name) {
  const internal::TContentParam* p = cl.Param(name);
  return p ? p->Value : std::string();
}

// The values of the parts of a structured value.
std::vector<std::string> PartValues(const TContentLine& cl) {
  std::vector<std::string> values;
  for (const std::string& piece : internal::SplitUnescaped(Trim(cl.Value), ";"))
    values.push_back(Trim(internal::UnescapeText(Decoded(cl, piece))));
  return values;
}

TvFieldType FieldTypeOf(const std::string& params) {
  if (params.find("HOME") != std::string::npos) return ftHome;
  if (params.find("WORK") != std::string::npos) return ftWork;
  return ftOther;
}

TvPhoneTypes PhoneTypesOf(const std::string& params) {
  static const struct {
    const char* word;
    TvPhoneType type;
  } kKinds[] = {{"TEXT", ptText},   {"VOICE", ptVoice},   {"FAX", ptFax},
                {"CELL", ptCell},   {"IPHONE", ptiPhone}, {"MAIN", ptMain},
                {"VIDEO", ptVideo}, {"PAGER", ptPager},   {"TEXTPHONE", ptTextPhone}};
  TvPhoneTypes types;
  for (const auto& k : kKinds)
    if (params.find(k.word) != std::string::npos) types.Include(k.type);
  return types;
}

// --- dates -----------------------------------------------------------------------------------

// Reads n digits at pos; false when they are not all there.
bool Digits(std::string_view s, std::size_t& pos, std::size_t n, int& value) {
  if (pos + n > s.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += n;
  return true;
}

bool Skip(std::string_view s, std::size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// YYYY[-]MM[-]DD at pos.
bool DatePart(std::string_view s, std::size_t& pos, int& y, int& m, int& d) {
  if (!Digits(s, pos, 4, y)) return false;
  const bool extended = Skip(s, pos, '-');
  if (!Digits(s, pos, 2, m)) return false;
  if (extended && !Skip(s, pos, '-')) return false;
  return Digits(s, pos, 2, d);
}

}  // namespace

namespace internal {

std::string DecodedValue(const TContentLine& cl, std::string_view raw) {
  if (cl.IsQuotedPrintable())
    return CharsetToUTF8(DecodeQuotedPrintable(raw), cl.Charset());
  if (IsValidUTF8(raw)) return std::string(raw);
  return CharsetToUTF8(raw, cl.Charset());
}

bool ReadCardDate(std::string_view Value, TDateTime& Date) {
  const std::string v = Trim(Value);
  std::size_t pos = 0;
  int y = 0, m = 0, d = 0;
  if (StartsStr("--", v)) {
    // The truncated forms of vCard 4.0: a month and a day without a year.
    pos = 2;
    y = vCardNoYear;
    if (!Digits(v, pos, 2, m)) return false;
    Skip(v, pos, '-');
    if (!Digits(v, pos, 2, d)) return false;
  } else if (!DatePart(v, pos, y, m, d)) {
    return false;
  }
  return TryEncodeDate(y, m, d, Date);
}

bool ReadCardDateTime(std::string_view Value, TDateTime& DateTime) {
  const std::string v = Trim(Value);
  std::size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!DatePart(v, pos, y, mo, d)) return false;
  bool zoned = false;
  int offset = 0;  // minutes east of UTC
  if (Skip(v, pos, 'T') || Skip(v, pos, 't')) {
    if (!Digits(v, pos, 2, h)) return false;
    const bool extended = Skip(v, pos, ':');
    if (Digits(v, pos, 2, mi)) {
      if (extended) Skip(v, pos, ':');
      Digits(v, pos, 2, s);
    }
    // Fractions of a second are dropped.
    if (Skip(v, pos, '.') || Skip(v, pos, ','))
      while (pos < v.size() && v[pos] >= '0' && v[pos] <= '9') ++pos;
    if (Skip(v, pos, 'Z') || Skip(v, pos, 'z')) {
      zoned = true;
    } else if (pos < v.size() && (v[pos] == '+' || v[pos] == '-')) {
      const int sign = v[pos++] == '-' ? -1 : 1;
      int oh = 0, om = 0;
      if (!Digits(v, pos, 2, oh)) return false;
      Skip(v, pos, ':');
      Digits(v, pos, 2, om);
      zoned = true;
      offset = sign * (oh * 60 + om);
    }
  }
  if (h > 23 || mi > 59 || s > 59) return false;
  TDateTime value = 0;
  if (!TryEncodeDateTime(y, mo, d, h, mi, s, 0, value)) return false;
  DateTime = zoned ? UTCToLocal(IncMinute(value, -offset)) : value;
  return true;
}

void ReadDetailLine(TvOriginKind Kind, const TContentLine& cl, TCollectionItem& Record) {
  const std::string params = UpperCase(cl.ParamText);
  const bool preferred = params.find("PREF") != std::string::npos;
  switch (Kind) {
    case okEmail: {
      auto& e = static_cast<TvEmail&>(Record);
      e.Preferred = preferred;
      e.EmailType = FieldTypeOf(params);
      e.EmailAddress = TextValue(cl);
      break;
    }
    case okPhone: {
      auto& p = static_cast<TvPhone&>(Record);
      p.PhoneNumber = TextValue(cl);
      p.Preferred = preferred;
      p.PhoneType = PhoneTypesOf(params);
      p.FieldType = FieldTypeOf(params);
      break;
    }
    case okAddress: {
      auto& a = static_cast<TvAddress&>(Record);
      a.Preferred = preferred;
      a.AddressType = FieldTypeOf(params);
      if (const TContentParam* label = cl.Param("LABEL"))
        a.MailingLabel()->SetText(UnescapeText(label->Value));
      const std::vector<std::string> parts = PartValues(cl);
      a.POBox = PartAt(parts, 0);
      a.Number = PartAt(parts, 1);
      a.Street = PartAt(parts, 2);
      a.City = PartAt(parts, 3);
      a.Region = PartAt(parts, 4);
      a.PostCode = PartAt(parts, 5);
      a.Country = PartAt(parts, 6);
      break;
    }
    default:
      break;
  }
}

void ReadLabelLine(const TContentLine& cl, TvAddress& Address) {
  Address.MailingLabel()->SetText(TextValue(cl));
}

void ReadDetail(const TvCardOrigin& Origin, TCollectionItem& Record) {
  // The stored lines are the reader's own (unfolded, valid UTF-8): they parse as they did.
  TContentLine cl;
  if (!Origin.LineCount || !ParseContentLine(Origin.Line(0), cl)) return;
  ReadDetailLine(Origin.Kind, cl, Record);
  if (Origin.Kind == okAddress && Origin.LineCount > 1 && ParseContentLine(Origin.Line(1), cl))
    ReadLabelLine(cl, static_cast<TvAddress&>(Record));
}

void ReadCategoriesLine(const TContentLine& cl, TStrings& Categories) {
  for (const std::string& piece : SplitUnescaped(Trim(cl.Value), ","))
    Categories.Add(Trim(UnescapeText(Decoded(cl, piece))));
}

void ReadNoteLine(const TContentLine& cl, TStrings& Note) {
  Note.SetText(TextValue(cl));
}

TvLineRole CardLineRole(std::string_view Line) {
  TContentLineParts parts;
  if (!SplitContentLine(Line, parts))
    return Line.find(':') == std::string_view::npos ? lrContinuation : lrSkipped;
  const bool begin = SameText(parts.Name, "BEGIN");
  if (!begin && !SameText(parts.Name, "END")) return lrProperty;
  std::string block;
  for (const char c : parts.Value)
    if (c != ' ') block += c;
  if (!SameText(Trim(block), "VCARD")) return lrProperty;
  return begin ? lrBegin : lrEnd;
}

void ReadLines(const TvCardOrigin& Origin, TStrings& List) {
  TContentLine cl;
  for (std::uint32_t i = 0; i < Origin.LineCount; ++i) {
    if (!ParseContentLine(Origin.Line(i), cl)) continue;
    if (Origin.Kind == okCategories)
      ReadCategoriesLine(cl, List);
    else if (Origin.Kind == okNote)
      ReadNoteLine(cl, List);
  }
}

}  // namespace internal

namespace {

// --- the line loop ---------------------------------------------------------------------------

// Text that goes into a stored line, which the writer may put back as it stands: a line
// break in it (a charset such as UTF-7 or EBCDIC decodes bytes other than CR and LF to one)
// becomes the escape "\n". Written unescaped, it would end the line there, and the rest would
// read as a line of its own: the start of a card, or the continuation of the line before.
// Only the breaks are escaped: the value's own escapes and separators stay as they were.
std::string OneLine(std::string text) {
  if (text.find_first_of("\r\n") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      out += text[i];
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;  // CR LF: one break
    out += "\\n";
  }
  return out;
}

// The line made valid UTF-8 where it is not: a plain value is decoded by its CHARSET (which
// then says UTF-8), the 8-bit bytes of a quoted-printable value become "=XX" escapes (they are
// bytes of its charset), and other invalid bytes become U+FFFD. A quoted-printable value that
// ends with a lone "=" gets "=3D" instead, so that writing the line back cannot turn it into a
// soft line break. Kept lines are written as they come out of here.
std::string_view CleanLine(std::string_view line, TContentLine& cl, std::string& clean) {
  const bool valid = IsValidUTF8(line);
  const bool qp = cl.IsQuotedPrintable();
  const bool trailingEquals = qp && !cl.Value.empty() && cl.Value.back() == '=';
  if (valid && !trailingEquals) return line;
  std::string head(line.substr(0, line.size() - cl.Value.size()));
  std::string value = cl.Value;
  if (trailingEquals) value.replace(value.size() - 1, 1, "=3D");
  if (!IsValidUTF8(value)) {
    if (qp) {
      std::string escaped;
      for (const char ch : value) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
          escaped += ch;
        } else {
          AppendHexEscape(escaped, '=', b);
        }
      }
      value = escaped;
    } else {
      value = OneLine(internal::CharsetToUTF8(value, cl.Charset()));
      const std::size_t at = UpperCase(head).find("CHARSET=");
      if (at != std::string::npos) {
        std::size_t end = at + 8;
        while (end < head.size() && head[end] != ';' && head[end] != ':') ++end;
        head.replace(at + 8, end - at - 8, "UTF-8");
      }
    }
  }
  clean = SanitizeUTF8(head) + value;
  internal::ParseContentLine(clean, cl);
  return clean;
}

/// One read of text into a contact collection. Contacts are appended as their BEGIN lines
/// are met, so what was read stays whatever comes after it.
class TCardReader {
 public:
  explicit TCardReader(TvContactsCollection& Contacts) : FContacts(Contacts) {
    FSingle.fill(kNone);
  }

  void Read(std::string_view text) {
    internal::TLogicalLines lines(text);
    for (std::string_view line; lines.Next(line);) ReadLine(line);
    Finish();
  }

 private:
  using TvSpan = internal::TvSpan;
  using TvCardOrigin = internal::TvCardOrigin;

  // What a line without a colon continues (a link or base64 data written over several lines
  // without the leading blank of a folded line).
  enum TOpenValue { ovNone, ovPhotoData, ovPhotoLink, ovSocial, ovKept };

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void ReadLine(std::string_view raw) {
    TContentLine cl;
    if (!internal::ParseContentLine(raw, cl)) {
      if (internal::CardLineRole(raw) == internal::lrContinuation) Continue(raw);
      return;
    }
    const std::string_view line = CleanLine(raw, cl, FClean);
    FOpen = ovNone;
    const internal::TvLineRole role = internal::CardLineRole(line);
    if (role == internal::lrBegin || role == internal::lrEnd) {
      Finish();
      if (role == internal::lrBegin) Start();
      return;
    }
    if (FContact) ReadProperty(UpperCase(cl.Name), line, cl);
  }

  // A new contact, with what the reader keeps of its card.
  void Start() {
    FContact = FContacts.Add();
    auto& origin = internal::TvContactAccess::Origin(*FContact);
    origin = std::make_shared<internal::TvContactOrigin>();
    FCard = origin;
  }

  // The contact read so far is complete: its photo is decoded, its snapshots taken, and what
  // was kept of its card moves into the contact's origin in blocks of the exact size (the
  // buffers here keep their room for the next card).
  void Finish() {
    if (FContact) {
      DataUriHeader(*FContact);
      FContact->DecodePhoto();
      internal::TvContactOrigin& card = *FCard;
      card.Text.swap(FText);
      card.Origins.swap(FOrigins);
      // The category and note lists are the scratch contact's while the snapshots are taken.
      using Access = internal::TvContactAccess;
      Access::CategoriesList(*FContact).swap(Access::CategoriesList(FScratch));
      Access::NoteList(*FContact).swap(Access::NoteList(FScratch));
      internal::TakeSnapshots(*FContact, card, FRecords);
      Access::CategoriesList(*FContact).swap(Access::CategoriesList(FScratch));
      Access::NoteList(*FContact).swap(Access::NoteList(FScratch));
      card.Text.swap(FText);
      card.Origins.swap(FOrigins);
      card.Text.assign(FText);
      card.Origins.assign(FOrigins.begin(), FOrigins.end());
      GroupMoreLines(card);
      card.Kept.assign(FKept.begin(), FKept.end());
      internal::TvContactAccess::Unmade(*FContact) = FUnmade;
      FScratch.Emails()->Clear();
      FScratch.PhoneNumbers()->Clear();
      FScratch.Addresses()->Clear();
      FScratch.Categories()->Clear();
      FScratch.Note()->Clear();
      for (std::size_t i = 0; i < FRecords.size(); ++i) {
        if (!FRecords[i] || card.Origins[i].Kind != internal::okSocial) continue;
        const std::shared_ptr<TvCardOrigin> origin(FCard, &card.Origins[i]);
        internal::VisitRecord(card.Origins[i].Kind, *FRecords[i], [&](auto& record) {
          internal::TvContactAccess::ItemOrigin(record) = origin;
        });
      }
    }
    FContact = nullptr;
    FCard = nullptr;
    FAddress = kNone;
    FOpenItem = kNone;
    FUnmade = 0;
    FText.clear();
    FOrigins.clear();
    FRecords.clear();
    FMoreLines.clear();
    FKept.clear();
    FSingle.fill(kNone);
  }

  // --- what is kept of the card --------------------------------------------------------------

  TvSpan Store(std::string_view text) {
    const TvSpan span{static_cast<std::uint32_t>(FText.size()),
                      static_cast<std::uint32_t>(text.size())};
    FText += text;
    return span;
  }

  // A new origin of the kind (for the record given, or nullptr); its index.
  std::size_t NewOrigin(internal::TvOriginKind kind, TCollectionItem* record) {
    TvCardOrigin origin;
    origin.Card = FCard.get();
    origin.Kind = kind;
    FOrigins.push_back(origin);
    FRecords.push_back(record);
    if (kind < FSingle.size() && FSingle[kind] == kNone) FSingle[kind] = FOrigins.size() - 1;
    return FOrigins.size() - 1;
  }

  // The origin of a single-valued kind (okCategories included); kNone while there is none.
  // Found without a search: a card may hold thousands of detail records.
  std::size_t FindOrigin(internal::TvOriginKind kind) const {
    return kind < FSingle.size() ? FSingle[kind] : kNone;
  }

  // The later lines of the card's origins, grouped by origin in the order read (each origin
  // keeps where its own begin), so that an origin finds its line I without a search.
  void GroupMoreLines(internal::TvContactOrigin& card) {
    std::uint32_t at = 0;
    FNextMore.clear();
    for (TvCardOrigin& o : card.Origins) {
      o.MoreAt = at;
      FNextMore.push_back(at);
      if (o.LineCount > 1) at += o.LineCount - 1;
    }
    card.MoreLines.resize(at);
    for (const auto& [index, span] : FMoreLines) card.MoreLines[FNextMore[index]++] = span;
  }

  void AddLine(std::size_t index, std::string_view line) {
    TvCardOrigin& origin = FOrigins[index];
    if (origin.LineCount++ == 0)
      origin.FirstLine = Store(line);
    else
      FMoreLines.emplace_back(static_cast<std::uint32_t>(index), Store(line));
  }

  // Appends text to a stored line: in place when it is the last thing stored, else the line
  // moves to the end.
  void Extend(TvSpan& span, std::string_view text) {
    if (span.At + span.Size != FText.size()) {
      const std::string line = FText.substr(span.At, span.Size);
      span.At = static_cast<std::uint32_t>(FText.size());
      FText += line;
    }
    FText += text;
    span.Size = static_cast<std::uint32_t>(FText.size() - span.At);
  }

  // Cleans a continuation line as every other value: UTF-8 as it is, other bytes by the
  // charset of the line it continues.
  std::string ContinuationText(std::string_view line) const {
    const std::string text = Trim(line);
    return IsValidUTF8(text) ? text : internal::CharsetToUTF8(text, FOpenCharset);
  }

  void NotWhole(internal::TvOriginKind kind) {
    const std::size_t index = FindOrigin(kind);
    if (index != kNone) FOrigins[index].Whole = false;
  }

  // A line that adds nothing to the value (control characters only) leaves its line whole:
  // the line alone still holds the value, and is written as read.
  void Continue(std::string_view line) {
    if (!FContact || FOpen == ovNone) return;
    const std::string text = ContinuationText(line);
    switch (FOpen) {
      case ovPhotoData: {
        std::string& photo = internal::TvContactAccess::PhotoText(*FContact);
        const std::size_t size = photo.size();
        internal::AppendData(photo, text);
        if (photo.size() != size) NotWhole(internal::okPhoto);
        break;
      }
      case ovPhotoLink:
        if (text.empty()) break;
        FContact->PhotoURL += text;
        NotWhole(internal::okPhoto);
        break;
      case ovSocial:
        if (FOpenItem != kNone && !text.empty()) {
          static_cast<TvSocialItem&>(*FRecords[FOpenItem]).URI += text;
          FOrigins[FOpenItem].Whole = false;
        }
        break;
      case ovKept:
        // Base64 data or a link of a kept line, written on lines of its own (2.1): joined,
        // and kept on one line as the line itself.
        Extend(FKept.back(), OneLine(text));
        break;
      case ovNone:
        break;
    }
  }

  // The line of a property the record does not hold, kept to be written back. A BEGIN or
  // END line (of a part the reader does not know) takes no continuation: joined with one,
  // it could read back as the start or end of a card; nor does a quoted-printable value,
  // which goes on only after a soft line break.
  void Keep(std::string_view line, const TContentLine& cl) {
    FKept.push_back(Store(line));
    const std::string name = UpperCase(cl.Name);
    FOpen = name == "BEGIN" || name == "END" || cl.IsQuotedPrintable() ? ovNone : ovKept;
    FOpenCharset = cl.Charset();
  }

  // The origin of a detail record, with its line.
  std::size_t ItemOrigin(internal::TvOriginKind kind, TCollectionItem* record,
                         std::string_view line) {
    const std::size_t index = NewOrigin(kind, record);
    AddLine(index, line);
    return index;
  }

  void ReadProperty(const std::string& name, std::string_view line, const TContentLine& cl) {
    TvContact& c = *FContact;
    const std::string params = UpperCase(cl.ParamText);
    if (name == "VERSION") {
      const std::string v = Trim(cl.Value);
      c.vCardVersion = v.find("3.0") != std::string::npos   ? vv30
                       : v.find("4.0") != std::string::npos ? vv40
                                                            : vv21;
      return;
    }
    // The origin of a single-valued property; it takes the line once the value is read.
    std::size_t single = kNone;
    if (const internal::TvOriginKind kind = internal::SingleKind(name)) {
      if (FindOrigin(kind) != kNone) {
        // A second REV or PRODID gives way to the writer's own.
        if (name != "REV" && name != "PRODID") Keep(line, cl);
        return;
      }
      single = NewOrigin(kind, nullptr);
    }
    FOpenCharset = cl.Charset();
    if (name == "UID") {
      // A URN prefix such as "urn:uuid:" is dropped: the identifier is the text after the
      // last colon.
      std::string id = TextValue(cl);
      const std::size_t colon = id.rfind(':');
      if (colon != std::string::npos) id.erase(0, colon + 1);
      c.ID = id;
    } else if (name == "PRODID") {
      c.ProdID = TextValue(cl);
    } else if (name == "N") {
      const std::vector<std::string> parts = PartValues(cl);
      c.LastName = PartAt(parts, 0);
      c.FirstName = PartAt(parts, 1);
      c.MiddleName = PartAt(parts, 2);
      c.NamePrefix = PartAt(parts, 3);
      c.NameSuffix = PartAt(parts, 4);
      const std::string sortAs = ParamValue(cl, "SORT-AS");
      if (c.SortString.empty() && !sortAs.empty()) c.SortString = sortAs;
    } else if (name == "FN") {
      c.FullName = TextValue(cl);
    } else if (name == "NICKNAME") {
      c.NickName = TextValue(cl);
    } else if (name == "ORG") {
      // The organisation's parts (name, units) stay together, separated by ";".
      c.Company = TextValue(cl);
    } else if (name == "TITLE") {
      c.JobTitle = TextValue(cl);
    } else if (name == "ROLE") {
      c.Profession = TextValue(cl);
    } else if (name == "SOURCE") {
      c.Source = TextValue(cl);
    } else if (name == "SORT-STRING") {
      c.SortString = TextValue(cl);
    } else if (name == "TZ") {
      c.TimeZone = TextValue(cl);
    } else if (name == "BDAY") {
      // An unreadable date leaves the birthday unset.
      TDateTime date = 0;
      c.BirthDay = internal::ReadCardDate(Decoded(cl, Trim(cl.Value)), date) ? date : 0;
    } else if (name == "REV") {
      TDateTime rev = 0;
      c.Updated = internal::ReadCardDateTime(Decoded(cl, Trim(cl.Value)), rev) ? rev : 0;
    } else if (name == "CATEGORIES") {
      internal::ReadCategoriesLine(cl, *FScratch.Categories());
      FUnmade |= internal::TvContactAccess::kUnmadeCategories;
      std::size_t index = FindOrigin(internal::okCategories);
      if (index == kNone) index = NewOrigin(internal::okCategories, nullptr);
      AddLine(index, line);
    } else if (name == "GEO") {
      ReadGeo(c, TextValue(cl));
    } else if (name == "NOTE") {
      internal::ReadNoteLine(cl, *FScratch.Note());
      FUnmade |= internal::TvContactAccess::kUnmadeNote;
    } else if (name == "EMAIL" || name == "TEL" || name == "ADR") {
      // Detail records are made here only for their snapshots: the contact makes its own
      // from the stored lines when the application asks for them.
      const internal::TvOriginKind kind = name == "EMAIL" ? internal::okEmail
                                          : name == "TEL" ? internal::okPhone
                                                          : internal::okAddress;
      TCollectionItem* record = nullptr;
      if (kind == internal::okEmail)
        record = FScratch.Emails()->Add();
      else if (kind == internal::okPhone)
        record = FScratch.PhoneNumbers()->Add();
      else
        record = FScratch.Addresses()->Add();
      internal::ReadDetailLine(kind, cl, *record);
      const std::size_t index = ItemOrigin(kind, record, line);
      if (kind == internal::okAddress) FAddress = index;
      FUnmade |= internal::TvContactAccess::UnmadeBit(kind);
    } else if (name == "LABEL") {
      // 4.0 has the label as a parameter of ADR.
      if (FAddress != kNone && c.vCardVersion != vv40) {
        internal::ReadLabelLine(cl, static_cast<TvAddress&>(*FRecords[FAddress]));
        AddLine(FAddress, line);
      } else {
        Keep(line, cl);
      }
      FAddress = kNone;
    } else if (name == "X-SOCIALPROFILE") {
      TvSocialItem* s = c.SocialProfile()->Add();
      s->Service = ParamValue(cl, "TYPE");
      s->User = ParamValue(cl, "X-USER");
      s->URI = TextValue(cl);
      FOpenItem = ItemOrigin(internal::okSocial, s, line);
      FOpen = ovSocial;
    } else if (name == "URL") {
      c.WebsiteURL = TextValue(cl);
    } else if (name == "PHOTO") {
      ReadPhoto(c, cl, params);
    } else {
      Keep(line, cl);
    }
    if (single != kNone) AddLine(single, line);
  }

  static void ReadGeo(TvContact& c, std::string text) {
    if (StartsText("geo:", text)) {
      // The geo URI of vCard 4.0: "geo:lat,lon" with optional ";u=..." parameters.
      text.erase(0, 4);
      const std::size_t semicolon = text.find(';');
      if (semicolon != std::string::npos) text.resize(semicolon);
    }
    std::size_t sep = text.find(';');
    if (sep == std::string::npos) sep = text.find(',');
    if (sep == std::string::npos) return;
    double latitude = 0, longitude = 0;
    // Parts that are not decimal numbers leave the position as it was.
    if (!TryStrToFloat(text.substr(0, sep), latitude) ||
        !TryStrToFloat(text.substr(sep + 1), longitude))
      return;
    c.GeoLocation()->Latitude = latitude;
    c.GeoLocation()->Longitude = longitude;
  }

  void ReadPhoto(TvContact& c, const TContentLine& cl, const std::string& params) {
    if (params.find("JPEG") != std::string::npos)
      c.PhotoType = itJPEG;
    else if (params.find("GIF") != std::string::npos)
      c.PhotoType = itGIF;
    else if (params.find("PNG") != std::string::npos)
      c.PhotoType = itPNG;
    const std::string value = Trim(cl.Value);
    // A data URI of vCard 4.0 is data whatever the line says; its header goes once the data
    // is complete (DataUriHeader).
    if (!internal::Base64DataUriHeader(value) &&
        internal::IsPhotoLinkLine(cl, c.vCardVersion == vv40)) {
      c.PhotoEncoding = feExternalURL;
      c.PhotoURL = internal::UnescapeText(Decoded(cl, value));
      FOpen = ovPhotoLink;
      return;
    }
    c.PhotoEncoding = feInternalBase64;
    std::string& photo = internal::TvContactAccess::PhotoText(c);
    photo.clear();
    internal::AppendData(photo, value);
    FOpen = ovPhotoData;
  }

  // The header of a base64 data URI that starts the photo data: the media type gives the
  // picture type, the rest is the data. Taken from the data as a whole (without its blanks,
  // with the lines that continue it), which is what the writer puts back: a header that only
  // these make would otherwise be read from the writing, and the data change on each round.
  static void DataUriHeader(TvContact& c) {
    std::string& photo = internal::TvContactAccess::PhotoText(c);
    const std::size_t size = internal::Base64DataUriHeader(photo);
    if (!size) return;
    const std::string header = UpperCase(photo.substr(0, size));
    if (header.find("JPEG") != std::string::npos || header.find("JPG") != std::string::npos)
      c.PhotoType = itJPEG;
    else if (header.find("GIF") != std::string::npos)
      c.PhotoType = itGIF;
    else if (header.find("PNG") != std::string::npos)
      c.PhotoType = itPNG;
    photo.erase(0, size);
  }

  TvContactsCollection& FContacts;
  TvContact* FContact = nullptr;
  std::shared_ptr<internal::TvContactOrigin> FCard;
  // The card being read: its stored lines and snapshots, its origins with the record of
  // each (nullptr for a single-valued property), the later lines of origins, the kept lines.
  std::string FText;
  std::vector<TvCardOrigin> FOrigins;
  std::vector<TCollectionItem*> FRecords;
  std::vector<std::pair<std::uint32_t, TvSpan>> FMoreLines;
  std::vector<std::uint32_t> FNextMore;  // where the next later line of each origin goes
  // The origin of each single-valued kind (indexes; kNone for none yet).
  std::array<std::size_t, internal::okCategories + 1> FSingle;
  std::vector<TvSpan> FKept;
  // The address the next LABEL line belongs to, and the social profile a line without a
  // colon continues (origin indexes).
  std::size_t FAddress = kNone;
  std::size_t FOpenItem = kNone;
  TOpenValue FOpen = ovNone;
  // The CHARSET of the line whose value is open.
  std::string FOpenCharset;
  // A line made valid UTF-8.
  std::string FClean;
  // Holds the e-mail, phone and address records, the categories and the note of the card
  // being read until their snapshots are taken: its contact makes its own from the stored
  // lines on first use (FUnmade: which of them it has).
  TvContact FScratch;
  std::uint8_t FUnmade = 0;
};

}  // namespace

namespace internal {

void ReadCards(TvContactsCollection& Contacts, std::string_view Bytes) {
  std::string converted;
  TCardReader(Contacts).Read(TextOfBytes(Bytes, converted));
}

}  // namespace internal

}  // namespace nephora
