// Markup routines of TCloudUtils: the entity table, escaping text for HTML and back,
// stripping tags.

#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/CloudUtils.h"
#include "persistence/CloudUtils_p.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace internal {

namespace {

// Rows 1 to 4 lack their "&"; rows 60 and 90 their ";". Row 5 pairs the ordinary blank.
constexpr TMarkupEntity kMarkupEntities[] = {
    {"amp;", "&"},          {"lt;", "<"},           {"gt;", ">"},           {"quot;", "\""},
    {"&nbsp;", " "},        {"&eacute;", "\u00E9"}, {"&egrave;", "\u00E8"}, {"&euml;", "\u00EB"},
    {"&ecirc;", "\u00EA"},  {"&oacute;", "\u00F3"}, {"&ograve;", "\u00F2"}, {"&ouml;", "\u00F6"},
    {"&ocirc;", "\u00F4"},  {"&iacute;", "\u00ED"}, {"&igrave;", "\u00EC"}, {"&iuml;", "\u00EF"},
    {"&icirc;", "\u00EE"},  {"&uacute;", "\u00FA"}, {"&ugrave;", "\u00F9"}, {"&uuml;", "\u00FC"},
    {"&ucirc;", "\u00FB"},  {"&aacute;", "\u00E1"}, {"&agrave;", "\u00E0"}, {"&auml;", "\u00E4"},
    {"&acirc;", "\u00E2"},  {"&Eacute;", "\u00C9"}, {"&Egrave;", "\u00C8"}, {"&Euml;", "\u00CB"},
    {"&Ecirc;", "\u00CA"},  {"&Oacute;", "\u00D3"}, {"&Ograve;", "\u00D2"}, {"&Ouml;", "\u00D6"},
    {"&Ocirc;", "\u00D4"},  {"&Iacute;", "\u00CD"}, {"&Igrave;", "\u00CC"}, {"&Iuml;", "\u00CF"},
    {"&Icirc;", "\u00CE"},  {"&Uacute;", "\u00DA"}, {"&Ugrave;", "\u00D9"}, {"&Uuml;", "\u00DC"},
    {"&Ucirc;", "\u00DB"},  {"&Aacute;", "\u00C1"}, {"&Agrave;", "\u00C0"}, {"&Auml;", "\u00C4"},
    {"&Acirc;", "\u00C2"},  {"&ccedil;", "\u00E7"}, {"&Ccedil;", "\u00C7"}, {"&oslash;", "\u00F8"},
    {"&Oslash;", "\u00D8"}, {"&aring;", "\u00E5"},  {"&Aring;", "\u00C5"},  {"&copy;", "\u00A9"},
    {"&reg;", "\u00AE"},    {"&euro;", "\u20AC"},   {"&laquo;", "\u00AB"},  {"&raquo;", "\u00BB"},
    {"&atilde;", "\u00E3"}, {"&Atilde;", "\u00C3"}, {"&otilde;", "\u00F5"}, {"&Otilde", "\u00D5"},
    {"&trade;", "\u2122"},  {"&sect;", "\u00A7"},   {"&para;", "\u00B6"},   {"&szlig;", "\u00DF"},
    {"&pound;", "\u00A3"},  {"&#36;", "$"},         {"&sect;", "\u00A7"},   {"&permil;", "\u2030"},
    {"&para;", "\u00B6"},   {"&#39;", "'"},         {"&yen;", "\u00A5"},    {"&curren;", "\u00A4"},
    {"&cent;", "\u00A2"},   {"&plusmn;", "\u00B1"}, {"&iexcl;", "\u00A1"},  {"&deg;", "\u00B0"},
    {"&#x00FD;", "\u00FD"}, {"&#221;", "\u00DD"},   {"&frac14;", "\u00BC"}, {"&frac12;", "\u00BD"},
    {"&frac34;", "\u00BE"}, {"&AElig;", "\u00C6"},  {"&aelig;", "\u00E6"},  {"&Ntilde;", "\u00D1"},
    {"&ntilde;", "\u00F1"}, {"&ETH;", "\u00D0"},    {"&acute;", "\u00B4"},  {"&micro;", "\u00B5"},
    {"&para;", "\u00B6"},   {"&middot", "\u00B7"},  {"&sup2;", "\u00B2"},   {"&sup3;", "\u00B3"},
};
// The count is pinned so that kFirstSpecialRow and the 1-based range GetSpecialChar accepts, 1 to
// 92, keep pointing at the same rows when the table is edited.
static_assert(std::size(kMarkupEntities) == 92);

// Rows 4 to 92 (from 1): those the special-character passes apply.
constexpr std::size_t kFirstSpecialRow = 3;

}  // namespace

std::span<const TMarkupEntity> MarkupEntities() noexcept {
  // A span over the static table lets FixMarkup, UnFixMarkup, GetMarkupIndex and GetSpecialChar
  // share its rows without copying them.
  return kMarkupEntities;
}

}  // namespace internal

namespace {

// Every occurrence, in one left-to-right pass: a replacement is never searched again.
std::string ReplaceEvery(std::string_view s, std::string_view from, std::string_view to) {
  return StringReplace(s, from, to, rfReplaceAll);
}

}  // namespace

