// Writing contacts as vCard 2.1, 3.0 or 4.0 text.

#include <string>
#include <vector>

#include "formats/CloudvCard.h"
#include "formats/CloudvCard_p.h"
#include "formats/internal/ContentLines.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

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
  for (const char c : s)
    if (static_cast<unsigned char>(c) > 0x20 && c != 0x7F) out += c;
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

/// Builds the block of one contact. vCard 2.1 values are quoted-printable (in UTF-8) where
/// they hold line breaks or other than ASCII; 3.0 and 4.0 values are escaped UTF-8 text and
/// every line is folded at 75 octets. Lines end with LF, the base64 photo data with CR LF.
class TCardWriter {
 public:
  TCardWriter(TvContact& Contact, const std::string& ProdID)
      : FContact(Contact),
        FProdID(ProdID),
        // A contact without a version is written as 3.0, the version of a new contact.
        FVersion(Contact.vCardVersion == vv21 || Contact.vCardVersion == vv40 ? Contact.vCardVersion
                                                                              : vv30),
        F21(FVersion == vv21),
        F40(FVersion == vv40) {}

  std::string Generate() {
    TvContact& c = FContact;
    Line("BEGIN:VCARD");
    Line(F21 ? "VERSION:2.1" : F40 ? "VERSION:4.0" : "VERSION:3.0");
    WriteName();
    std::string full = Trim(c.FullName).empty() ? Trim(c.FirstName + " " + c.LastName) : c.FullName;
    if (F21)
      Line("FN" + std::string(kUTF8QuotedPrintable) + ":" + QuotedPrintableEncode(Escape(full)));
    else
      Line("FN:" + Escape(full));
    if (!c.ID.empty()) Text("UID", "", c.ID);
    if (!c.NickName.empty()) Text("NICKNAME", "", c.NickName);
    if (!c.Company.empty()) Text("ORG", "", c.Company, ";");
    if (!c.JobTitle.empty()) Text("TITLE", "", c.JobTitle);
    if (!c.Profession.empty()) Text("ROLE", "", c.Profession);
    if (!c.WebsiteURL.empty()) Text("URL", F21 ? ";WORK" : ";TYPE=WORK", c.WebsiteURL);
    if (!c.Source.empty()) Text("SOURCE", "", c.Source);
    if (!c.TimeZone.empty()) Text("TZ", "", c.TimeZone);
    if (c.BirthDay != 0) Line("BDAY:" + BirthDayText(c.BirthDay));
    Line("REV:" + RevisionText(c.Updated != 0 ? LocalToUTC(c.Updated) : NowUTC()));
    if (!FProdID.empty()) Text("PRODID", "", FProdID);
    WriteCategories();
    WriteLines("NOTE", *c.Note());
    WriteGeo();
    const std::string sortValue = c.SortString.empty() ? c.FullName : c.SortString;
    if (!sortValue.empty() && !F40) Text("SORT-STRING", "", sortValue);
    for (const TvAddress* a : *c.Addresses()) WriteAddress(*a);
    for (const TvPhone* p : *c.PhoneNumbers()) WritePhone(*p);
    for (const TvEmail* e : *c.Emails()) WriteEmail(*e);
    for (const TvSocialItem* s : *c.SocialProfile())
      Text("X-SOCIALPROFILE", ";type=" + Quoted(s->Service) + ";x-user=" + Quoted(s->User), s->URI);
    WritePhoto();
    FOut += "END:VCARD";
    return FOut;
  }

 private:
  // --- lines and values ----------------------------------------------------------------------

  void Line(std::string_view text) {
    if (F21) {
      FOut.append(text);
      FOut += '\n';
      return;
    }
    std::vector<std::string> physical;
    internal::AppendFolded(physical, text);
    for (const std::string& p : physical) FOut += p + '\n';
  }

  // Backslash, "," and ";" (unless kept) escaped; line breaks become "\n" in 3.0 and 4.0 and
  // stay for the quoted-printable encoding of 2.1.
  std::string Escape(std::string_view value, std::string_view keep = {}) const {
    return internal::EscapeText(value, F21 ? std::string(keep) + "\r\n" : std::string(keep));
  }

  // A text property. In 2.1 a value with line breaks, other control characters or bytes
  // beyond ASCII is written quoted-printable in UTF-8.
  void Text(const std::string& name, const std::string& params, std::string_view value,
            std::string_view keep = {}) {
    const std::string escaped = Escape(value, keep);
    if (F21 && (internal::NeedsQuotedPrintable(escaped) || HasNonASCII(escaped)))
      Line(name + params + kUTF8QuotedPrintable + ":" + QuotedPrintableEncode(escaped));
    else
      Line(name + params + ":" + escaped);
  }

