#include "core/base/CloudLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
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

// An Aho-Corasick automaton of a set of byte strings: read a text one byte at a time, it
// tells at each position the longest string of the set that ends there and the longest
// start of one that the text ends with, in time linear in the text. The states near the
// start, where a text that holds no string of the set mostly stays, have a full table of
// their moves; the deeper ones follow their edges and failure links.
class TPatternSet {
 public:
  using TState = std::uint32_t;
  static constexpr TState kStart = 0;

  explicit TPatternSet(const std::vector<std::string>& Patterns);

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
  std::vector<std::pair<unsigned char, TState>> FEdges;  // each node's edges in one run
  std::vector<TState> FTable;                            // 256 moves for each tabled state
  TState FTabled = 0;                                    // number of tabled states
};

TPatternSet::TPatternSet(const std::vector<std::string>& Patterns) {
  // The trie, its children in sibling lists.
  struct TTrieNode {
    TState FirstChild = kStart, NextSibling = kStart;
    std::uint32_t Depth = 0;
    unsigned char Byte = 0;
    bool Ends = false;
  };
  std::vector<TTrieNode> trie(1);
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
  FTable.assign(std::size_t{FTabled} * 256, kStart);
  for (TState state = 0; state < FNodes.size(); ++state) {
    TNode& node = FNodes[state];
    if (state != kStart && node.Match == 0) node.Match = FNodes[node.Fail].Match;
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

// The value of four hex digits at At; -1 when there are none.
long Hex4(std::string_view Text, std::size_t At) {
  if (At + 4 > Text.size()) return -1;
  long value = 0;
  for (std::size_t k = At; k < At + 4; ++k) {
    const int digit = HexValue(Text[k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// The JSON escape at At ("\n", "\/", "\u003c", a surrogate pair): its length, with what it
// stands for in Out (UTF-8); 0 when none stands there.
std::size_t JsonEscapeAt(std::string_view Text, std::size_t At, std::string& Out) {
  if (At + 1 >= Text.size()) return 0;
  static constexpr std::string_view kNamed = "\"\"\\\\//b\bf\fn\nr\rt\t";
  for (std::size_t k = 0; k < kNamed.size(); k += 2) {
    if (Text[At + 1] == kNamed[k]) {
      Out = kNamed[k + 1];
      return 2;
    }
  }
  if (Text[At + 1] != 'u') return 0;
  const long unit = Hex4(Text, At + 2);
  if (unit < 0 || (unit >= 0xDC00 && unit < 0xE000)) return 0;
  auto code = static_cast<char32_t>(unit);
  std::size_t length = 6;
  if (unit >= 0xD800 && unit < 0xDC00) {
    if (At + 7 >= Text.size() || Text[At + 6] != '\\' || Text[At + 7] != 'u') return 0;
    const long low = Hex4(Text, At + 8);
    if (low < 0xDC00 || low >= 0xE000) return 0;
    code = 0x10000 + ((code - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
    length = 12;
  }
  Out.clear();
  AppendUTF8(Out, code);
  return length;
}

// The escape at At, percent ("%2f") or JSON ("\u003c"): its length, with what it stands
// for in Out; 0 when none stands there. A percent sign an escape stands for that is followed
// by two hex digits begins an escape itself: "%252F" (percent-encoded twice) and "\u00252F"
// (percent-encoded, then JSON-escaped) stand for "/".
std::size_t EscapeAt(std::string_view Text, std::size_t At, std::string& Out) {
  std::size_t length = 0;
  if (Text[At] == '%') {
    if (!IsPercentEscape(Text, At)) return 0;
    Out = static_cast<char>(HexValue(Text[At + 1]) * 16 + HexValue(Text[At + 2]));
    length = 3;
  } else if (Text[At] == '\\') {
    length = JsonEscapeAt(Text, At, Out);
  }
  while (length > 0 && Out == "%" && At + length + 1 < Text.size() &&
         HexValue(Text[At + length]) >= 0 && HexValue(Text[At + length + 1]) >= 0) {
    Out = static_cast<char>(HexValue(Text[At + length]) * 16 + HexValue(Text[At + length + 1]));
    length += 2;
  }
  return length;
}

// Calls Piece(SourceLength, Output, Plain) for the pieces of Source in order: a run of plain
// text (Output is that text) or one escape (Output is what it stands for).
template <class TPiece>
void ForEachPiece(std::string_view Source, TPiece&& Piece) {
  std::string decoded;
  std::size_t i = 0;
  while (i < Source.size()) {
    if (const std::size_t length = EscapeAt(Source, i, decoded)) {
      Piece(length, std::string_view(decoded), false);
      i += length;
      continue;
    }
    std::size_t next = i + 1;
    while (next < Source.size() && Source[next] != '%' && Source[next] != '\\') ++next;
    Piece(next - i, Source.substr(i, next - i), true);
    i = next;
  }
}

// Source with its percent and JSON escapes resolved.
std::string DecodeEscapes(std::string_view Source) {
  std::string out;
  out.reserve(Source.size());
  ForEachPiece(Source, [&out](std::size_t, std::string_view Output, bool) { out.append(Output); });
  return out;
}

struct TRange {
  std::size_t Begin, End;
};

// Ranges of DecodeEscapes(Source) become ranges of Source (an escape is masked whole).
void MapToSource(std::string_view Source, std::vector<TRange>& Ranges) {
  std::vector<std::size_t> points;  // first and last byte of each range
  points.reserve(2 * Ranges.size());
  for (const TRange& r : Ranges) {
    points.push_back(r.Begin);
    points.push_back(r.End - 1);
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  std::vector<TRange> spans(points.size());  // in Source, of each point
  std::size_t q = 0, at = 0, from = 0;
  ForEachPiece(Source, [&](std::size_t Length, std::string_view Output, bool Plain) {
    for (; q < points.size() && points[q] < at + Output.size(); ++q) {
      const std::size_t offset = points[q] - at;
      spans[q] = Plain ? TRange{from + offset, from + offset + 1} : TRange{from, from + Length};
    }
    at += Output.size();
    from += Length;
  });
  const auto span = [&](std::size_t Point) {
    return spans[std::lower_bound(points.begin(), points.end(), Point) - points.begin()];
  };
  for (TRange& r : Ranges) r = {span(r.Begin).Begin, span(r.End - 1).End};
}

// Eight bytes as one number: the runs of 8 a line may start with.
std::uint64_t Gram(const char* Bytes) {
  std::uint64_t gram = 0;
  for (int k = 0; k < 8; ++k) gram = gram << 8 | static_cast<unsigned char>(Bytes[k]);
  return gram;
}

// The forms a reply may echo the secrets in, other than escaped (a logged text is searched
// with its escapes resolved as well), and what finds them: automata forwards and backwards,
// and every run of 8 bytes of a form.
struct TSecretForms {
  TSecretForms(const std::vector<std::string>& Secrets,
               const std::vector<std::pair<std::string, std::string>>& Pairs)
      : Forms(FormsOf(Secrets, Pairs)), Forward(Forms), Backward(Reversed(Forms)) {
    for (const std::string& form : Forms) {
      Longest = std::max(Longest, form.size());
      for (std::size_t at = 0; at + kShortestCutPiece <= form.size(); ++at)
        Grams.push_back(Gram(form.data() + at));
    }
    std::sort(Grams.begin(), Grams.end());
    Grams.erase(std::unique(Grams.begin(), Grams.end()), Grams.end());
  }

  static std::vector<std::string> FormsOf(
      const std::vector<std::string>& Secrets,
      const std::vector<std::pair<std::string, std::string>>& Pairs) {
    std::vector<std::string> forms;
    const auto addBase64 = [&forms](std::string_view Bytes) {
      std::string text = Base64Encode(Bytes);
      forms.push_back(text);
      while (!text.empty() && text.back() == '=') text.pop_back();
      forms.push_back(text);
      for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
      forms.push_back(text);
    };
    for (const std::string& secret : Secrets) {
      if (secret.size() < kShortestMaskedValue) continue;
      forms.push_back(secret);
      // A token kept in URL form (a session token as a sign-in page hands it over) is
      // echoed decoded.
      forms.push_back(DecodeEscapes(secret));
      // Form-encoded blanks, and percent-encoded UTF-16 units ("%E9" for an e with an acute
      // accent) as the decoded text holds them.
      std::string blanks = secret;
      std::replace(blanks.begin(), blanks.end(), ' ', '+');
      forms.push_back(blanks);
      forms.push_back(DecodeEscapes(URLEncodeTilde(secret)));
      addBase64(secret);
    }
    for (const auto& [first, second] : Pairs) {
      if (first.empty() || second.empty()) continue;
      addBase64(first + ':' + second);                          // a Basic credential
      addBase64(HTTPEncode(first) + ':' + HTTPEncode(second));  // of form-encoded parts
    }
    std::erase_if(forms, [](const std::string& f) { return f.size() < kShortestMaskedValue; });
    std::sort(forms.begin(), forms.end());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    return forms;
  }

  static std::vector<std::string> Reversed(std::vector<std::string> Forms) {
    for (std::string& form : Forms) std::reverse(form.begin(), form.end());
    return Forms;
  }

  std::vector<std::string> Forms;
  TPatternSet Forward, Backward;
  std::size_t Longest = 0;
  std::vector<std::uint64_t> Grams;  // sorted
};

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

// Adds the ranges of Text that hold a form of a secret, and those that hold a piece of one
// at the end of a line (its first 8 or more bytes) or at the start (its last 8 or more).
// Blanks and tabs around a line do not count.
void FindSecrets(std::string_view Text, const TSecretForms& Forms, std::vector<TRange>& Found) {
  using TState = TPatternSet::TState;
  // The line that starts at Begin: the longest end of a form that it starts with, read
  // backwards; only when its first 8 bytes stand in a form.
  const auto lineStart = [&](std::size_t Begin) {
    if (Begin + kShortestCutPiece > Text.size() ||
        !std::binary_search(Forms.Grams.begin(), Forms.Grams.end(), Gram(Text.data() + Begin)))
      return;
    const std::size_t limit = std::min(Text.size(), Begin + Forms.Longest);
    std::size_t stop = Begin;
    while (stop < limit && !IsLineBreak(Text[stop])) ++stop;
    TState back = TPatternSet::kStart;
    for (std::size_t k = stop; k > Begin; --k) back = Forms.Backward.Step(back, Text[k - 1]);
    const std::size_t piece = Forms.Backward.Depth(back);
    if (piece >= kShortestCutPiece) Found.push_back({Begin, Begin + piece});
  };
  TState state = TPatternSet::kStart;
  TState lastState = TPatternSet::kStart;  // after the line's last byte other than a blank
  std::size_t lastEnd = 0;                 // just after that byte
  bool blankSoFar = true;                  // the line holds only blanks so far
  const auto lineEnd = [&] {
    const std::size_t piece = Forms.Forward.Depth(lastState);
    if (!blankSoFar && piece >= kShortestCutPiece) Found.push_back({lastEnd - piece, lastEnd});
    blankSoFar = true;
  };
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    const bool blank = c == ' ' || c == '\t';
    if (IsLineBreak(c)) {
      lineEnd();
    } else if (!blank && blankSoFar) {
      lineStart(i);
    }
    state = Forms.Forward.Step(state, c);
    if (const std::size_t match = Forms.Forward.Match(state))
      Found.push_back({i + 1 - match, i + 1});
    if (!blank && !IsLineBreak(c)) {
      blankSoFar = false;
      lastState = state;
      lastEnd = i + 1;
    }
  }
  lineEnd();
}

std::string MaskForms(std::string_view Text, const TSecretForms& Forms) {
  if (Forms.Forms.empty()) return std::string(Text);
  std::vector<TRange> found;
  FindSecrets(Text, Forms, found);
  // Percent-encoded (in either case, also twice) and JSON-escaped.
  if (Text.find_first_of("%\\") != std::string_view::npos) {
    const std::string decoded = DecodeEscapes(Text);
    if (decoded.size() < Text.size()) {  // every escape is shorter decoded
      std::vector<TRange> inDecoded;
      FindSecrets(decoded, Forms, inDecoded);
      MapToSource(Text, inDecoded);
      found.insert(found.end(), inDecoded.begin(), inDecoded.end());
    }
  }
  if (found.empty()) return std::string(Text);
  std::sort(found.begin(), found.end(),
            [](const TRange& a, const TRange& b) { return a.Begin < b.Begin; });
  std::string out;
  out.reserve(Text.size());
  std::size_t copied = 0;
  for (std::size_t k = 0; k < found.size();) {
    const std::size_t begin = found[k].Begin;
    std::size_t end = found[k].End;
    for (++k; k < found.size() && found[k].Begin <= end; ++k) end = std::max(end, found[k].End);
    out.append(Text.substr(copied, begin - copied));
    out.append(kMask);
    copied = end;
  }
  out.append(Text.substr(copied));
  return out;
}

}  // namespace

std::string MaskSecretValues(std::string_view Text, const std::vector<std::string>& Secrets,
                             const std::vector<std::pair<std::string, std::string>>& Pairs) {
  return MaskForms(Text, TSecretForms(Secrets, Pairs));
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

// Text masked by the values of Component's secrets (MaskSecretValues).
std::string MaskSecretsOf(const TCloudBase& Component, std::string_view Text,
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
  return MaskForms(Text, *forms);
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

void TCloudBase::WriteLogLine(const std::string& Text) {
  try {
    std::vector<std::string> secrets;
    secrets = {FApp->Key(),        FApp->Secret(),       FToken_Access,  FToken_Auth,
               FToken_Auth_Secret, FToken_Access_Secret, FToken_Refresh, FOAuth_Verifier};
    internal::AppendLogSecrets(*this, secrets);
    const std::string line =
        DateTimeToIso(Now()) + ':' +
        internal::MaskSecretsOf(*this, internal::MaskCredentials(SanitizeUTF8(Text)),
                                std::move(secrets), {{FApp->Key(), FApp->Secret()}}) +
        "\r\n";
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
