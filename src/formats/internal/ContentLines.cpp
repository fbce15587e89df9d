/*
 * Implements the content-line layer shared by the calendar and vCard readers and writers.
 * SplitContentLine cuts a line into views of group, name, parameter text and value;
 * ParseContentLine copies those pieces and splits the parameters with ParseParams.
 * IsQuotedPrintableLine and TLogicalLines::Next both rely on that cut to decide whether a trailing
 * "=" is a soft break. TLogicalLines keeps one physical line of lookahead in FPending and joins
 * folded lines in FJoined, so each line it hands out stays valid only until the next call. The
 * decoding helpers serve reading, and the escaping, encoding and folding helpers serve writing.
 */
#include "formats/internal/ContentLines.h"

#include <iconv.h>

#include <cerrno>
#include <utility>

#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"

namespace nephora::internal {

namespace {

// C0 controls and DEL only; bytes from 0x80 up are not controls, so UTF-8 passes through
// unchanged.
bool IsControl(unsigned char c) noexcept {
  return c < 0x20 || c == 0x7F;
}

// "=" is always encoded here, because a literal "=" would read back as the start of an escape.
bool MustEncode(unsigned char c, std::string_view alsoEncode) noexcept {
  return c == '=' || IsControl(c) ||
         alsoEncode.find(static_cast<char>(c)) != std::string_view::npos;
}

// Splits the parameter section ";A=b;C="x;y":..." into parameters. Quotes protect ";" ":"
// and ","; they are removed from the values.
void ParseParams(std::string_view text, std::vector<TContentParam>& out) {
  // Separators are skipped before each piece, so ";;" yields no empty parameter.
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ';') {
      ++i;
      continue;
    }
    std::string piece;
    bool quoted = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        quoted = !quoted;
        piece += c;
      } else if (c == ';' && !quoted) {
        break;
      } else {
        piece += c;
      }
    }
    TContentParam p;
    const std::size_t eq = piece.find('=');
    std::string value;
    // Without "=", or with a quote before it, the whole piece is a bare word: empty Name, piece as
    // Value.
    if (eq == std::string::npos || (piece.find('"') != std::string::npos && piece.find('"') < eq)) {
      value = piece;
    } else {
      // Only the name is trimmed; blanks in the value are kept.
      p.Name = Trim(piece.substr(0, eq));
      value = piece.substr(eq + 1);
    }
    // Every quote is dropped, inner ones included: TYPE="a;b" gives Name TYPE and Value a;b.
    for (const char c : value)
      if (c != '"') p.Value += c;
    out.push_back(std::move(p));
  }
}

}  // namespace

// Linear scan, so when a name repeats the first occurrence wins.
const TContentParam* TContentLine::Param(std::string_view ParamName) const {
  for (const auto& p : Params)
    if (SameText(p.Name, ParamName)) return &p;
  return nullptr;
}

bool TContentLine::IsQuotedPrintable() const {
  for (const auto& p : Params) {
    // Both a bare word and ENCODING=... count; the value is trimmed and compared without case.
    if ((p.Name.empty() || SameText(p.Name, "ENCODING")) &&
        SameText(Trim(p.Value), "QUOTED-PRINTABLE"))
      return true;
  }
  return false;
}

std::string TContentLine::Charset() const {
  const TContentParam* p = Param("CHARSET");
  return p ? Trim(p->Value) : std::string();
}

// Example: item1.TEL;TYPE="a:b":123 gives nameEnd 9, Group item1, Name TEL, ParamText ;TYPE="a:b"
// and Value 123, because the quoted ":" is skipped.
bool SplitContentLine(std::string_view Line, TContentLineParts& Out) {
  // The name ends at the first ";" or ":"; the value starts at the first ":" outside quotes.
  std::size_t nameEnd = 0;
  while (nameEnd < Line.size() && Line[nameEnd] != ';' && Line[nameEnd] != ':') ++nameEnd;
  // A line with neither ";" nor ":" is not a content line.
  if (nameEnd == Line.size()) return false;
  std::size_t colon = nameEnd;
  bool quoted = false;
  for (; colon < Line.size(); ++colon) {
    if (Line[colon] == '"')
      quoted = !quoted;
    else if (Line[colon] == ':' && !quoted)
      break;
  }
  // An unbalanced quote runs to the end of the line, so the line is rejected.
  if (colon == Line.size()) return false;
  std::string_view name = Line.substr(0, nameEnd);
  while (!name.empty() && static_cast<unsigned char>(name.front()) <= 32) name.remove_prefix(1);
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32) name.remove_suffix(1);
  // The last dot splits, so a.b.TEL gives Group a.b and Name TEL.
  const std::size_t dot = name.rfind('.');
  Out.Group = dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  if (name.empty()) return false;
  Out.Name = name;
  Out.ParamText = Line.substr(nameEnd, colon - nameEnd);
  Out.Value = Line.substr(colon + 1);
  return true;
}

