#include "core/base/CloudLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/convert/CloudEncoders.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace internal {

namespace {

// Every name under which the library's services send or receive a credential.
constexpr std::string_view kCredentialNames[] = {
    "access_token",
    "oauth2_access_token",
    "refresh_token",
    "id_token",
    "token",
    "code",
    "client_secret",
    "client_assertion",
    "oauth_token",
    "oauth_token_secret",
    "oauth_verifier",
    "oauth_signature",
    "key",
    "access_key",
    "secret_key",
    "api_key",
    "apikey",
    "api_secret",
    "api_sig",
    "secret",
    "auth",
    "auth_token",
    "authentication_token",
    "password",
    "passwd",
    "session_key",
    "session_token",
    "read_token",
    "subscription_key",
    "ckSession",
    "ckAPIToken",
    "ckWebAuthToken",
    "prYvtoken",
};

// Header lines whose value is a credential, besides the names above.
constexpr std::string_view kCredentialHeaders[] = {
    "Authorization",
    "Proxy-Authorization",
    "Cookie",
    "Set-Cookie",
    "Ocp-Apim-Subscription-Key",  // a subscription key
};

constexpr std::string_view kMask = "***";

// A value held shorter than this is not masked by value: it would blot out ordinary words
// of the log (the names still mask it).
constexpr std::size_t kShortestMaskedValue = 4;

// Name without "_", "-" and letter case: "idToken", "id-token" and "ID_TOKEN" are one.
std::string FoldName(std::string_view Name) {
  std::string out;
  out.reserve(Name.size());
  for (const char c : Name)
    if (c != '_' && c != '-') out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Index of the quote that closes the JSON string opened at `open`; npos when unterminated.
std::size_t JsonStringEnd(std::string_view text, std::size_t open) {
  for (std::size_t k = open + 1; k < text.size(); ++k) {
    if (text[k] == '\\')
      ++k;
    else if (text[k] == '"')
      return k;
  }
  return std::string_view::npos;
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// "name" : "value" pairs; the strings directly inside an object or array that is a
// credential's value ({"token":{"value":"..."}}) are masked too.
std::string MaskJsonPairs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // For each open object or array: whether the strings directly in it are masked.
  std::vector<bool> masked;
  bool credentialOpens = false;  // the next "{" or "[" opens a credential's value
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '{' || c == '[') {
      masked.push_back(credentialOpens);
      credentialOpens = false;
    } else if ((c == '}' || c == ']') && !masked.empty()) {
      masked.pop_back();
    }
    if (c != '"') {
      out += text[i++];
      continue;
    }
    const std::size_t end = JsonStringEnd(text, i);
    const bool inCredential = !masked.empty() && masked.back();
    if (end == std::string_view::npos) {
      // A cut-off string: a credential's is masked to the end.
      if (!inCredential) {
        out.append(text.substr(i));
      } else {
        out += '"';
        out.append(kMask);
      }
      break;
    }
    std::size_t j = SkipBlanks(text, end + 1);
    if (j >= text.size() || text[j] != ':') {  // a value
      if (inCredential) {
        out += '"';
        out.append(kMask);
        out += '"';
      } else {
        out.append(text.substr(i, end - i + 1));
      }
      i = end + 1;
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    out.append(text.substr(i, end - i + 1));
    i = end + 1;
    if (!IsCredentialName(name)) continue;
    j = SkipBlanks(text, j + 1);
    if (j < text.size() && (text[j] == '{' || text[j] == '[')) {
      credentialOpens = true;
      continue;
    }
    if (j >= text.size() || text[j] != '"') continue;
    const std::size_t valueEnd = JsonStringEnd(text, j);
    out.append(text.substr(i, j + 1 - i));
    out.append(kMask);
    if (valueEnd == std::string_view::npos) return out;  // a cut-off value is masked to the end
    out += '"';
    i = valueEnd + 1;
  }
  return out;
}

// 0 to 15 for a hex digit, -1 for anything else.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether Text holds a percent escape at At.
bool IsPercentEscape(std::string_view Text, std::size_t At) {
  return At + 2 < Text.size() && Text[At] == '%' && HexValue(Text[At + 1]) >= 0 &&
         HexValue(Text[At + 2]) >= 0;
}

// The name before a "=" with its percent escapes resolved: "access%5Ftoken" is
// "access_token", and "%3Faccess_token" (a query inside a value) is "access_token" too.
std::string ParameterName(std::string_view Raw) {
  if (Raw.find('%') == std::string_view::npos) return std::string(Raw);
  std::string name;
  for (std::size_t k = 0; k < Raw.size(); ++k) {
    if (IsPercentEscape(Raw, k)) {
      name += static_cast<char>(HexValue(Raw[k + 1]) * 16 + HexValue(Raw[k + 2]));
      k += 2;
    } else {
      name += Raw[k];
    }
  }
  std::size_t start = name.size();
  while (start > 0 && IsNameChar(name[start - 1])) --start;
  return name.substr(start);
}

// name=value pairs of query strings and form bodies.
std::string MaskNameValuePairs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') continue;
    std::size_t start = i;
    while (start > 0 && (IsNameChar(text[start - 1]) || text[start - 1] == '%')) --start;
    if (!IsCredentialName(ParameterName(text.substr(start, i - start)))) continue;
    out.append(text.substr(copied, i + 1 - copied));
    std::size_t end = i + 1;
    if (end < text.size() && (text[end] == '"' || text[end] == '\'')) {
      // A quoted value: mask what stands between the quotes.
      const char quote = text[end];
      out += quote;
      out.append(kMask);
      const std::size_t close = text.find(quote, end + 1);
      if (close == std::string_view::npos) return out;
      end = close;
    } else {
      while (end < text.size() && text[end] != '&' && text[end] != '"' && text[end] != '\'' &&
             !IsBlank(text[end]))
        ++end;
      out.append(kMask);
    }
    copied = end;
    i = end - 1;
  }
  out.append(text.substr(copied));
  return out;
}

bool IsCredentialHeader(std::string_view Name) {
  for (std::string_view n : kCredentialHeaders)
    if (SameText(n, Name)) return true;
  // "X-Auth-Token", "X-Api-Key": a credential name behind the custom-header prefix.
  if (Name.size() > 2 && (Name[0] == 'X' || Name[0] == 'x') && Name[1] == '-')
    Name.remove_prefix(2);
  return IsCredentialName(Name);
}

// "Name: value" header lines: the value up to the line's end.
std::string MaskHeaderLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n", i), text.size());
    std::string_view line = text.substr(i, lineEnd - i);
    std::size_t name = 0;
    while (name < line.size() && (line[name] == ' ' || line[name] == '\t')) ++name;
    std::size_t colon = name;
    while (colon < line.size() && IsNameChar(line[colon])) ++colon;
    if (colon > name && colon < line.size() && line[colon] == ':' &&
        IsCredentialHeader(line.substr(name, colon - name))) {
      const std::size_t value = SkipBlanks(line, colon + 1);
      out.append(line.substr(0, value));
      out.append(kMask);
    } else {
      out.append(line);
    }
    const std::size_t next = std::min(text.find_first_not_of("\r\n", lineEnd), text.size());
    out.append(text.substr(lineEnd, next - lineEnd));
    i = next;
  }
  return out;
}

}  // namespace

