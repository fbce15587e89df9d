// Writing contacts as vCard 2.1, 3.0 or 4.0 text.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "formats/CloudvCard.h"
#include "formats/CloudvCard_p.h"
#include "formats/internal/ContentLines.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace {

constexpr const char* kQuotedPrintable = ";ENCODING=QUOTED-PRINTABLE";
constexpr const char* kUTF8QuotedPrintable = ";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE";
constexpr std::size_t kPhotoLine = 74;

std::string Padded(int value, std::size_t width) {
  std::string s = IntToStr(value);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

bool HasNonASCII(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// A parameter value in double quotes; characters a quoted value cannot hold are left out.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s)
    if (c != '"' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out + "\"";
}

std::string WithoutControls(std::string_view s) {
  std::string out;
  internal::AppendData(out, s);
  return out;
}

const char* ImageWord(TvImageType t) {
  switch (t) {
    case itGIF:
      return "GIF";
    case itPNG:
      return "PNG";
    default:
      return "JPEG";
  }
}

bool IsAnyOf(std::string_view word, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (SameText(word, w)) return true;
  return false;
}

// "scheme:..." as a URI value starts.
bool LooksLikeUri(std::string_view value) {
  const std::size_t colon = value.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = value[i];
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alpha && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
      return false;
  }
  return true;
}

// Quoted-printable as QuotedPrintableEncode writes it, without its soft line breaks: the
// writer cuts its lines itself. Blanks and tabs stay; "=", other control characters and
// bytes beyond ASCII are encoded.
std::string QuotedPrintable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (c == ' ' || c == '\t' || (b >= 33 && b <= 126 && c != '='))
      out += c;
    else
      AppendHexEscape(out, '=', b);
  }
  return out;
}

