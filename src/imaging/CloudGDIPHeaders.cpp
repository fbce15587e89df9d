/*
 * Reads the width and height of JPEG, PNG, GIF, BMP, TIFF and icon files from their headers alone,
 * without decoding the image. Each size function opens the file through THeaderReader and checks
 * the format's leading bytes. It then walks to the fields that hold the size, read with the big-
 * or little-endian helpers; a short read, a skip past the end or a failed check simply returns.
 * Readers built with the constructor let the stream's open error escape, while those built with
 * OpenQuietly treat an unopenable file as no match.
 */
#include "imaging/CloudGDIPHeaders.h"

#include <memory>

#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"

namespace nephora {

namespace {

// Reads a picture file's header through small reads; every read past the end fails softly.
class THeaderReader {
 public:
  /// Opens the file; raises the file stream's error when it cannot.
  explicit THeaderReader(const std::string& FileName)
      : FFile(std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite)) {}
  /// nullptr when the file cannot be opened.
  static std::unique_ptr<THeaderReader> OpenQuietly(const std::string& FileName) {
    // An empty name is refused before any open is tried.
    if (FileName.empty()) return nullptr;
    try {
      return std::make_unique<THeaderReader>(FileName);
    } catch (const Exception&) {
      // Only the library's Exception type is caught; any other throw passes through to the caller.
      return nullptr;
    }
  }

  // True only when exactly Count bytes came back, so a read that runs into the end of the file
  // fails.
  bool Read(unsigned char* Buffer, std::size_t Count) {
    return FFile->Read(Buffer, static_cast<std::int64_t>(Count)) ==
           static_cast<std::int64_t>(Count);
  }
  // Widens one byte into Value; Value is left untouched when the read fails.
  bool Byte(unsigned& Value) {
    unsigned char b = 0;
    if (!Read(&b, 1)) return false;
    Value = b;
    return true;
  }
  /// Moves Count bytes on; false past the end of the file.
  bool Skip(std::int64_t Count) {
    // Checked against the size before moving, so a skip to exactly the end succeeds and the next
    // read is what fails.
    const std::int64_t target = FFile->Position() + Count;
    if (target > FFile->Size()) return false;
    FFile->SetPosition(target);
    return true;
  }
  // An absolute position; like Skip it may land exactly at the end but never beyond it.
  bool Seek(std::int64_t Position) {
    if (Position > FFile->Size()) return false;
    FFile->SetPosition(Position);
    return true;
  }

 private:
  std::unique_ptr<TFileStream> FFile;
};

// Two bytes, high first: 02 80 gives 0x0280, that is 640.
std::uint32_t Big16(const unsigned char* P) {
  return static_cast<std::uint32_t>(P[0]) << 8 | P[1];
}
// Four bytes high first, built from two Big16 halves: 00 00 01 E0 gives 480.
std::uint32_t Big32(const unsigned char* P) {
  return Big16(P) << 16 | Big16(P + 2);
}
// Two bytes, low first: 80 02 gives 640.
std::uint32_t Little16(const unsigned char* P) {
  return static_cast<std::uint32_t>(P[1]) << 8 | P[0];
}
// Four bytes low first; the upper half comes from bytes 2 and 3.
std::uint32_t Little32(const unsigned char* P) {
  return Little16(P + 2) << 16 | Little16(P);
}

}  // namespace

void GetJPGSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height) {
  // The constructor, not OpenQuietly, so an unopenable file raises; Width and Height are written
  // only when a frame is found.
  THeaderReader file(FileName);
  unsigned char start[2];
  // The first two bytes must be the start-of-image marker FF D8.
  if (!file.Read(start, 2) || start[0] != 0xFF || start[1] != 0xD8) return;
  unsigned c = 0;
  // Each pass begins with the FF that opens a marker; any other byte here ends the walk without a
  // size.
  bool read = file.Byte(c);
  while (read && c == 0xFF) {
    if (!file.Byte(c)) return;
    if (c == 0xFF) continue;  // fill bytes
    if (c == 0xC0 || c == 0xC1 || c == 0xC2) {
      unsigned char frame[7];  // length, precision, height, width
      if (!file.Read(frame, sizeof frame)) return;
      // The frame body after its 2-byte length and 1-byte precision, so bytes 3-4 are the height
      // and 5-6 the width: 00 11 08 01 E0 02 80 gives 480 high and 640 wide.
      Height = Big16(frame + 3);
      Width = Big16(frame + 5);
      return;
    }
    if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) {  // markers without a segment
      // Re-entering the loop with FF makes the next FF count as a fill byte and the byte after it
      // as the next marker.
      c = 0xFF;
      continue;
    }
    unsigned char length[2];
    if (!file.Read(length, 2)) return;
    // The length counts its own two bytes: a segment of length 16 leaves 14 to skip.
    const std::uint32_t l = Big16(length);
    // A length below 2 would move backwards and could loop for ever.
    if (l < 2 || !file.Skip(static_cast<std::int64_t>(l) - 2)) return;
    // The byte after a segment should be the FF of the next marker.
    read = file.Byte(c);
  }
}

void GetPNGSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height) {
  THeaderReader file(FileName);
  // The fixed eight-byte signature; bytes 8-15 hold the first chunk's length and type.
  static const unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  unsigned char header[24];
  // A file shorter than 24 bytes, or one with a different signature, leaves Width and Height as
  // they were.
  if (!file.Read(header, sizeof header)) return;
  for (int i = 0; i < 8; ++i)
    if (header[i] != kSignature[i]) return;
  // The first two big-endian words of the header chunk's data, at offsets 16 and 20.
  Width = Big32(header + 16);
  Height = Big32(header + 20);
}

void GetGIFSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height) {
  Width = 0;
  Height = 0;
  const std::unique_ptr<THeaderReader> file = THeaderReader::OpenQuietly(FileName);
  if (!file) return;
  unsigned char header[13];
  // Only the three-letter prefix is checked; the version bytes and the screen size in bytes 6-9
  // are not used.
  if (!file->Read(header, sizeof header) || header[0] != 'G' || header[1] != 'I' ||
      header[2] != 'F')
    return;
  // Bit 7 of the packed byte marks a global colour table of 3 * 2^(n+1) bytes, where n is its low
  // three bits: n = 7 skips 768 bytes.
  if ((header[10] & 0x80) != 0 && !file->Skip(3 * (std::int64_t{1} << ((header[10] & 7) + 1))))
    return;
  // Extension blocks are walked, so that a 2C byte inside one is not taken for the image.
  unsigned b = 0;
  // Bytes that are neither trailer, extension nor descriptor are passed over one at a time.
  while (file->Byte(b)) {
    if (b == 0x3B) return;  // trailer
    if (b == 0x21) {
      unsigned label = 0;
      unsigned size = 0;
      // An extension is its label, then sub-blocks each led by a size byte, ended by a zero size.
      if (!file->Byte(label) || !file->Byte(size)) return;
      while (size != 0) {
        // Each pass skips one sub-block and reads the size byte of the next.
        if (!file->Skip(size) || !file->Byte(size)) return;
      }
      continue;
    }
    if (b == 0x2C) {
      unsigned char descriptor[9];
      // The descriptor after 2C holds left, top, width and height as little-endian words, then a
      // packed byte, so width is at offset 4 and height at 6.
      if (!file->Read(descriptor, sizeof descriptor)) return;
      Width = Little16(descriptor + 4);
      Height = Little16(descriptor + 6);
      return;
    }
  }
}

void GetBMPSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height) {
  const std::unique_ptr<THeaderReader> file = THeaderReader::OpenQuietly(FileName);
  if (!file) return;
  unsigned char header[26];
  if (!file->Read(header, sizeof header) || header[0] != 'B' || header[1] != 'M') return;
  // After the 14-byte file header and the 4-byte info size come the width (18-21) and the height
  // (22-25); the height is read signed.
  const auto height = static_cast<std::int32_t>(Little32(header + 22));
  Width = Little32(header + 18);
  // 0u - h turns a negative height into its magnitude in unsigned arithmetic: -100 gives 100.
  Height =
      height < 0 ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height);
}

void GetTifSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height) {
  Width = 0;
  Height = 0;
  THeaderReader file(FileName);
  unsigned char header[8];
  if (!file.Read(header, sizeof header)) return;
  // The numbers are read in the byte order the header names.
  const bool big = header[0] == 'M' && header[1] == 'M';
  const auto u16 = [big](const unsigned char* P) { return big ? Big16(P) : Little16(P); };
  const auto u32 = [big](const unsigned char* P) { return big ? Big32(P) : Little32(P); };
  unsigned char count[2];
  // Bytes 4-7 give the first directory's offset, and the directory opens with its 2-byte entry
  // count.
  if (!file.Seek(u32(header + 4)) || !file.Read(count, 2)) return;
  bool haveWidth = false;
  bool haveHeight = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  for (std::uint32_t i = u16(count); i > 0; --i) {
    // Each 12-byte entry holds tag, type and count, then the 4-byte value field at offset 8.
    unsigned char entry[12];
    if (!file.Read(entry, sizeof entry)) return;
    const std::uint32_t tag = u16(entry);
    // A SHORT value sits in the first two bytes of the value field.
    const std::uint32_t value = u16(entry + 2) == 3 ? u16(entry + 8) : u32(entry + 8);
    if (tag == 256) {
      width = value;
      haveWidth = true;
    } else if (tag == 257) {
      height = value;
      haveHeight = true;
    }
    // Returns as soon as both tags are seen, in either order; a directory without both leaves 0 x
    // 0.
    if (haveWidth && haveHeight) {
      Width = width;
      Height = height;
      return;
    }
  }
}

void GetICOSize(const std::string& FileName, std::uint32_t& Width, std::uint32_t& Height) {
  Width = 0;
  Height = 0;
  const std::unique_ptr<THeaderReader> file = THeaderReader::OpenQuietly(FileName);
  if (!file) return;
  unsigned char header[6];
  // The first word is reserved and must be 0; the entry count is the word at offset 4.
  if (!file->Read(header, sizeof header) || Little16(header) != 0) return;
  std::uint32_t bestWidth = 0;
  std::uint32_t bestHeight = 0;
  for (std::uint32_t i = Little16(header + 4); i > 0; --i) {
    unsigned char entry[16];
    // A short directory keeps the best entry found so far rather than failing.
    if (!file->Read(entry, sizeof entry)) break;
    // An entry replaces the best only when it is larger in both dimensions: 16x16, 48x48, 32x32
    // gives 48x48, and a width byte of 0 never beats the start value 0.
    if (entry[0] > bestWidth && entry[1] > bestHeight && entry[0] <= 128 && entry[1] <= 128) {
      bestWidth = entry[0];
      bestHeight = entry[1];
    }
  }
  Width = bestWidth;
  Height = bestHeight;
}

}  // namespace nephora