bool IsCredentialName(std::string_view Name) {
  const std::string folded = FoldName(Name);
  for (std::string_view n : kCredentialNames)
    if (FoldName(n) == folded) return true;
  return false;
}

std::string MaskCredentials(std::string_view Text) {
  return MaskHeaderLines(MaskNameValuePairs(MaskJsonPairs(Text)));
}

namespace {

// ---- Masking by value ----

// A piece of a secret at the end or the start of a line is masked from this length on.
constexpr std::size_t kShortestCutPiece = 8;
// The most bytes of a text that MaskedHead reads past the bytes kept, for each unit of the
// longest form: "&" escaped in three layers ("%5Cu0026amp%5Cu003B") takes 20.
constexpr std::size_t kBytesPerUnit = 32;
// The shortest run of base64 that stands for a secret inside a longer base64 text.
constexpr std::size_t kShortestBase64Run = 6;

// An Aho-Corasick automaton of a set of byte strings: read a text one byte at a time, it
// tells at each position the longest string of the set that ends there and the longest
// start of one that the text ends with, in time linear in the text. The states near the
// start, where a text that holds no string of the set mostly stays, have a full table of
// their moves; the deeper ones follow their edges and failure links.
class TPatternSet {
 public:
  using TState = std::uint32_t;
  static constexpr TState kStart = 0;

  // With Through, each state also knows the patterns whose path passes it (EachThrough).
  explicit TPatternSet(const std::vector<std::string>& Patterns, bool Through = false);

  TState Step(TState State, char Byte) const {
    const auto c = static_cast<unsigned char>(Byte);
    for (;;) {
      if (State < FTabled) return FTable[State * 256 + c];
      if (const TState next = Child(State, c)) return next;
      State = FNodes[State].Fail;
    }
  }
  // Length of the longest start of a string of the set that the text read ends with.
  std::size_t Depth(TState State) const { return FNodes[State].Depth; }
  // Length of the longest string of the set that the text read ends with (0: none).
  std::size_t Match(TState State) const { return FNodes[State].Match; }
  // Calls Each(index) for every string of the set that the text read ends with.
  template <class F>
  void EachMatch(TState State, F&& Each) const {
    for (TState node = FEndLink[State]; node != kStart; node = FEndLink[FNodes[node].Fail])
      for (std::uint32_t k = FFirstEnd[node]; k < FFirstEnd[node + 1]; ++k) Each(FIndexes[k]);
  }
  // The strings whose path passes State (its depth is the length of their start read), with
  // Through set at construction.
  template <class F>
  void EachThrough(TState State, F&& Each) const {
    for (std::uint32_t k = FThroughFirst[State]; k < FThroughFirst[State + 1]; ++k)
      Each(FThrough[k]);
  }
  bool Empty() const { return FNodes.size() <= 1; }

 private:
  // States up to this depth have a table of moves.
  static constexpr std::uint32_t kTabledDepth = 2;

  struct TNode {
    TState Fail = kStart;
    std::uint32_t Depth = 0, Match = 0, FirstEdge = 0, EdgeCount = 0;
  };

  TState Child(TState Node, unsigned char C) const {
    const TNode& node = FNodes[Node];
    for (std::uint32_t k = node.FirstEdge; k < node.FirstEdge + node.EdgeCount; ++k)
      if (FEdges[k].first == C) return FEdges[k].second;
    return kStart;
  }

