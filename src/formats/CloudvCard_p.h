#pragma once
// Private helpers shared by the card component's records, reader and writer.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/CloudvCardRecords.h"
#include "formats/internal/ContentLines.h"

namespace nephora {
class TStream;
}  // namespace nephora

namespace nephora::internal {

/// A piece of a card's origin text: where it starts and how many bytes it has.
struct TvSpan {
  std::uint32_t At = 0;
  std::uint32_t Size = 0;
};

struct TvContactOrigin;

/// A stored line seen through its text (unfolded, valid UTF-8); its parts are parsed only
/// when asked for. A line without text stands for no line.
class TvCardLine {
 public:
  TvCardLine() = default;
  explicit TvCardLine(std::string_view Text) noexcept : FText(Text) {}
  TvCardLine(const TvCardLine&) = delete;
  TvCardLine& operator=(const TvCardLine&) = delete;
  ~TvCardLine();

  explicit operator bool() const noexcept { return !FText.empty(); }
  std::string_view Text() const noexcept { return FText; }
  /// The group ("item1") and the upper- or lower-case name as written.
  std::string_view Group() const noexcept;
  std::string_view Name() const noexcept;
  /// The whole line parsed (once).
  const TContentLine& Parsed() const;

 private:
  std::string_view FText;
  mutable std::unique_ptr<TContentLine> FParsed;
};

/// What an origin was read for: a single-valued property of the contact, or a detail record.
enum TvOriginKind : std::uint8_t {
  okNone,
  okUID,
  okN,
  okFN,
  okNickName,
  okOrg,
  okTitle,
  okRole,
  okURL,
  okSource,
  okSortString,
  okTZ,
  okBDay,
  okRev,
  okGeo,
  okNote,
  okPhoto,
  okProdID,
  okCategories,
  okEmail,
  okPhone,
  okAddress,
  okSocial
};

/// Calls Visit with the detail record of an origin of that kind (okEmail, okPhone, okAddress
/// or okSocial) as its own class.
template <class Visitor>
void VisitRecord(TvOriginKind Kind, TCollectionItem& Record, Visitor&& Visit) {
  switch (Kind) {
    case okEmail:
      Visit(static_cast<TvEmail&>(Record));
      break;
    case okPhone:
      Visit(static_cast<TvPhone&>(Record));
      break;
    case okAddress:
      Visit(static_cast<TvAddress&>(Record));
      break;
    default:
      Visit(static_cast<TvSocialItem&>(Record));
      break;
  }
}

/// The upper-case property name of a single-valued kind ("N", "FN", ...); "" for the others.
std::string_view OriginName(TvOriginKind Kind) noexcept;
/// The single-valued kind of an upper-case property name; okNone when it is none.
TvOriginKind SingleKind(std::string_view Name) noexcept;

/// The line(s) a modelled value was read from, with the value as read. The writer puts an
/// unchanged value back exactly as it stood, and keeps the group and the parameters the
/// record cannot hold when the application changed the value. Its texts live in the card's
/// TvContactOrigin; filled by the reader and not changed afterwards (records that copy each
/// other share it).
struct TvCardOrigin {
  const TvContactOrigin* Card = nullptr;
  /// The property's lines: one, or every CATEGORIES line, or an ADR line and its LABEL line.
  /// The first is FirstLine, later ones are in Card->MoreLines from MoreAt on.
  TvSpan FirstLine;
  std::uint32_t MoreAt = 0;
  /// The modelled value as read, in the form of the *Key functions below; an address's is
  /// the length of that form in four bytes, the form, then its mailing label's form.
  TvSpan Snapshot;
  std::uint32_t LineCount = 0;
  TvOriginKind Kind = okNone;
  /// False when lines without a colon continued the value: the line alone does not hold it.
  bool Whole = true;
  /// The modelled parameters of a detail record as read (ParamCode).
  std::uint16_t ParamSnapshot = 0;

