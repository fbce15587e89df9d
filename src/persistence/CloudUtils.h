#pragma once
// The toolbox of the persistence layer: JSON string escaping, locale-independent number
// text, character sets, searching and splitting, URL text and a few small converters; for
// visual code, screen scaling, fonts and the forms that hold a component.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert/CloudEncoders.h"  // MakeWord, MakeLong: one definition for the whole library
#include "platform/drawing/Colors.h"
#include "platform/markup/Json.h"
#include "platform/objects/Resources.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/Types.h"
#include "platform/ui/Dialogs.h"
#include "platform/values/DateUtils.h"

// The clipboard routines of the module.
#include "persistence/CloudUtilsClipBoard.h"

namespace nephora {

class TObject;
class TStrings;
class TStringList;
class TFont;
class TForm;
class TStream;
class TMemoryStream;
class TPicture;
class TComponent;
class TControl;
class TCloudBitmap;
struct TGraphicClass;

/// Called by the file dialogs with the file name and whether the user confirmed.
using TCloudUtilsFileCallBackEvent =
    std::function<void(const std::string& AFileName, bool AResult)>;

/// An ordered set of characters (code points): duplicates allowed, order kept, membership
/// by linear search.
using TCloudUtilsCharSet = std::vector<char32_t>;

/// The number format every "Dot" routine uses: "." as decimal and "," as thousands
/// separator whatever the user's locale. Filled once at start-up, never changed.
extern const TFormatSettings YOXFormatSettings;

/// Toolbox of stateless class methods; never instantiated. Text is UTF-8. Positions are
/// 0-based byte offsets into the UTF-8 text, and -1 means "not found".
class TCloudUtils {
 public:
  TCloudUtils() = delete;

  /// The JSON string form (without quotes) that the JSON writer uses: pure ASCII, with the
  /// double quote, the backslash, every control character and every UTF-16 code unit from
  /// 128 up written as "\u" and four upper-case hex digits. Invalid UTF-8 gives \uFFFD.
  static std::string EscapeString(std::string_view AValue);
  /// Resolves the JSON escapes \\ \/ \" \b \f \n \r \t and \uXXXX (surrogate pairs join; a
  /// lone surrogate gives U+FFFD). Raises Exception "Unexpected end of string" for a final
  /// lone backslash and "Invalid code at position N" (N the 0-based byte offset of the
  /// backslash) for any other bad escape.
  static std::string UnescapeString(std::string_view AValue);

  /// Sends AMessage to the debugger output (platform/system/DebugOutput.h): nothing is written
  /// while no listener is attached.
  static void Log(std::string_view AMessage);
  /// Log of the object's JSON text (TCloudObjectHelper::ToJSON).
  static void Log(TObject& AObject);

  /// General format with 15 significant digits and "." (0.5, 2, -1.25, 1E20).
  static std::string FloatToStrDot(double AValue);
  /// Reads a number written with "."; raises EConvertError for malformed text.
  static double StrToFloatDot(std::string_view AValue);
  static bool TryStrToFloatDot(std::string_view AValue, double& AResult) noexcept;
  /// Removes every thousands separator of the user's locale (from the environment's
  /// LC_ALL, LC_NUMERIC or LANG).
  static std::string StripThousandSep(std::string_view ps);

  /// "0" to "9".
  static TCloudUtilsCharSet NumericCharSet();
  /// "a" to "z", then "A" to "Z".
  static TCloudUtilsCharSet AlphaCharSet();
  static TCloudUtilsCharSet CreateCharSet(std::string_view AValue);
  static TCloudUtilsCharSet AddCharSet(const TCloudUtilsCharSet& ACharSet1,
                                       const TCloudUtilsCharSet& ACharSet2);
  /// The members of ACharSet1 not in ACharSet2, in order, duplicates kept.
  static TCloudUtilsCharSet SubCharSet(const TCloudUtilsCharSet& ACharSet1,
                                       const TCloudUtilsCharSet& ACharSet2);
  static bool CharInSet(char32_t ch, const TCloudUtilsCharSet& ACharSet) noexcept;
  /// ASCII digits and letters only.
  static bool IsLetterOrDigit(char32_t AChar) noexcept;
  /// The byte at Index, or '\0' when Index is outside the text.
  static char CharInStr(std::string_view s, int Index) noexcept;
  /// The first character of ACharset that stands outside double quotes (an even number of
  /// quotes up to and including it); spos its position. '\0' and -1 when there is none.
  static char32_t FirstChar(const TCloudUtilsCharSet& ACharset, std::string_view AValue, int& spos);

