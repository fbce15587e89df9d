#include "platform/markup/Json.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <typeinfo>
#include <utility>

#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define NEPHORA_POISON(Address, Size) ASAN_POISON_MEMORY_REGION(Address, Size)
#define NEPHORA_UNPOISON(Address, Size) ASAN_UNPOISON_MEMORY_REGION(Address, Size)
#else
#define NEPHORA_POISON(Address, Size) ((void)(Address), (void)(Size))
#define NEPHORA_UNPOISON(Address, Size) ((void)(Address), (void)(Size))
#endif

namespace nephora {

namespace {

constexpr std::size_t kMaxDepth = 1000;

// Bytes that stand for themselves inside a JSON string: printable ASCII except '"' and '\'.
struct TPlainTable {
  bool Plain[256] = {};
  constexpr TPlainTable() {
    for (int c = 0x20; c < 0x80; ++c) Plain[c] = c != '"' && c != '\\';
  }
};
constexpr TPlainTable kPlain;

// The first byte at or after p that does not stand for itself (see kPlain), or end.
inline const char* SkipPlain(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
  // Sixteen bytes at a time: a signed compare with 0x20 catches the control characters and
  // every byte of 0x80 or more at once.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                     _mm_cmplt_epi8(v, space));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  while (p < end && kPlain.Plain[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// Length of the well-formed UTF-8 sequence that starts at p (a byte of 0x80 or more), or 0.
inline std::size_t Utf8SequenceLength(const char* p, const char* end) noexcept {
  return UTF8SequenceLength(std::string_view(p, static_cast<std::size_t>(end - p)), 0);
}

double ParseDouble(std::string_view text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char buffer[64];
  if (text.size() < sizeof buffer) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return strtod_l(buffer, nullptr, cLocale);
  }
  return strtod_l(std::string(text).c_str(), nullptr, cLocale);
}

bool IsIntegerText(std::string_view text) {
  return text.find_first_of(".eE") == std::string_view::npos;
}

template <class T>
T ToInteger(std::string_view text, double asDouble) {
  if (IsIntegerText(text)) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc() && end == text.data() + text.size() && std::in_range<T>(v))
      return static_cast<T>(v);
  }
  const double t = std::trunc(asDouble);
  if (!(t > static_cast<double>(std::numeric_limits<T>::min())))
    return std::numeric_limits<T>::min();
  if (!(t < static_cast<double>(std::numeric_limits<T>::max())))
    return std::numeric_limits<T>::max();
  return static_cast<T>(t);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

namespace internal {

void RaiseInvalidCast() {
  throw EInvalidCast("Invalid class typecast");
}

// The nodes of one parsed tree, cut one after the other from a few chunks: a tree is laid
// out densely in reading order and costs no heap call per node. Only the parser allocates
// from an arena, on its own thread and before the tree is handed out. Every node counts as
// a reference; the node deleted last, from whatever thread, frees the chunks, so nodes keep
// the ownership and lifetime that nodes from the heap have.
class TJSONArena {
 public:
  explicit TJSONArena(std::size_t TextSize)
      : FNextSize(std::bit_ceil(std::clamp<std::size_t>(TextSize / 2, kMinChunk, kMaxChunk))) {}
  TJSONArena(const TJSONArena&) = delete;
  TJSONArena& operator=(const TJSONArena&) = delete;

  // A block of Size bytes (a multiple of 8) for the parser's thread.
  void* Allocate(std::size_t Size) {
    if (static_cast<std::size_t>(FEnd - FPos) < Size) NewChunk(Size);
    void* block = FPos;
    FPos += Size;
    ++FAllocated;
    NEPHORA_UNPOISON(block, Size);
    return block;
  }