  std::vector<TNode> FNodes;  // breadth first: the tabled states come first
  // Apart from the nodes, which every byte read visits: the strings ending at each state
  // (FIndexes from FFirstEnd[state] to FFirstEnd[state + 1]), the nearest state on the
  // failure chain (the state itself included) where one ends, and the strings through each.
  std::vector<std::uint32_t> FFirstEnd, FIndexes;
  std::vector<TState> FEndLink;
  std::vector<std::uint32_t> FThroughFirst, FThrough;
  std::vector<std::pair<unsigned char, TState>> FEdges;  // each node's edges in one run
  std::vector<TState> FTable;                            // 256 moves for each tabled state
  TState FTabled = 0;                                    // number of tabled states
};

TPatternSet::TPatternSet(const std::vector<std::string>& Patterns, bool Through) {
  // The trie, its children in sibling lists.
  struct TTrieNode {
    TState FirstChild = kStart, NextSibling = kStart;
    std::uint32_t Depth = 0;
    unsigned char Byte = 0;
    bool Ends = false;
  };
  std::vector<TTrieNode> trie(1);
  std::vector<TState> ends;  // each pattern's last node
  ends.reserve(Patterns.size());
  for (const std::string& pattern : Patterns) {
    TState node = kStart;
    for (const char byte : pattern) {
      const auto c = static_cast<unsigned char>(byte);
      TState child = trie[node].FirstChild;
      while (child != kStart && trie[child].Byte != c) child = trie[child].NextSibling;
      if (child == kStart) {
        child = static_cast<TState>(trie.size());
        trie.push_back({kStart, trie[node].FirstChild, trie[node].Depth + 1, c, false});
        trie[node].FirstChild = child;
      }
      node = child;
    }
    trie[node].Ends = true;
    ends.push_back(node);
  }
  // Numbered breadth first, so that a state's failure link (shorter) comes before it.
  std::vector<TState> order = {kStart}, number(trie.size());
  order.reserve(trie.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    number[order[k]] = static_cast<TState>(k);
    for (TState child = trie[order[k]].FirstChild; child != kStart; child = trie[child].NextSibling)
      order.push_back(child);
  }
  FNodes.resize(trie.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const TTrieNode& old = trie[order[k]];
    TNode& node = FNodes[k];
    node.Depth = old.Depth;
    node.FirstEdge = static_cast<std::uint32_t>(FEdges.size());
    for (TState child = old.FirstChild; child != kStart; child = trie[child].NextSibling)
      FEdges.emplace_back(trie[child].Byte, number[child]);
    node.EdgeCount = static_cast<std::uint32_t>(FEdges.size()) - node.FirstEdge;
    if (old.Ends) node.Match = old.Depth;
    if (old.Depth <= kTabledDepth) FTabled = static_cast<TState>(k + 1);
  }
  // Each pattern's index at its end state, and with Through at every state of its path.
  std::vector<std::vector<std::uint32_t>> endsAt(trie.size());
  for (std::uint32_t p = 0; p < ends.size(); ++p) endsAt[number[ends[p]]].push_back(p);
  for (std::size_t k = 0; k < FNodes.size(); ++k) {
    FFirstEnd.push_back(static_cast<std::uint32_t>(FIndexes.size()));
    FIndexes.insert(FIndexes.end(), endsAt[k].begin(), endsAt[k].end());
  }
  FFirstEnd.push_back(static_cast<std::uint32_t>(FIndexes.size()));
  FEndLink.assign(FNodes.size(), kStart);
  if (Through) {
    std::vector<std::vector<std::uint32_t>> through(trie.size());
    for (std::uint32_t p = 0; p < Patterns.size(); ++p) {
      TState node = kStart;
      for (const char byte : Patterns[p]) {
        node = Child(node, static_cast<unsigned char>(byte));
        through[node].push_back(p);
      }
    }
    for (std::size_t k = 0; k < through.size(); ++k) {
      FThroughFirst.push_back(static_cast<std::uint32_t>(FThrough.size()));
      FThrough.insert(FThrough.end(), through[k].begin(), through[k].end());
    }
    FThroughFirst.push_back(static_cast<std::uint32_t>(FThrough.size()));
  }
  FTable.assign(std::size_t{FTabled} * 256, kStart);
  for (TState state = 0; state < FNodes.size(); ++state) {
    TNode& node = FNodes[state];
    if (state != kStart && node.Match == 0) node.Match = FNodes[node.Fail].Match;
    if (state != kStart)
      FEndLink[state] = FFirstEnd[state + 1] > FFirstEnd[state] ? state : FEndLink[node.Fail];
    if (state < FTabled) {
      // A move without an edge is the failure link's move (the start stays put).
      if (state != kStart)
        std::copy_n(&FTable[std::size_t{node.Fail} * 256], 256, &FTable[std::size_t{state} * 256]);
    }
    for (std::uint32_t k = node.FirstEdge; k < node.FirstEdge + node.EdgeCount; ++k) {
      const auto [c, child] = FEdges[k];
      FNodes[child].Fail = state == kStart ? kStart : Step(node.Fail, static_cast<char>(c));
      if (state < FTabled) FTable[std::size_t{state} * 256 + c] = child;
    }
  }
}

// Named character references a reply may echo a secret in: XML's five, and HTML's names of
// the Latin-1 characters, from U+00A0 on in code order.
constexpr std::string_view kXmlNames[] = {"amp", "lt", "gt", "quot", "apos"};
constexpr char kXmlChars[] = {'&', '<', '>', '"', '\''};
constexpr std::string_view kLatin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
static_assert(std::size(kLatin1Names) == 96);
// The longest name above.
constexpr std::size_t kLongestReferenceName = 6;

// The code point a named reference stands for; 0 when the name is none of the above.
char32_t NamedReference(std::string_view Name) {
  for (std::size_t k = 0; k < std::size(kXmlNames); ++k)
    if (Name == kXmlNames[k]) return static_cast<unsigned char>(kXmlChars[k]);
  for (std::size_t k = 0; k < std::size(kLatin1Names); ++k)
    if (Name == kLatin1Names[k]) return static_cast<char32_t>(0xA0 + k);
  return 0;
}

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

// A byte as masking by value reads a text, and the bytes of the text it stands for.
struct TUnit {
  std::size_t Begin = 0, End = 0;
  char Byte = 0;
  // A line break stands between the unit before and this one (or this is the first).
  bool LineStart = false;
  // The layers of escapes the byte came through: 0 as the text has it, and one more than the
  // highest layer among the units of the escape it stands for.
  std::uint8_t Layer = 0;
  // No unit but a line break that came while units waited to complete an escape with what
  // follows it (TViewReader::Waiting): the line ends there if they stand for themselves.
  bool Break = false;
  // The tails the escape that follows the unit before starts with, as the layer below read it
  // ("&amp;" for the "&" of "&amp;amp;"), one bit a tail (TViewReader's Tails): the escape the
  // byte stands for, or that of a blank before it that does not count ("\n"). None when a
  // byte that stands for itself follows. A bit in a few bytes, not the escape's text: every
  // byte of a text passes through units, and their size is what the reading costs.
  std::uint16_t Tails = 0;
};

// The bit of the Index-th tail in TUnit::Tails; past 16 tails, bits are shared.
constexpr std::uint16_t TailBit(std::size_t Index) {
  return static_cast<std::uint16_t>(1u << (Index % 16));
}

bool IsEscapeStart(char c) {
  return c == '%' || c == '\\' || c == '&';
}

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What an escape stands for: up to four bytes (a character as UTF-8).
struct TDecoded {
  char Bytes[4];
  std::size_t Size = 0;
  void Set(char32_t Code) {
    const auto byte = [](char32_t Bits) { return static_cast<char>(Bits); };
    if (Code < 0x80) {
      Bytes[0] = byte(Code);
      Size = 1;
    } else if (Code < 0x800) {
      Bytes[0] = byte(0xC0 | (Code >> 6));
      Size = 2;
    } else if (Code < 0x10000) {
      Bytes[0] = byte(0xE0 | (Code >> 12));
      Size = 3;
    } else {
      Bytes[0] = byte(0xF0 | (Code >> 18));
      Size = 4;
    }
    for (std::size_t k = 1; k < Size; ++k)
      Bytes[k] = byte(0x80 | ((Code >> (6 * (Size - 1 - k))) & 0x3F));
  }
};

// Reads a text as masking by value compares it, a unit at a time:
// - a line break does not count, nor the blanks around it: a secret cut over two lines reads
//   whole, also when the cut is inside an escape ("%2" and "F") or a UTF-8 character;
// - an escape counts as what it stands for: percent escapes (hex digits in either case),
//   JSON escapes ("\/", "\u003c", a surrogate pair), XML and HTML character references
//   ("&amp;", "&#43;", "&#x2B;", "&auml;");
// - blanks and "+" (a form-encoded blank) do not count, wherever they come from; they end an
//   escape that was not complete. A line break does not: where one comes while units wait to
//   complete an escape, the reader tells so (a Break unit), since the line may as well end
//   with them standing for themselves ("%4" at a line end, "1" on the next).
// Escapes resolve layer upon layer in any order. The units wait on a small stack while they
// may still be part of an escape; after each unit pushed, an escape that the top of the stack
// completes is replaced by what it stands for, which is pushed in turn and may complete an
// escape with what lies below. So an escape whose own syntax a later layer escaped reads
// too ("%26amp%3B" is "&amp;" is "&", "%25%32%46" is "%2F" is "/", "%5CuD83D%5CuDE00" is
// one character), and so does one that an escape of an earlier layer stands in ("%252F",
// "\u00252F", "&amp;lt;"). Units leave the stack, in order, once no escape can take them;
// a unit that starts no escape passes straight through. A JSON escape of "\" or a quote
// forms only when its second unit came through as many layers as its "\" or more: in
// "\\\u00e4" (a JSON writer's "\" before a "\u00e4"), the first "\" stands for itself.
// Every reduction leaves fewer units than it took, and the stack holds at most kDepth units,
// so each byte of the text costs a bounded amount of work.
class TViewReader {
 public:
  // Tails: the ends of forms whose escape a unit tells of (TUnit::Tails); none by default.
  explicit TViewReader(std::string_view Text, const std::vector<std::string>* Tails = nullptr)
      : FText(Text), FTails(Tails) {}

  // The next unit; false at the end of the text.
  bool Next(TUnit& Unit) {
    while (FOutCount == 0) {
      if (FPos < FText.size()) {
        TUnit unit;
        if (ReadText(unit)) {
          Push(unit);
        } else if (FBreakWhileWaiting) {
          FBreakWhileWaiting = false;
          Unit = TUnit{};
          Unit.Break = true;
          return true;
        }
      } else if (FDepth > 0) {
        Flush();
      } else {
        return false;
      }
    }
    Unit = FOut[FOutHead];
    FOutHead = (FOutHead + 1) % kOut;
    --FOutCount;
    return true;
  }