  /// Position of su in s, ASCII letters compared without case; -1 when absent or su empty.
  static int IPos(std::string_view su, std::string_view s) noexcept;
  /// Position of ASubValue in AValue, stored in AResult and returned; -1 when absent.
  static int VarPos(std::string_view ASubValue, std::string_view AValue, int& AResult) noexcept;
  static int VarPosNoCase(std::string_view ASubValue, std::string_view AValue,
                          int& AResult) noexcept;
  /// Replaces the first occurrence of Srch (found as IPos finds it) in Dest by Repl.
  static bool TagReplaceString(std::string_view Srch, std::string_view Repl, std::string& Dest);
  /// Index of the first entry equal to AText ignoring ASCII case; when AText holds an
  /// accent fragment of an entity name ("cute", "grave", "uml", "circ", "tilde", "ring",
  /// "cedil"), the case must match as well. -1 when none.
  static int IndexOfTextInArray(std::string_view AText, std::span<const std::string> AValues);
  /// Clears AStrings and fills it with the fields of AInput: only ADelimiter separates,
  /// double-quoted fields keep delimiters and lose their quotes; with AClearEmptyStrings
  /// empty fields are dropped.
  static void Split(char ADelimiter, std::string_view AInput, TStrings& AStrings,
                    bool AClearEmptyStrings);
  /// Guesses the field delimiter of one or two lines of delimited text ("," by default).
  static char GetBestDelimiter(std::string_view ALine1, std::string_view Aline2,
                               bool ACheckDecimalSeperator);
  /// Removes every blank outside double quotes.
  static std::string StripLogicSpaces(std::string_view AValue);
  /// Position of the ")" that balances the parentheses seen so far; -1 when none.
  static int ClosingParenthesis(std::string_view s1) noexcept;
  static std::string AddBackslash(std::string_view AValue);
  static std::string AddForwardslash(std::string_view AValue);

  /// Percent-encodes the UTF-8 bytes; "-", ".", "_", digits and ASCII letters stay.
  static std::string URLEncode(std::string_view AURL);
  /// Decodes percent escapes (hex digits in either case) into bytes and reads them as
  /// UTF-8 (invalid sequences give U+FFFD). An escape whose two characters are not hex
  /// digits is dropped with them; a "%" with fewer than two characters after it is dropped
  /// alone; "+" stays. With ATrim, characters of code 32 and below go from both ends.
  static std::string URLDecode(std::string_view AURL, bool ATrim);

  /// "100 Bytes", "1.50 KB" ... "TB", in the user's locale; empty for sizes of -1 or less.
  static std::string FormatBytesAsString(double ASize);
  /// Light reversible scrambling of text whose characters are all below U+0100 (others
  /// lose their high byte): applying it twice gives the text back. Not protection.
  static std::string EnDeCrypt(std::string_view AValue);
  /// Seconds since 1970-01-01 00:00 UTC (a 64-bit decimal number) as a date-time, without
  /// conversion to local time; raises EConvertError for malformed text and for an instant
  /// outside the years 1 to 9999.
  static TDateTime EpochToDateTime(std::string_view AEpoch);

  // ---- Filter matching and dates ------------------------------------------------------------
  //
  // A mask tests a value with ">", ">=", "<", "<=" (numbers, then dates, then texts in
  // ordinal, case-sensitive order), "^" (either test) and "&" (both tests), or by wildcards:
  // "*" any run, "?" one character, "!" negates the rest, double quotes are dropped. An
  // empty value matches every mask. Nesting deeper than kMaxFilterDepth (stars followed by
  // ">", "<" or "!" in a mask, parentheses in an expression) does not match, so no input can
  // exhaust the stack; stars in the rest of a mask cost one pass over the value each.