  /// The version of the card the lines were read from.
  TvCardVersion Version() const noexcept;
  /// The position in Card->Origins.
  std::uint32_t Position() const noexcept;
  /// Line I (below LineCount).
  std::string_view Line(std::uint32_t I) const noexcept;
  /// The value and the mailing label (addresses) as read.
  std::string_view ValueSnapshot() const noexcept;
  std::string_view LabelSnapshot() const noexcept;
  /// The value of the first line as written (escapes kept, quoted-printable and charset
  /// decoded): written again for an unchanged value when the version changes.
  std::string ValueText() const;
  /// N and ADR: each part of the first line as written (escapes kept, so a comma-separated
  /// list stays a list).
  std::vector<std::string> Parts() const;
};

/// What the reader kept of one card besides the modelled values: the lines and snapshots in
/// one text, the origins as spans into it.
struct TvContactOrigin {
  TvCardVersion Version = vv30;
  std::string Text;
  /// The origins of the single-valued properties and of the detail records, as read.
  std::vector<TvCardOrigin> Origins;
  /// The second and later lines of the origins: those of each origin together, in the order
  /// read, origin after origin.
  std::vector<TvSpan> MoreLines;
  /// Lines of properties the record does not hold (IMPP, X- lines, a second URL or TITLE,
  /// a LABEL without an address, ...), in the order read, written back unchanged.
  std::vector<TvSpan> Kept;