  // The units that wait to complete an escape with what follows, in order.
  std::pair<const TUnit*, std::size_t> Waiting() const { return {FStack.data(), FDepth}; }

 private:
  // The most units that wait for an escape: a chain of escapes, each open in the one below,
  // several layers deep. Only contrived text goes deeper; its bottom units then go out.
  static constexpr std::size_t kDepth = 64;
  static constexpr std::size_t kOut = 2 * kDepth;

  enum TStep { kNone, kOpen, kComplete };

  // Takes the next byte of the text as a unit; false when it is a line break or a blank that
  // belongs to one (the unit after them starts a line).
  bool ReadText(TUnit& Unit) {
    const char c = FText[FPos];
    if ((c == ' ' || c == '\t') && FPos >= FBlanksEnd) {
      // Where this run of blanks ends, and whether a line break ends it.
      FBlanksEnd = FPos;
      while (FBlanksEnd < FText.size() && (FText[FBlanksEnd] == ' ' || FText[FBlanksEnd] == '\t'))
        ++FBlanksEnd;
      FBlanksBreak = FBlanksEnd < FText.size() && IsLineBreak(FText[FBlanksEnd]);
    }
    ++FPos;
    if (IsLineBreak(c) || ((c == ' ' || c == '\t') && FBlanksBreak)) {
      FBreakWhileWaiting = FDepth > 0 && !FBreak;
      FBreak = true;
      return false;
    }
    // Blanks after a line break belong to it.
    if (FBreak && (c == ' ' || c == '\t')) return false;
    Unit = {FPos - 1, FPos, c, FBreak, 0};
    FBreak = false;
    return true;
  }

  // Unit on top of the waiting units: it completes an escape with them, goes on with one,
  // opens one, or ends them all (they go out, and so does it).
  void Push(const TUnit& Unit) {
    if (FDepth > 0) {
      TDecoded decoded;
      switch (Step(Unit, decoded)) {
        case kComplete:
          Reduce(Unit, decoded);
          return;
        case kOpen:
          Place(Unit);
          return;
        case kNone:
          break;
      }
    }
    if (IsEscapeStart(Unit.Byte)) {
      Open(Unit);
      return;
    }
    if (FDepth > 0) Flush();
    Emit(Unit);
  }

  // Unit starts an escape on top of the waiting units (one that may stand for what the
  // escape below goes on with).
  void Open(const TUnit& Unit) {
    Place(Unit);
    FTop = FDepth - 1;
  }

  void Place(const TUnit& Unit) {
    if (FDepth == kDepth) Shed();
    FStack[FDepth++] = Unit;
  }

  // The bottom escapes go out unread, half the stack at once, so that the rest moves down
  // once per kDepth / 2 units at most. The escape on top (shorter than kDepth / 2) stays.
  void Shed() {
    std::size_t end = kDepth / 2;
    while (end < FDepth && !IsEscapeStart(FStack[end].Byte)) ++end;
    for (std::size_t k = 0; k < end; ++k) Emit(FStack[k]);
    std::copy(FStack.begin() + static_cast<std::ptrdiff_t>(end),
              FStack.begin() + static_cast<std::ptrdiff_t>(FDepth), FStack.begin());
    FDepth -= end;
    FTop = FTop >= end ? FTop - end : 0;
  }

  // Every waiting unit goes out, in order.
  void Flush() {
    for (std::size_t k = 0; k < FDepth; ++k) Emit(FStack[k]);
    FDepth = FTop = 0;
  }

  void Emit(const TUnit& Unit) {
    const char c = Unit.Byte;
    const bool lineStart = Unit.LineStart || FLineStartCarried;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '+') {
      FLineStartCarried = lineStart;
      // An escape of a blank ("\n") still follows the unit before: the next unit tells of it.
      if (!FEscapeCarried && Unit.Layer > 0) {
        FEscapeCarried = true;
        FTailsCarried = Unit.Tails;
      }
      return;
    }
    FLineStartCarried = false;
    TUnit& out = FOut[(FOutHead + FOutCount++) % kOut];
    out = Unit;
    out.LineStart = lineStart;
    if (FEscapeCarried) {
      out.Tails = FTailsCarried;
      FEscapeCarried = false;
    }
  }

  // The start of the escape that ends just below Top, at a unit that starts an escape.
  std::size_t EscapeBelow(std::size_t Top) const {
    std::size_t k = Top;
    while (k > 0 && !IsEscapeStart(FStack[k - 1].Byte)) --k;
    return k > 0 ? k - 1 : 0;
  }

  // The escape on top, from FTop, with Unit pushed after it: whether Unit completes it (then
  // Out holds what it stands for), goes on with it, or ends it.
  TStep Step(const TUnit& Unit, TDecoded& Out) const {
    const char c = Unit.Byte;
    const TUnit* escape = &FStack[FTop];
    const std::size_t length = FDepth - FTop;  // units before Unit
    switch (escape[0].Byte) {
      case '%': {
        if (HexValue(c) < 0) return kNone;
        if (length == 1) return kOpen;
        Out.Bytes[0] = static_cast<char>(HexValue(escape[1].Byte) * 16 + HexValue(c));
        Out.Size = 1;
        return kComplete;
      }
      case '\\':
        return JsonStep(Unit, escape, length, Out);
      case '&':
        return ReferenceStep(c, escape, length, Out);
      default:
        return kNone;
    }
  }

  TStep JsonStep(const TUnit& Unit, const TUnit* Escape, std::size_t Length, TDecoded& Out) const {
    static constexpr std::string_view kNamed = "\"\"\\\\//b\bf\fn\nr\rt\t";
    const char c = Unit.Byte;
    if (Length == 1) {
      if (c == 'u') return kOpen;
      // "\" and a quote are escaped by every layer that escapes: one that came through
      // fewer layers than the "\" stands for itself, after a "\" of a later layer.
      if ((c == '\\' || c == '"') && Unit.Layer < Escape[0].Layer) return kNone;
      for (std::size_t k = 0; k < kNamed.size(); k += 2) {
        if (c == kNamed[k]) {
          Out.Bytes[0] = kNamed[k + 1];
          Out.Size = 1;
          return kComplete;
        }
      }
      return kNone;
    }
    if (Length > 5 || HexValue(c) < 0) return kNone;  // past "\uXXXX": a high surrogate's
    if (Length < 5) return kOpen;
    long unit = 0;
    for (std::size_t k = 2; k < 5; ++k) unit = unit * 16 + HexValue(Escape[k].Byte);
    unit = unit * 16 + HexValue(c);
    if (unit >= 0xD800 && unit < 0xDC00) return kOpen;  // waits for its low surrogate
    if (unit < 0xDC00 || unit >= 0xE000) {
      Out.Set(static_cast<char32_t>(unit));
      return kComplete;
    }
    // A low surrogate completes the high one's escape just below; alone it is no escape.
    if (FTop < 6) return kNone;
    const std::size_t below = EscapeBelow(FTop);
    if (FTop - below != 6 || FStack[below].Byte != '\\') return kNone;
    long high = 0;
    for (std::size_t k = below + 2; k < below + 6; ++k) high = high * 16 + HexValue(FStack[k].Byte);
    Out.Set(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
            static_cast<char32_t>(unit - 0xDC00));
    return kComplete;
  }