bool ParseContentLine(std::string_view Line, TContentLine& Out) {
  Out = TContentLine();
  TContentLineParts parts;
  if (!SplitContentLine(Line, parts)) return false;
  Out.Group = std::string(parts.Group);
  Out.Name = std::string(parts.Name);
  Out.ParamText = std::string(parts.ParamText);
  ParseParams(Out.ParamText, Out.Params);
  Out.Value = std::string(parts.Value);
  return true;
}

bool IsQuotedPrintableLine(std::string_view Line) {
  TContentLineParts parts;
  if (!SplitContentLine(Line, parts) || parts.ParamText.empty()) return false;
  // Without quotes (which the parameters lose) the word must stand in the parameters as
  // written: most lines need no parse.
  static constexpr std::string_view kWord = "QUOTED-PRINTABLE";
  const std::string_view params = parts.ParamText;
  if (params.find('"') == std::string_view::npos) {
    bool found = false;
    // This case-insensitive substring scan is only a filter; the full parse below decides.
    for (std::size_t i = 0; !found && i + kWord.size() <= params.size(); ++i)
      found = SameText(params.substr(i, kWord.size()), kWord);
    if (!found) return false;
  }
  TContentLine parsed;
  return ParseContentLine(Line, parsed) && parsed.IsQuotedPrintable();
}

std::string_view StreamBytes(TStream& Stream, std::string& Buffer) {
  // The memory streams here only add checks to writing: their bytes are read as they stand.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream)) {
    const std::int64_t size = memory->Size(), position = memory->Position();
    // The stream is moved to its end first, so even an empty result leaves it there.
    memory->SetPosition(size);
    if (position < 0 || position >= size) return {};
    return std::string_view(memory->Memory() + position, static_cast<std::size_t>(size - position));
  }
  Buffer = ReadAll(Stream);
  return Buffer;
}

bool TLogicalLines::NextPhysical(std::string_view& Line) noexcept {
  if (FHasPending) {
    FHasPending = false;
    Line = FPending;
    return true;
  }
  if (FPhysical) {
    if (FPos >= FPhysical->size()) return false;
    Line = (*FPhysical)[FPos++];
    return true;
  }
  const std::size_t n = FText.size();
  if (FPos >= n) return false;
  std::size_t end = FPos;
  while (end < n && FText[end] != '\r' && FText[end] != '\n') ++end;
  Line = FText.substr(FPos, end - FPos);
  // CR LF counts as one break and a lone CR or LF as one; a last line without a break is still
  // returned.
  if (end < n) end += FText[end] == '\r' && end + 1 < n && FText[end + 1] == '\n' ? 2 : 1;
  FPos = end;
  return true;
}

bool TLogicalLines::Next(std::string_view& Line) {
  std::string_view current;
  do {
    if (!NextPhysical(current)) return false;
  } while (current.empty());
  bool joined = false;
  // After the first join, current already views FJoined, so resize keeps head (dropping a
  // soft-break "=") before appending tail.
  const auto join = [&](std::string_view head, std::string_view tail) {
    if (!joined)
      FJoined.assign(head);
    else
      FJoined.resize(head.size());
    FJoined.append(tail);
    joined = true;
    current = FJoined;
  };
  // Whether the line declares quoted-printable: -1 while its parameters are not complete
  // yet. Kept so that a long value is not parsed again at every soft break.
  int quotedPrintable = -1;
  for (;;) {
    bool softBreak = false;
    if (!current.empty() && current.back() == '=') {
      // The split fails until the value's ":" has been read, so the check stays pending and is
      // retried at the next "=".
      if (quotedPrintable < 0) {
        TContentLineParts parts;
        if (SplitContentLine(current, parts)) {
          TContentLine parsed;
          ParseParams(parts.ParamText, parsed.Params);
          quotedPrintable = parsed.IsQuotedPrintable() ? 1 : 0;
        }
      }
      softBreak = quotedPrintable == 1;
    }
    std::string_view next;
    if (!NextPhysical(next)) {
      // A soft line break with no line after it continues nothing: its "=" is taken as
      // written ("=3D"), so that the line reads the same once written with a line after it.
      if (softBreak) join(current.substr(0, current.size() - 1), "=3D");
      break;
    }
    if (softBreak) {
      join(current.substr(0, current.size() - 1), next);
      continue;
    }
    // An empty physical line inside a logical line is skipped without ending that line.
    if (next.empty()) continue;
    if (next[0] == ' ' || next[0] == '\t') {
      join(current, next.substr(1));
      continue;
    }
    // The start of the next logical line: kept for the next call.
    FPending = next;
    FHasPending = true;
    break;
  }
  Line = current;
  return true;
}

// The physical count bounds the logical count, so one reserve suffices.
std::vector<std::string> UnfoldLines(const std::vector<std::string>& Physical) {
  std::vector<std::string> logical;
  logical.reserve(Physical.size());
  TLogicalLines lines(Physical);
  for (std::string_view line; lines.Next(line);) logical.emplace_back(line);
  return logical;
}

// Example: a=3Db gives a=b; =G1 and an "=" with fewer than two following characters stay as
// written.
std::string DecodeQuotedPrintable(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '=' && i + 2 < Text.size() && HexDigitValue(Text[i + 1]) >= 0 &&
        HexDigitValue(Text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(Text[i + 1]) * 16 + HexDigitValue(Text[i + 2]));
      i += 2;
    } else {
      out += Text[i];
    }
  }
  return out;
}