  // One node is gone.
  void Release() noexcept {
    if (FLive.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
  }

  // The parser is done: from now on only the nodes hold the arena.
  void Finish() noexcept {
    if (FLive.fetch_add(FAllocated - kParserShare, std::memory_order_acq_rel) ==
        kParserShare - FAllocated)
      Destroy();
  }

 private:
  // Chunk sizes are powers of two. The first is about half the text (a tree of one long
  // string wastes no more than its text takes), each next one doubles, up to 1 MB.
  static constexpr std::size_t kMinChunk = 512;
  static constexpr std::size_t kMaxChunk = std::size_t{1} << 20;
  // The parser's own share of the count, far above any node count, so that nodes freed while
  // it still reads (after an error) never bring the count to zero before it is done.
  static constexpr std::int64_t kParserShare = std::int64_t{1} << 62;

  struct TChunk {
    TChunk* Next;
    std::size_t Size;
  };
  static constexpr std::size_t kChunkHeader = (sizeof(TChunk) + 15) / 16 * 16;

  // Large chunks that trees freed, kept for the next trees up to 8 MB in all: a program that
  // parses large documents one after another then neither hands the memory back to the
  // system nor faults it in again for every document. Never destroyed, so that trees freed
  // at exit still find it.
  class TSpareChunks {
   public:
    static TSpareChunks& Instance() {
      static auto* const spare = new TSpareChunks;
      return *spare;
    }
    static constexpr std::size_t kSmallest = std::size_t{64} << 10;

    // A kept chunk of exactly Size bytes, or nullptr.
    TChunk* Take(std::size_t Size) noexcept {
      std::lock_guard<std::mutex> lock(FLock);
      for (TChunk** link = &FFirst; *link != nullptr; link = &(*link)->Next) {
        TChunk* chunk = *link;
        if (chunk->Size == Size) {
          *link = chunk->Next;
          FBytes -= Size;
          return chunk;
        }
      }
      return nullptr;
    }
    bool Keep(TChunk* Chunk) noexcept {
      std::lock_guard<std::mutex> lock(FLock);
      if (Chunk->Size < kSmallest || FBytes + Chunk->Size > kMaxBytes) return false;
      Chunk->Next = FFirst;
      FFirst = Chunk;
      FBytes += Chunk->Size;
      return true;
    }

   private:
    static constexpr std::size_t kMaxBytes = std::size_t{8} << 20;
    std::mutex FLock;
    TChunk* FFirst = nullptr;
    std::size_t FBytes = 0;
  };

  [[gnu::noinline]] void NewChunk(std::size_t Size) {
    const std::size_t size = std::max(FNextSize, Size + kChunkHeader);
    TChunk* chunk = size >= TSpareChunks::kSmallest ? TSpareChunks::Instance().Take(size) : nullptr;
    if (chunk == nullptr) chunk = static_cast<TChunk*>(::operator new(size));
    chunk->Next = FChunks;
    chunk->Size = size;
    FChunks = chunk;
    FPos = reinterpret_cast<char*>(chunk) + kChunkHeader;
    FEnd = reinterpret_cast<char*>(chunk) + size;
    NEPHORA_POISON(FPos, static_cast<std::size_t>(FEnd - FPos));
    FNextSize = std::min(FNextSize * 2, kMaxChunk);
  }

  void Destroy() noexcept {
    for (TChunk* chunk = FChunks; chunk != nullptr;) {
      TChunk* next = chunk->Next;
      if (!TSpareChunks::Instance().Keep(chunk)) {
        NEPHORA_UNPOISON(chunk, chunk->Size);
        ::operator delete(chunk);
      }
      chunk = next;
    }
    delete this;
  }

  std::atomic<std::int64_t> FLive{kParserShare};
  std::int64_t FAllocated = 0;
  TChunk* FChunks = nullptr;
  char* FPos = nullptr;
  char* FEnd = nullptr;
  std::size_t FNextSize;
};

// Every node block starts with one word: the arena it was cut from, or nullptr for a block of
// the heap. A heap block keeps the 16-byte alignment of the heap for the node after it.
namespace {
constexpr std::size_t kArenaWord = sizeof(TJSONArena*);
constexpr std::size_t kHeapHeader = 16;

TJSONArena*& ArenaOf(void* Node) noexcept {
  return *reinterpret_cast<TJSONArena**>(static_cast<char*>(Node) - kArenaWord);
}
}  // namespace

void* TJSONNode::operator new(std::size_t Size) {
  char* node = static_cast<char*>(::operator new(Size + kHeapHeader)) + kHeapHeader;
  ArenaOf(node) = nullptr;
  return node;
}

void* TJSONNode::operator new(std::size_t Size, TJSONArena& Arena) {
  char* node = static_cast<char*>(Arena.Allocate((kArenaWord + Size + 7) / 8 * 8)) + kArenaWord;
  ArenaOf(node) = &Arena;
  return node;
}

void TJSONNode::operator delete(void* Block, std::size_t Size) noexcept {
  if (Block == nullptr) return;
  TJSONArena* arena = ArenaOf(Block);
  if (arena == nullptr) {
    ::operator delete(static_cast<char*>(Block) - kHeapHeader);
    return;
  }
  NEPHORA_POISON(static_cast<char*>(Block) - kArenaWord, (kArenaWord + Size + 7) / 8 * 8);
  arena->Release();
}

void TJSONNode::operator delete(void* Block, TJSONArena&) noexcept {
  // A constructor threw: give the block back without the size.
  ArenaOf(Block)->Release();
}

// Writes values as compact JSON straight into a string through a cursor, walking the tree
// without a virtual call per value (a class of the caller's own is written through its
// WriteTo). The string is grown as the text goes on and cut to the written length at the end.
// Hidden from the library's interface, so that its recursive calls are direct ones.
class [[gnu::visibility("hidden")]] TJSONTextWriter {
 public:
  explicit TJSONTextWriter(std::string & Out) noexcept
      : FOut(Out), FStart(Out.size()), FPos(Out.data() + Out.size()), FEnd(FPos) {}
  ~TJSONTextWriter() {
    FOut.resize(Used());
  }
  TJSONTextWriter(const TJSONTextWriter&) = delete;
  TJSONTextWriter& operator=(const TJSONTextWriter&) = delete;