  // "&name;", "&#N;" or "&#xH;".
  static TStep ReferenceStep(char c, const TUnit* Escape, std::size_t Length, TDecoded& Out) {
    if (Length == 1) return c == '#' || IsAsciiAlnum(c) ? kOpen : kNone;
    if (Escape[1].Byte == '#') {
      const bool hex = Length > 2 && (Escape[2].Byte == 'x' || Escape[2].Byte == 'X');
      if (Length == 2 && (c == 'x' || c == 'X')) return kOpen;
      const std::size_t first = hex ? 3 : 2, digits = Length - first;
      if (c != ';') {
        const bool digit = hex ? HexValue(c) >= 0 : c >= '0' && c <= '9';
        return digit && digits < (hex ? 6u : 7u) ? kOpen : kNone;
      }
      if (digits == 0) return kNone;
      char32_t code = 0;
      for (std::size_t k = first; k < Length; ++k)
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(HexValue(Escape[k].Byte));
      if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return kNone;
      Out.Set(code);
      return kComplete;
    }
    if (c != ';') return IsAsciiAlnum(c) && Length <= kLongestReferenceName ? kOpen : kNone;
    char name[kLongestReferenceName];
    for (std::size_t k = 1; k < Length; ++k) name[k - 1] = Escape[k].Byte;
    const char32_t code = NamedReference(std::string_view(name, Length - 1));
    if (code == 0) return kNone;
    Out.Set(code);
    return kComplete;
  }

  // The tails that the escape from From, completed by Unit, starts with (TUnit::Tails).
  std::uint16_t TailsOf(std::size_t From, const TUnit& Unit) const {
    char syntax[kShortestCutPiece - 1];
    std::size_t size = 0;
    for (std::size_t k = From; k <= FDepth && size < sizeof syntax; ++k)
      syntax[size++] = k < FDepth ? FStack[k].Byte : Unit.Byte;
    const std::string_view escape(syntax, size);
    std::uint16_t tails = 0;
    for (std::size_t k = 0; k < FTails->size(); ++k)
      if (escape.substr(0, (*FTails)[k].size()) == (*FTails)[k]) tails |= TailBit(k);
    return tails;
  }

  // The escape on top (and a high surrogate's below it), completed by Unit, gives way to
  // what it stands for, each unit of which is pushed in turn.
  void Reduce(const TUnit& Unit, const TDecoded& Decoded) {
    std::size_t from = FTop;
    // A surrogate pair: the high one's escape goes too.
    if (FStack[from].Byte == '\\' && Decoded.Size == 4 && FDepth - from == 5 && from >= 6 &&
        FStack[from + 1].Byte == 'u')
      from = EscapeBelow(from);
    std::uint8_t layer = Unit.Layer;
    for (std::size_t k = from; k < FDepth; ++k) layer = std::max(layer, FStack[k].Layer);
    TUnit stands{FStack[from].Begin, Unit.End, 0, FStack[from].LineStart,
                 static_cast<std::uint8_t>(layer == 255 ? 255 : layer + 1)};
    if (FTails != nullptr && !FTails->empty()) stands.Tails = TailsOf(from, Unit);
    FDepth = from;
    FTop = FDepth > 0 ? EscapeBelow(FDepth) : 0;
    for (std::size_t k = 0; k < Decoded.Size; ++k) {
      stands.Byte = Decoded.Bytes[k];
      Push(stands);
      stands.LineStart = false;
    }
  }

  std::string_view FText;
  const std::vector<std::string>* FTails;
  std::size_t FPos = 0;  // the next byte of the text not yet read
  bool FBreak = true;    // a line break before the next unit of the text (the text starts one)
  std::size_t FBlanksEnd = 0;  // the end of the run of blanks being read
  bool FBlanksBreak = false;   // a line break ends that run
  // The units that may still be part of an escape, and where the escape on top starts.
  std::array<TUnit, kDepth> FStack{};
  std::size_t FDepth = 0, FTop = 0;
  // The units read, not yet taken.
  std::array<TUnit, kOut> FOut{};
  std::size_t FOutHead = 0, FOutCount = 0;
  bool FLineStartCarried = false;   // a unit that did not count started a line
  // The tails of the first escape among the units that did not count since the last that did.
  bool FEscapeCarried = false;
  std::uint16_t FTailsCarried = 0;
  bool FBreakWhileWaiting = false;  // a line break came while units waited
};

// Text as masking by value reads it.
std::string ViewOf(std::string_view Text) {
  std::string view;
  view.reserve(Text.size());
  TViewReader reader(Text);
  TUnit unit;
  while (reader.Next(unit))
    if (!unit.Break) view += unit.Byte;
  return view;
}

// Whether Tail (from an escape's first byte to the end of a form) could begin an escape with
// the text that follows the form in a reply ("%4" before "1", "\" before "n", "&am").
bool IsOpenEscape(std::string_view Tail) {
  const auto all = [](std::string_view Text, auto Is) {
    return std::all_of(Text.begin(), Text.end(), Is);
  };
  const auto hex = [](char c) { return HexValue(c) >= 0; };
  switch (Tail.front()) {
    case '%':
      return Tail.size() <= 2 && all(Tail.substr(1), hex);
    case '\\':
      return Tail.size() == 1 || (Tail[1] == 'u' && Tail.size() <= 5 && all(Tail.substr(2), hex));
    case '&':
      if (Tail.size() > 1 && Tail[1] == '#') {
        if (Tail.size() > 2 && (Tail[2] == 'x' || Tail[2] == 'X')) return all(Tail.substr(3), hex);
        return all(Tail.substr(2), [](char c) { return c >= '0' && c <= '9'; });
      }
      return all(Tail.substr(1), IsAsciiAlnum);
    default:
      return false;
  }
}

// Form without the tail that could begin an escape with the text after it in a reply ("%4"
// before "1", "&amp" before ";"): read with that text, such a tail stands for something else.
// Empty when Form has no such tail. What is cut is shorter than 8.
std::string CutOpenEscape(std::string_view Form) {
  const std::size_t from =
      Form.size() > kShortestCutPiece - 1 ? Form.size() - (kShortestCutPiece - 1) : 0;
  const std::size_t at = Form.find_last_of("%\\&");
  if (at != std::string::npos && at >= from && IsOpenEscape(Form.substr(at)))
    return std::string(Form.substr(0, at));
  return std::string();
}

// The non-ASCII characters of a UTF-8 text as Latin-1 bytes ("p\u00e4ss" in Latin-1, as
// "%E4" or a Latin-1 reply echoes it); empty when the text holds none, or one beyond Latin-1.
std::string Latin1Of(std::string_view Text) {
  std::string latin1;
  bool wide = false;
  std::size_t pos = 0;
  while (pos < Text.size()) {
    const char32_t code = DecodeUTF8Char(Text, pos);
    if (code > 0xFF) return std::string();
    if (code >= 0x80) wide = true;
    latin1 += static_cast<char>(code);
  }
  return wide ? latin1 : std::string();
}

