// Getters and setters of EXIF data over the image's property items.

#include "imaging/exif/CloudExifData.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace nephora::exif {

namespace {

// Denominator of every rational the setters write, keeping five decimal places: 30.5 seconds is
// stored as 3050000 over 100000.
constexpr double kRationalScale = 100000;
// Three 8-byte rationals, each a numerator then a denominator, at offsets 0, 8 and 16 for degrees,
// minutes and seconds.
constexpr std::uint32_t kPositionLength = 24;
constexpr std::size_t kTextLimit = 255;

// Assembles the value from the bytes whatever the host's byte order; the final cast lets signed
// rationals read negative. For example A0 86 01 00 reads 100000.
std::int32_t LittleEndian32(const unsigned char* P) {
  const std::uint32_t v = static_cast<std::uint32_t>(P[0]) | static_cast<std::uint32_t>(P[1]) << 8 |
                          static_cast<std::uint32_t>(P[2]) << 16 |
                          static_cast<std::uint32_t>(P[3]) << 24;
  return static_cast<std::int32_t>(v);
}

// Inverse of LittleEndian32; Bytes must already hold At + 4 bytes, which SetPositionPart ensures
// by sizing the buffer first.
void PutLittleEndian32(std::string& Bytes, std::size_t At, std::int32_t Value) {
  const auto v = static_cast<std::uint32_t>(Value);
  for (int i = 0; i < 4; ++i) Bytes[At + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// Value x 100000 rounded (halves to even), kept inside the 32-bit range; NaN gives 0.
std::int32_t ScaledNumerator(double Value) {
  // std::nearbyint rounds in the current rounding mode, to nearest with halves to even by default:
  // 0.000015 scales to 1.5 and becomes 2, 12.345678 to 1234567.8 and becomes 1234568. Values above
  // about 21474.8 clamp to the 32-bit maximum.
  const double scaled = std::nearbyint(Value * kRationalScale);
  if (std::isnan(scaled)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(scaled < lo ? lo : scaled > hi ? hi : scaled);
}

// Reads the decimal digits of Text at [At, At + Count); false when one is not a digit.
bool Digits(const std::string& Text, std::size_t At, std::size_t Count, int& Value) {
  Value = 0;
  for (std::size_t i = At; i < At + Count; ++i) {
    // Checking the size first makes a text shorter than the field fail instead of reading past its
    // end.
    if (i >= Text.size() || Text[i] < '0' || Text[i] > '9') return false;
    Value = Value * 10 + (Text[i] - '0');
  }
  return true;
}

}  // namespace

TPropertyItemPtr TCloudExifData::FindValueByTagId(std::uint32_t Tag) {
  const std::uint32_t size = GetPropertyItemSize(Tag);
  // The reported size covers the item header and its value bytes in one buffer; anything smaller
  // than the header, 0 for a missing tag included, gives null.
  if (size < sizeof(PropertyItem)) return nullptr;
  TPropertyItemPtr item(static_cast<PropertyItem*>(::operator new(size)));
  if (GetPropertyItem(Tag, size, item.get()) != gdiplus::Ok) return nullptr;
  return item;
}

double TCloudExifData::Rational(std::uint32_t Tag, std::uint32_t Offset) {
  const TPropertyItemPtr item = FindValueByTagId(Tag);
  // Offset picks the rational, 0, 8 or 16 for degrees, minutes or seconds, so seconds need an item
  // of at least 24 bytes; a shorter item reads 0.
  if (!item || item->length < Offset + 8) return 0;
  const auto* bytes = static_cast<const unsigned char*>(item->value) + Offset;
  const std::int32_t denominator = LittleEndian32(bytes + 4);
  // A zero denominator (an unwritten part of a new position, say) reads 0.
  if (denominator == 0) return 0;
  // For example 3050000 over 100000 reads 30.5.
  return static_cast<double>(LittleEndian32(bytes)) / denominator;
}

std::int32_t TCloudExifData::Word(std::uint32_t Tag) {
  const TPropertyItemPtr item = FindValueByTagId(Tag);
  if (!item || item->length == 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(item->value);
  // The first two bytes as a little-endian 16-bit value, so 06 00 reads 6; a one-byte item reads
  // just that byte.
  return item->length == 1 ? bytes[0] : bytes[0] | bytes[1] << 8;
}

std::string TCloudExifData::Text(std::uint32_t Tag, std::size_t Limit) {
  const TPropertyItemPtr item = FindValueByTagId(Tag);
  std::string text;
  if (!item) return text;
  const auto* bytes = static_cast<const unsigned char*>(item->value);
  // One character per byte: bytes above 127 are the Latin-1 characters of their value.
  for (std::size_t i = 0; i < item->length && i < Limit && bytes[i] != 0; ++i) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      // A byte of 0x80 or more becomes its two-byte UTF-8 form, so 0xE9 gives C3 A9; Limit counts
      // source bytes, so the result can reach twice Limit.
      text += static_cast<char>(0xC0 | c >> 6);
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

double TCloudExifData::PositionMinutes(std::uint32_t Tag) {
  // Seconds of 0 mark minutes kept as a decimal, say 51.5, which then read as the whole 51.
  const double minutes = Rational(Tag, 8);
  return Rational(Tag, 16) != 0 ? minutes : std::trunc(minutes);
}

double TCloudExifData::PositionSeconds(std::uint32_t Tag) {
  const double seconds = Rational(Tag, 16);
  if (seconds != 0) return seconds;
  const double minutes = Rational(Tag, 8);
  // The fraction of decimal minutes as seconds: 51.5 gives 0.5 x 100 x 0.6 = 30.
  return (minutes - std::trunc(minutes)) * 100 * 0.6;
}

double TCloudExifData::Position(std::uint32_t Tag) {
  // For example 48 degrees, 51.5 minutes and 0 seconds give 48 + 51/60 + 30/3600 = 48.858333; each
  // part reads the item again.
  return Rational(Tag, 0) + PositionMinutes(Tag) / 60 + PositionSeconds(Tag) / 3600;
}

// ---- Getters --------------------------------------------------------------------------------

double TCloudExifData::GetAltitude() { return Rational(etAltitude, 0); }
double TCloudExifData::GetAperture() { return Rational(etAperture, 0); }
double TCloudExifData::GetBrightness() { return Rational(etBrightness, 0); }

TDateTime TCloudExifData::GetDateTime() {
  const std::string text = Text(etDateTime, kTextLimit);
  int year, month, day, hour, minute, second;
  // The fields sit at fixed positions and the separators at 4, 7, 10, 13 and 16 are not checked; a
  // missing tag gives an empty text that fails at once.
  if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
      !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second))
    return 0;
  TDateTime date = 0, time = 0;
  // Placeholders such as "0000:00:00 00:00:00" form no date: they read as none.
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time))
    return 0;
  return date + time;
}

double TCloudExifData::GetDestLatitudeDegrees() { return Rational(etDestLatitude, 0); }
double TCloudExifData::GetDestLatitudeMinutes() { return PositionMinutes(etDestLatitude); }
double TCloudExifData::GetDestLatitudeSeconds() { return PositionSeconds(etDestLatitude); }
double TCloudExifData::GetDestLatitude() { return Position(etDestLatitude); }
double TCloudExifData::GetDestLongitudeDegrees() { return Rational(etDestLongitude, 0); }
double TCloudExifData::GetDestLongitudeMinutes() { return PositionMinutes(etDestLongitude); }
double TCloudExifData::GetDestLongitudeSeconds() { return PositionSeconds(etDestLongitude); }
double TCloudExifData::GetDestLongitude() { return Position(etDestLongitude); }
std::string TCloudExifData::GetEquipMake() { return Text(etMake, kTextLimit); }
std::string TCloudExifData::GetEquipModel() { return Text(etModel, kTextLimit); }
std::string TCloudExifData::GetExifVer() { return Text(etExifVersion, 4); }
double TCloudExifData::GetExposureBias() { return Rational(etExposureBias, 0); }
std::int32_t TCloudExifData::GetFlash() { return Word(etFlash); }
double TCloudExifData::GetFocalLength() { return Rational(etFocalLength, 0); }
double TCloudExifData::GetImgDir() { return Rational(etImgDirection, 0); }
std::int32_t TCloudExifData::GetISOSpeed() { return Word(etISOSpeed); }

char TCloudExifData::GetLatitudeRef() {
  const TPropertyItemPtr item = FindValueByTagId(etLatitudeRef);
  return item && item->length > 0 ? *static_cast<const char*>(item->value) : ' ';
}

double TCloudExifData::GetLatitudeDegrees() { return Rational(etLatitude, 0); }
double TCloudExifData::GetLatitudeMinutes() { return PositionMinutes(etLatitude); }
double TCloudExifData::GetLatitudeSeconds() { return PositionSeconds(etLatitude); }

double TCloudExifData::GetLatitude() {
  const double value = Position(etLatitude);
  // Only an exact uppercase 'S' negates; a blank or any other reference leaves the value positive.
  return GetLatitudeRef() == 'S' ? -value : value;
}

std::int32_t TCloudExifData::GetLightSource() { return Word(etLightSource); }

char TCloudExifData::GetLongitudeRef() {
  const TPropertyItemPtr item = FindValueByTagId(etLongitudeRef);
  return item && item->length > 0 ? *static_cast<const char*>(item->value) : ' ';
}

double TCloudExifData::GetLongitudeDegrees() { return Rational(etLongitude, 0); }
double TCloudExifData::GetLongitudeMinutes() { return PositionMinutes(etLongitude); }
double TCloudExifData::GetLongitudeSeconds() { return PositionSeconds(etLongitude); }

double TCloudExifData::GetLongitude() {
  const double value = Position(etLongitude);
  return GetLongitudeRef() == 'W' ? -value : value;
}

std::int32_t TCloudExifData::GetOrientation() { return Word(etOrientation); }
double TCloudExifData::GetShutterSpeed() { return Rational(etShutterSpeed, 0); }
std::int32_t TCloudExifData::GetSubjectDistance() { return Word(etSubjectDistance); }
double TCloudExifData::GetTrackRef() { return Rational(etTrack, 0); }

// ---- Setters --------------------------------------------------------------------------------

void TCloudExifData::SetPositionPart(std::uint32_t Tag, std::uint32_t Offset, double Value) {
  // Existing bytes are copied so the parts not being set, and any bytes past them, keep their
  // values.
  std::string bytes;
  std::uint16_t type = gdiplus::PropertyTagTypeRational;
  if (const TPropertyItemPtr item = FindValueByTagId(Tag)) {
    if (item->length > 0) bytes.assign(static_cast<const char*>(item->value), item->length);
    // A signed item keeps its type; any other item is written as unsigned rationals.
    if (item->type == gdiplus::PropertyTagTypeSRational) type = item->type;
  }
  // A new item (or one too short for the part) starts as zeros.
  const std::size_t length = Tag == etTrack ? 8 : kPositionLength;
  if (bytes.size() < length) bytes.resize(length, '\0');
  // Rounds down to whole rationals: a 30-byte item is cut to 24, while a 20-byte one was already
  // padded to 24 above.
  bytes.resize(bytes.size() / 8 * 8);
  // Offset + 8 must fit in the item, which holds for offsets 0, 8 and 16 on a position of at least
  // 24 bytes and for offset 0 on the track.
  PutLittleEndian32(bytes, Offset, ScaledNumerator(Value));
  PutLittleEndian32(bytes, Offset + 4, static_cast<std::int32_t>(kRationalScale));
  // item.value points into bytes, which lives until this method returns, past the SetPropertyItem
  // call.
  PropertyItem item;
  item.id = Tag;
  item.length = static_cast<std::uint32_t>(bytes.size());
  item.type = type;
  item.value = bytes.data();
  SetPropertyItem(item);
}

void TCloudExifData::SetText(std::uint32_t Tag, const std::string& Value) {
  std::string bytes = Value;
  // The terminating zero is counted in the length, so "N" is stored as two bytes.
  bytes += '\0';
  PropertyItem item;
  item.id = Tag;
  item.length = static_cast<std::uint32_t>(bytes.size());
  item.type = gdiplus::PropertyTagTypeASCII;
  item.value = bytes.data();
  SetPropertyItem(item);
}

void TCloudExifData::SetPosition(std::uint32_t Tag, std::uint32_t RefTag, double Value,
                                 char Positive, char Negative) {
  // The magnitude goes into the position, the sign into the reference: GPS rationals are
  // unsigned.
  const double magnitude = std::fabs(Value);
  // For example -33.8688 has magnitude 33.8688: degrees 33, 0.8688 x 60 = 52.128 gives minutes 52,
  // and 0.128 x 60 = 7.68 seconds, with reference 'S'.
  const double degrees = std::trunc(magnitude);
  const double fraction = (magnitude - degrees) * 60;
  const double minutes = std::trunc(fraction);
  const double seconds = (fraction - minutes) * 60;
  SetPositionPart(Tag, 0, degrees);
  SetPositionPart(Tag, 8, minutes);
  SetPositionPart(Tag, 16, seconds);
  // -0.0 is not below 0, so it writes the positive reference.
  SetText(RefTag, std::string(1, Value < 0 ? Negative : Positive));
  // The GPS version item is added only when the image has none; an existing one is kept as it is.
  if (GetPropertyItemSize(etGpsVersion) == 0) {
    unsigned char version[4] = {2, 2, 0, 0};
    PropertyItem item;
    item.id = etGpsVersion;
    item.length = sizeof version;
    item.type = gdiplus::PropertyTagTypeByte;
    item.value = version;
    SetPropertyItem(item);
  }
}

// These change one part only: the other parts and the reference stay, so they never change a
// position's sign.
void TCloudExifData::SetLatitudeDegrees(double Value) { SetPositionPart(etLatitude, 0, Value); }
void TCloudExifData::SetLatitudeMinutes(double Value) { SetPositionPart(etLatitude, 8, Value); }
void TCloudExifData::SetLatitudeSeconds(double Value) { SetPositionPart(etLatitude, 16, Value); }
void TCloudExifData::SetLongitudeDegrees(double Value) { SetPositionPart(etLongitude, 0, Value); }
void TCloudExifData::SetLongitudeMinutes(double Value) { SetPositionPart(etLongitude, 8, Value); }
void TCloudExifData::SetLongitudeSeconds(double Value) { SetPositionPart(etLongitude, 16, Value); }

void TCloudExifData::SetLatitude(double Value) {
  SetPosition(etLatitude, etLatitudeRef, Value, 'N', 'S');
}

void TCloudExifData::SetLongitude(double Value) {
  SetPosition(etLongitude, etLongitudeRef, Value, 'E', 'W');
}

void TCloudExifData::SetDestLatitude(double Value) {
  SetPosition(etDestLatitude, etDestLatitudeRef, Value, 'N', 'S');
}

void TCloudExifData::SetDestLongitude(double Value) {
  SetPosition(etDestLongitude, etDestLongitudeRef, Value, 'E', 'W');
}

// The track is one rational, so a new item is 8 bytes, and only offset 0 is ever written.
void TCloudExifData::SetTrackRef(double Value) { SetPositionPart(etTrack, 0, Value); }

void TCloudExifData::EnsureTag(std::uint32_t Tag) {
  // An existing item, whatever its type or bytes, is left unchanged.
  if (GetPropertyItemSize(Tag) != 0) return;
  PropertyItem item;
  item.id = Tag;
  item.type = gdiplus::PropertyTagTypeUndefined;
  SetPropertyItem(item);
}

}  // namespace nephora::exif