  std::string_view View(TvSpan Span) const noexcept {
    return std::string_view(Text).substr(Span.At, Span.Size);
  }
  /// The origin of a single-valued property; nullptr when the card had none.
  const TvCardOrigin* Prop(TvOriginKind Kind) const noexcept;
};

/// The private parts of the records: the photo text, the origins and the detail collections
/// still to be made from them.
struct TvContactAccess {
  /// Bits of the detail collections a contact makes from its origins on first use.
  static constexpr std::uint8_t kUnmadeEmails = 1, kUnmadePhones = 2, kUnmadeAddresses = 4,
                                kUnmadeCategories = 8, kUnmadeNote = 16;
  static std::uint8_t& Unmade(const TvContact& Contact) noexcept { return Contact.FUnmade; }
  /// The bit of the kind (okEmail, okPhone, okAddress, okCategories, okNote); 0 for the
  /// others.
  static constexpr std::uint8_t UnmadeBit(TvOriginKind Kind) noexcept {
    return Kind == okEmail        ? kUnmadeEmails
           : Kind == okPhone      ? kUnmadePhones
           : Kind == okAddress    ? kUnmadeAddresses
           : Kind == okCategories ? kUnmadeCategories
           : Kind == okNote       ? kUnmadeNote
                                  : 0;
  }
  /// True while the list or collection of the kind is still to be made from the origins.
  static bool IsUnmade(const TvContact& Contact, TvOriginKind Kind) noexcept {
    return (Contact.FUnmade & UnmadeBit(Kind)) != 0;
  }
  /// The category and note lists themselves (nullptr while none was made).
  static std::unique_ptr<TStringList>& CategoriesList(TvContact& Contact) noexcept {
    return Contact.FCategories;
  }
  static std::unique_ptr<TStringList>& NoteList(TvContact& Contact) noexcept {
    return Contact.FNote;
  }
  static std::string& PhotoText(TvContact& Contact) noexcept { return Contact.FPhotoStr; }
  static const std::string& PhotoText(const TvContact& Contact) noexcept {
    return Contact.FPhotoStr;
  }
  static std::shared_ptr<TvContactOrigin>& Origin(TvContact& Contact) noexcept {
    return Contact.FOrigin;
  }
  static const TvContactOrigin* Origin(const TvContact& Contact) noexcept {
    return Contact.FOrigin.get();
  }
  /// The mailing label, or nullptr while none was made.
  static const TStringList* Label(const TvAddress& Address) noexcept {
    return Address.FMailingLabel.get();
  }
  template <class Item>
  static std::shared_ptr<TvCardOrigin>& ItemOrigin(Item& Record) noexcept {
    return Record.FOrigin;
  }
  template <class Item>
  static const TvCardOrigin* ItemOrigin(const Item& Record) noexcept {
    return Record.FOrigin.get();
  }
};

/// The modelled value of a single-valued property of the contact (by upper-case name) in a
/// form that compares equal exactly when the value is the same. PHOTO compares the photo
/// text, so EncodePhoto must have run.
std::string ContactKey(const TvContact& Contact, std::string_view Property);
/// ContactKey(Contact, Property) == Key, without building the key of a text property. Key is
/// the property's snapshot: a category list or note still to be made from its lines is the
/// one read, so it counts as the same without being made.
bool SameContactKey(const TvContact& Contact, std::string_view Property, std::string_view Key);
/// The value of a detail record.
std::string ItemKey(const TvEmail& Email);
std::string ItemKey(const TvPhone& Phone);
std::string ItemKey(const TvAddress& Address);
std::string ItemKey(const TvSocialItem& Item);
/// The modelled parameters (types, preference) of a detail record as a number.
std::uint16_t ParamCode(const TvEmail& Email) noexcept;
std::uint16_t ParamCode(const TvPhone& Phone) noexcept;
std::uint16_t ParamCode(const TvAddress& Address) noexcept;
std::string LabelKey(const TvAddress& Address);
/// ItemKey(Item) == Key and LabelKey(Address) == Key, without building the keys.
bool SameItemKey(const TvEmail& Email, std::string_view Key);
bool SameItemKey(const TvPhone& Phone, std::string_view Key);
bool SameItemKey(const TvAddress& Address, std::string_view Key);
bool SameItemKey(const TvSocialItem& Item, std::string_view Key);
bool SameLabelKey(const TvAddress& Address, std::string_view Key);

/// Fills the snapshots of a contact the reader has just finished (photo decoded) into Card,
/// so that the writer can tell what the application changed. Records[i] is the detail
/// record of Card.Origins[i] (nullptr for a single-valued property).
void TakeSnapshots(TvContact& Contact, TvContactOrigin& Card,
                   const std::vector<TCollectionItem*>& Records);

/// Text of a raw value of the line: quoted-printable decoded to bytes and those read in the
/// line's CHARSET (UTF-8 by default); other values are taken as UTF-8 when they are, else
/// by CHARSET.
std::string DecodedValue(const TContentLine& Line, std::string_view Raw);

/// An empty graphic of the class the leading bytes name; nullptr when they name none (or
/// when there are fewer than 44 bytes).
std::unique_ptr<TGraphic> GraphicForBytes(const std::string& Bytes);

/// True when the text begins with "http://" or "https://" (any letter case).
bool IsPhotoLink(std::string_view Text);

/// True when a PHOTO line (not of a data URI) gives a link rather than data in a card of
/// the version: VALUE=uri or url, an http(s) address, or in 4.0 a line without ENCODING.
bool IsPhotoLinkLine(const TContentLine& Line, bool Version40);

/// Appends base64 data (a photo's) as a card holds it: Text without its blanks, line breaks
/// and other control characters.
void AppendData(std::string& Data, std::string_view Text);

/// The length of the header of a base64 data URI ("data:image/png;base64,") that starts a
/// PHOTO value; 0 when the value does not start with one.
std::size_t Base64DataUriHeader(std::string_view Value);

/// Fills a new e-mail, phone or address record (Kind okEmail, okPhone or okAddress) from the
/// line it is read from.
void ReadDetailLine(TvOriginKind Kind, const TContentLine& Line, TCollectionItem& Record);
/// Fills an address's mailing label from a LABEL line.
void ReadLabelLine(const TContentLine& Line, TvAddress& Address);
/// Fills a new record of the origin's kind (okEmail, okPhone or okAddress) from the origin's
/// lines, as the reader filled it.
void ReadDetail(const TvCardOrigin& Origin, TCollectionItem& Record);
/// Fills the category list from a CATEGORIES line, and the note from a NOTE line.
void ReadCategoriesLine(const TContentLine& Line, TStrings& Categories);
void ReadNoteLine(const TContentLine& Line, TStrings& Note);
/// Fills an empty category list or note from the origin's lines, as the reader filled it.
void ReadLines(const TvCardOrigin& Origin, TStrings& List);

/// Appends the contacts of the bytes to the collection and decodes their photos.
void ReadCards(TvContactsCollection& Contacts, std::string_view Bytes);

/// What an unfolded line of a card text is to the reader.
enum TvLineRole : std::uint8_t {
  lrProperty,      // a property line: group, name, parameters, value
  lrBegin,         // BEGIN:VCARD, a card starts
  lrEnd,           // END:VCARD, the card ends
  lrContinuation,  // no colon: it continues the value open before it
  lrSkipped        // a colon but no name: read as nothing
};

/// How the reader takes the line: its name as SplitContentLine finds it (the group and the
/// control bytes around it cut off) in any letter case; BEGIN and END with the value VCARD
/// in any case, blanks in it ignored. The writer checks every line it writes with it.
TvLineRole CardLineRole(std::string_view Line);

/// The date of a BDAY value: "YYYYMMDD", "YYYY-MM-DD" (a time after it is ignored), or
/// "--MMDD" / "--MM-DD" without a year (held in vCardNoYear). False when no valid date can be
/// read.
bool ReadCardDate(std::string_view Value, TDateTime& Date);
/// The local date-time of a REV value in basic or extended form; a "Z" or a UTC offset after
/// the time is applied (so the result is local time), a value without one is taken as local
/// time. False when no valid date-time can be read.
bool ReadCardDateTime(std::string_view Value, TDateTime& DateTime);

}  // namespace nephora::internal