// Unlike EncodeQuotedPrintable, "=" alone does not trigger encoding.
bool NeedsQuotedPrintable(std::string_view Text, std::string_view AlsoEncode) {
  for (const char c : Text)
    if (IsControl(static_cast<unsigned char>(c)) || AlsoEncode.find(c) != std::string_view::npos)
      return true;
  return false;
}

std::string EncodeQuotedPrintable(std::string_view Text, std::string_view AlsoEncode) {
  std::string out;
  out.reserve(Text.size());
  for (const char ch : Text) {
    const auto c = static_cast<unsigned char>(ch);
    if (MustEncode(c, AlsoEncode)) {
      AppendHexEscape(out, '=', c);
    } else {
      out += ch;
    }
  }
  return out;
}

// The name is trimmed and uppercased before matching and before it reaches iconv_open.
std::string CharsetToUTF8(std::string_view Bytes, std::string_view Charset) {
  const std::string cs = UpperCase(Trim(Charset));
  bool plain = cs.empty() || cs == "UTF-8" || cs == "UTF8" || cs == "US-ASCII" || cs == "ASCII";
  // Only names made of these characters reach iconv; others are read as UTF-8.
  for (const char c : cs)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' ||
          c == '.'))
      plain = true;
  // Overlong names, like plain ones, skip iconv and are only sanitized as UTF-8.
  if (plain || cs.size() > 40) return SanitizeUTF8(Bytes);
  iconv_t cd = iconv_open("UTF-8", cs.c_str());
  // A charset iconv cannot open is treated as UTF-8.
  if (cd == reinterpret_cast<iconv_t>(-1)) return SanitizeUTF8(Bytes);
  std::string out;
  std::string in(Bytes);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (rc == static_cast<std::size_t>(-1)) {
      // E2BIG only means the 256-byte buffer is full; it was appended above, so the loop drains
      // the rest.
      if (errno == E2BIG) continue;
      // An invalid or incomplete sequence: one replacement character, then go on after it.
      AppendUTF8(out, ReplacementChar);
      ++inPtr;
      --inLeft;
      // Resets the shift state so the bytes after the skipped one convert from a clean state.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  // iconv output is sanitized as well, so the result is always run through SanitizeUTF8.
  return SanitizeUTF8(out);
}

std::string EscapeText(std::string_view Text, std::string_view Keep) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    // Keep is tested first, so a kept CR or LF is left raw and not turned into "\n".
    if (Keep.find(c) != std::string_view::npos) {
      out += c;
      continue;
    }
    switch (c) {
      case '\\':
      case ';':
      case ',':
        out += '\\';
        out += c;
        break;
      case '\r':
        // CR LF becomes a single "\n", not two.
        if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        out += "\\n";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string UnescapeText(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    // A lone backslash at the very end is kept as written.
    if (c != '\\' || i + 1 == Text.size()) {
      out += c;
      continue;
    }
    const char next = Text[++i];
    switch (next) {
      case 'n':
      case 'N':
        // "\n" decodes to CR LF, so "a" LF "b" escaped and then unescaped comes back with CR LF.
        out += "\r\n";
        break;
      case '\\':
      case ';':
      case ',':
      case ':':
        out += next;
        break;
      default:
        out += '\\';
        out += next;
    }
  }
  return out;
}

std::vector<std::string> SplitUnescaped(std::string_view Text, std::string_view Separators) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    // Escape pairs are copied whole: a\,b,c cut at "," gives a\,b and c.
    if (c == '\\' && i + 1 < Text.size()) {
      pieces.back() += c;
      pieces.back() += Text[++i];
    } else if (Separators.find(c) != std::string_view::npos) {
      // A trailing separator leaves an empty last piece.
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

void AppendFolded(std::string& Out, std::string_view Line, std::string_view LineEnd,
                  std::size_t Limit) {
  // A floor of 8 octets keeps continuation pieces able to make progress.
  if (Limit < 8) Limit = 8;
  bool first = true;
  do {
    // Continuation pieces lose one octet to their leading blank: 160 ASCII bytes at Limit 75 give
    // pieces of 75, 74 and 11.
    const std::size_t room = first ? Limit : Limit - 1;
    std::size_t cut = Line.size();
    if (cut > room) {
      cut = room;
      // Back up to the first byte of a UTF-8 sequence.
      while (cut > 0 && (static_cast<unsigned char>(Line[cut]) & 0xC0) == 0x80) --cut;
      // When only continuation bytes precede the cut, the line is cut at room regardless.
      if (cut == 0) cut = room;
    }
    if (!first) Out += ' ';
    Out.append(Line.substr(0, cut)).append(LineEnd);
    Line.remove_prefix(cut);
    first = false;
  } while (!Line.empty());
}

std::string WithoutSoftBreak(std::string_view Line) {
  std::string out(Line);
  if (!out.empty() && out.back() == '=') out.replace(out.size() - 1, 1, "=3D");
  return out;
}

}  // namespace nephora::internal