  static constexpr int kMaxFilterDepth = 256;

  /// Tests the value s1a against the mask s0a, case-sensitively.
  static bool Matches(std::string_view s0a, std::string_view s1a);
  /// The same over zero-terminated texts (nullptr reads as empty).
  static bool Matches(const char* s0a, const char* s1a);
  /// Matches of the mask AValue1 and the value AValue2; without ACaseSensitive both are first
  /// upper-cased with full Unicode rules (AnsiUpperCase).
  static bool MatchStr(std::string_view AValue1, std::string_view AValue2, bool ACaseSensitive);
  /// Tests AValue2 against an expression of masks joined by "&" (and), "|", ";" or "^" (or),
  /// grouped by parentheses, evaluated left to right; blanks outside double quotes and a
  /// leading "=" are ignored. The empty expression matches only the empty value, and an empty
  /// value matches only "*" besides. A "(" without its ")" groups the rest of the expression.
  static bool MatchStrEx(std::string_view AValue1, std::string_view AValue2, bool ACaseSensitive);
  /// True, with ADate set, when AValue is a date (day, month and year as integers, in the
  /// order and with the separator of FormatSettings().ShortDateFormat and DateSeparator),
  /// optionally followed by a blank and a time (hours, minutes, optional seconds, with
  /// TimeSeparator). The year is taken as written; impossible dates and times give false.
  static bool IsDate(std::string_view AValue, TDateTime& ADate);

  // ---- JSON value access --------------------------------------------------------------------
  //
  // Null-safe reading of the JSON object model (platform/markup/Json.h). No routine takes ownership
  // of a value passed in, and every value returned belongs to the tree it came from, except
  // ParseJSON's. An absent value (nullptr), a missing member, a value of another kind or an
  // index out of range gives nullptr, 0, false or empty text; nothing raises.

  /// The parsed value, which the caller owns; nullptr for text that is not valid JSON.
  static std::unique_ptr<TJSONValue> ParseJSON(std::string_view AJSON);
  static bool IsJSON(std::string_view AJSON);
  /// The member of that name (exact case) when AJSONValue is an object.
  static TJSONValue* GetJSONValue(const TJSONValue* AJSONValue, std::string_view APropertyName);
  /// The value at a path: member names joined by ".", elements as "[n]" ("a.b[0].c").
  static TJSONValue* FindJSONValue(const TJSONValue* AJSONValue, std::string_view APath);
  /// The plain text of a member: a string without quotes, a number as written, "true" or
  /// "false"; empty when it is absent or null.
  static std::string GetJSONProp(const TJSONValue* AJSONValue, std::string_view APropertyName);
  /// The JSON text of a value (a string in quotes, with escapes); empty for nullptr.
  static std::string GetJSONValueAsString(const TJSONValue* AJSONValue);
  /// The number of a JSON number (an integer truncated and held to 32 bits); else 0.
  static int GetJSONValueAsInteger(const TJSONValue* AJSONValue);
  static double GetJSONValueAsDouble(const TJSONValue* AJSONValue);
  static int GetJSONIntegerValue(const TJSONValue* AJSONValue, std::string_view APropertyName);
  static double GetJSONDoubleValue(const TJSONValue* AJSONValue, std::string_view APropertyName);
  /// True exactly for a JSON true.
  static bool GetJSONValueAsBoolean(const TJSONValue* AJSONValue);
  /// Whether the plain text of the value is "true" ("false"): a string "true" counts too.
  static bool IsJSONTrue(const TJSONValue* AJSONValue);
  static bool IsJSONFalse(const TJSONValue* AJSONValue);
  static int GetJSONArraySize(const TJSONArray* AJSONArray);
  static TJSONValue* GetJSONArrayItem(const TJSONArray* AJSONArray, int AIndex);
  static int GetJSONObjectSize(const TJSONObject* AJSONObject);
  static std::string GetJSONObjectName(const TJSONObject* AJSONObject, int AIndex);
  static TJSONValue* GetJSONObjectItem(const TJSONObject* AJSONObject, int AIndex);

