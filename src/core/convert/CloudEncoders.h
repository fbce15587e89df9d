#pragma once
// Text, URL and base64 encoders of the service core, and the small string and number helpers
// every service calls. All are free functions of their arguments (GetFileSize asks the file
// system). Text is UTF-8; "8-bit" arguments and results are std::string holding bytes.
// None of them throws on bad input, except Split without a list.

#include <cstdint>
#include <string>
#include <string_view>

namespace nephora {

class TStrings;

/// Percent-encodes the UTF-8 bytes: A-Z, a-z, 0-9, "-", "." and "_" stay, every other byte
/// becomes "%" and two upper-case hex digits ("~" gives "%7E").
std::string URLEncode(std::string_view Url);
/// Same result as URLEncode.
std::string URLEncodeRFC3986(std::string_view Url);
/// Same result as URLEncode.
std::string URLEncodeRFC2822(std::string_view Url);
/// As URLEncode, keeping "/" as well.
std::string URLEncodeSlash(std::string_view Url);
/// Percent-encodes UTF-16 code units: the URLEncode set and "~" stay, every other unit becomes
/// "%" and its code in upper-case hex with at least two digits ("é" gives "%E9", "€" "%20AC").
std::string URLEncodeTilde(std::string_view Url);
/// Form-encodes bytes up to the first zero byte: letters, digits and "!$'()*-._@" stay, a
/// blank becomes "+", every other byte "%" and two upper-case hex digits.
std::string HTTPEncode(std::string_view AStr);
/// Decodes percent escapes (hex digits in either case); "+" stays "+". A malformed escape is
/// dropped with the two characters after "%"; a decoded zero byte ends the result. Invalid
/// UTF-8 in the result becomes U+FFFD.
std::string URLDecode(std::string_view Url);
/// Writes every character from 161 up as a decimal reference "&#N;" (one per code point).
std::string HTMLEncode(std::string_view Text);
/// Turns "<BR>" and "<HR>" (any case) into CR LF, then removes every "<...>" tag; a "<" with
/// no ">" after it is kept with the rest of the text.
std::string HTMLStrip(std::string_view s);
/// Turns base64 text into its URL-safe form without padding ("+" to "-", "/" to "_", no "=").
std::string FormatRFC2822(std::string_view AStr);
/// The UTF-8 bytes of the text, the form request bodies are sent in (text is UTF-8 already).
std::string QuarnUTF8Encode(std::string_view Text);

/// Decimal or hexadecimal ("$", "0x", "x") 32-bit integer; 0 when not an integer or out of
/// range.
std::int32_t StrToIntT(std::string_view Text);
/// Skips leading blanks and reads decimal digits up to the first other character; the value
/// read so far is the result (0 without a leading digit). Stops before the value overflows.
std::uint64_t StrToInt64T(std::string_view Text);

/// Appends "/" unless the text is empty or already ends with one.
std::string AddSlash(std::string_view Text);
/// Appends "\" unless the text is empty or already ends with one.
std::string AddBackSlash(std::string_view Text);
/// Removes one "/" at the start, when present.
std::string RemoveLeadingSlash(std::string_view Text);
/// Removes one "/" at the end, when present.
std::string RemoveTrailingSlash(std::string_view Text);

/// Host part of a URL, with ":" and the port when written: scheme "://", a credentials part
/// ending in "@" before the first "/", and everything from the first "/" are dropped.
std::string ExtractServer(std::string_view Url);
/// Path part of a URL from its first "/" after the host, query included; empty when the URL
/// has no "/" after the host.
std::string RemoveServer(std::string_view Url);
/// Decimal port after the first ":" of a server part ("host:8080" gives 8080); 0 when there is
/// no ":" or the rest is not a number.
std::int32_t ExtractPortNumber(std::string_view Url);
/// The text before the first ":", or the whole text.
std::string RemovePortNumber(std::string_view Url);
/// Every blank becomes "%20".
std::string SpaceEncode(std::string_view Url);
/// The text escaped as JSON string content, without the quotes: '"' and '\' get a backslash,
/// control characters below 32 become \b \f \n \r \t or \u00XX. Invalid UTF-8 becomes U+FFFD.
std::string ToUTF8Escaped(std::string_view s);
/// Text as XML character data in CDATA sections: "<![CDATA[", the text, "]]>". A "]]>"
/// inside the text is written as "]]]]><![CDATA[>", so that no text can end the section and
/// go on as markup; characters XML 1.0 does not allow (control characters other than tab, LF
/// and CR, U+FFFE, U+FFFF) are dropped and invalid UTF-8 becomes U+FFFD. A parser reads back
/// the text less the dropped characters (with its usual CR LF to LF line-end handling).
std::string XMLCData(std::string_view Text);
/// Text as XML element content written as text: characters XML 1.0 does not allow are
/// dropped as XMLCData drops them, invalid UTF-8 becomes U+FFFD, and "&", "<", ">" and CR
/// are escaped (XmlEscapeText). A parser reads back the text less the dropped characters.
std::string XMLText(std::string_view Text);
/// Standard base64 (with "=" padding, no line breaks) of the bytes (UTF-8 bytes for text).
std::string Base64Encode(std::string_view Bytes);
/// Decodes standard base64 and reads the bytes as UTF-8 text (invalid sequences give U+FFFD).
std::string Base64Decode(std::string_view Text);

/// Clears List and fills it with the pieces of Text cut at Delimiter; empty pieces stay, so n
/// delimiters give n + 1 lines. Raises EAssertionFailed when List is null.
void Split(char Delimiter, std::string_view Text, TStrings* List);
/// 0-based position of the first SubStr in S, -1 when absent; also stored into Pos.
int VarPos(std::string_view SubStr, std::string_view S, int& Pos);
/// Standard base64 of the bytes, "=" padded.
std::string Encode64(std::string_view Bytes);
/// Decodes standard base64 bytes up to the first character outside the alphabet ("=", a line
/// break, ...); bits left over at the end are dropped.
std::string Decode64(std::string_view Text);
/// Size of the file in bytes (symbolic links followed); -1 when it does not exist.
std::int64_t GetFileSize(const std::string& FileName);
/// Word with Low as low byte and High as high byte.
std::uint16_t MakeWord(std::uint8_t Low, std::uint8_t High);
/// 32-bit value with Low as low word and High as high word.
std::uint32_t MakeLong(std::uint16_t Low, std::uint16_t High);
/// A version number packed as MakeLong(MakeWord(d, c), MakeWord(b, a)), written "a.b.c.d".
std::string VersionNrText(std::uint32_t Nr);

}  // namespace nephora