  void Value(const TJSONValue& v) {
    // Only this library's own classes take the direct path; comparing the type descriptors'
    // addresses at worst sends one of them through WriteTo.
    const std::type_info* type = &typeid(v);
    if (type == &typeid(TJSONString)) {
      String(static_cast<const TJSONString&>(v).FValue);
    } else if (type == &typeid(TJSONNumber)) {
      Raw(static_cast<const TJSONNumber&>(v).Text());
    } else if (type == &typeid(TJSONObject)) {
      Object(static_cast<const TJSONObject&>(v));
    } else if (type == &typeid(TJSONArray)) {
      Array(static_cast<const TJSONArray&>(v));
    } else if (type == &typeid(TJSONNull)) {
      Raw("null");
    } else if (type == &typeid(TJSONTrue) || type == &typeid(TJSONFalse)) {
      Raw(static_cast<const TJSONBool&>(v).AsBoolean() ? std::string_view("true")
                                                       : std::string_view("false"));
    } else {
      const std::size_t used = Used();
      FOut.resize(used);
      v.WriteTo(FOut);
      FPos = FEnd = FOut.data() + FOut.size();
    }
  }

  // A JSON string: '"' and '\' escaped with a backslash, control characters as \b, \t, \n,
  // \f, \r or \u00XX, everything else as it is; invalid UTF-8 becomes U+FFFD.
  void String(std::string_view s) {
    Room(s.size() + 8);
    const std::size_t mark = Used();
    *FPos++ = '"';
    if (s.size() <= 16) {
      if (char* e = CopyPlainShort(FPos, s)) {
        *e++ = '"';
        FPos = e;
        return;
      }
    }
    const char* p = s.data();
    const char* const end = p + s.size();
    const char* run = p;  // start of the bytes not yet copied
    for (;;) {
      p = SkipPlain(p, end);
      if (p < end && static_cast<unsigned char>(*p) >= 0x80) {
        const std::size_t n = Utf8SequenceLength(p, end);
        if (n == 0) {
          // Rare: write the text again with its invalid sequences replaced.
          FPos = FOut.data() + mark;
          String(SanitizeUTF8(s));
          return;
        }
        p += n;
        continue;
      }
      // Room for the run, and for the escape or the closing quote after it.
      Room(static_cast<std::size_t>(p - run) + 8);
      std::memcpy(FPos, run, static_cast<std::size_t>(p - run));
      FPos += p - run;
      if (p >= end) break;
      const auto c = static_cast<unsigned char>(*p);
      char* o = FPos;
      *o++ = '\\';
      switch (c) {
        case '"':
        case '\\':
          *o++ = static_cast<char>(c);
          break;
        case '\b':
          *o++ = 'b';
          break;
        case '\t':
          *o++ = 't';
          break;
        case '\n':
          *o++ = 'n';
          break;
        case '\f':
          *o++ = 'f';
          break;
        case '\r':
          *o++ = 'r';
          break;
        default:
          *o++ = 'u';
          *o++ = '0';
          *o++ = '0';
          *o++ = HexDigit(c >> 4u);
          *o++ = HexDigit(c);
      }
      FPos = o;
      run = ++p;
    }
    *FPos++ = '"';
  }