  // ---- Markup -------------------------------------------------------------------------------
  //
  // A fixed table of 92 character entities (rows counted from 1): rows 1 to 4 are "amp;",
  // "lt;", "gt;" and "quot;" without their "&", row 5 "&nbsp;" pairs the ordinary blank, and
  // "&sect;" and "&para;" appear more than once.

  /// Plain text to markup: "&", double quote, "<" and ">" as entities; with SpecialChars
  /// also every character of rows 4 to 92 (each blank becomes "&nbsp;"), then every other
  /// character above U+0100 as a decimal reference "&#N;" (one per code point).
  static std::string FixMarkup(std::string_view su, bool SpecialChars);
  /// The reverse: unless SpecialCharsOnly "&lt;", "&gt;", "&amp;" and "&quot;" in this order;
  /// with SpecialChars the entity texts of rows 4 to 92 in row order. Each entity is replaced
  /// in one left-to-right pass, so "&amp;lt;" gives "&lt;".
  static std::string UnFixMarkup(std::string_view su, bool SpecialChars, bool SpecialCharsOnly);
  /// The row (from 0) whose entity text equals Markup as IndexOfTextInArray compares; -1.
  static int GetMarkupIndex(std::string_view Markup);
  /// The character of row Value (from 1 to 92); empty text outside that range.
  static std::string GetSpecialChar(int Value);
  /// The text of an HTML fragment without its tags; "<BR>" and "<HR>" (any case) become
  /// CR LF; a "<" without a ">" after it stays with the rest of the text.
  static std::string HTMLStrip(std::string_view AHTML);
  /// Contains "</" or "/>", or "<BR>" in any case.
  static bool IsHTML(std::string_view AValue);
  static bool IsHTMLUnicode(std::string_view AValue);

  // ---- Streams, pictures and files ----------------------------------------------------------
  //
  // Byte arrays are std::string. Pictures are the platform's picture holder (TPicture, which a
  // TCloudBitmap is). Routines that create a stream or a picture give it to the caller.

  /// The whole stream (from its start) as base64 without line breaks; with AURL the URL form
  /// ("-" and "_", no "="). Empty for an empty stream.
  static std::string SaveStreamToBase64(TStream& AStream, bool AURL);
  /// Decodes base64 (with AURL the URL form, padding optional); characters outside the
  /// alphabet are skipped and decoding stops at "=".
  static std::string Decode64ToBytes(std::string_view AValue, bool AURL);
  /// Writes the decoded bytes at the stream's position.
  static void LoadStreamFromBase64(std::string_view ABase64, TStream& AStream, bool AURL);
  /// The whole stream (from its start) as upper-case hexadecimal digits.
  static std::string SaveStreamToHexStr(TStream& AStream);
  /// The bytes of the digit pairs; EConvertError for an odd length or a pair that is not
  /// hexadecimal.
  static std::string HexStrToBytes(std::string_view AValue);
  /// Writes the bytes of the digit pairs at the stream's position, ignoring a final odd
  /// digit; EConvertError (and nothing written) for a pair that is not hexadecimal.
  static void LoadStreamFromHexStr(std::string_view AHexStr, TStream& AStream);

  /// The picture's graphic in its own format, as base64 (URL form with AURL) or hexadecimal;
  /// empty for nullptr, a picture without graphic or an empty graphic.
  static std::string SaveBitmapToBase64(const TPicture* ABitmap, bool AURL);
  static std::string SaveBitmapToHexStr(const TPicture* ABitmap);
  /// Loads the picture from base64 (a data URL's header up to ";base64," dropped); the
  /// picture chooses the graphic class. EInvalidGraphic for bytes no class reads.
  static void LoadBitmapFromBase64(std::string_view ABase64, TPicture& ABitmap, bool AURL);
  /// Loads the picture from hexadecimal text through FindGraphicClass. Bytes that hold
  /// ";base64," (a data URL) or that no class claims leave the picture unchanged.
  static void LoadBitmapFromHexStr(std::string_view AHexStr, TPicture& ABitmap);
  static std::unique_ptr<TCloudBitmap> CreateBitmapFromBase64(std::string_view ABase64, bool AURL);
  static std::unique_ptr<TCloudBitmap> CreateBitmapFromHexStr(std::string_view AHexStr);

