#pragma once
// Text, rich text, HTML, pictures and raw byte streams on the clipboard (part of module
// CloudUtils). The clipboard is the platform's (platform/ui/Clipboard.h): process-local here.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "persistence/CloudTypesObject.h"
#include "platform/objects/Classes.h"

namespace nephora {

class TMemoryStream;
class TCloudBitmap;

enum TCloudClipBoardFormat {
  cfText,
  cfRTF,
  cfHTML,
  cfBitmap,
  cfBitmapWin,
  cfStream,
  cfRichTextStream
};

/// The module's clipboard formats; 0 until registered (and always 0 in a console program,
/// where the formats other than text find nothing and place nothing).
extern std::uint16_t CF_YOXRICHTEXTSTREAM;
extern std::uint16_t CF_YOXSTREAM;
extern std::uint16_t CF_YOXBITMAP;
extern std::uint16_t CF_YOXRTF;
extern std::uint16_t CF_YOXHTML;

/// The module's start-up step, run when the library is loaded: sets the five formats to 0,
/// then, unless the program is a console program (platform/ui/Clipboard.h, IsConsole), registers
/// "RichEditorText", "TCloudClipBoard.StreamFormat", takes 2 (the bitmap format) and registers
/// "Rich Text Format" and "HTML Format". A program that declares its kind after loading runs
/// it again; a name keeps its number, so running it twice changes nothing else.
void InitCloudClipBoardFormats();

/// The clipboard operations. The class has no state: an object of it stands for the class, so
/// a descendant replaces single formats by overriding them (HasContent asks the object's own
/// HasFormat). Use a temporary: TCloudClipBoard().SetText("...").
///
/// Writing a stream, rich text or HTML adds that format beside those already there; SetText,
/// SetBitmap and Clear replace the content. Main thread only, as the clipboard.
class TCloudClipBoard : public TObject, public TCloudJSONForwarders<TCloudClipBoard> {
 public:
  std::string ClassName() const override { return "TCloudClipBoard"; }

  /// The format's name ("text/plain" for text, "" for cfBitmapWin, the clipboard's picture
  /// format name for cfBitmap, the registered names for the others).
  virtual std::string GetFormat(TCloudClipBoardFormat AFormat) const;
  /// Whether the clipboard holds the format; cfBitmapWin is always false.
  virtual bool HasFormat(TCloudClipBoardFormat AFormat) const;
  /// Text, rich text, a bitmap, a rich-text stream or a stream; HTML is not asked.
  virtual bool HasContent() const;
  virtual void Clear() const;
  virtual void SetText(std::string_view AText) const;
  virtual std::string GetText() const;
  /// Adds all of the stream's bytes (whatever its position).
  virtual void SetStream(TMemoryStream& AStream) const;
  /// Exactly the bytes that were placed, at position 0; nullptr when the format is absent.
  virtual std::unique_ptr<TMemoryStream> GetStream() const;
  /// Places the picture (replacing the content); nothing for an empty picture or one whose
  /// bytes no graphic class claims.
  virtual void SetBitmap(const TCloudBitmap& ABitmap) const;
  /// A new picture from the clipboard's picture (empty when it holds none).
  virtual std::unique_ptr<TCloudBitmap> GetBitmap() const;
  virtual void SetRichTextStream(TMemoryStream& AStream) const;
  virtual std::unique_ptr<TMemoryStream> GetRichTextStream() const;
  /// Adds the text (UTF-8, the system's 8-bit code page here) with a terminating zero byte.
  virtual void SetRTF(std::string_view ARTF) const;
  /// The text up to its first zero byte; empty when absent.
  virtual std::string GetRTF() const;
  /// Adds the fragment in the HTML clipboard description (version 0.9, UTF-8), with the
  /// offsets written as ten digits.
  virtual void SetHTML(std::string_view AHTML) const;
  /// The whole description, header lines included; empty when absent.
  virtual std::string GetHTML() const;
};

namespace internal {
/// The HTML clipboard description SetHTML places (without the terminating zero byte).
std::string BuildClipBoardHTML(std::string_view AHTML);
}  // namespace internal

}  // namespace nephora
