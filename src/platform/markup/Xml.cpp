#include "platform/markup/Xml.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <pugixml.hpp>
#include <unordered_map>

#include "platform/objects/SysUtils.h"

namespace nephora {

namespace internal {

/// The parsed tree, shared by the document and every handle into it.
///
/// Removing nodes (SetText on an element with children) frees their records, which the
/// parser may then reuse for new nodes. When handles other than the caller's exist, each
/// removed subtree is first copied into Detached and every removed record is mapped to its
/// copy under a new Generation; a handle made before that generation follows the map, so it
/// reads the removed node as a detached one and never a freed or reused record.
struct XmlDocumentData : XmlTreeCount {
  pugi::xml_document Doc;
  pugi::xml_document Detached;
  std::uint64_t Generation = 1;
  struct TMove {
    std::uint64_t Generation;
    void* Copy;
  };
  std::unordered_map<const void*, std::vector<TMove>> Moved;
  bool HeldByDocument = false;
};

void FreeXmlTree(XmlTreeCount* Tree) noexcept {
  delete static_cast<XmlDocumentData*>(Tree);
}

XmlDocumentRef NewXmlTree() {
  return XmlDocumentRef(new XmlDocumentData);
}

}  // namespace internal

namespace {

using internal::XmlDocumentData;

pugi::xml_node Wrap(void* Node) noexcept {
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(Node));
}

std::string_view LocalPart(std::string_view Name) noexcept {
  const auto colon = Name.find(':');
  return colon == std::string_view::npos ? Name : Name.substr(colon + 1);
}

std::string_view PrefixPart(std::string_view Name) noexcept {
  const auto colon = Name.find(':');
  return colon == std::string_view::npos ? std::string_view() : Name.substr(0, colon);
}

// Next node of a pre-order walk of the subtree under Root; an empty node at the end.
pugi::xml_node NextInTree(pugi::xml_node Node, pugi::xml_node Root) noexcept {
  if (Node.first_child()) return Node.first_child();
  while (Node && Node != Root) {
    if (Node.next_sibling()) return Node.next_sibling();
    Node = Node.parent();
  }
  return pugi::xml_node();
}

bool IsXmlSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void AppendCharRef(std::string& Out, unsigned char c) {
  Out += "&#";
  Out += std::to_string(static_cast<unsigned>(c));
  Out += ';';
}

// Text content escaped for an element. A text of blanks only is written as character
// references, which a reader keeps (it drops only literal whitespace between elements).
void AppendEscapedText(std::string& Out, std::string_view Text) {
  bool blank = !Text.empty();
  for (char c : Text) blank = blank && IsXmlSpace(c);
  for (char c : Text) {
    const auto u = static_cast<unsigned char>(c);
    if (blank) {
      AppendCharRef(Out, u);
      continue;
    }
    switch (c) {
      case '&':
        Out += "&amp;";
        break;
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      case '\r':
        Out += "&#13;";
        break;
      default:
        // The setters and the loader keep other control characters out; should one get
        // in, it is written as U+FFFD like there, never as a reference XML 1.0 forbids.
        if (u < 0x20 && c != '\t' && c != '\n') {
          Out += "\xEF\xBF\xBD";
        } else {
          Out += c;
        }
    }
  }
}

// An attribute value between double quotes; tab, CR and LF as references, since a reader
// turns literal ones into blanks.
void AppendEscapedAttribute(std::string& Out, std::string_view Value) {
  for (char c : Value) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        Out += "&amp;";
        break;
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      case '"':
        Out += "&quot;";
        break;
      case '\t':
      case '\n':
      case '\r':
        AppendCharRef(Out, u);
        break;
      default:
        if (u < 0x20) {
          Out += "\xEF\xBF\xBD";
        } else {
          Out += c;
        }
    }
  }
}

void AppendCData(std::string& Out, std::string_view Value) {
  Out += "<![CDATA[";
  for (std::size_t pos = 0;;) {
    const auto end = Value.find("]]>", pos);
    if (end == std::string_view::npos) {
      Out += Value.substr(pos);
      break;
    }
    // "]]>" cannot stand inside a section: close it after "]]" and reopen before ">".
    Out += Value.substr(pos, end + 2 - pos);
    Out += "]]><![CDATA[";
    pos = end + 2;
  }
  Out += "]]>";
}