  /// The graphic class (BMP, JPEG, PNG, GIF, TIFF as TWICImage, icon, metafile) the leading
  /// bytes announce; false and nullptr for unknown bytes and for a buffer too short to hold
  /// a signature.
  static bool FindGraphicClass(const void* Buffer, std::int64_t BufferSize,
                               const TGraphicClass*& GraphicClass);
  /// The extension (".gif", ".bmp", ".png", ".tiff", ".jpg", ".psd", ".webp", ".unknown",
  /// ".empty") the first four bytes announce, read from the start with AResetPosition, else
  /// from the position, which is restored; empty for fewer than four bytes or no signature.
  static std::string GetImageType(TStream& AData, bool AResetPosition);
  /// The same for the picture's saved graphic (AResetPosition has no effect).
  static std::string GetImageType(const TCloudBitmap* ABitmap, bool AResetPosition);

  /// A JPEG of the picture at its start: a JPEG picture's bytes unchanged, any other drawn
  /// over ABackgroundColor (white for clNone or -1) at quality round(AQuality * 100), which
  /// must lie in 1..100 (ERangeError). nullptr when the picture holds nothing recognisable.
  static std::unique_ptr<TMemoryStream> ConvertBitmapToJPEGStream(const TPicture& ABitmap,
                                                                  float AQuality,
                                                                  TColor ABackgroundColor);
  /// GETs an image over http or https (redirects followed on those schemes only). The body
  /// when the reply's content type names an image, else an empty stream; the stream is left
  /// at its end. Raises Exception "Cannot open URL <address>" for another scheme, a failed
  /// request and a body cut short.
  static std::unique_ptr<TMemoryStream> DownloadImage(const std::string& AURL);

  /// The library's own module (its resource table).
  static HINST GetHInstance() noexcept;
  /// The raw-data resource of that name (any case) in the module; nullptr when it has none.
  static std::unique_ptr<TStream> GetResourceStream(std::string_view AResourceName);
  static std::unique_ptr<TStream> GetResourceStream(std::string_view AResourceName,
                                                    HINST AInstance);
  /// The temporary folder, with a trailing "/".
  static std::string GetTempPath();
  /// The running program's folder, with a trailing "/".
  static std::string GetAppPath();
  /// The documents folder (GetDocumentsFolder), without a trailing "/"; EOSError when there
  /// is none.
  static std::string GetDocumentsPath();

  /// Opens the file with the desktop's application for it (platform/ui/Browser.h,
  /// OpenLocalFile); AControlReference has no effect and nothing is reported back.
  static void OpenFile(const std::string& AFile, TControl* AControlReference = nullptr);
  /// Opens a web address in the user's browser (OpenInSystemBrowser: http and https only).
  static void OpenURL(const std::string& AURL);
  /// An information message box with an OK button.
  static void Message(const std::string& AMessage);
  /// A message box of that type and buttons; the modal result of the button pressed.
  static int Message(const std::string& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons,
                     int AHelpContext);
  /// An open-file dialog (the file must exist) in ADefaultFolder (the documents folder when
  /// empty) with AFilter; AFileName takes the file chosen. Whether the user confirmed; the
  /// callback, when given, hears the same.
  static bool SelectFile(std::string& AFileName, const std::string& ADefaultFolder,
                         const std::string& AFilter,
                         const TCloudUtilsFileCallBackEvent& ACallBack = nullptr);
  /// A save-file dialog (prompt before overwriting) proposing AFileName's name in its folder
  /// (the documents folder when it has none); AFileName takes the name chosen, with
  /// AFileName's former extension when the chosen one has none.
  static bool SaveFile(std::string& AFileName, const std::string& AFilter,
                       const TCloudUtilsFileCallBackEvent& ACallBack = nullptr);
  /// A copy made by writing the component (secrets included) as a form file and reading it
  /// back: same class, published properties and owned components, no name, no owner. Its
  /// class must be registered. The original keeps its name, also when copying fails.
  static std::unique_ptr<TComponent> Clone(TComponent& AComponent);

