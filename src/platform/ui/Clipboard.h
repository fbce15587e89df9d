#pragma once
// The clipboard: a process-local stand-in for the system's. Nothing reaches the desktop's
// clipboard and there is no global memory: each format holds one exact block of bytes, kept
// in this process until it is replaced or the clipboard is emptied. Formats are numbers: the
// built-in ones below, and names registered to numbers from a counter (as the system does).
// Also here: the application-kind setting that tells a console program from a windowed one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"

namespace nephora {

/// What kind of program runs: a windowed program (the setting at start) or a console program.
enum TProgramKind { pkWindowed, pkConsole };

TProgramKind ProgramKind() noexcept;
void SetProgramKind(TProgramKind Kind) noexcept;
/// Whether the program kind is pkConsole.
bool IsConsole() noexcept;

/// A clipboard format number.
using TClipboardFormat = std::uint16_t;

/// The built-in formats: 8-bit text (UTF-8 here), a device-independent bitmap (BMP file
/// bytes) and an enhanced metafile.
inline constexpr TClipboardFormat CF_TEXT = 1;
inline constexpr TClipboardFormat CF_BITMAP = 2;
inline constexpr TClipboardFormat CF_ENHMETAFILE = 14;

/// The number of a named format: the same name (ASCII letters compared without case) always
/// gives the same number; a new name takes the next number from 0xC000 on. 0 for an empty
/// name. Thread-safe.
TClipboardFormat RegisterClipboardFormat(std::string_view Name);
/// The name a registered format was registered under; empty for other numbers.
std::string GetClipboardFormatName(TClipboardFormat Format);

/// The name of the picture format the clipboard uses for any graphic: the graphic's class
/// name and its saved bytes, so that a picture comes back in its own class.
inline constexpr std::string_view PictureClipboardFormatName = "Picture";
/// RegisterClipboardFormat(PictureClipboardFormatName).
TClipboardFormat CF_PICTURE();

/// Raised when the clipboard cannot be opened: "Cannot open clipboard".
class EClipboardException : public Exception {
 public:
  using Exception::Exception;
};

/// The process's clipboard (the platform's clipboard object over the stand-in).
///
/// Open and Close are counted: the clipboard is open from the first Open to the matching
/// Close, and while one thread has it open another thread's Open raises EClipboardException.
/// Every call below opens and closes it around itself, so callers need not.
///
/// SetBuffer adds one format beside those already there (as the system's set-data call
/// does); SetAsText and Assign empty the clipboard first. Blocks are kept byte for byte.
class TClipboard : public TPersistent {
 public:
  TClipboard();
  ~TClipboard() override;
  std::string ClassName() const override { return "TClipboard"; }

  void Open();
  void Close();
  /// Empties the clipboard.
  void Clear();

  bool HasFormat(TClipboardFormat Format) const;
  /// The formats held, in the order they were placed.
  std::vector<TClipboardFormat> Formats() const;
  int FormatCount() const { return static_cast<int>(Formats().size()); }

  /// Places Bytes under Format (replacing that format's block only); nothing for format 0.
  void SetBuffer(TClipboardFormat Format, std::string_view Bytes);
  /// The block under Format; false (and Bytes empty) when the clipboard holds none.
  bool GetBuffer(TClipboardFormat Format, std::string& Bytes) const;

  /// The text under CF_TEXT up to its first zero byte; empty when there is none.
  std::string AsText() const;
  /// Empties the clipboard and places the text under CF_TEXT.
  void SetAsText(std::string_view Value);

  /// From a graphic or a picture with a graphic: empties the clipboard and places the
  /// formats used for the graphic's class: CF_PICTURE always, CF_BITMAP (as a BMP) for
  /// every class with pixels, CF_ENHMETAFILE for a metafile. A picture without a graphic
  /// (or nullptr) just empties it. Other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;
  /// Into a picture: the graphic of CF_PICTURE, else a bitmap from CF_BITMAP, else a
  /// metafile from CF_ENHMETAFILE; a clipboard without a picture empties the picture.
  /// Other destinations raise EConvertError.
  void AssignTo(TPersistent* Dest) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

/// The process-wide clipboard object.
TClipboard* Clipboard();

}  // namespace nephora