// Eight bytes as one number: the runs of 8 a line may start with.
std::uint64_t Gram(const char* Bytes) {
  std::uint64_t gram = 0;
  for (int k = 0; k < 8; ++k) gram = gram << 8 | static_cast<unsigned char>(Bytes[k]);
  return gram;
}

// The forms a reply may echo the secrets in, as TViewReader reads them (escaped forms read as
// the secret itself), and what finds them: automata forwards and backwards, and every run of
// 8 bytes of a form.
//
// A form whose tail could begin an escape ("p4ssw0rd&amp") is found whole where the text
// after it goes on with no escape, as it mostly does. Where that tail and the text after it
// form an escape ("p4ssw0rd&amp;"), the text reads as the form without its tail (a cut form,
// "p4ssw0rd") followed by what the escape stands for: a cut form counts only there, followed
// by a unit whose escape starts with the tail, so that the same letters elsewhere ("p4ssw0rd
// policy") are left alone.
struct TSecretForms {
  TSecretForms(const std::vector<std::string>& Secrets,
               const std::vector<std::pair<std::string, std::string>>& Pairs)
      : TSecretForms(FormsOf(Secrets, Pairs)) {}

  struct TCutForm {
    std::string Form, Tail;
    std::uint16_t TailBit = 0;  // Tail's bit in TUnit::Tails
    auto operator<=>(const TCutForm&) const = default;
  };
  struct TAllForms {
    std::vector<std::string> Whole;
    std::vector<TCutForm> Cut;
  };

  explicit TSecretForms(TAllForms All)
      : Forms(std::move(All.Whole)),
        Forward(Forms),
        Backward(Reversed(Forms)),
        Cuts(std::move(All.Cut)),
        CutForward(CutTexts(Cuts)),
        CutBackward(Reversed(CutTexts(Cuts)), true) {
    for (TCutForm& cut : Cuts) {
      auto tail = std::find(Tails.begin(), Tails.end(), cut.Tail);
      if (tail == Tails.end()) tail = Tails.insert(Tails.end(), cut.Tail);
      cut.TailBit = TailBit(static_cast<std::size_t>(tail - Tails.begin()));
    }
    // A cut form starts a whole form: it is no longer, and its runs of 8 are among its whole
    // form's.
    for (const std::string& form : Forms) {
      Longest = std::max(Longest, form.size());
      for (std::size_t at = 0; at + kShortestCutPiece <= form.size(); ++at)
        Grams.push_back(Gram(form.data() + at));
    }
    std::sort(Grams.begin(), Grams.end());
    Grams.erase(std::unique(Grams.begin(), Grams.end()), Grams.end());
    while (Ring < 2 * Longest) Ring *= 2;
  }

  static TAllForms FormsOf(const std::vector<std::string>& Secrets,
                           const std::vector<std::pair<std::string, std::string>>& Pairs) {
    std::vector<std::string> forms;
    std::vector<TCutForm> cuts;
    const auto add = [&forms, &cuts](std::string Form) {
      std::string cut = CutOpenEscape(Form);
      if (cut.size() >= kShortestMaskedValue) {
        std::string tail = Form.substr(cut.size());
        cuts.push_back({std::move(cut), std::move(tail)});
      }
      if (Form.size() >= kShortestMaskedValue) forms.push_back(std::move(Form));
    };
    const auto urlSafe = [](std::string Text) {
      for (char& c : Text) c = c == '+' ? '-' : c == '/' ? '_' : c;
      return Text;
    };
    // Base64 of Bytes alone, with and without padding, in both alphabets.
    const auto addBase64 = [&](std::string_view Bytes) {
      std::string text = Base64Encode(Bytes);
      add(ViewOf(text));
      while (!text.empty() && text.back() == '=') text.pop_back();
      add(ViewOf(text));
      add(ViewOf(urlSafe(text)));
    };
    // Inside a longer base64 text, Bytes stand at one of three alignments; the characters
    // whose six bits all come from Bytes are the same whatever surrounds them ("user:token").
    const auto addBase64Runs = [&](std::string_view Bytes) {
      for (std::size_t offset = 0; offset < 3; ++offset) {
        const std::string text = Base64Encode(std::string(offset, '\0') + std::string(Bytes));
        const std::size_t first = (8 * offset + 5) / 6, last = 8 * (offset + Bytes.size()) / 6;
        if (last < first + kShortestBase64Run) continue;
        add(ViewOf(text.substr(first, last - first)));
        add(ViewOf(urlSafe(text.substr(first, last - first))));
      }
    };
    for (const std::string& secret : Secrets) {
      if (secret.size() < kShortestMaskedValue) continue;
      std::string view = ViewOf(secret);
      std::string latin1 = Latin1Of(view);
      add(std::move(view));
      if (!latin1.empty()) add(std::move(latin1));
      addBase64(secret);
      addBase64Runs(secret);
    }
    for (const auto& [first, second] : Pairs) {
      if (first.empty() || second.empty()) continue;
      addBase64(first + ':' + second);                          // a Basic credential
      addBase64(HTTPEncode(first) + ':' + HTTPEncode(second));  // of form-encoded parts
    }
    std::sort(forms.begin(), forms.end());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return {std::move(forms), std::move(cuts)};
  }

  static std::vector<std::string> Reversed(std::vector<std::string> Forms) {
    for (std::string& form : Forms) std::reverse(form.begin(), form.end());
    return Forms;
  }

  static std::vector<std::string> CutTexts(const std::vector<TCutForm>& Cuts) {
    std::vector<std::string> texts;
    texts.reserve(Cuts.size());
    for (const TCutForm& cut : Cuts) texts.push_back(cut.Form);
    return texts;
  }

  std::vector<std::string> Forms;  // found wherever they stand
  TPatternSet Forward, Backward;
  std::vector<TCutForm> Cuts;  // found only before an escape that starts with their tail
  TPatternSet CutForward, CutBackward;
  std::vector<std::string> Tails;  // the cut forms' tails, each once
  std::size_t Longest = 0;
  std::vector<std::uint64_t> Grams;  // sorted
  std::size_t Ring = 16;  // a power of two, at least twice Longest: the units kept in view
};

struct TRange {
  std::size_t Begin, End;
};

// The number of units FindSecrets keeps in view for Text: Forms.Ring, or fewer for a short text.
std::size_t RingFor(std::string_view Text, const TSecretForms& Forms) {
  std::size_t ring = 16;
  while (ring < Forms.Ring && ring <= Text.size()) ring *= 2;
  return ring;
}