void AppendOpening(std::string& Out, pugi::xml_node Node) {
  switch (Node.type()) {
    case pugi::node_element:
      Out += '<';
      Out += Node.name();
      for (pugi::xml_attribute a : Node.attributes()) {
        Out += ' ';
        Out += a.name();
        Out += "=\"";
        AppendEscapedAttribute(Out, a.value());
        Out += '"';
      }
      Out += Node.first_child() ? ">" : "/>";
      break;
    case pugi::node_pcdata:
      AppendEscapedText(Out, Node.value());
      break;
    case pugi::node_cdata:
      AppendCData(Out, Node.value());
      break;
    case pugi::node_comment:
      Out += "<!--";
      Out += Node.value();
      Out += "-->";
      break;
    case pugi::node_pi:
      Out += "<?";
      Out += Node.name();
      if (*Node.value()) {
        Out += ' ';
        Out += Node.value();
      }
      Out += "?>";
      break;
    default:
      break;
  }
}

void AppendClosing(std::string& Out, pugi::xml_node Node) {
  if (Node.type() == pugi::node_element && Node.first_child()) {
    Out += "</";
    Out += Node.name();
    Out += '>';
  }
}

// Writes Root and its subtree without recursion, so that depth costs no stack.
void AppendNode(std::string& Out, pugi::xml_node Root) {
  pugi::xml_node node = Root;
  for (;;) {
    AppendOpening(Out, node);
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    // A leaf (closed by "/>" already): climb, closing each element whose last child is done.
    for (;;) {
      if (node == Root) return;
      if (node.next_sibling()) {
        node = node.next_sibling();
        break;
      }
      node = node.parent();
      AppendClosing(Out, node);
      if (node == Root) return;
    }
  }
}

