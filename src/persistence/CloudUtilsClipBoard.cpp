/*
 * Maps the module's clipboard formats to numbers and moves text, raw byte streams, pictures and an
 * HTML description between TCloudClipBoard and the platform clipboard. A static object registers
 * the format numbers when the library loads. Every getter or setter resolves its number from those
 * shared globals before any clipboard call. Text-like formats pass through the zero-terminated
 * place/take helpers, and streams through the byte-copy helpers.
 */
#include "persistence/CloudUtilsClipBoard.h"

#include <string>

#include "persistence/CloudTypes.h"
#include "persistence/CloudUtils.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/ui/Clipboard.h"

namespace nephora {

std::uint16_t CF_YOXRICHTEXTSTREAM = 0;
std::uint16_t CF_YOXSTREAM = 0;
std::uint16_t CF_YOXBITMAP = 0;
std::uint16_t CF_YOXRTF = 0;
std::uint16_t CF_YOXHTML = 0;

void InitCloudClipBoardFormats() {
  // All five are reset before the console check, so a console run leaves every format at 0 even if
  // an earlier run had registered them.
  CF_YOXRICHTEXTSTREAM = CF_YOXSTREAM = CF_YOXBITMAP = CF_YOXRTF = CF_YOXHTML = 0;
  if (IsConsole()) return;
  CF_YOXRICHTEXTSTREAM = RegisterClipboardFormat("RichEditorText");
  CF_YOXSTREAM = RegisterClipboardFormat("TCloudClipBoard.StreamFormat");
  CF_YOXBITMAP = CF_BITMAP;
  CF_YOXRTF = RegisterClipboardFormat("Rich Text Format");
  CF_YOXHTML = RegisterClipboardFormat("HTML Format");
}

namespace {

// The module's start-up.
struct TClipBoardStartUp {
  // Runs during dynamic initialisation of this unit; the globals above are constant-initialised to
  // 0 first, so they are already valid when this writes them.
  TClipBoardStartUp() { InitCloudClipBoardFormats(); }
} GClipBoardStartUp;

std::uint16_t ClipBoardFormatNumber(TCloudClipBoardFormat AFormat) {
  switch (AFormat) {
    case cfText:
      return CF_TEXT;
    case cfRTF:
      return CF_YOXRTF;
    case cfHTML:
      return CF_YOXHTML;
    case cfBitmap:
      return CF_YOXBITMAP;
    case cfStream:
      return CF_YOXSTREAM;
    case cfRichTextStream:
      return CF_YOXRICHTEXTSTREAM;
    // cfBitmapWin has no number and falls through to 0, which every caller treats as absent.
    case cfBitmapWin:
      break;
  }
  return 0;
}

void PlaceClipBoardStream(std::uint16_t AFormat, TMemoryStream& AStream) {
  // Copies from Memory() for Size() bytes, so the stream's current position has no effect.
  Clipboard()->SetBuffer(
      AFormat, std::string_view(AStream.Memory(), static_cast<std::size_t>(AStream.Size())));
}

std::unique_ptr<TMemoryStream> TakeClipBoardStream(std::uint16_t AFormat) {
  std::string bytes;
  // A format of 0 (console, or cfBitmapWin) gives nullptr without asking the clipboard.
  if (AFormat == 0 || !Clipboard()->GetBuffer(AFormat, bytes)) return nullptr;
  auto stream = std::make_unique<TMemoryStream>();
  stream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Writing leaves the position at the end; rewinding lets the caller read from the first byte.
  stream->Seek(0, soBeginning);
  return stream;
}

// Text formats carry a terminating zero byte; readers stop at the first one.
void PlaceClipBoardText(std::uint16_t AFormat, std::string_view AText) {
  std::string bytes(AText);
  bytes.push_back('\0');
  Clipboard()->SetBuffer(AFormat, bytes);
}

std::string TakeClipBoardText(std::uint16_t AFormat) {
  std::string bytes;
  if (AFormat == 0 || !Clipboard()->GetBuffer(AFormat, bytes)) return {};
  const std::size_t zero = bytes.find('\0');
  // Bytes after the first zero are dropped, so the terminator PlaceClipBoardText added never
  // reaches the caller.
  if (zero != std::string::npos) bytes.resize(zero);
  return SanitizeUTF8(bytes);
}

// Offsets are written with a fixed number of digits, so the header's length is known before
// the numbers are.
constexpr std::size_t kClipBoardOffsetDigits = 10;

// Left-pads with zeros to ten digits, e.g. 42 becomes "0000000042".
std::string ClipBoardOffset(std::size_t AValue) {
  std::string text = std::to_string(AValue);
  if (text.size() < kClipBoardOffsetDigits)
    text.insert(0, kClipBoardOffsetDigits - text.size(), '0');
  return text;
}

}  // namespace

namespace internal {

std::string BuildClipBoardHTML(std::string_view AHTML) {
  const std::string fragment = SanitizeUTF8(AHTML);
  const std::string lead =
      "<!DOCTYPE>\r\n<HTML>\r\n<HEAD>\r\n<TITLE>The HTML Clipboard</TITLE>\r\n"
      "<BASE HREF=\"about:blank\">\r\n</HEAD>\r\n<BODY>\r\n<!--StartFragment -->\r\n";
  const std::string tail = "\r\n</BODY>\r\n</HTML>\r\n";
  // The header takes the four byte offsets the HTML clipboard description needs, each counted from
  // the first byte of the whole result.
  const auto header = [&](std::size_t startHTML, std::size_t endHTML, std::size_t startFragment,
                          std::size_t endFragment) {
    return "Version:0.9\r\nStartHTML:" + ClipBoardOffset(startHTML) +
           "\r\nEndHTML:" + ClipBoardOffset(endHTML) +
           "\r\nStartFragment:" + ClipBoardOffset(startFragment) +
           "\r\nEndFragment:" + ClipBoardOffset(endFragment) + "\r\n";
  };
  // The header's length does not depend on the numbers (fixed digits).
  const std::size_t startHTML = header(0, 0, 0, 0).size();
  // Worked numbers: the header is 105 bytes and the lead is 130, so StartFragment is 235. An
  // 8-byte fragment such as "<b>x</b>" then gives EndFragment 243, and the 20-byte tail gives
  // EndHTML 263.
  const std::size_t startFragment = startHTML + lead.size();
  const std::size_t endFragment = startFragment + fragment.size();
  const std::size_t endHTML = endFragment + tail.size();
  // The header is built a second time with the real offsets; this has the same length as the zero
  // version, so the offsets stay correct.
  return header(startHTML, endHTML, startFragment, endFragment) + lead + fragment + tail;
}

}  // namespace internal

std::string TCloudClipBoard::GetFormat(TCloudClipBoardFormat AFormat) const {
  switch (AFormat) {
    case cfText:
      // Text is named "text/plain" here, though HasFormat checks it by CF_TEXT.
      return "text/plain";
    case cfRTF:
      return "Rich Text Format";
    case cfHTML:
      return "HTML Format";
    case cfBitmap:
      return std::string(PictureClipboardFormatName);
    case cfBitmapWin:
      return {};
    case cfStream:
      return "TCloudClipBoard.StreamFormat";
    case cfRichTextStream:
      return "RichEditorText";
  }
  return {};
}

bool TCloudClipBoard::HasFormat(TCloudClipBoardFormat AFormat) const {
  const std::uint16_t format = ClipBoardFormatNumber(AFormat);
  // A number of 0 is reported absent before the clipboard is asked.
  return format != 0 && Clipboard()->HasFormat(format);
}

bool TCloudClipBoard::HasContent() const {
  // HTML is not in this list, so a clipboard holding only HTML reports no content. cfBitmapWin
  // always answers false here.
  for (TCloudClipBoardFormat format :
       {cfText, cfRTF, cfBitmap, cfBitmapWin, cfRichTextStream, cfStream})
    if (HasFormat(format)) return true;
  return false;
}

void TCloudClipBoard::Clear() const {
  Clipboard()->Clear();
}

void TCloudClipBoard::SetText(std::string_view AText) const {
  Clipboard()->SetAsText(AText);
}

std::string TCloudClipBoard::GetText() const {
  return Clipboard()->AsText();
}

void TCloudClipBoard::SetStream(TMemoryStream& AStream) const {
  PlaceClipBoardStream(CF_YOXSTREAM, AStream);
}

std::unique_ptr<TMemoryStream> TCloudClipBoard::GetStream() const {
  return TakeClipBoardStream(CF_YOXSTREAM);
}

void TCloudClipBoard::SetBitmap(const TCloudBitmap& ABitmap) const {
  // SaveToStream and FindGraphicClass detect the picture's graphic class from its saved bytes. An
  // empty picture, or bytes no class claims, leaves the clipboard as it was.
  if (IsBitmapEmpty(&ABitmap)) return;
  TMemoryStream saved;
  ABitmap.SaveToStream(saved);
  const TGraphicClass* cls = nullptr;
  if (!TCloudUtils::FindGraphicClass(saved.Memory(), saved.Size(), cls) || cls == nullptr) return;
  std::unique_ptr<TGraphic> graphic = cls->Create();
  // SaveToStream left the position at the end; LoadFromStream must start at the first byte.
  saved.Seek(0, soBeginning);
  graphic->LoadFromStream(saved);
  Clipboard()->Assign(graphic.get());
}

std::unique_ptr<TCloudBitmap> TCloudClipBoard::GetBitmap() const {
  // A picture object is always returned, even when the clipboard holds no picture.
  auto bitmap = std::make_unique<TCloudBitmap>();
  bitmap->Assign(Clipboard());
  return bitmap;
}

void TCloudClipBoard::SetRichTextStream(TMemoryStream& AStream) const {
  PlaceClipBoardStream(CF_YOXRICHTEXTSTREAM, AStream);
}

std::unique_ptr<TMemoryStream> TCloudClipBoard::GetRichTextStream() const {
  return TakeClipBoardStream(CF_YOXRICHTEXTSTREAM);
}

void TCloudClipBoard::SetRTF(std::string_view ARTF) const {
  // The text is run through SanitizeUTF8 before the zero byte is appended.
  PlaceClipBoardText(CF_YOXRTF, SanitizeUTF8(ARTF));
}

std::string TCloudClipBoard::GetRTF() const {
  return TakeClipBoardText(CF_YOXRTF);
}

void TCloudClipBoard::SetHTML(std::string_view AHTML) const {
  PlaceClipBoardText(CF_YOXHTML, internal::BuildClipBoardHTML(AHTML));
}

std::string TCloudClipBoard::GetHTML() const {
  // Returns the full description including the Version and offset header lines, not just the
  // fragment.
  return TakeClipBoardText(CF_YOXHTML);
}

}  // namespace nephora