// The ranges of Text that hold a form of a secret, and those that hold a piece of one at the
// end of a line (its first 8 or more bytes) or at the start (its last 8 or more). One pass
// over the text's units, keeping the last of them in view. The reading stops once it has
// gone as far past Keep as a form that begins before Keep may reach.
std::vector<TRange> FindSecrets(std::string_view Text, const TSecretForms& Forms,
                                std::size_t Keep) {
  using TState = TPatternSet::TState;
  std::vector<TRange> found;
  const std::size_t ringSize = RingFor(Text, Forms);
  std::vector<TUnit> ring(ringSize);
  const auto unit = [&](std::size_t Index) -> const TUnit& { return ring[Index & (ringSize - 1)]; };
  std::size_t count = 0;  // units read
  TState state = TPatternSet::kStart;
  const bool cuts = !Forms.CutForward.Empty();
  TState cutState = TPatternSet::kStart;
  // The cut forms the units read end with count where Next's escape starts with their tail.
  const auto cutsBefore = [&](const TUnit& Next) {
    Forms.CutForward.EachMatch(cutState, [&](std::uint32_t Index) {
      if (Next.Tails & Forms.Cuts[Index].TailBit)
        found.push_back({unit(count - Forms.Cuts[Index].Form.size()).Begin, unit(count - 1).End});
    });
  };
  // Whether a unit's escape starts with the tail of a cut form through State of CutBackward.
  const auto escapeOfCutThrough = [&](TState State, const TUnit& After) {
    bool escapes = false;
    Forms.CutBackward.EachThrough(State, [&](std::uint32_t Index) {
      escapes = escapes || (After.Tails & Forms.Cuts[Index].TailBit) != 0;
    });
    return escapes;
  };
  // A line ends after the last unit read: the longest start of a form it ends with.
  const auto lineEnd = [&] {
    const std::size_t piece = Forms.Forward.Depth(state);
    if (piece >= kShortestCutPiece)
      found.push_back({unit(count - piece).Begin, unit(count - 1).End});
  };
  // A line break comes while Waiting units may complete an escape with the text after it:
  // the line ends with them if they stand for themselves. What they complete is read later;
  // here they are read as they are, after the units read, without keeping them.
  const auto waitingLineEnd = [&](std::pair<const TUnit*, std::size_t> Waiting) {
    // Plain names, not a structured binding: clang before 16 cannot capture those.
    const TUnit* const units = Waiting.first;
    const std::size_t size = Waiting.second;
    const auto unitAt = [&](std::size_t Index) -> const TUnit& {
      return Index < count ? unit(Index) : units[Index - count];
    };
    TState line = state;
    for (std::size_t k = 0; k < size; ++k) {
      line = Forms.Forward.Step(line, units[k].Byte);
      if (const std::size_t match = Forms.Forward.Match(line))
        found.push_back({unitAt(count + k + 1 - match).Begin, units[k].End});
    }
    const std::size_t piece = Forms.Forward.Depth(line);
    if (size > 0 && piece >= kShortestCutPiece)
      found.push_back({unitAt(count + size - piece).Begin, units[size - 1].End});
  };
  // The lines that start with units that stand in a form (their first 8 bytes are a run of
  // one), from the oldest whose start is not yet known: what follows them is read backwards
  // in one go once the oldest is about to leave the view. An automaton's state depends only
  // on the last Forms.Longest units it read, so each start with that many units after it gets
  // its answer (the longest end of a form it starts with); the others wait for the next go.
  // The view holds twice the longest form: each unit is read backwards at most twice.
  std::vector<std::size_t> starts;      // every line start whose first 8 units are not yet read
  std::size_t gramsRead = 0;            // starts whose first 8 units were read
  std::vector<std::size_t> candidates;  // starts whose first 8 units stand in a form
  const auto readBackwards = [&](bool Last) {
    TState back = TPatternSet::kStart, cutBack = TPatternSet::kStart;
    std::size_t at = count;
    std::size_t answered = 0;  // the oldest starts, whose answers are known
    for (std::size_t w = candidates.size(); w-- > 0;) {
      const std::size_t first = candidates[w];
      for (; at > first; --at) {
        back = Forms.Backward.Step(back, unit(at - 1).Byte);
        if (cuts) cutBack = Forms.CutBackward.Step(cutBack, unit(at - 1).Byte);
      }
      if (!Last && count - first < Forms.Longest) continue;
      if (answered == 0) answered = w + 1;
      const std::size_t piece = Forms.Backward.Depth(back);
      if (piece >= kShortestCutPiece)
        found.push_back({unit(first).Begin, unit(first + piece - 1).End});
      // The end of a cut form, where the unit after it is an escape its tail opened.
      const std::size_t cutPiece = cuts ? Forms.CutBackward.Depth(cutBack) : 0;
      if (cutPiece >= kShortestCutPiece && first + cutPiece < count &&
          escapeOfCutThrough(cutBack, unit(first + cutPiece)))
        found.push_back({unit(first).Begin, unit(first + cutPiece - 1).End});
    }
    candidates.erase(candidates.begin(),
                     candidates.begin() + static_cast<std::ptrdiff_t>(answered));
  };
  const auto readGrams = [&] {
    for (; gramsRead < starts.size() && starts[gramsRead] + kShortestCutPiece <= count;
         ++gramsRead) {
      const std::size_t first = starts[gramsRead];
      char gram[kShortestCutPiece];
      for (std::size_t k = 0; k < kShortestCutPiece; ++k) gram[k] = unit(first + k).Byte;
      if (std::binary_search(Forms.Grams.begin(), Forms.Grams.end(), Gram(gram)))
        candidates.push_back(first);
    }
    if (gramsRead == starts.size()) {
      starts.clear();
      gramsRead = 0;
    }
  };
  // Units past Keep that the reading still needs: a form or a piece that begins before Keep
  // ends within the longest form, and the line break after a piece is seen with the unit
  // after it.
  const std::size_t needed = Forms.Longest + 1;
  std::size_t past = 0;
  TViewReader reader(Text, &Forms.Tails);
  TUnit next;
  while (reader.Next(next)) {
    if (next.Break) {
      waitingLineEnd(reader.Waiting());
      continue;
    }
    if (next.Begin >= Keep && ++past > needed) break;
    if (cuts && count > 0) cutsBefore(next);
    if (next.LineStart) {
      if (count > 0) lineEnd();
      starts.push_back(count);
    }
    if (!candidates.empty() && count - candidates.front() >= ringSize) readBackwards(false);
    ring[count & (ringSize - 1)] = next;
    ++count;
    state = Forms.Forward.Step(state, next.Byte);
    if (cuts) cutState = Forms.CutForward.Step(cutState, next.Byte);
    if (const std::size_t match = Forms.Forward.Match(state))
      found.push_back({unit(count - match).Begin, next.End});
    if (!starts.empty() && starts[gramsRead] + kShortestCutPiece <= count) readGrams();
  }
  if (count > 0) lineEnd();
  if (!candidates.empty()) readBackwards(true);
  return found;
}

// Appends "***" for Range, a part of a text that holds a secret: one for each of its lines,
// the line breaks and the blanks around them kept.
void AppendMask(std::string& Out, std::string_view Range) {
  bool masked = false;  // "***" stands for the line's part already
  for (std::size_t i = 0; i < Range.size();) {
    if (!IsBlank(Range[i])) {
      if (!masked) Out.append(kMask);
      masked = true;
      ++i;
      continue;
    }
    std::size_t end = i;
    bool lineBreak = false;
    while (end < Range.size() && IsBlank(Range[end])) lineBreak |= IsLineBreak(Range[end++]);
    if (lineBreak) {
      Out.append(Range.substr(i, end - i));
      masked = false;
    }
    i = end;
  }
}