std::string PositionText(std::string_view Text, std::ptrdiff_t Offset) {
  if (Offset < 0) Offset = 0;
  if (static_cast<std::size_t>(Offset) > Text.size())
    Offset = static_cast<std::ptrdiff_t>(Text.size());
  int line = 1, column = 1;
  for (std::ptrdiff_t i = 0; i < Offset; ++i) {
    if (Text[static_cast<std::size_t>(i)] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void RaiseNoNode() {
  throw EInvalidOperation("The XML node does not exist");
}

[[noreturn]] void RaiseParseError(std::string_view Text, std::size_t Offset, const char* What) {
  throw EXmlParseError(std::string("XML parse error: ") + What + " at " +
                       PositionText(Text, static_cast<std::ptrdiff_t>(Offset)));
}

// ---------------------------------------------------------------------------------------------
// Characters and names

bool IsXmlChar(char32_t c) noexcept {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStartChar(char32_t c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) noexcept {
  return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// An XML name that is also a qualified name: at most one colon, with a name on each side.
bool IsQualifiedName(std::string_view Name) noexcept {
  if (Name.empty() || !IsValidUTF8(Name)) return false;
  int colons = 0;
  bool start = true;
  for (std::size_t pos = 0; pos < Name.size();) {
    const char32_t c = DecodeUTF8Char(Name, pos);
    if (!(start ? IsNameStartChar(c) && c != ':' : IsNameChar(c))) return false;
    start = c == ':';
    if (start) ++colons;
  }
  return colons <= 1 && !start;
}

void CheckName(std::string_view Name, const char* What) {
  if (!IsQualifiedName(Name))
    throw EArgumentException(std::string("Not a valid XML ") + What + " name");
}

// Value as an XML 1.0 document can hold it: an invalid UTF-8 sequence and every character XML
// does not allow (control characters other than tab, LF and CR, NUL included; U+FFFE, U+FFFF)
// become U+FFFD.
std::string XmlChars(std::string_view Value) {
  std::string out;
  out.reserve(Value.size());
  for (std::size_t pos = 0; pos < Value.size();) {
    const auto u = static_cast<unsigned char>(Value[pos]);
    if (u >= 0x20 && u < 0x80) {
      out += Value[pos++];
      continue;
    }
    const std::size_t start = pos;
    const char32_t c = DecodeUTF8Char(Value, pos);
    if (c != ReplacementChar && IsXmlChar(c))
      out.append(Value.substr(start, pos - start));
    else
      AppendUTF8(out, ReplacementChar);  // also for an invalid sequence
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Checking a text in one pass before the parser reads it: UTF-8, the characters XML allows,
// character and entity references (only the five predefined entities exist without a DTD),
// comments without "--", and no DTD. The parser accepts all of these and would change them.

enum TScanMode : unsigned char { smText, smTag, smQuot, smApos, smComment, smCData, smPi, smCount };

using TStopTable = std::array<bool, 256>;

constexpr TStopTable StopTable(std::string_view Specials) {
  TStopTable t{};
  for (int b = 0; b < 0x20; ++b)
    t[static_cast<std::size_t>(b)] = b != '\t' && b != '\n' && b != '\r';
  for (int b = 0x80; b < 0x100; ++b) t[static_cast<std::size_t>(b)] = true;
  for (char c : Specials) t[static_cast<unsigned char>(c)] = true;
  return t;
}

// The bytes each mode stops at; everything else is skipped at once.
constexpr std::array<TStopTable, smCount> kStops = {
    StopTable("<&"), StopTable("\"'>"), StopTable("\"&"), StopTable("'&"),
    StopTable("-"),  StopTable("]"),    StopTable("?"),
};

class TXmlScanner {
 public:
  explicit TXmlScanner(std::string_view Text) : FText(Text) {}

  /// False when the text is not valid UTF-8 (nothing else is checked then); raises
  /// EXmlParseError for anything else it refuses.
  bool Scan() {
    const auto* p = reinterpret_cast<const unsigned char*>(FText.data());
    const std::size_t n = FText.size();
    TScanMode mode = smText;
    std::size_t i = 0;
    for (;;) {
      const TStopTable& stop = kStops[mode];
      std::size_t j = i;  // a local, so that the tight loop keeps it in a register
      while (j < n && !stop[p[j]]) ++j;
      if (j >= n) return true;
      i = j;
      const unsigned char c = p[i];
      if (c >= 0x80) {
        const std::size_t start = i;
        const char32_t cp = DecodeUTF8Char(FText, i);
        if (cp == ReplacementChar && FText.substr(start, i - start) != "\xEF\xBF\xBD") return false;
        if (!IsXmlChar(cp)) Fail(start, "a character that XML does not allow");
        continue;
      }
      if (c < 0x20) Fail(i, "a control character that XML does not allow");
      switch (mode) {
        case smText:
          if (c == '&') {
            i = Reference(i);
          } else if (i + 1 < n && p[i + 1] != '!' && p[i + 1] != '?') {
            mode = smTag;  // the common case: a start or end tag
            FAttributes.clear();
            ++i;
          } else if (At(i, "<!--")) {
            mode = smComment;
            i += 4;
          } else if (At(i, "<![CDATA[")) {
            mode = smCData;
            i += 9;
          } else if (At(i, "<?")) {
            mode = smPi;
            i += 2;
          } else if (At(i, "<!DOCTYPE")) {
            throw EXmlParseError("XML parse error: a DTD is not allowed");
          } else {
            mode = smTag;
            FAttributes.clear();
            ++i;
          }
          break;
        case smTag:
          if (c == '>') {
            mode = smText;
          } else {
            mode = c == '"' ? smQuot : smApos;
            CheckAttributeName(i);
          }
          ++i;
          break;
        case smQuot:
        case smApos:
          if (c == '&') {
            i = Reference(i);
          } else {
            mode = smTag;
            ++i;
          }
          break;
        case smComment:
          if (!At(i, "--")) {
            ++i;
          } else if (At(i, "-->")) {
            mode = smText;
            i += 3;
          } else {
            Fail(i, "\"--\" inside a comment");
          }
          break;
        case smCData:
        case smPi: {
          const std::string_view end = mode == smCData ? "]]>" : "?>";
          if (At(i, end)) {
            mode = smText;
            i += end.size();
          } else {
            ++i;
          }
          break;
        }
        case smCount:
          break;
      }
    }
  }

 private:
  bool At(std::size_t i, std::string_view What) const noexcept {
    if (FText.size() - i < What.size()) return false;
    for (std::size_t k = 0; k < What.size(); ++k)
      if (FText[i + k] != What[k]) return false;
    return true;
  }

  static bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  // Refuses a tag that gives an attribute twice (the parser keeps both). Quote is where the
  // value starts: its name is the word before the "=" in front of it. A malformed tag is
  // left to the parser.
  void CheckAttributeName(std::size_t Quote) {
    std::size_t end = Quote;
    while (end > 0 && IsBlank(FText[end - 1])) --end;
    if (end == 0 || FText[end - 1] != '=') return;
    --end;
    while (end > 0 && IsBlank(FText[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && !IsBlank(FText[start - 1]) && FText[start - 1] != '<' &&
           FText[start - 1] != '"' && FText[start - 1] != '\'')
      --start;
    const std::string_view name = FText.substr(start, end - start);
    if (std::find(FAttributes.begin(), FAttributes.end(), name) != FAttributes.end())
      Fail(start, "an attribute given twice");
    FAttributes.push_back(name);
  }

  static bool IsAsciiAlnum(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }

  [[noreturn]] void Fail(std::size_t Offset, const char* What) const {
    RaiseParseError(FText, Offset, What);
  }

  static int DigitValue(char c, bool Hex) noexcept {
    const int d = HexDigitValue(static_cast<unsigned char>(c));
    return Hex || d < 10 ? d : -1;
  }

  // Checks the reference at Amp ("&"); answers the position after its ";".
  std::size_t Reference(std::size_t Amp) const {
    std::size_t j = Amp + 1;
    if (j < FText.size() && FText[j] == '#') {
      const bool hex = j + 1 < FText.size() && FText[j + 1] == 'x';
      j += hex ? 2 : 1;
      const std::size_t first = j;
      std::uint32_t value = 0;
      for (int d; j < FText.size() && (d = DigitValue(FText[j], hex)) >= 0; ++j)
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d),
                                        0x110000);
      if (j == first || j >= FText.size() || FText[j] != ';')
        Fail(Amp, "a malformed character reference");
      if (!IsXmlChar(value)) Fail(Amp, "a reference to a character that XML does not allow");
      return j + 1;
    }
    while (j < FText.size() && (IsAsciiAlnum(FText[j]) || FText[j] == '_' || FText[j] == '-' ||
                                FText[j] == '.' || FText[j] == ':'))
      ++j;
    if (j >= FText.size() || FText[j] != ';' || j == Amp + 1)
      Fail(Amp, "an \"&\" that starts no reference");
    const std::string_view name = FText.substr(Amp + 1, j - Amp - 1);
    if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos")
      Fail(Amp, "a reference to an undeclared entity");
    return j + 1;
  }

  std::string_view FText;
  std::vector<std::string_view> FAttributes;  // names given so far in the current tag
};

// ---------------------------------------------------------------------------------------------
// Encodings of LoadFromBytes

struct TEncoding {
  std::string Name;  // as iconv knows it; "" for UTF-8
  std::size_t Bom = 0;
  std::size_t Unit = 1;  // bytes skipped after an invalid sequence
};

bool StartsWithNoCase(std::string_view s, std::string_view prefix) noexcept {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// The encoding named by the XML declaration of 8-bit text, or "".
std::string DeclaredEncoding(std::string_view Bytes) {
  if (Bytes.size() < 6 || Bytes.substr(0, 5) != "<?xml" || !IsXmlSpace(Bytes[5])) return "";
  const std::string_view head = Bytes.substr(0, 1024);
  const std::string_view decl = head.substr(0, head.find("?>"));
  std::size_t i = decl.find("encoding");
  if (i == std::string_view::npos) return "";
  i += 8;
  while (i < decl.size() && IsXmlSpace(decl[i])) ++i;
  if (i >= decl.size() || decl[i] != '=') return "";
  ++i;
  while (i < decl.size() && IsXmlSpace(decl[i])) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return "";
  const std::size_t close = decl.find(decl[i], i + 1);
  if (close == std::string_view::npos || close - i - 1 > 64) return "";
  // An encoding name is letters, digits, ".", "_" and "-", starting with a letter: nothing
  // else reaches the converter, whose names may carry options ("//IGNORE").
  const std::string_view name = decl.substr(i + 1, close - i - 1);
  const bool valid =
      !name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) &&
      std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
      });
  if (!valid) throw EXmlParseError("XML parse error: the declaration names no valid encoding");
  return std::string(name);
}

TEncoding DetectEncoding(std::string_view b) {
  using namespace std::string_view_literals;
  const auto starts = [&](std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; };
  if (starts("\xEF\xBB\xBF"sv)) return {"", 3, 1};
  if (starts("\x00\x00\xFE\xFF"sv)) return {"UTF-32BE", 4, 4};
  if (starts("\xFF\xFE\x00\x00"sv)) return {"UTF-32LE", 4, 4};
  if (starts("\xFE\xFF"sv)) return {"UTF-16BE", 2, 2};
  if (starts("\xFF\xFE"sv)) return {"UTF-16LE", 2, 2};
  if (starts("\x00\x00\x00<"sv)) return {"UTF-32BE", 0, 4};
  if (starts("<\x00\x00\x00"sv)) return {"UTF-32LE", 0, 4};
  if (b.size() >= 4 && b[0] == 0 && b[1] == '<' && b[2] == 0) return {"UTF-16BE", 0, 2};
  if (b.size() >= 4 && b[0] == '<' && b[1] == 0 && b[2] != 0 && b[3] == 0)
    return {"UTF-16LE", 0, 2};
  std::string name = DeclaredEncoding(b);
  // 8-bit text that names a 16- or 32-bit encoding is read as UTF-8, as the parser always did.
  if (SameText(name, "UTF-8") || SameText(name, "UTF8") || StartsWithNoCase(name, "UTF-16") ||
      StartsWithNoCase(name, "UTF-32") || StartsWithNoCase(name, "UCS-") ||
      StartsWithNoCase(name, "UTF16") || StartsWithNoCase(name, "UTF32"))
    name.clear();
  return {std::move(name), 0, 1};
}

struct TIconvCloser {
  void operator()(void* cd) const noexcept { iconv_close(static_cast<iconv_t>(cd)); }
};

// The text of Bytes as UTF-8; a sequence the encoding does not define becomes U+FFFD.
std::string ToUtf8(std::string_view Bytes, const TEncoding& Encoding) {
  const iconv_t cd = iconv_open("UTF-8", Encoding.Name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw EXmlParseError("XML parse error: the encoding \"" + SanitizeUTF8(Encoding.Name) +
                         "\" is not supported");
  const std::unique_ptr<void, TIconvCloser> guard(cd);
  std::string out(Bytes.size() + Bytes.size() / 2 + 16, '\0');
  char* in = const_cast<char*>(Bytes.data());  // iconv does not write through it
  std::size_t inLeft = Bytes.size();
  std::size_t used = 0;
  while (inLeft > 0) {
    char* dst = out.data() + used;
    std::size_t room = out.size() - used;
    const std::size_t r = iconv(cd, &in, &inLeft, &dst, &room);
    used = static_cast<std::size_t>(dst - out.data());
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG || room < 3) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: a sequence the encoding does not define, or one cut off at the end.
    out.replace(used, 3, "\xEF\xBF\xBD");
    used += 3;
    const std::size_t skip = std::min(Encoding.Unit, inLeft);
    in += skip;
    inLeft -= skip;
  }
  out.resize(used);
  return out;
}

}  // namespace

std::string XmlEscapeText(std::string_view Text) {
  std::string out;
  AppendEscapedText(out, XmlChars(Text));
  return out;
}

// ---------------------------------------------------------------------------------------------
// TXmlNode

// Defined inline, as only this file makes handles: walking a tree makes very many.
inline TXmlNode::TXmlNode(const internal::XmlDocumentRef& Doc, void* Node) noexcept
    : FDoc(Doc), FNode(Node) {
  if (FDoc) FGeneration = FDoc->Generation;
}

inline void* TXmlNode::Live() const noexcept {
  if (!FDoc || !FNode) return nullptr;
  if (FGeneration != FDoc->Generation) [[unlikely]] {
    // Nodes were removed since: follow this one into its copies, if it was among them.
    for (auto it = FDoc->Moved.find(FNode); it != FDoc->Moved.end(); it = FDoc->Moved.find(FNode)) {
      const auto move =
          std::find_if(it->second.begin(), it->second.end(),
                       [&](const XmlDocumentData::TMove& m) { return m.Generation > FGeneration; });
      if (move == it->second.end()) break;
      FNode = move->Copy;
      FGeneration = move->Generation;
    }
    FGeneration = FDoc->Generation;
  }
  return FNode;
}

void* TXmlNode::Writable() const {
  void* node = Live();
  if (!node) RaiseNoNode();
  return node;
}

bool TXmlNode::IsNull() const noexcept {
  return Live() == nullptr;
}

TXmlNodeType TXmlNode::NodeType() const {
  switch (Wrap(Live()).type()) {
    case pugi::node_element:
      return ntElement;
    case pugi::node_pcdata:
      return ntText;
    case pugi::node_cdata:
      return ntCData;
    case pugi::node_comment:
      return ntComment;
    case pugi::node_pi:
      return ntProcessingInstr;
    default:
      return ntNone;
  }
}

std::string TXmlNode::NodeName() const {
  const pugi::xml_node n = Wrap(Live());
  switch (n.type()) {
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    default:
      return n.name();
  }
}

std::string TXmlNode::LocalName() const {
  const pugi::xml_node n = Wrap(Live());
  if (n.type() != pugi::node_element) return NodeName();
  const char* name = n.name();
  const char* colon = std::strchr(name, ':');
  return colon ? std::string(colon + 1) : std::string(name);
}

std::string TXmlNode::Prefix() const {
  const pugi::xml_node n = Wrap(Live());
  if (n.type() != pugi::node_element) return "";
  return std::string(PrefixPart(n.name()));
}

std::string TXmlNode::NamespaceURI() const {
  pugi::xml_node n = Wrap(Live());
  if (n.type() != pugi::node_element) return "";
  const std::string_view prefix = PrefixPart(n.name());
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  const std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (; n.type() == pugi::node_element; n = n.parent()) {
    if (const pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
  }
  return "";
}

std::string TXmlNode::Text() const {
  const pugi::xml_node root = Wrap(Live());
  if (!root) return "";
  if (root.type() != pugi::node_element) return root.value();
  const pugi::xml_node first = root.first_child();
  const bool textOnly = first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata;
  if (!first || (textOnly && !first.next_sibling())) return first.value();  // the common case
  std::string text;
  for (pugi::xml_node n = root.first_child(); n; n = NextInTree(n, root)) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
  }
  return text;
}

void TXmlNode::SetText(std::string_view Value) {
  pugi::xml_node n = Wrap(Writable());
  const std::string value = XmlChars(Value);
  switch (n.type()) {
    case pugi::node_element:
      break;
    case pugi::node_comment:
      if (value.find("--") != std::string::npos || (!value.empty() && value.back() == '-'))
        throw EArgumentException("A comment cannot hold \"--\" or end with \"-\"");
      n.set_value(value.c_str());
      return;
    case pugi::node_pi:
      if (value.find("?>") != std::string::npos)
        throw EArgumentException("A processing instruction cannot hold \"?>\"");
      n.set_value(value.c_str());
      return;
    default:
      n.set_value(value.c_str());
      return;
  }
  if (n.first_child()) {
    // Handles besides the document's and this one may point into the children.
    XmlDocumentData& d = *FDoc;
    const std::size_t others = FDoc.Refs() - 1 - (d.HeldByDocument ? 1 : 0);
    if (others > 0) {
      ++d.Generation;
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        const pugi::xml_node copy = d.Detached.append_copy(c);
        for (pugi::xml_node from = c, to = copy; from;
             from = NextInTree(from, c), to = NextInTree(to, copy))
          d.Moved[from.internal_object()].push_back({d.Generation, to.internal_object()});
      }
    }
    while (n.first_child()) n.remove_child(n.first_child());
  }
  if (!value.empty()) n.append_child(pugi::node_pcdata).set_value(value.c_str());
  FGeneration = FDoc->Generation;
}

bool TXmlNode::HasChildNodes() const {
  return static_cast<bool>(Wrap(Live()).first_child());
}

TXmlNodeList TXmlNode::ChildNodes() const {
  const pugi::xml_node n = Wrap(Live());
  std::vector<TXmlNode> nodes;
  nodes.reserve(8);  // most elements have fewer children
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    nodes.push_back(TXmlNode(FDoc, c.internal_object()));
  return TXmlNodeList(std::move(nodes));
}

TXmlNode TXmlNode::ParentNode() const {
  const pugi::xml_node p = Wrap(Live()).parent();
  if (p.type() != pugi::node_element) return TXmlNode();
  return TXmlNode(FDoc, p.internal_object());
}

TXmlNode TXmlNode::ChildNode(std::string_view Name) const {
  for (pugi::xml_node c : Wrap(Live()).children()) {
    if (c.type() == pugi::node_element && Name == c.name())
      return TXmlNode(FDoc, c.internal_object());
  }
  return TXmlNode();
}

TXmlNode TXmlNode::AddChild(std::string_view Name) {
  pugi::xml_node n = Wrap(Writable());
  if (n.type() != pugi::node_element)
    throw EInvalidOperation("Only an element can hold child nodes");
  CheckName(Name, "element");
  pugi::xml_node c = n.append_child(std::string(Name).c_str());
  return TXmlNode(FDoc, c.internal_object());
}

std::vector<TXmlAttribute> TXmlNode::Attributes() const {
  std::vector<TXmlAttribute> list;
  for (pugi::xml_attribute a : Wrap(Live()).attributes()) {
    list.push_back(
        {a.name(), std::string(LocalPart(a.name())), std::string(PrefixPart(a.name())), a.value()});
  }
  return list;
}

bool TXmlNode::HasAttribute(std::string_view Name) const {
  for (pugi::xml_attribute a : Wrap(Live()).attributes()) {
    if (Name == a.name()) return true;
  }
  return false;
}

std::string TXmlNode::GetAttribute(std::string_view Name) const {
  for (pugi::xml_attribute a : Wrap(Live()).attributes()) {
    if (Name == a.name()) return a.value();
  }
  return "";
}

void TXmlNode::SetAttribute(std::string_view Name, std::string_view Value) {
  pugi::xml_node n = Wrap(Writable());
  if (n.type() != pugi::node_element) throw EInvalidOperation("Only an element has attributes");
  CheckName(Name, "attribute");
  const std::string name(Name);
  const std::string value = XmlChars(Value);
  pugi::xml_attribute a = n.attribute(name.c_str());
  if (!a) a = n.append_attribute(name.c_str());
  a.set_value(value.c_str());
}

std::vector<TXmlNode> TXmlNode::SelectNodes(std::string_view Path) const {
  std::vector<TXmlNode> nodes;
  const pugi::xml_node from = Wrap(Live());
  if (!from) return nodes;
  pugi::xpath_node_set set;
  try {
    set = from.select_nodes(std::string(Path).c_str());
  } catch (const pugi::xpath_exception& e) {
    throw EArgumentException(std::string("Invalid XPath expression: ") + e.what());
  }
  for (const pugi::xpath_node& x : set) {
    if (x.node()) nodes.push_back(TXmlNode(FDoc, x.node().internal_object()));
  }
  return nodes;
}

std::string TXmlNode::XML() const {
  std::string out;
  if (void* n = Live()) AppendNode(out, Wrap(n));
  return out;
}

bool operator==(const TXmlNode& A, const TXmlNode& B) noexcept {
  return A.Live() == B.Live();
}

// ---------------------------------------------------------------------------------------------
// TXmlNodeList

const TXmlNode& TXmlNodeList::operator[](int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FNodes[static_cast<std::size_t>(Index)];
}

TXmlNode TXmlNodeList::operator[](std::string_view Name) const {
  const int i = IndexOf(Name);
  return i < 0 ? TXmlNode() : FNodes[static_cast<std::size_t>(i)];
}

int TXmlNodeList::IndexOf(std::string_view Name) const noexcept {
  for (std::size_t i = 0; i < FNodes.size(); ++i) {
    if (FNodes[i].NodeType() == ntElement && FNodes[i].NodeName() == Name)
      return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// TXmlDocument

TXmlDocument::TXmlDocument() {
  Clear();
}

TXmlDocument::~TXmlDocument() {
  FData->HeldByDocument = false;
}

void TXmlDocument::Clear() {
  Hold(internal::NewXmlTree());
}

void TXmlDocument::Hold(internal::XmlDocumentRef Data) noexcept {
  if (FData) FData->HeldByDocument = false;
  FData = std::move(Data);
  FData->HeldByDocument = true;
}

void TXmlDocument::LoadFromXML(std::string_view Text) {
  Load(Text, false);
}

void TXmlDocument::LoadFromBytes(std::string_view Bytes) {
  Load(Bytes, true);
}

void TXmlDocument::Load(std::string_view Text, bool Decode) {
  Clear();
  const auto checkSize = [this](std::size_t Size) {
    if (Size > MaxSize) {
      throw EXmlParseError("XML text too large: " + std::to_string(Size) + " bytes (at most " +
                           std::to_string(MaxSize) + ")");
    }
  };
  checkSize(Text.size());
  std::string converted;
  if (Decode) {
    const TEncoding encoding = DetectEncoding(Text);
    if (!encoding.Name.empty()) {
      converted = ToUtf8(Text.substr(encoding.Bom), encoding);
      checkSize(converted.size());
      Text = converted;
    }
  }
  // One pass checks the whole text; only text with invalid UTF-8 is mended and seen again.
  if (!TXmlScanner(Text).Scan()) {
    converted = SanitizeUTF8(Text);
    Text = converted;
    TXmlScanner(Text).Scan();
  }
  // Comments and instructions are kept as nodes; whitespace-only text is not. Fragment mode
  // keeps text outside the root, which a well-formed document must not have.
  const unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                           pugi::parse_eol | pugi::parse_comments | pugi::parse_pi |
                           pugi::parse_fragment;
  internal::XmlDocumentRef data = internal::NewXmlTree();
  const pugi::xml_parse_result r =
      data->Doc.load_buffer(Text.data(), Text.size(), options, pugi::encoding_utf8);
  if (!r) {
    throw EXmlParseError(std::string("XML parse error: ") + r.description() + " at " +
                         PositionText(Text, r.offset));
  }
  int elements = 0;
  for (pugi::xml_node c : data->Doc.children()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      throw EXmlParseError("XML parse error: text outside the document element");
    }
    if (c.type() == pugi::node_element) ++elements;
  }
  if (elements != 1) {
    throw EXmlParseError(elements == 0 ? "XML parse error: no document element"
                                       : "XML parse error: more than one document element");
  }
  Hold(std::move(data));
}

std::string TXmlDocument::XML() const {
  std::string out;
  for (pugi::xml_node c : FData->Doc.children()) AppendNode(out, c);
  if (!out.empty()) out += "\r\n";
  return out;
}

TXmlNode TXmlDocument::DocumentNode() const noexcept {
  return TXmlNode(FData, FData->Doc.internal_object());
}

TXmlNode TXmlDocument::DocumentElement() const {
  const pugi::xml_node root = FData->Doc.document_element();
  return root ? TXmlNode(FData, root.internal_object()) : TXmlNode();
}

TXmlNode TXmlDocument::AddChild(std::string_view Name) {
  if (FData->Doc.document_element())
    throw EInvalidOperation("The XML document already has a root element");
  CheckName(Name, "element");
  return TXmlNode(FData, FData->Doc.append_child(std::string(Name).c_str()).internal_object());
}

TXmlNodeList TXmlDocument::ChildNodes() const {
  return DocumentNode().ChildNodes();
}

std::vector<TXmlNode> TXmlDocument::SelectNodes(std::string_view Path) const {
  return DocumentNode().SelectNodes(Path);
}

bool XmlAllowsChar(char32_t c) noexcept {
  return IsXmlChar(c);
}

}  // namespace nephora