std::string TCloudUtils::FixMarkup(std::string_view su, bool SpecialChars) {
  // The ampersand goes first so that the "&" of every entity inserted afterwards survives; the
  // detour through "*amp;" turns each "&" into "&amp;", e.g. "a&b" becomes "a*amp;b" and then
  // "a&amp;b".
  std::string r = ReplaceEvery(SanitizeUTF8(su), "&", "*amp;");
  r = ReplaceEvery(r, "*amp;", "&amp;");
  r = ReplaceEvery(r, "\"", "&quot;");
  r = ReplaceEvery(r, "<", "&lt;");
  r = ReplaceEvery(r, ">", "&gt;");
  if (!SpecialChars) return r;
  const auto table = internal::MarkupEntities();
  // The table pass starts at the quote row, which finds no quote left after the step above; row 5
  // then turns every ordinary blank into "&nbsp;", and each later row swaps its character for its
  // entity.
  for (std::size_t row = internal::kFirstSpecialRow; row < table.size(); ++row)
    r = ReplaceEvery(r, table[row].Character, table[row].Entity);
  // What the table leaves above U+0100 becomes a decimal reference, one per code point.
  std::string out;
  out.reserve(r.size());
  for (std::size_t pos = 0; pos < r.size();) {
    const std::size_t start = pos;
    // DecodeUTF8Char moves pos past one code point, and code points not above 256 are copied as
    // their original bytes from start to pos; U+03A9 (937), for instance, becomes "&#937;".
    const char32_t c = DecodeUTF8Char(r, pos);
    if (c > 256)
      out += "&#" + IntToStr(static_cast<std::uint32_t>(c)) + ';';
    else
      out.append(r, start, pos - start);
  }
  return out;
}

std::string TCloudUtils::UnFixMarkup(std::string_view su, bool SpecialChars,
                                     bool SpecialCharsOnly) {
  std::string r = SanitizeUTF8(su);
  if (!SpecialCharsOnly) {
    // Less-than and greater-than are restored before "&amp;", so "&amp;lt;" ends as the text
    // "&lt;" rather than "<".
    r = ReplaceEvery(r, "&lt;", "<");
    r = ReplaceEvery(r, "&gt;", ">");
    r = ReplaceEvery(r, "&amp;", "&");
    r = ReplaceEvery(r, "&quot;", "\"");
  }
  if (SpecialChars) {
    // This pass also starts at the quote row, so it turns "&nbsp;" back into a blank; the first
    // three rows are handled only by the block above, which SpecialCharsOnly skips.
    const auto table = internal::MarkupEntities();
    for (std::size_t row = internal::kFirstSpecialRow; row < table.size(); ++row)
      r = ReplaceEvery(r, table[row].Entity, table[row].Character);
  }
  return r;
}

int TCloudUtils::GetMarkupIndex(std::string_view Markup) {
  // The entity texts of all 92 rows are copied once, on the first call, into the list
  // IndexOfTextInArray searches; a function-local static is initialized only once, even with
  // concurrent callers.
  static const std::vector<std::string> entities = [] {
    std::vector<std::string> texts;
    for (const auto& row : internal::MarkupEntities()) texts.emplace_back(row.Entity);
    return texts;
  }();
  return IndexOfTextInArray(Markup, entities);
}

std::string TCloudUtils::GetSpecialChar(int Value) {
  const auto table = internal::MarkupEntities();
  // Value is 1-based: 1 yields "&" from the first row and 92 the last, while zero, negatives and
  // anything past 92 give the empty string.
  if (Value < 1 || Value > static_cast<int>(table.size())) return std::string();
  return std::string(table[static_cast<std::size_t>(Value) - 1].Character);
}

std::string TCloudUtils::HTMLStrip(std::string_view AHTML) {
  // Line breaks and rules become CRLF before the tag pass below, which would otherwise drop them
  // without a trace; the ignore-case flag also catches the lower-case forms.
  std::string text = StringReplace(AHTML, "<BR>", "\r\n", rfReplaceAll | rfIgnoreCase);
  text = StringReplace(text, "<HR>", "\r\n", rfReplaceAll | rfIgnoreCase);
  std::string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    // Text up to each "<" is kept and everything through the next ">" is dropped, e.g. "a<b>c<d"
    // gives "ac<d", where the unclosed "<d" comes from the append after the loop.
    const std::size_t open = text.find('<', pos);
    if (open == std::string::npos) break;
    result.append(text, pos, open - pos);
    const std::size_t close = text.find('>', open + 1);
    if (close == std::string::npos) {
      pos = open;  // no ">" after it: the rest stays as it is
      break;
    }
    pos = close + 1;
  }
  result.append(text, pos, std::string::npos);
  return result;
}

bool TCloudUtils::IsHTML(std::string_view AValue) {
  // A closing or self-closing tag marker counts, as does "<BR>", so text whose only tag is an
  // opening tag such as "<p>" is not taken for HTML.
  return ContainsStr(AValue, "</") || ContainsStr(AValue, "/>") || ContainsText(AValue, "<BR>");
}

bool TCloudUtils::IsHTMLUnicode(std::string_view AValue) {
  // The same three substring tests as IsHTML decide the result.
  return IsHTML(AValue);
}

}  // namespace nephora
