#pragma once
// Content lines of the vCalendar/iCalendar and vCard text formats: unfolding, splitting a
// line into group, name, parameters and value, quoted-printable and charsets, TEXT escaping,
// and folding on output. Private to the format modules.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nephora {
class TStream;
}  // namespace nephora

namespace nephora::internal {

/// The bytes of Stream from its position to its end, the stream left at its end: a view
/// into a memory stream's own bytes (valid while the stream is not changed), else the bytes
/// read into Buffer. A file is read whole only once this way, and a text in memory not at all.
std::string_view StreamBytes(TStream& Stream, std::string& Buffer);

/// One parameter. "NAME=value" gives both (the value without its quotes; a list of values
/// stays one text); a bare word, as vCard 2.1 and vCalendar 1.0 allow ("QUOTED-PRINTABLE",
/// "HOME"), gives an empty Name and the word as Value.
struct TContentParam {
  std::string Name;
  std::string Value;
};

/// A parsed content line: [group "."] name *(";" param) ":" value.
struct TContentLine {
  std::string Group;
  std::string Name;
  std::vector<TContentParam> Params;
  /// The parameter section as written, from the first ";" up to the value's ":" (or empty).
  std::string ParamText;
  /// Everything after the first ":" outside quotes, unchanged.
  std::string Value;

  /// The first parameter of that name (ASCII case-insensitive); nullptr when absent.
  const TContentParam* Param(std::string_view ParamName) const;
  /// ENCODING=QUOTED-PRINTABLE, or the bare word QUOTED-PRINTABLE.
  bool IsQuotedPrintable() const;
  /// The CHARSET parameter's value, empty when there is none.
  std::string Charset() const;
};

/// The pieces of a content line as views into it (parameters not split).
struct TContentLineParts {
  std::string_view Group;
  std::string_view Name;
  std::string_view ParamText;
  std::string_view Value;
};

/// Parses one unfolded line; false when it has no ":" outside quotes or no name.
bool ParseContentLine(std::string_view Line, TContentLine& Out);
/// The same cut without copies: what ParseContentLine would put in Group, Name, ParamText
/// and Value; false exactly when it would fail.
bool SplitContentLine(std::string_view Line, TContentLineParts& Out);

/// True when the parameter section of the (unfolded) line declares quoted-printable.
bool IsQuotedPrintableLine(std::string_view Line);

/// Walks the logical lines of a text one at a time: lines end with CR LF, CR or LF; a line
/// that starts with a blank or a tab continues the previous one (the line end and that one
/// character are removed); a line whose parameters declare quoted-printable and that ends
/// with "=" (a soft line break) continues on the next physical line whatever it starts with
/// (a soft line break in the last line continues nothing: its "=" becomes "=3D"). Empty
/// lines are dropped. A line that is not folded is a view into the text, so a reader makes
/// no copy of the lines it only looks at; a folded one is joined in a buffer of the walker.
class TLogicalLines {
 public:
  /// The text must outlive the walker.
  explicit TLogicalLines(std::string_view Text) noexcept : FText(Text) {}
  /// Physical lines given one by one (none holds a line end); they must outlive the walker.
  explicit TLogicalLines(const std::vector<std::string>& Physical) noexcept
      : FPhysical(&Physical) {}

  /// The next logical line, valid until the next call; false at the end.
  bool Next(std::string_view& Line);

 private:
  bool NextPhysical(std::string_view& Line) noexcept;

  std::string_view FText;
  const std::vector<std::string>* FPhysical = nullptr;
  std::size_t FPos = 0;       // the next physical line: an offset in FText or an index
  std::string_view FPending;  // a physical line taken and not used yet
  bool FHasPending = false;
  std::string FJoined;
};

/// The logical lines of physical lines, as TLogicalLines walks them.
std::vector<std::string> UnfoldLines(const std::vector<std::string>& Physical);

/// Decodes "=XX" escapes (hex digits in either case) to bytes; any other "=" stays.
std::string DecodeQuotedPrintable(std::string_view Text);
/// True when Text holds a control character or a character of AlsoEncode: a value that must
/// be written quoted-printable ("=" alone needs no encoding while the value is written plain).
bool NeedsQuotedPrintable(std::string_view Text, std::string_view AlsoEncode = {});
/// Quoted-printable without soft line breaks: "=", control characters (below 32 and 127)
/// and the characters of AlsoEncode become "=XX"; other bytes, UTF-8 included, stay.
std::string EncodeQuotedPrintable(std::string_view Text, std::string_view AlsoEncode = {});

/// UTF-8 text of bytes written in Charset (UTF-8 when empty or unknown); bytes that are
/// invalid in that charset become U+FFFD.
std::string CharsetToUTF8(std::string_view Bytes, std::string_view Charset);

/// TEXT escaping of RFC 5545 and RFC 6350: "\" ";" "," get a backslash, and every line
/// break (CR LF, CR or LF) becomes "\n". The result holds no CR or LF. Characters of Keep
/// are left as they stand (";" in a structured value whose parts the text keeps, or CR and
/// LF where quoted-printable encodes them afterwards).
std::string EscapeText(std::string_view Text, std::string_view Keep = {});
/// Reverses EscapeText: "\\" "\;" "\," "\:" and "\n" or "\N" (to CR LF); a backslash before
/// any other character stays with it.
std::string UnescapeText(std::string_view Text);
/// Cuts Text at each separator (any character of Separators) that is not escaped by a
/// backslash; the pieces keep their escapes. An empty text gives one empty piece.
std::vector<std::string> SplitUnescaped(std::string_view Text, std::string_view Separators);

/// Appends the line to Out folded into physical lines of at most Limit octets, each followed
/// by LineEnd: every piece after the first starts with one blank. A UTF-8 sequence is never
/// split.
void AppendFolded(std::string& Out, std::string_view Line, std::string_view LineEnd,
                  std::size_t Limit = 75);
/// A line whose value is quoted-printable, to be written on one physical line: a last "="
/// becomes "=3D", so that it cannot read back as a soft line break.
std::string WithoutSoftBreak(std::string_view Line);

}  // namespace nephora::internal