std::string WithoutLineBreaks(std::string_view s) {
  std::string out;
  for (const char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

using internal::TvCardLine;
using internal::TvCardOrigin;

// The first line of the origin; no line without one.
TvCardLine FirstLine(const TvCardOrigin* o) {
  if (o && o->LineCount) return TvCardLine(o->Line(0));
  return TvCardLine();
}

// The group prefix ("item1.") of the line a value was read from.
std::string Prefix(const TvCardLine& line) {
  const std::string_view group = line.Group();
  return group.empty() ? std::string() : std::string(group) + ".";
}

/// Builds the block of one contact. vCard 2.1 values are quoted-printable (in UTF-8) where
/// they hold line breaks or other than ASCII; 3.0 and 4.0 values are escaped UTF-8 text and
/// every line is folded at 75 octets. Lines end with LF, the base64 photo data with CR LF.
///
/// A contact that was read keeps what the reader saw: a value the application did not
/// change is written as the line it was read from (when the version is the one read), a
/// changed one keeps the group and the parameters the record cannot hold, and the lines of
/// properties the record does not hold follow the modelled ones.
class TCardWriter {
 public:
  /// Appends the contact's block to Out.
  TCardWriter(TvContact& Contact, const std::string& ProdID, std::string& Out)
      : FOut(Out),
        FContact(Contact),
        FOrigin(internal::TvContactAccess::Origin(std::as_const(Contact))),
        FProdID(ProdID),
        // A contact without a version is written as 3.0, the version of a new contact.
        FVersion(Contact.vCardVersion == vv21 || Contact.vCardVersion == vv40 ? Contact.vCardVersion
                                                                              : vv30),
        F21(FVersion == vv21),
        F40(FVersion == vv40) {}

  void Generate() {
    TvContact& c = FContact;
    FOut += "BEGIN:VCARD\n";
    Line(F21 ? "VERSION:2.1" : F40 ? "VERSION:4.0" : "VERSION:3.0");
    WriteName();
    WriteFullName();
    TextProperty("UID", c.ID);
    TextProperty("NICKNAME", c.NickName);
    TextProperty("ORG", c.Company, ";");
    TextProperty("TITLE", c.JobTitle);
    TextProperty("ROLE", c.Profession);
    TextProperty("URL", c.WebsiteURL, {}, F21 ? ";WORK" : ";TYPE=WORK");
    TextProperty("SOURCE", c.Source);
    TextProperty("TZ", c.TimeZone);
    WriteDate("BDAY", c.BirthDay != 0,
              [&] { return c.BirthDay != 0 ? BirthDayText(c.BirthDay) : std::string(); });
    WriteDate("REV", true,
              [&] { return RevisionText(c.Updated != 0 ? LocalToUTC(c.Updated) : NowUTC()); });
    if (!FProdID.empty()) Text("PRODID", "", FProdID);
    WriteCategories();
    WriteNote();
    WriteGeo();
    WriteSortString();
    // A kept LABEL goes before the addresses: after one it would read as that one's label.
    WriteKept(true);
    if (!UnmadeAsRead(internal::okAddress))
      for (const TvAddress* a : *c.Addresses()) WriteAddress(*a);
    if (!UnmadeAsRead(internal::okPhone))
      for (const TvPhone* p : *c.PhoneNumbers()) WritePhone(*p);
    if (!UnmadeAsRead(internal::okEmail))
      for (const TvEmail* e : *c.Emails()) WriteEmail(*e);
    for (const TvSocialItem* s : *c.SocialProfile()) WriteSocial(*s);
    c.EncodePhoto();
    if (!PhotoAsRead()) WritePhoto();
    WriteKept(false);
    FOut += "END:VCARD";
  }

 private:
  // --- lines and values ----------------------------------------------------------------------

  // One logical line, folded at 75 octets in 3.0 and 4.0. A quoted-printable value is
  // written on one line in every version, without soft line breaks: a fold would read back
  // as part of the value, and a line read with soft breaks and written as read must give
  // the same text as the writer's own (several readers do not join soft breaks either).
  //
  // Every line is checked as the reader will take it, with the reader's own function: a line
  // it would read as the start or end of a card, or as the continuation of the value before
  // it, is not written, whatever bytes its name or group hold. Only a line kept from odd
  // input can be one; the card's own BEGIN and END lines do not come through here.
  void Line(std::string_view text) {
    // A line break inside a line would start a line of its own (the start of a card, or the
    // continuation of the line before): the reader keeps none in its lines, nor does the
    // writer in the values it escapes.
    std::string joined;
    if (text.find_first_of("\r\n") != std::string_view::npos) {
      joined = WithoutLineBreaks(text);
      text = joined;
    }
    // A line that starts with a blank would read back as the continuation of the one before.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    const bool quotedPrintable = internal::IsQuotedPrintableLine(text);
    std::string whole;
    if (quotedPrintable) {
      whole = internal::WithoutSoftBreak(text);
      text = whole;
    }
    if (internal::CardLineRole(text) != internal::lrProperty) return;
    if (F21 || quotedPrintable) {
      FOut += text;
      FOut += '\n';
      return;
    }
    internal::AppendFolded(FOut, text, "\n");
  }

  // A line as it was read.
  void Raw(const TvCardLine& line) { Line(line.Text()); }

  // A line as it was read, in the version being written: as it stands when it was read in
  // that version; otherwise with the parameters in this version's form and the value
  // re-encoded (2.1's quoted-printable and charsets become UTF-8 text with "\n" for line
  // breaks in 3.0 and 4.0; text beyond ASCII becomes quoted-printable UTF-8 in 2.1), base64
  // data as it was with this version's encoding word.
  void Reencoded(const TvCardLine& line, TvCardVersion readIn) {
    internal::TContentLine cl;
    if (readIn == FVersion || !internal::ParseContentLine(line.Text(), cl)) return Raw(line);
    // The group and the name as written, with the bytes around them: the reader cut those
    // off to find the name, and a group cut off with them (one of control bytes) could
    // leave a name that reads as another ("\0.\3BEGIN" as BEGIN).
    const std::string_view text = line.Text();
    const std::string head =
        std::string(text.substr(0, text.find_first_of(";:"))) + OtherParams(line, true);
    bool base64 = false;
    for (const internal::TContentParam& p : cl.Params)
      if ((SameText(p.Name, "ENCODING") || p.Name.empty()) &&
          IsAnyOf(Trim(p.Value), {"B", "BASE64"}))
        base64 = true;
    if (base64) {
      Line(head + (F21 ? ";ENCODING=BASE64:" : ";ENCODING=b:") + WithoutControls(cl.Value));
      return;
    }
    std::string value = Trim(cl.Value);
    if (cl.IsQuotedPrintable())
      value = internal::CharsetToUTF8(internal::DecodeQuotedPrintable(value), cl.Charset());
    else if (!IsValidUTF8(value))
      value = internal::CharsetToUTF8(value, cl.Charset());
    if (!F21) value = internal::EscapeText(value, "\\;,:");
    Emit(head, value);
  }

  // Backslash, "," and ";" (unless kept) escaped; line breaks become "\n" in 3.0 and 4.0 and
  // stay for the quoted-printable encoding of 2.1.
  std::string Escape(std::string_view value, std::string_view keep = {}) const {
    return internal::EscapeText(value, F21 ? std::string(keep) + "\r\n" : std::string(keep));
  }

  // A text property. In 2.1 a value with line breaks, other control characters or bytes
  // beyond ASCII is written quoted-printable in UTF-8. A URI value (uri) is not escaped.
  void Text(const std::string& name, const std::string& params, std::string_view value,
            std::string_view keep = {}) {
    Emit(name + params, Escape(value, keep));
  }

  // A line of the name and parameters and the (escaped) value text.
  void Emit(const std::string& head, std::string_view text) {
    if (F21 && (internal::NeedsQuotedPrintable(text) || HasNonASCII(text)))
      Line(head + kUTF8QuotedPrintable + ":" + QuotedPrintable(text));
    else
      Line(head + ":" + std::string(text));
  }

  // NOTE and LABEL: every line followed by a line break; in 2.1 the breaks are encoded as
  // =0D=0A, in 3.0 and 4.0 escaped as "\n".
  void WriteLines(const std::string& name, const std::string& params, const TStrings& lines) {
    if (lines.Count() == 0) return;
    std::string value;
    for (int i = 0; i < lines.Count(); ++i) {
      if (F21)
        value += Escape(lines.Strings(i)) + "\r\n";
      else
        value += Escape(lines.Strings(i)) + "\\n";
    }
    if (F21)
      Line(name + params + (HasNonASCII(value) ? ";CHARSET=UTF-8" : "") + kQuotedPrintable + ":" +
           internal::EncodeQuotedPrintable(value));
    else
      Line(name + params + ":" + value);
  }

  // --- what was read -------------------------------------------------------------------------

  // The writer asks for one property several times in a row: the last one found is kept.
  const TvCardOrigin* Prop(std::string_view name) const {
    if (!FOrigin) return nullptr;
    if (name != FLastProp) {
      FLastProp = name;
      FLastOrigin = FOrigin->Prop(name == "CATEGORIES" ? internal::okCategories
                                                       : internal::SingleKind(name));
    }
    return FLastOrigin;
  }

  template <class Item>
  static const TvCardOrigin* ItemOrigin(const Item& item) {
    return internal::TvContactAccess::ItemOrigin(item);
  }

  // True when the origin was read in the version being written.
  bool SameVersion(const TvCardOrigin* o) const {
    return o && o->LineCount && o->Version() == FVersion;
  }

  // True when the origin's line holds the whole value and the value is the one read.
  template <class Item>
  static bool SameItemValue(const TvCardOrigin* o, const Item& item) {
    return o && o->Whole && o->LineCount && internal::SameItemKey(item, o->ValueSnapshot());
  }

  bool SameValue(const char* name) const {
    const TvCardOrigin* o = Prop(name);
    return o && o->Whole && o->LineCount &&
           internal::SameContactKey(FContact, name, o->ValueSnapshot());
  }

  // Writes the lines a single-valued property was read from when the value is unchanged and
  // the version the one read.
  bool AsRead(const char* name) {
    const TvCardOrigin* o = Prop(name);
    if (!SameVersion(o) || !SameValue(name)) return false;
    for (std::uint32_t i = 0; i < o->LineCount; ++i) Line(o->Line(i));
    return true;
  }

  // A URI value stays a URI when the line said so and the new value still is one.
  static bool KeepsUri(const TvCardLine& line, std::string_view value) {
    if (!line) return false;
    const internal::TContentParam* v = line.Parsed().Param("VALUE");
    return v && IsAnyOf(Trim(v->Value), {"uri", "url"}) && LooksLikeUri(value);
  }

  // The parameters of a line that was read, in this version's form: without the transfer
  // encoding and charset (the writer chooses them), without the parameters in DropNames and
  // the type words in DropTypes (the writer makes them from the record), and without VALUE
  // unless KeepValue (a changed value may no longer be of the type read).
  std::string OtherParams(const TvCardLine& line, bool keepValue,
                          std::initializer_list<const char*> dropNames = {},
                          std::initializer_list<const char*> dropTypes = {}) const {
    if (!line) return "";
    std::string out;
    for (const internal::TContentParam& p : line.Parsed().Params) {
      if (IsAnyOf(p.Name, {"ENCODING", "CHARSET"}) || IsAnyOf(p.Name, dropNames)) continue;
      if (SameText(p.Name, "VALUE") && !keepValue) continue;
      if (p.Name.empty() || SameText(p.Name, "TYPE")) {
        std::string words;
        for (const std::string& piece : internal::SplitUnescaped(p.Value, ",")) {
          const std::string word = Trim(piece);
          if (word.empty() || IsAnyOf(word, dropTypes)) continue;
          if (p.Name.empty() && IsAnyOf(word, {"QUOTED-PRINTABLE", "BASE64", "B", "8BIT", "7BIT"}))
            continue;
          // vCard 2.1 has no value lists: each type word is a parameter of its own.
          if (F21)
            out += ";" + word;
          else
            words += (words.empty() ? "" : ",") + word;
        }
        if (!words.empty()) out += ";TYPE=" + words;
        continue;
      }
      const bool quote = p.Value.find_first_of(":;") != std::string::npos;
      out += ";" + p.Name + "=" + (quote ? "\"" + p.Value + "\"" : p.Value);
    }
    return out;
  }

  // The text of a value: as it was written when unchanged (its escapes and form survive a
  // change of version), else the value escaped (a URI as it stands).
  std::string ValueText(const TvCardOrigin* o, bool same, std::string_view value,
                        std::string_view keep = {}, bool uri = false) const {
    if (same) {
      std::string text = o->ValueText();
      if (F21 || text.find_first_of("\r\n") == std::string::npos) return text;
    }
    return uri ? WithoutLineBreaks(value) : Escape(value, keep);
  }

  // A part of N or ADR: as it was written when its value is unchanged (a list stays a list),
  // else escaped.
  std::string PartText(const std::vector<std::string>& read, std::size_t i,
                       const std::string& value) const {
    if (i < read.size() && Trim(internal::UnescapeText(read[i])) == value &&
        (F21 || read[i].find_first_of("\r\n") == std::string::npos))
      return read[i];
    return Escape(value);
  }

  std::string Parts(const TvCardOrigin* o, std::initializer_list<const std::string*> parts) const {
    const std::vector<std::string> read = o ? o->Parts() : std::vector<std::string>();
    std::string value;
    std::size_t i = 0;
    for (const std::string* part : parts) {
      if (i) value += ';';
      const std::string text = PartText(read, i++, *part);
      value += F21 ? QuotedPrintable(text) : text;
    }
    return value;
  }

  // --- parameter pieces ----------------------------------------------------------------------

  std::string PreferencePiece(bool preferred) const {
    if (!preferred) return "";
    return F21 ? ";PREF" : F40 ? ";PREF=1" : ";TYPE=PREF";
  }

  std::string TypePiece(TvFieldType t) const {
    const char* word = t == ftWork ? "WORK" : t == ftHome ? "HOME" : nullptr;
    if (!word) return "";
    return (F21 ? ";" : ";TYPE=") + std::string(word);
  }

  // --- properties ----------------------------------------------------------------------------

  // Detail records the application never asked for are as they were read: in the version
  // read their lines go out as they stand (what WriteAddress and WriteItem write for a
  // record made from them and left unchanged). False when the records must be written.
  bool UnmadeAsRead(internal::TvOriginKind kind) {
    using Access = internal::TvContactAccess;
    if (!FOrigin || !(Access::Unmade(FContact) & Access::UnmadeBit(kind)) ||
        FOrigin->Version != FVersion)
      return false;
    for (const TvCardOrigin& o : FOrigin->Origins) {
      if (o.Kind != kind || !o.LineCount) continue;
      const TvCardLine line(o.Line(0));
      Raw(line);
      // An address's LABEL line, unless 4.0 or a label parameter of the ADR line holds it.
      if (kind == internal::okAddress && !F40 && o.LineCount > 1 &&
          !line.Parsed().Param("LABEL"))
        Raw(TvCardLine(o.Line(1)));
    }
    return true;
  }

  // The lines of the properties the record does not hold: the LABEL lines or all others.
  void WriteKept(bool labels) {
    if (!FOrigin) return;
    for (const internal::TvSpan& span : FOrigin->Kept) {
      const TvCardLine line(FOrigin->View(span));
      if (SameText(line.Name(), "LABEL") == labels) Reencoded(line, FOrigin->Version);
    }
  }

  // True when the card keeps a line of that name (a second PHOTO or SORT-STRING, ...).
  bool KeepsLineNamed(std::string_view name) const {
    if (!FOrigin) return false;
    for (const internal::TvSpan& span : FOrigin->Kept)
      if (SameText(TvCardLine(FOrigin->View(span)).Name(), name)) return true;
    return false;
  }

  // A single-valued property that was read and that the writer leaves out (an empty photo in
  // another version, a value the application cleared) while the card keeps a later line of
  // its name: that line would be read as the property next time, in the property's place,
  // and the card would change on its next writing. The property's own line goes out instead:
  // as read (in this version's form) when unchanged, else empty.
  void LeftOut(const char* name) {
    const TvCardOrigin* o = Prop(name);
    if (!o || !o->LineCount || !KeepsLineNamed(name)) return;
    const TvCardLine line(o->Line(0));
    if (SameValue(name))
      Reencoded(line, o->Version());
    else
      Line(Prefix(line) + name + ":");
  }

  // A single-valued text property: as read; or with the group and parameters of the line it
  // was read from; or, for a value the application set, with NewParams.
  void TextProperty(const char* name, const std::string& value, std::string_view keep = {},
                    const std::string& newParams = {}) {
    if (AsRead(name)) return;
    const TvCardOrigin* o = Prop(name);
    const TvCardLine line = FirstLine(o);
    const bool same = SameValue(name);
    if (!same && value.empty()) return LeftOut(name);
    if (!line) {
      Text(name, newParams, value, keep);
      return;
    }
    const bool uri = KeepsUri(line, value);
    Emit(Prefix(line) + name + OtherParams(line, same || uri),
         ValueText(o, same, value, keep, uri));
  }

  void WriteName() {
    const TvContact& c = FContact;
    if (AsRead("N")) return;
    const TvCardOrigin* o = Prop("N");
    const TvCardLine line = FirstLine(o);
    const std::string value =
        Parts(o, {&c.LastName, &c.FirstName, &c.MiddleName, &c.NamePrefix, &c.NameSuffix});
    std::string params = OtherParams(line, true, {"SORT-AS"});
    if (F21)
      params = kUTF8QuotedPrintable + params;
    else if (F40 && !c.SortString.empty())
      params = ";SORT-AS=" + Quoted(c.SortString) + params;
    Line(Prefix(line) + "N" + params + ":" + value);
  }

  void WriteFullName() {
    const TvContact& c = FContact;
    if (AsRead("FN")) return;
    const TvCardOrigin* o = Prop("FN");
    const TvCardLine line = FirstLine(o);
    const bool same = SameValue("FN");
    const std::string full =
        Trim(c.FullName).empty() ? Trim(c.FirstName + " " + c.LastName) : c.FullName;
    const std::string text = ValueText(o, same, full);
    if (F21)
      Line(Prefix(line) + "FN" + kUTF8QuotedPrintable + OtherParams(line, same) + ":" +
           QuotedPrintable(text));
    else
      Line(Prefix(line) + "FN" + OtherParams(line, same) + ":" + text);
  }

  // BDAY and REV: the date as read when unchanged, else in the writer's form (Text gives
  // it, only when it is written).
  template <class DateText>
  void WriteDate(const char* name, bool set, DateText&& text) {
    if (AsRead(name)) return;
    const TvCardOrigin* o = Prop(name);
    const std::string read = SameValue(name) ? o->ValueText() : std::string();
    const bool same = SameValue(name) && (F21 || read.find_first_of("\r\n") == std::string::npos);
    if (!same && !set) return LeftOut(name);
    const TvCardLine line = FirstLine(o);
    Emit(Prefix(line) + name + OtherParams(line, same), same ? read : text());
  }

  void WriteCategories() {
    if (AsRead("CATEGORIES")) return;
    const TvCardLine line = FirstLine(Prop("CATEGORIES"));
    const TStrings& list = *FContact.Categories();
    if (list.Count() == 0) return LeftOut("CATEGORIES");
    std::string joined;
    for (int i = 0; i < list.Count(); ++i) joined += (i ? "," : "") + Escape(list.Strings(i));
    Emit(Prefix(line) + "CATEGORIES" + OtherParams(line, true), joined);
  }

  void WriteNote() {
    if (AsRead("NOTE")) return;
    const TvCardOrigin* o = Prop("NOTE");
    const TvCardLine line = FirstLine(o);
    const bool same = SameValue("NOTE");
    const std::string read = same ? o->ValueText() : std::string();
    if (same && (F21 || read.find_first_of("\r\n") == std::string::npos))
      Emit(Prefix(line) + "NOTE" + OtherParams(line, true), read);
    else if (FContact.Note()->Count() == 0)
      LeftOut("NOTE");
    else
      WriteLines(Prefix(line) + "NOTE", OtherParams(line, same), *FContact.Note());
  }

  void WriteGeo() {
    if (AsRead("GEO")) return;
    const TvGeoLocation& g = *FContact.GeoLocation();
    const TvCardOrigin* o = Prop("GEO");
    const TvCardLine line = FirstLine(o);
    if (g.Latitude == 0 || g.Longitude == 0) {
      // A position the reader could not read stays as it was written.
      if (line && SameValue("GEO"))
        Reencoded(line, o->Version());
      else
        LeftOut("GEO");
      return;
    }
    // The form of the value differs between the versions: its type is the writer's.
    const std::string name = Prefix(line) + "GEO" + OtherParams(line, false);
    if (F40)
      Line(name + ":geo:" + FloatToStr(g.Latitude) + "," + FloatToStr(g.Longitude));
    else
      Line(name + ":" + FloatToStr(g.Latitude) + ";" + FloatToStr(g.Longitude));
  }

  // 4.0 puts the sort string on N. A contact that was read keeps the sort string it had:
  // the full name stands in only for contacts the application made.
  void WriteSortString() {
    if (F40) {
      // A SORT-STRING line read in another version goes out only when the card keeps a later
      // one (see LeftOut).
      if (!AsRead("SORT-STRING") && KeepsLineNamed("SORT-STRING"))
        TextProperty("SORT-STRING", FContact.SortString);
      return;
    }
    const TvContact& c = FContact;
    const std::string value = !c.SortString.empty() ? c.SortString
                              : FOrigin             ? std::string()
                                                    : c.FullName;
    TextProperty("SORT-STRING", value);
  }

  void WriteAddress(const TvAddress& a) {
    const TvCardOrigin* o = ItemOrigin(a);
    const TvCardLine line = FirstLine(o);
    const bool same = SameVersion(o);
    const bool partsSame = same && internal::SameItemKey(a, o->ValueSnapshot());
    const bool paramsSame = same && o->ParamSnapshot == internal::ParamCode(a);
    const bool labelSame = o && internal::SameLabelKey(a, o->LabelSnapshot());
    const TStrings& label = *a.MailingLabel();
    const bool asRead = partsSame && paramsSame && (labelSame || !F40);
    if (asRead) {
      Raw(line);
    } else {
      const std::string params =
          paramsSame ? OtherParams(line, true, {"LABEL"})
                     : PreferencePiece(a.Preferred) + TypePiece(a.AddressType) +
                           OtherParams(line, true, {"LABEL", "PREF"}, {"HOME", "WORK", "PREF"});
      std::string labelParam;
      if (F40 && label.Count() > 0) {
        // The label parameter of vCard 4.0: its lines, each followed by "\n", in quotes.
        std::string text;
        for (int i = 0; i < label.Count(); ++i)
          text += StringReplace(label.Strings(i), "\\", "\\\\", rfReplaceAll) + "\\n";
        labelParam = ";LABEL=" + Quoted(text);
      }
      const std::string value =
          Parts(o, {&a.POBox, &a.Number, &a.Street, &a.City, &a.Region, &a.PostCode, &a.Country});
      Line(Prefix(line) + "ADR" + std::string(F21 ? kUTF8QuotedPrintable : "") + params +
           labelParam + ":" + value);
    }
    // A label read as a parameter of the line written as read needs no LABEL line.
    if (F40 || (asRead && labelSame && line.Parsed().Param("LABEL"))) return;
    const TvCardLine labelLine(o && o->LineCount > 1 ? o->Line(1) : std::string_view());
    if (labelSame && labelLine && same)
      Raw(labelLine);
    else
      WriteLines(Prefix(labelLine) + "LABEL", OtherParams(labelLine, false), label);
  }

  // E-mail and phone: as read; or the value with the parameters as read when the record's
  // parameters are unchanged; or the record's parameters with those it cannot hold.
  template <class Item>
  void WriteItem(const Item& item, const char* name, const std::string& value,
                 const std::string& newParams, std::initializer_list<const char*> recordTypes) {
    const TvCardOrigin* o = ItemOrigin(item);
    const TvCardLine line = FirstLine(o);
    const bool same = SameItemValue(o, item);
    const bool paramsAsRead =
        o && o->LineCount && o->ParamSnapshot == internal::ParamCode(item);
    if (paramsAsRead && SameVersion(o) && same) {
      Raw(line);
      return;
    }
    const bool uri = KeepsUri(line, value);
    std::string params;
    if (paramsAsRead && SameVersion(o))
      params = OtherParams(line, same || uri);
    else if (paramsAsRead)
      // Read in another version: the type words as read (none added), the preference in
      // this version's form.
      params = PreferencePiece(item.Preferred) + OtherParams(line, same || uri, {"PREF"}, {"PREF"});
    else
      params = newParams + OtherParams(line, same || uri, {"PREF"}, recordTypes);
    Emit(Prefix(line) + name + params, ValueText(o, same, value, {}, uri));
  }

  void WritePhone(const TvPhone& p) {
    static const struct {
      TvPhoneType type;
      const char* word;
    } kKinds[] = {{ptText, "TEXT"},   {ptVoice, "VOICE"},   {ptFax, "FAX"},
                  {ptCell, "CELL"},   {ptiPhone, "IPHONE"}, {ptMain, "MAIN"},
                  {ptVideo, "VIDEO"}, {ptPager, "PAGER"},   {ptTextPhone, "TEXTPHONE"}};
    std::string params;
    switch (p.FieldType) {
      case ftHome:
        params = ";TYPE=HOME";
        break;
      case ftWork:
        params = ";TYPE=WORK";
        break;
      case ftOther:
        params = ";TYPE=OTHER";
        break;
      default:
        break;
    }
    std::string kinds;
    for (const auto& k : kKinds) {
      if (!p.PhoneType.Contains(k.type)) continue;
      // vCard 2.1 has no value lists: each kind is a parameter of its own.
      kinds += F21 ? ";" : kinds.empty() ? ";TYPE=" : ",";
      kinds += k.word;
    }
    WriteItem(p, "TEL", p.PhoneNumber, params + kinds + PreferencePiece(p.Preferred),
              {"HOME", "WORK", "OTHER", "PREF", "TEXT", "VOICE", "FAX", "CELL", "VIDEO", "PAGER",
               "TEXTPHONE", "IPHONE", "MAIN"});
  }

  void WriteEmail(const TvEmail& e) {
    WriteItem(e, "EMAIL", e.EmailAddress,
              (F21 ? ";INTERNET" : ";TYPE=INTERNET") + PreferencePiece(e.Preferred) +
                  TypePiece(e.EmailType),
              {"HOME", "WORK", "PREF", "INTERNET"});
  }

  void WriteSocial(const TvSocialItem& s) {
    const TvCardOrigin* o = ItemOrigin(s);
    const TvCardLine line = FirstLine(o);
    const bool same = SameItemValue(o, s);
    if (same && SameVersion(o)) {
      Raw(line);
      return;
    }
    const bool uri = KeepsUri(line, s.URI);
    Emit(Prefix(line) + "X-SOCIALPROFILE;type=" + Quoted(s.Service) + ";x-user=" + Quoted(s.User) +
             OtherParams(line, same || uri, {"TYPE", "X-USER"}),
         ValueText(o, same, s.URI, {}, uri));
  }

  // The address of a photo given by a link; empty for a photo held as data.
  std::string PhotoLink() const {
    const TvContact& c = FContact;
    const std::string& data = internal::TvContactAccess::PhotoText(c);
    if ((c.PhotoEncoding == feExternalURL || data.empty()) && !c.PhotoURL.empty())
      return c.PhotoURL;
    if (internal::IsPhotoLink(Trim(data))) return Trim(data);
    return "";
  }

  // An unchanged photo of the version read: a link as its line was read; data with the
  // group, name and parameters read, in the writer's block of base64 lines (the lines the
  // data was read from may have had other lengths and line ends).
  bool PhotoAsRead() {
    const TvCardOrigin* o = Prop("PHOTO");
    if (!SameVersion(o) || !SameValue("PHOTO")) return false;
    const TvCardLine line(o->Line(0));
    internal::TContentLine parsed;
    const bool parsedOk = internal::ParseContentLine(line.Text(), parsed);
    if (!PhotoLink().empty()) {
      // A link read before the card said its version may read as data in the version
      // written: then it goes in the writer's own form.
      if (parsedOk && !internal::IsPhotoLinkLine(parsed, F40)) return false;
      Raw(line);
      return true;
    }
    const std::string base64 = WithoutControls(internal::TvContactAccess::PhotoText(FContact));
    if (base64.empty() || !parsedOk || parsed.IsQuotedPrintable()) {
      Raw(line);
      return true;
    }
    std::string head(line.Text().substr(0, line.Text().size() - parsed.Value.size()));
    // The header of a data URI as the reader found it: in the data without its blanks.
    const std::string value = WithoutControls(parsed.Value);
    const std::size_t dataUri = internal::Base64DataUriHeader(value);
    // A 4.0 photo line without an encoding reads as a link: the data goes in the writer's
    // own form then (the file may have said its version after the photo).
    if (F40 && !dataUri && parsed.Param("ENCODING") == nullptr) return false;
    head += value.substr(0, dataUri);
    PhotoBlock(WithoutLineBreaks(head), base64);
    return true;
  }

  // The header line, then the data in lines of a blank and 74 characters, all ending with
  // CR LF; a vCard 2.1 base64 value ends with an empty line. The header is checked as Line
  // checks a line; the data lines are continuations by design.
  void PhotoBlock(const std::string& header, const std::string& base64) {
    if (internal::CardLineRole(header) != internal::lrProperty) return;
    FOut += header + "\r\n";
    for (std::size_t i = 0; i < base64.size(); i += kPhotoLine)
      FOut += " " + base64.substr(i, kPhotoLine) + "\r\n";
    if (F21) FOut += "\r\n";
  }

  void WritePhoto() {
    TvContact& c = FContact;
    const std::string& data = internal::TvContactAccess::PhotoText(c);
    const std::string link = PhotoLink();
    const std::string word = ImageWord(c.PhotoType);
    if (!link.empty()) {
      // A link read without a picture type gets none: its type is not known.
      const bool typed = !SameValue("PHOTO") || PhotoTypeRead();
      if (F21)
        Text("PHOTO", ";VALUE=URL" + (typed ? ";TYPE=" + word : std::string()), link);
      else if (F40)
        Text("PHOTO", typed ? ";MEDIATYPE=image/" + LowerCase(word) : std::string(), link);
      else
        Text("PHOTO", ";VALUE=uri" + (typed ? ";TYPE=" + word : std::string()), link);
      return;
    }
    const std::string base64 = WithoutControls(data);
    if (base64.empty()) return LeftOut("PHOTO");
    if (F21)
      PhotoBlock("PHOTO;ENCODING=BASE64;TYPE=" + word + ":", base64);
    else if (F40)
      PhotoBlock("PHOTO:data:image/" + LowerCase(word) + ";base64,", base64);
    else
      PhotoBlock("PHOTO;ENCODING=b;TYPE=" + word + ":", base64);
  }

  // True when the PHOTO line read named the picture's type (a type or media type parameter,
  // or a type word of 2.1).
  bool PhotoTypeRead() const {
    const TvCardLine line = FirstLine(Prop("PHOTO"));
    if (!line) return false;
    for (const internal::TContentParam& p : line.Parsed().Params)
      if (IsAnyOf(p.Name, {"TYPE", "MEDIATYPE"}) ||
          (p.Name.empty() && IsAnyOf(Trim(p.Value), {"JPEG", "GIF", "PNG"})))
        return true;
    return false;
  }

  // --- dates ---------------------------------------------------------------------------------

  static std::string BirthDayText(TDateTime value) {
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    if (y == vCardNoYear) return "--" + Padded(m, 2) + Padded(d, 2);
    return Padded(y, 4) + Padded(m, 2) + Padded(d, 2);
  }

  // UTC; the extended form in 2.1 and 3.0, the basic form that 4.0 requires.
  std::string RevisionText(TDateTime utc) const {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(utc, y, mo, d, h, mi, s, ms);
    if (F40)
      return IntToStr(y) + Padded(mo, 2) + Padded(d, 2) + "T" + Padded(h, 2) + Padded(mi, 2) +
             Padded(s, 2) + "Z";
    return IntToStr(y) + "-" + Padded(mo, 2) + "-" + Padded(d, 2) + "T" + Padded(h, 2) + ":" +
           Padded(mi, 2) + ":" + Padded(s, 2) + "Z";
  }

  std::string& FOut;
  TvContact& FContact;
  const internal::TvContactOrigin* FOrigin;
  const std::string& FProdID;
  const TvCardVersion FVersion;
  const bool F21;
  const bool F40;
  mutable std::string FLastProp;
  mutable const TvCardOrigin* FLastOrigin = nullptr;
};

}  // namespace

std::string TWexvCard::GeneratevCard(TvContact* vContact) {
  std::string text;
  TCardWriter(*vContact, ProdID, text).Generate();
  return text;
}

namespace {

// Every contact's block, each followed by Separator, in one buffer.
std::string AllCards(const TvContactsCollection& Contacts, const std::string& ProdID,
                     std::string_view Separator) {
  std::string text;
  text.reserve(static_cast<std::size_t>(Contacts.Count()) * 512);
  for (TvContact* c : Contacts) {
    TCardWriter(*c, ProdID, text).Generate();
    text += Separator;
  }
  return text;
}

}  // namespace

void TWexvCard::SaveToStream(TStream& Stream) {
  const std::string text = AllCards(*FvContacts, ProdID, "\r\n");
  Stream.SetSize(0);
  Stream.SetPosition(0);
  Stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

std::string TWexvCard::SaveToString() {
  return AllCards(*FvContacts, ProdID, "\n");
}

void TWexvCard::SaveToFile(const std::string& FileName) {
  TMemoryStream stream;
  SaveToStream(stream);
  WriteFileAtomic(FileName,
                  std::string_view(stream.Memory(), static_cast<std::size_t>(stream.Size())));
}

void TWexvCard::SaveToFile(const std::string& FileName, TvContact* vContact) {
  if (!vContact) throw EArgumentException("No contact to save");
  WriteFileAtomic(FileName, GeneratevCard(vContact) + "\r\n");
}

std::string QuotedPrintableEncode(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  int counter = 0;
  bool afterSoftBreak = false;
  std::size_t pos = 0;
  while (pos < Text.size()) {
    const std::size_t start = pos;
    const char32_t cp = DecodeUTF8Char(Text, pos);
    ++counter;
    auto encodeBytes = [&] {
      for (std::size_t i = start; i < pos; ++i) {
        const auto b = static_cast<unsigned char>(Text[i]);
        AppendHexEscape(out, '=', b);
      }
    };
    if (cp == ' ' || cp == '\t') {
      if (afterSoftBreak)
        encodeBytes();
      else
        out += static_cast<char>(cp);
    } else if (cp == '\r' || cp == '\n') {
      encodeBytes();
      counter = 0;
      afterSoftBreak = false;
    } else if ((cp >= 33 && cp <= 60) || (cp >= 62 && cp <= 126)) {
      out += static_cast<char>(cp);
    } else {
      encodeBytes();
    }
    // A soft line break after 77 characters, unless nothing follows.
    if (counter >= 77 && pos < Text.size()) {
      out += "=\r\n";
      counter = 0;
      afterSoftBreak = true;
    }
  }
  return out;
}

std::string QuotedPrintableDecode(std::string_view Text, bool Decode, std::string_view Charset) {
  if (!Decode) return std::string(Text);
  return internal::CharsetToUTF8(internal::DecodeQuotedPrintable(Text), Charset);
}

}  // namespace nephora
