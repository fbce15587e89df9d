#pragma once
// Private helpers shared by the card component's records, reader and writer.

#include <map>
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

/// One content line as the reader met it: unfolded, and made valid UTF-8.
struct TvCardLine {
  std::string Text;
  TContentLine Parsed;
};

/// The line(s) a modelled value was read from, with the value as read. The writer puts an
/// unchanged value back exactly as it stood, and keeps the group and the parameters the
/// record cannot hold when the application changed the value. Filled by the reader and not
/// changed afterwards (records that copy each other share it).
struct TvCardOrigin {
  /// The version of the card the lines were read from.
  TvCardVersion Version = vv30;
  /// The property's lines: one, or every CATEGORIES line, or an ADR line and its LABEL line.
  std::vector<TvCardLine> Lines;
  /// The modelled value, parameters (items) and mailing label (addresses) as read, in the
  /// forms of the *Key functions below.
  std::string Snapshot;
  std::string ParamSnapshot;
  std::string LabelSnapshot;
  /// The value of the first line as written (escapes kept, quoted-printable and charset
  /// decoded): written again for an unchanged value when the version changes.
  std::string ValueText;
  /// N and ADR: each part as written (escapes kept, so a comma-separated list stays a list)
  /// and the value it gave.
  std::vector<std::string> Parts;
  std::vector<std::string> PartValues;
  /// False when lines without a colon continued the value: the line alone does not hold it.
  bool Whole = true;
};

/// What the reader kept of one card besides the modelled values.
struct TvContactOrigin {
  TvCardVersion Version = vv30;
  /// The origin of each single-valued property by its upper-case name ("N", "FN", "URL",
  /// "CATEGORIES", "PHOTO", ...).
  std::map<std::string, TvCardOrigin, std::less<>> Props;
  /// Lines of properties the record does not hold (IMPP, X- lines, a second URL or TITLE,
  /// a LABEL without an address, ...), in the order read, written back unchanged.
  std::vector<TvCardLine> Kept;
};

/// The private parts of the records: the photo text and the origins.
struct TvContactAccess {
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
/// ContactKey(Contact, Property) == Key, without building the key of a text property.
bool SameContactKey(const TvContact& Contact, std::string_view Property, std::string_view Key);
/// The value and the modelled parameters (types, preference) of a detail record.
std::string ItemKey(const TvEmail& Email);
std::string ItemKey(const TvPhone& Phone);
std::string ItemKey(const TvAddress& Address);
std::string ItemKey(const TvSocialItem& Item);
std::string ParamKey(const TvEmail& Email);
std::string ParamKey(const TvPhone& Phone);
std::string ParamKey(const TvAddress& Address);
std::string LabelKey(const TvAddress& Address);
/// ItemKey(Item) == Key and LabelKey(Address) == Key, without building the keys.
bool SameItemKey(const TvEmail& Email, std::string_view Key);
bool SameItemKey(const TvPhone& Phone, std::string_view Key);
bool SameItemKey(const TvAddress& Address, std::string_view Key);
bool SameItemKey(const TvSocialItem& Item, std::string_view Key);
bool SameLabelKey(const TvAddress& Address, std::string_view Key);

/// Fills the snapshots of a contact the reader has just finished (photo decoded), so that
/// the writer can tell what the application changed.
void TakeSnapshots(TvContact& Contact);

/// An empty graphic of the class the leading bytes name; nullptr when they name none (or
/// when there are fewer than 44 bytes).
std::unique_ptr<TGraphic> GraphicForBytes(const std::string& Bytes);

/// True when the text begins with "http://" or "https://" (any letter case).
bool IsPhotoLink(std::string_view Text);

/// True when a PHOTO line (not of a data URI) gives a link rather than data in a card of
/// the version: VALUE=uri or url, an http(s) address, or in 4.0 a line without ENCODING.
bool IsPhotoLinkLine(const TContentLine& Line, bool Version40);

/// The length of the header of a base64 data URI ("data:image/png;base64,") that starts a
/// PHOTO value; 0 when the value does not start with one.
std::size_t Base64DataUriHeader(std::string_view Value);

/// Appends the contacts of the bytes to the collection and decodes their photos.
void ReadCards(TvContactsCollection& Contacts, std::string_view Bytes);

/// The date of a BDAY value: "YYYYMMDD", "YYYY-MM-DD" (a time after it is ignored), or
/// "--MMDD" / "--MM-DD" without a year (held in vCardNoYear). False when no valid date can be
/// read.
bool ReadCardDate(std::string_view Value, TDateTime& Date);
/// The local date-time of a REV value in basic or extended form; a "Z" or a UTC offset after
/// the time is applied (so the result is local time), a value without one is taken as local
/// time. False when no valid date-time can be read.
bool ReadCardDateTime(std::string_view Value, TDateTime& DateTime);

}  // namespace nephora::internal