 private:
  void Object(const TJSONObject& o) {
    Put('{');
    bool first = true;
    for (const auto& pair : o.FPairs) {
      if (!first) Put(',');
      first = false;
      String(pair->FName.FValue);
      Put(':');
      Value(*pair->FValue);
    }
    Put('}');
  }

  void Array(const TJSONArray& a) {
    Put('[');
    bool first = true;
    for (const auto& item : a.FItems) {
      if (!first) Put(',');
      first = false;
      Value(*item);
    }
    Put(']');
  }

  void Put(char c) {
    if (FPos == FEnd) Grow(1);
    *FPos++ = c;
  }
  void Raw(std::string_view s) {
    Room(s.size());
    std::memcpy(FPos, s.data(), s.size());
    FPos += s.size();
  }
  void Room(std::size_t n) {
    if (static_cast<std::size_t>(FEnd - FPos) < n) Grow(n);
  }
  // At least n more bytes, and about as many again as written so far, so that a long text
  // is copied a few times only while a short one appended to a long string stays cheap.
  [[gnu::noinline]] void Grow(std::size_t n) {
    const std::size_t used = Used();
    FOut.resize(used + n + (used - FStart) + 64);
    FPos = FOut.data() + used;
    FEnd = FOut.data() + FOut.size();
  }
  std::size_t Used() const noexcept {
    return static_cast<std::size_t>(FPos - FOut.data());
  }

  std::string& FOut;
  const std::size_t FStart;
  char* FPos;
  char* FEnd;
};

// A strict recursive-descent JSON parser that builds the value tree in one pass over the
// text. Every failure answers nullptr; nothing throws but an allocation failure.
class [[gnu::visibility("hidden")]] TJSONBuilder {
 public:
  explicit TJSONBuilder(std::string_view Text)
      : FArena(*new TJSONArena(Text.size())), p(Text.data()), end(Text.data() + Text.size()) {}
  // The nodes of a failed parse are gone by now; those of a tree handed out hold the arena.
  ~TJSONBuilder() {
    FPairs.clear();
    FItems.clear();
    FArena.Finish();
  }
  TJSONBuilder(const TJSONBuilder&) = delete;
  TJSONBuilder& operator=(const TJSONBuilder&) = delete;

  std::unique_ptr<TJSONValue> Parse() {
    if (end - p >= 3 && std::string_view(p, 3) == "\xEF\xBB\xBF") p += 3;
    SkipBlanks();
    std::unique_ptr<TJSONValue> v = Value(0);
    if (!v) return nullptr;
    SkipBlanks();
    if (p != end) return nullptr;
    return v;
  }

 private:
  void SkipBlanks() noexcept {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
  }

  std::unique_ptr<TJSONValue> Value(std::size_t depth) {
    if (p >= end) return nullptr;
    switch (*p) {
      case '{':
        return Object(depth);
      case '[':
        return Array(depth);
      case '"': {
        std::string s;
        if (!String(s)) return nullptr;
        return Make<TJSONString>(std::move(s));
      }
      case 't':
        return Word("true") ? Make<TJSONTrue>() : nullptr;
      case 'f':
        return Word("false") ? Make<TJSONFalse>() : nullptr;
      case 'n':
        return Word("null") ? Make<TJSONNull>() : nullptr;
      default:
        return Number();
    }
  }