// The first Keep bytes of Text (all of it when it is shorter) with the ranges that hold a
// form or a piece of one masked.
std::string MaskForms(std::string_view Text, const TSecretForms& Forms, std::size_t Keep) {
  const std::string_view kept = Text.substr(0, Keep);
  if (Forms.Forms.empty()) return std::string(kept);
  // Escapes and blanks may spread a form over more bytes than it has units; past what any
  // reply writes, the reading stops anyway.
  const std::size_t reach = Keep + kBytesPerUnit * (Forms.Longest + 1);
  std::vector<TRange> found = FindSecrets(Text.substr(0, reach), Forms, Keep);
  if (found.empty()) return std::string(kept);
  std::sort(found.begin(), found.end(),
            [](const TRange& a, const TRange& b) { return a.Begin < b.Begin; });
  std::string out;
  out.reserve(kept.size());
  std::size_t copied = 0;
  for (std::size_t k = 0; k < found.size() && found[k].Begin < kept.size();) {
    const std::size_t begin = found[k].Begin;
    std::size_t end = found[k].End;
    for (++k; k < found.size() && found[k].Begin <= end; ++k) end = std::max(end, found[k].End);
    end = std::min(end, kept.size());
    out.append(kept.substr(copied, begin - copied));
    AppendMask(out, kept.substr(begin, end - begin));
    copied = end;
  }
  out.append(kept.substr(copied));
  return out;
}

}  // namespace

std::string MaskSecretValues(std::string_view Text, const std::vector<std::string>& Secrets,
                             const std::vector<std::pair<std::string, std::string>>& Pairs,
                             std::size_t Keep) {
  return MaskForms(Text, TSecretForms(Secrets, Pairs), std::min(Keep, Text.size()));
}

namespace {

// The secrets services hold beyond the application's and the tokens, by component.
std::mutex gSecretsLock;
std::unordered_multimap<const TCloudBase*, const std::string*>& SecretRegistry() {
  static std::unordered_multimap<const TCloudBase*, const std::string*> registry;
  return registry;
}

// The forms of each component's secrets, built again only when the secrets change: a log
// line costs a pass over its text, not the building of the forms.
struct TCachedForms {
  std::vector<std::string> Secrets;
  std::vector<std::pair<std::string, std::string>> Pairs;
  std::shared_ptr<const TSecretForms> Forms;
};
std::unordered_map<const TCloudBase*, TCachedForms>& FormsCache() {
  static std::unordered_map<const TCloudBase*, TCachedForms> cache;
  return cache;
}

// The first Keep bytes of Text masked by the values of Component's secrets
// (MaskSecretValues).
std::string MaskSecretsOf(const TCloudBase& Component, std::string_view Text, std::size_t Keep,
                          std::vector<std::string> Secrets,
                          std::vector<std::pair<std::string, std::string>> Pairs) {
  std::shared_ptr<const TSecretForms> forms;
  {
    std::lock_guard lock(gSecretsLock);
    const auto cached = FormsCache().find(&Component);
    if (cached != FormsCache().end() && cached->second.Secrets == Secrets &&
        cached->second.Pairs == Pairs)
      forms = cached->second.Forms;
  }
  if (!forms) {
    forms = std::make_shared<const TSecretForms>(Secrets, Pairs);
    std::lock_guard lock(gSecretsLock);
    FormsCache()[&Component] = {std::move(Secrets), std::move(Pairs), forms};
  }
  return MaskForms(Text, *forms, Keep);
}

}  // namespace

void AddLogSecret(const TCloudBase& Component, const std::string& Secret) {
  std::lock_guard lock(gSecretsLock);
  SecretRegistry().emplace(&Component, &Secret);
}

void ForgetLogSecrets(const TCloudBase& Component) {
  std::lock_guard lock(gSecretsLock);
  SecretRegistry().erase(&Component);
  FormsCache().erase(&Component);
}

void AppendLogSecrets(const TCloudBase& Component, std::vector<std::string>& Secrets) {
  std::lock_guard lock(gSecretsLock);
  const auto [from, to] = SecretRegistry().equal_range(&Component);
  for (auto it = from; it != to; ++it) Secrets.push_back(*it->second);
}

}  // namespace internal

namespace {

constexpr std::string_view kWithheld = "<not logged>";

// Lines from several components (and threads) sharing one file stay whole.
std::mutex gLogLock;

std::string LogFilePath(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) {
    // A "\" between folders is this platform's "/".
    std::string path = name;
    for (char& c : path)
      if (c == '\\') c = '/';
    return path;
  }
  const std::string folder = GetDocumentsFolder();
  return folder.empty() ? name : IncludeTrailingPathDelimiter(folder) + name;
}

}  // namespace

bool TCloudBase::CheckLog() const {
  return Logging && !LogFileName.empty();
}

void TCloudBase::Log(const std::string& Text) {
  if (!CheckLog()) return;
  WriteLogLine(Text);
}

void TCloudBase::Log(const std::string& Text, TStream& Stream) {
  try {
    if (!CheckLog()) {
      Stream.Seek(0, soEnd);
      return;
    }
    if (FWithheldLogBodies > 0) {
      Stream.Seek(0, soEnd);
      WriteLogLine(Text + std::string(kWithheld));
      return;
    }
    Stream.SetPosition(0);
    const std::string content = ReadAll(Stream);
    Stream.Seek(0, soEnd);
    WriteLogLine(Text + content);
  } catch (...) {
    // Logging never stops a request.
  }
}

void TCloudBase::LogBody(const std::string& Prefix, std::string_view Body) {
  if (!CheckLog()) return;
  WriteLogLine(FWithheldLogBodies > 0 ? Prefix + std::string(kWithheld)
                                      : Prefix + std::string(Body));
}

std::string TCloudBase::MaskedHead(std::string_view Text, std::size_t Keep) const {
  Keep = UTF8CharacterStart(Text, Keep);
  std::vector<std::string> secrets = {FToken_Access,        FToken_Auth,    FToken_Auth_Secret,
                                      FToken_Access_Secret, FToken_Refresh, FOAuth_Verifier};
  std::vector<std::pair<std::string, std::string>> pairs;
  if (FApp) {
    secrets.push_back(FApp->Key());
    secrets.push_back(FApp->Secret());
    pairs.emplace_back(FApp->Key(), FApp->Secret());
  }
  internal::AppendLogSecrets(*this, secrets);
  // Values first: a name's value ends at a blank, and a held value may hold one.
  return internal::MaskCredentials(
      internal::MaskSecretsOf(*this, Text, Keep, std::move(secrets), std::move(pairs)));
}

void TCloudBase::WriteLogLine(const std::string& Text) {
  try {
    // Masked before invalid bytes are replaced: a secret need not be valid UTF-8.
    const std::string line = DateTimeToIso(Now()) + ':' + SanitizeUTF8(MaskedText(Text)) + "\r\n";
    const std::string path = LogFilePath(LogFileName);
    std::lock_guard lock(gLogLock);
    // Appending with one write per line keeps lines whole even across processes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    WriteAll(fd, line);
    ::close(fd);
  } catch (...) {
    // A line that cannot be written is dropped.
  }
}

}  // namespace nephora