  // NOTE and LABEL: every line followed by a line break; in 2.1 the breaks are encoded as
  // =0D=0A, in 3.0 and 4.0 escaped as "\n".
  void WriteLines(const std::string& name, const TStrings& lines) {
    if (lines.Count() == 0) return;
    std::string value;
    for (int i = 0; i < lines.Count(); ++i) {
      if (F21)
        value += Escape(lines.Strings(i)) + "\r\n";
      else
        value += Escape(lines.Strings(i)) + "\\n";
    }
    if (F21)
      Line(name + (HasNonASCII(value) ? ";CHARSET=UTF-8" : "") + kQuotedPrintable + ":" +
           internal::EncodeQuotedPrintable(value));
    else
      Line(name + ":" + value);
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

  void WriteName() {
    const TvContact& c = FContact;
    const std::string parts[] = {c.LastName, c.FirstName, c.MiddleName, c.NamePrefix, c.NameSuffix};
    std::string value;
    for (std::size_t i = 0; i < 5; ++i) {
      if (i) value += ';';
      value += F21 ? QuotedPrintableEncode(Escape(parts[i])) : Escape(parts[i]);
    }
    if (F21)
      Line("N" + std::string(kUTF8QuotedPrintable) + ":" + value);
    else if (F40 && !c.SortString.empty())
      Line("N;SORT-AS=" + Quoted(c.SortString) + ":" + value);
    else
      Line("N:" + value);
  }

  void WriteCategories() {
    const TStrings& list = *FContact.Categories();
    if (list.Count() == 0) return;
    std::string joined;
    for (int i = 0; i < list.Count(); ++i) joined += (i ? "," : "") + Escape(list.Strings(i));
    if (F21 && (internal::NeedsQuotedPrintable(joined) || HasNonASCII(joined)))
      Line("CATEGORIES" + std::string(kUTF8QuotedPrintable) + ":" + QuotedPrintableEncode(joined));
    else
      Line("CATEGORIES:" + joined);
  }

  void WriteGeo() {
    const TvGeoLocation& g = *FContact.GeoLocation();
    if (g.Latitude == 0 || g.Longitude == 0) return;
    if (F40)
      Line("GEO:geo:" + FloatToStr(g.Latitude) + "," + FloatToStr(g.Longitude));
    else
      Line("GEO:" + FloatToStr(g.Latitude) + ";" + FloatToStr(g.Longitude));
  }

  void WriteAddress(const TvAddress& a) {
    std::string params = PreferencePiece(a.Preferred) + TypePiece(a.AddressType);
    const TStrings& label = *a.MailingLabel();
    if (F40 && label.Count() > 0) {
      // The label parameter of vCard 4.0: its lines, each followed by "\n", in quotes.
      std::string text;
      for (int i = 0; i < label.Count(); ++i)
        text += StringReplace(label.Strings(i), "\\", "\\\\", rfReplaceAll) + "\\n";
      params += ";LABEL=" + Quoted(text);
    }
    const std::string parts[] = {a.POBox,  a.Number,   a.Street, a.City,
                                 a.Region, a.PostCode, a.Country};
    std::string value;
    for (std::size_t i = 0; i < 7; ++i) {
      if (i) value += ';';
      value += F21 ? QuotedPrintableEncode(Escape(parts[i])) : Escape(parts[i]);
    }
    Line("ADR" + std::string(F21 ? kUTF8QuotedPrintable : "") + params + ":" + value);
    if (!F40) WriteLines("LABEL", label);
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
    Text("TEL", params + kinds + PreferencePiece(p.Preferred), p.PhoneNumber);
  }

  void WriteEmail(const TvEmail& e) {
    Text("EMAIL",
         (F21 ? ";INTERNET" : ";TYPE=INTERNET") + PreferencePiece(e.Preferred) +
             TypePiece(e.EmailType),
         e.EmailAddress);
  }

  void WritePhoto() {
    TvContact& c = FContact;
    c.EncodePhoto();
    const std::string& data = internal::TvContactAccess::PhotoText(c);
    std::string link;
    if ((c.PhotoEncoding == feExternalURL || data.empty()) && !c.PhotoURL.empty())
      link = c.PhotoURL;
    else if (internal::IsPhotoLink(Trim(data)))
      link = Trim(data);
    const std::string word = ImageWord(c.PhotoType);
    if (!link.empty()) {
      if (F21)
        Text("PHOTO", ";VALUE=URL;TYPE=" + word, link);
      else if (F40)
        Text("PHOTO", ";MEDIATYPE=image/" + LowerCase(word), link);
      else
        Text("PHOTO", ";VALUE=uri;TYPE=" + word, link);
      return;
    }
    const std::string base64 = WithoutControls(data);
    if (base64.empty()) return;
    if (F21)
      FOut += "PHOTO;ENCODING=BASE64;TYPE=" + word + ":";
    else if (F40)
      FOut += "PHOTO:data:image/" + LowerCase(word) + ";base64,";
    else
      FOut += "PHOTO;ENCODING=b;TYPE=" + word + ":";
    FOut += "\r\n";
    for (std::size_t i = 0; i < base64.size(); i += kPhotoLine)
      FOut += " " + base64.substr(i, kPhotoLine) + "\r\n";
    // A vCard 2.1 base64 value ends with an empty line.
    if (F21) FOut += "\r\n";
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

  TvContact& FContact;
  const std::string& FProdID;
  const TvCardVersion FVersion;
  const bool F21;
  const bool F40;
  std::string FOut;
};

}  // namespace

std::string TWexvCard::GeneratevCard(TvContact* vContact) {
  return TCardWriter(*vContact, ProdID).Generate();
}

void TWexvCard::SaveToStream(TStream& Stream) {
  std::string text;
  for (TvContact* c : *FvContacts) text += GeneratevCard(c) + "\r\n";
  Stream.SetSize(0);
  Stream.SetPosition(0);
  Stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

std::string TWexvCard::SaveToString() {
  std::string text;
  for (TvContact* c : *FvContacts) text += GeneratevCard(c) + "\n";
  return text;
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
  static const char kHex[] = "0123456789ABCDEF";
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
        out += '=';
        out += kHex[b >> 4];
        out += kHex[b & 15];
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