  bool Word(std::string_view w) noexcept {
    if (static_cast<std::size_t>(end - p) < w.size() || std::string_view(p, w.size()) != w)
      return false;
    p += w.size();
    return true;
  }

  // Members and elements are gathered on a stack shared by every level and moved into their
  // container once it is closed, so that each container is allocated at its final size.
  std::unique_ptr<TJSONValue> Object(std::size_t depth) {
    if (depth >= kMaxDepth) return nullptr;
    ++p;
    std::unique_ptr<TJSONObject> obj = Make<TJSONObject>();
    SkipBlanks();
    if (p < end && *p == '}') {
      ++p;
      return obj;
    }
    const std::size_t base = FPairs.size();
    for (;;) {
      if (p >= end || *p != '"') return nullptr;
      std::string name;
      if (!String(name)) return nullptr;
      SkipBlanks();
      if (p >= end || *p != ':') return nullptr;
      ++p;
      SkipBlanks();
      std::unique_ptr<TJSONValue> v = Value(depth + 1);
      if (!v) return nullptr;
      FPairs.push_back(Make<TJSONPair>(std::move(name), std::move(v)));
      SkipBlanks();
      if (p >= end) return nullptr;
      if (*p == '}') {
        ++p;
        TakeFrom(FPairs, base, obj->FPairs);
        return obj;
      }
      if (*p != ',') return nullptr;
      ++p;
      SkipBlanks();
    }
  }

  std::unique_ptr<TJSONValue> Array(std::size_t depth) {
    if (depth >= kMaxDepth) return nullptr;
    ++p;
    std::unique_ptr<TJSONArray> arr = Make<TJSONArray>();
    SkipBlanks();
    if (p < end && *p == ']') {
      ++p;
      return arr;
    }
    const std::size_t base = FItems.size();
    for (;;) {
      std::unique_ptr<TJSONValue> v = Value(depth + 1);
      if (!v) return nullptr;
      FItems.push_back(std::move(v));
      SkipBlanks();
      if (p >= end) return nullptr;
      if (*p == ']') {
        ++p;
        TakeFrom(FItems, base, arr->FItems);
        return arr;
      }
      if (*p != ',') return nullptr;
      ++p;
      SkipBlanks();
    }
  }

  template <class T>
  static void TakeFrom(std::vector<T> & stack, std::size_t base, std::vector<T> & target) {
    target.reserve(stack.size() - base);
    std::move(stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end(),
              std::back_inserter(target));
    stack.resize(base);
  }

  // The code unit of the four hex digits at p, or -1.
  long Unit(const char* at) const noexcept {
    if (end - at < 4) return -1;
    long v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = HexDigitValue(static_cast<unsigned char>(at[i]));
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    return v;
  }

  // Reads the escape after a backslash (p at the backslash) into out.
  bool Escape(std::string & out) {
    if (end - p < 2) return false;
    const char e = p[1];
    p += 2;
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    const long unit = Unit(p);
    if (unit < 0) return false;
    p += 4;
    char32_t cp = static_cast<char32_t>(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate pairs with a "\u" low surrogate right after it; alone it is U+FFFD.
      const long low = (end - p >= 6 && p[0] == '\\' && p[1] == 'u') ? Unit(p + 2) : -1;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
             (static_cast<char32_t>(low) - 0xDC00);
        p += 6;
      } else {
        cp = ReplacementChar;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      cp = ReplacementChar;
    }
    AppendUTF8(out, cp);
    return true;
  }

