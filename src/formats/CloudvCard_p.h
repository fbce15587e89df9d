#pragma once
// Private helpers shared by the card component's records, reader and writer.

#include <memory>
#include <string>
#include <string_view>

#include "formats/CloudvCardRecords.h"

namespace nephora {
class TStream;
}  // namespace nephora

namespace nephora::internal {

/// The contact's photo text as it stands in the card (base64 data or a link).
struct TvContactAccess {
  static std::string& PhotoText(TvContact& Contact) noexcept { return Contact.FPhotoStr; }
  static const std::string& PhotoText(const TvContact& Contact) noexcept {
    return Contact.FPhotoStr;
  }
};

/// An empty graphic of the class the leading bytes name; nullptr when they name none (or
/// when there are fewer than 44 bytes).
std::unique_ptr<TGraphic> GraphicForBytes(const std::string& Bytes);

/// True when the text begins with "http://" or "https://" (any letter case).
bool IsPhotoLink(std::string_view Text);

/// Appends the contacts of the bytes to the collection and decodes their photos.
void ReadCards(TvContactsCollection& Contacts, const std::string& Bytes);

/// The date of a BDAY value: "YYYYMMDD", "YYYY-MM-DD" (a time after it is ignored), or
/// "--MMDD" / "--MM-DD" without a year (held in vCardNoYear). False when no valid date can be
/// read.
bool ReadCardDate(std::string_view Value, TDateTime& Date);
/// The local date-time of a REV value in basic or extended form; a "Z" or a UTC offset after
/// the time is applied (so the result is local time), a value without one is taken as local
/// time. False when no valid date-time can be read.
bool ReadCardDateTime(std::string_view Value, TDateTime& DateTime);

}  // namespace nephora::internal