  // ---- Screen scaling, fonts and forms (main thread only) ------------------------------------

  /// The scale between the resolution of the monitor that shows AOwner's form and
  /// ADefaultDPI (above 0), else the form's design resolution (PixelsPerInch). The form is
  /// AOwner when it is one, else the topmost form containing the control AOwner, else the
  /// first form among AOwner's owners; without AOwner the application's main form. 1.0
  /// without a form, for a form whose Scaled is off, and for a design resolution of 0.
  static float GetDPIScale(const TComponent* AOwner, int ADefaultDPI);
  /// GetDPIScale(AOwner, ADefaultDPI) > 1.
  static bool IsHighDPIScale(const TComponent* AOwner, int ADefaultDPI);
  /// AControl->ScaleForPPI(ADPI); nothing for nullptr.
  static void ScaleForDPI(TControl* AControl, int ADPI);
  /// Brings the font of every control of AForm (not of forms) back to 96 pixels per inch,
  /// children before their parents, then scales AForm to its monitor's resolution
  /// (TForm::ScaleForCurrentDpi), then, unless its class is "TCloudCustomPopupForm",
  /// multiplies its width and height by GetDPIScale(AForm, 96). Nothing for nullptr.
  static void ScaleForCurrentDPI(TForm* AForm);
  /// nNumber * nNumerator (exact) / nDenominator, rounded half away from zero; -1 when
  /// nDenominator is 0. A result beyond the range of int is held to it.
  static int MulDivInt(int nNumber, int nNumerator, int nDenominator) noexcept;
  /// nNumber * nNumerator / nDenominator in single precision; -1 when nDenominator is 0.
  static float MulDivSingle(float nNumber, float nNumerator, float nDenominator) noexcept;

  /// Sets AFont's Height to -MulDivInt(Round(ASize / 96 * 72), Round(AScaleFactor * 96), 72):
  /// ASize, pixels at 96 pixels per inch, in whole points at the scaled resolution. Nothing
  /// for nullptr.
  static void SetFontSize(TFont* AFont, float ASize, float AScaleFactor);
  /// Fills FontList with the installed font families, each once, sorted without regard to
  /// case.
  static void GetFonts(TStringList& FontList);
  /// The mouse position the screen model holds (Screen->CursorPos).
  static TPointF GetMousePos();

  /// The first form among AComponent's owners (not AComponent itself); nullptr when none.
  static TForm* GetOwnerForm(const TComponent* AComponent);
  /// The topmost form containing AControl (GetParentForm of platform/ui/Forms.h).
  static TForm* GetParentForm(const TControl* AControl);
};

/// A screenshot of any control.
class TCloudControlHelper {
 public:
  TCloudControlHelper() = delete;
  /// A picture of AControl's size (24 bits, transparent in the control's colour). A windowed
  /// control whose window exists paints itself into it over its colour; for any other
  /// control the picture stays as made (unfilled).
  static std::unique_ptr<TCloudBitmap> MakeScreenshot(TControl& AControl);
};

/// Upper and lower 16 bits of a 32-bit value.
constexpr std::uint16_t Hiword(std::uint32_t a) noexcept {
  return static_cast<std::uint16_t>(a >> 16);
}
constexpr std::uint16_t LoWord(std::uint32_t a) noexcept {
  return static_cast<std::uint16_t>(a & 0xFFFF);
}

/// Version text of a component: the four numbers joined by "." ("2.5.1.0").
class TCloudComponentHelper {
 public:
  TCloudComponentHelper() = delete;
  static std::string GetVersionNumber(std::int8_t AMaj, std::int8_t AMin, std::int8_t ARel,
                                      std::int8_t ABld);
};

}  // namespace nephora