  // Reads a string (p at its opening quote) into out; invalid UTF-8 becomes U+FFFD.
  bool String(std::string & out) {
    ++p;
    const char* run = p;
    bool invalid = false;
    for (;;) {
      p = SkipPlain(p, end);
      if (p >= end) return false;
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        out.append(run, p);
        ++p;
        break;
      }
      if (c == '\\') {
        out.append(run, p);
        if (!Escape(out)) return false;
        run = p;
      } else if (c < 0x20) {
        return false;
      } else {
        const std::size_t n = Utf8SequenceLength(p, end);
        invalid |= n == 0;
        p += n == 0 ? 1 : n;
      }
    }
    // Escapes give whole sequences, so replacing afterwards gives what replacing the raw
    // bytes would.
    if (invalid) out = SanitizeUTF8(out);
    return true;
  }

  std::unique_ptr<TJSONValue> Number() {
    const char* const start = p;
    if (p < end && *p == '-') ++p;
    if (p >= end || !IsDigit(*p)) return nullptr;
    long magnitude = 0;  // digits before the point, leading zero excluded
    if (*p == '0') {
      ++p;
    } else {
      while (p < end && IsDigit(*p)) {
        ++p;
        ++magnitude;
      }
    }
    if (p < end && *p == '.') {
      ++p;
      if (p >= end || !IsDigit(*p)) return nullptr;
      while (p < end && IsDigit(*p)) ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      ++p;
      bool negative = false;
      if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
      if (p >= end || !IsDigit(*p)) return nullptr;
      long exponent = 0;
      while (p < end && IsDigit(*p)) {
        if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        ++p;
      }
      magnitude += negative ? -exponent : exponent;
    }
    const std::string_view text(start, static_cast<std::size_t>(p - start));
    // Only a number near the top of the range can overflow a double: convert those.
    if (magnitude > 300 && !std::isfinite(ParseDouble(text))) return nullptr;
    return std::unique_ptr<TJSONValue>(new (FArena) TJSONNumber(TJSONNumber::FromText{}, text));
  }

  template <class T, class... Args>
  std::unique_ptr<T> Make(Args && ... args) {
    return std::unique_ptr<T>(new (FArena) T(std::forward<Args>(args)...));
  }

  TJSONArena& FArena;
  const char* p;
  const char* const end;
  std::vector<std::unique_ptr<TJSONPair>> FPairs;
  std::vector<std::unique_ptr<TJSONValue>> FItems;
};

}  // namespace internal

std::unique_ptr<TJSONValue> ParseJSONValue(std::string_view Text) {
  return internal::TJSONBuilder(Text).Parse();
}

std::string TJSONValue::ToString() const {
  std::string out;
  WriteTo(out);
  // The writer grows its text ahead of what it writes; a text that is kept (a record's raw
  // values, one for each of many thousands of rows) should not carry that room along.
  if (out.capacity() - out.size() > 16 + out.size() / 8) out.shrink_to_fit();
  return out;
}

TJSONValue* TJSONValue::FindValue(std::string_view Path) const noexcept {
  const TJSONValue* current = this;
  std::size_t i = 0;
  while (i < Path.size() && current != nullptr) {
    if (Path[i] == '[') {
      const std::size_t close = Path.find(']', i + 1);
      if (close == std::string_view::npos || close == i + 1) return nullptr;
      std::size_t index = 0;
      for (std::size_t k = i + 1; k < close; ++k) {
        if (Path[k] < '0' || Path[k] > '9') return nullptr;
        index = index * 10 + static_cast<std::size_t>(Path[k] - '0');
        if (index > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
      }
      const auto* array = dynamic_cast<const TJSONArray*>(current);
      if (array == nullptr || index >= static_cast<std::size_t>(array->Count())) return nullptr;
      current = array->Items(static_cast<int>(index));
      i = close + 1;
      // After an element: the end, another element, or "." and a name.
      if (i < Path.size() && Path[i] == '.') {
        ++i;
        if (i >= Path.size() || Path[i] == '.' || Path[i] == '[') return nullptr;
      } else if (i < Path.size() && Path[i] != '[') {
        return nullptr;
      }
      continue;
    }
    std::size_t end = i;
    while (end < Path.size() && Path[end] != '.' && Path[end] != '[') ++end;
    if (end == i) return nullptr;  // an empty name: "a..b", ".a"
    const auto* object = dynamic_cast<const TJSONObject*>(current);
    if (object == nullptr) return nullptr;
    current = object->GetValue(Path.substr(i, end - i));
    i = end;
    if (i < Path.size() && Path[i] == '.') {
      ++i;
      if (i >= Path.size() || Path[i] == '[') return nullptr;  // "a." and "a.[0]"
    }
  }
  return const_cast<TJSONValue*>(current);
}

std::string TJSONValue::ToBytes() const {
  return ToString();
}

TJSONString::TJSONString(std::string AValue) : FValue(std::move(AValue)) {}

void TJSONString::WriteTo(std::string& Out) const {
  internal::TJSONTextWriter(Out).Value(*this);
}

TJSONNumber::TJSONNumber(std::int64_t AValue) {
  SetText(IntToStr(AValue));
}

TJSONNumber::TJSONNumber(double AValue) {
  SetText(std::isfinite(AValue) ? FloatToStr(AValue) : std::string("null"));
}

TJSONNumber::TJSONNumber(FromText, std::string_view AText) {
  SetText(AText);
}

void TJSONNumber::SetText(std::string_view AText) {
  if (AText.size() <= sizeof FInline) {
    std::memcpy(FInline, AText.data(), AText.size());
    FInlineSize = static_cast<std::uint8_t>(AText.size());
  } else {
    FValue.assign(AText);
    FInlineSize = kLong;
  }
}

void TJSONNumber::WriteTo(std::string& Out) const {
  internal::TJSONTextWriter(Out).Value(*this);
}

double TJSONNumber::AsDouble() const {
  return ParseDouble(Text());
}

std::int64_t TJSONNumber::AsInt64() const {
  return ToInteger<std::int64_t>(Text(), AsDouble());
}

std::int32_t TJSONNumber::AsInt() const {
  return ToInteger<std::int32_t>(Text(), AsDouble());
}

void TJSONBool::WriteTo(std::string& Out) const {
  Out += FValue ? "true" : "false";
}

void TJSONNull::WriteTo(std::string& Out) const {
  Out += "null";
}

TJSONPair::TJSONPair(std::string Name, std::unique_ptr<TJSONValue> Value)
    : FName(std::move(Name)), FValue(Value ? std::move(Value) : std::make_unique<TJSONNull>()) {}

void TJSONObject::WriteTo(std::string& Out) const {
  internal::TJSONTextWriter(Out).Value(*this);
}

TJSONPair* TJSONObject::Pairs(int Index) const {
  if (Index < 0 || Index >= Count()) internal::RaiseListIndexError(Index);
  return FPairs[static_cast<std::size_t>(Index)].get();
}

TJSONPair* TJSONObject::Get(std::string_view Name) const noexcept {
  for (const auto& p : FPairs)
    if (p->FName.FValue == Name) return p.get();
  return nullptr;
}

TJSONValue* TJSONObject::GetValue(std::string_view Name) const noexcept {
  TJSONPair* p = Get(Name);
  return p != nullptr ? p->JsonValue() : nullptr;
}

TJSONObject& TJSONObject::AddPair(std::string Name, std::unique_ptr<TJSONValue> Value) {
  FPairs.push_back(std::make_unique<TJSONPair>(std::move(Name), std::move(Value)));
  return *this;
}

TJSONObject& TJSONObject::AddPair(std::string Name, std::string Value) {
  return AddPair(std::move(Name), std::make_unique<TJSONString>(std::move(Value)));
}

void TJSONArray::WriteTo(std::string& Out) const {
  internal::TJSONTextWriter(Out).Value(*this);
}

TJSONValue* TJSONArray::Items(int Index) const {
  if (Index < 0 || Index >= Count()) internal::RaiseListIndexError(Index);
  return FItems[static_cast<std::size_t>(Index)].get();
}

TJSONArray& TJSONArray::Add(std::unique_ptr<TJSONValue> Value) {
  FItems.push_back(Value ? std::move(Value) : std::make_unique<TJSONNull>());
  return *this;
}

}  // namespace nephora
