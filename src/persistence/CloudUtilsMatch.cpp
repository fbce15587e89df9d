// Filter matching (masks and expressions of masks) and date recognition of TCloudUtils.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "persistence/CloudUtils.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateUtils.h"

namespace nephora {

namespace {

// How a value and an operand compare: as numbers when both are numbers, as date-times when
// both are dates, else ordinally by UTF-16 code units (case-sensitive).
class TFilterOperand {
 public:
  explicit TFilterOperand(const std::string& Text) : FText(Text) {
    FIsDate = TCloudUtils::IsDate(Text, FDate);
    // A date is never a number; the empty text is neither.
    FIsNumber = !FIsDate && TryStrToFloat(TCloudUtils::StripThousandSep(Text), FNumber);
  }

  static int Compare(const TFilterOperand& A, const TFilterOperand& B) {
    if (A.FIsNumber && B.FIsNumber) return Sign(A.FNumber, B.FNumber);
    if (A.FIsDate && B.FIsDate) return Sign(A.FDate, B.FDate);
    const std::u16string a = UTF8ToUTF16(A.FText), b = UTF8ToUTF16(B.FText);
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }

 private:
  static int Sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

  const std::string& FText;
  bool FIsDate = false;
  bool FIsNumber = false;
  TDateTime FDate = 0;
  double FNumber = 0;
};

// One Matches of a mask against a value, with the sub-matches its stars start. A sub-match
// pairs the rest of the mask with a tail of the value, so it is fully named by the two start
// positions.
//
// Where the rest of the mask holds no ">", "<" or "!", a sub-match is a plain wildcard match
// anchored at both ends, and the tails a star tries are searched greedily: the rest up to the
// next star is placed at the first tail where it fits, since every later placement leaves
// the following stars fewer tails. That costs one pass over the value per star run (mask
// length times value length at worst). Only a rest with operators takes the general search,
// whose results are remembered, which keeps it polynomial.
//
// C is the character: char for text that is all ASCII, char32_t for decoded code points.
template <class C>
class TMaskMatcher {
 public:
  using TView = std::basic_string_view<C>;

  TMaskMatcher(TView Mask, TView Value)
      : FMask(Mask),
        FValue(Value),
        FLastOperator(Mask.find_last_of(kOperatorChars, TView::npos, 3)) {}

  bool Run() { return Match(0, 0, 0); }

 private:
  // The mask from i holds no ">", "<" or "!".
  bool Plain(std::size_t i) const noexcept {
    return FLastOperator == TView::npos || i > FLastOperator;
  }

  // Matches of FMask from m0 against FValue from v0.
  bool Match(std::size_t m0, std::size_t v0, int depth) {
    if (v0 >= FValue.size()) return true;  // an empty value matches every mask
    if (Plain(m0)) return Anchored(m0, v0);
    if (depth > TCloudUtils::kMaxFilterDepth) return false;
    const TView mask = FMask.substr(m0);
    const std::size_t gtPos = mask.find(Ch('>'));
    const std::size_t ltPos = mask.find(Ch('<'));
    bool gtPresent = gtPos != mask.npos, ltPresent = ltPos != mask.npos;
    bool gtResult = true, ltResult = true;
    if (gtPresent || ltPresent) {
      const std::string valueText = Text(FValue.substr(v0));
      const TFilterOperand value(valueText);
      if (gtPresent) gtResult = Test(mask, gtPos, value, +1);
      if (ltPresent) ltResult = Test(mask, ltPos, value, -1);
    }
    if (mask.find(Ch('!')) != mask.npos) gtPresent = ltPresent = true;
    if (mask.find(Ch('^')) != mask.npos && (gtPresent || ltPresent)) return gtResult || ltResult;
    if (mask.find(Ch('&')) != mask.npos && gtPresent && ltPresent) return gtResult && ltResult;
    if (gtPos != mask.npos && gtResult) return true;
    if (ltPos != mask.npos && ltResult) return true;
    return Wildcard(m0, v0, depth);
  }

  // The test of the operator at pos: value > operand (direction +1) or value < operand (-1),
  // inclusive when "=" follows the operator.
  bool Test(TView mask, std::size_t pos, const TFilterOperand& value, int direction) {
    std::size_t p = pos + 1;
    const bool inclusive = p < mask.size() && mask[p] == Ch('=');
    if (inclusive) ++p;
    const std::string operandText = Text(ReadOperand(mask, p));
    const int order = TFilterOperand::Compare(value, TFilterOperand(operandText));
    return order == direction || (inclusive && order == 0);
  }

  // The operand from p: blanks skipped, then up to a blank, "&" or "|" outside double quotes;
  // a leading and a final double quote are dropped.
  static TView ReadOperand(TView mask, std::size_t p) {
    while (p < mask.size() && mask[p] == Ch(' ')) ++p;
    const std::size_t start = p;
    int quotes = 0;
    for (; p < mask.size(); ++p) {
      const C c = mask[p];
      if (c == Ch('"'))
        ++quotes;
      else if (quotes % 2 == 0 && (c == Ch(' ') || c == Ch('&') || c == Ch('|')))
        break;
    }
    TView operand = mask.substr(start, p - start);
    if (!operand.empty() && operand.front() == Ch('"')) operand.remove_prefix(1);
    if (!operand.empty() && operand.back() == Ch('"')) operand.remove_suffix(1);
    return operand;
  }

  // The wildcard match of a mask that holds operators (which are then ordinary characters).
  bool Wildcard(std::size_t m0, std::size_t v0, int depth) {
    const std::size_t m = FMask.size(), n = FValue.size();
    std::size_t i = m0, k = v0;
    if (i >= m || k >= n) return true;
    bool result = true, negate = false;
    while (result && !(i >= m && k >= n)) {
      const C c = i < m ? FMask[i] : 0;
      if (i < m && c == Ch('!')) {
        negate = true;
        ++i;
      } else if (i < m && c == Ch('"')) {
        ++i;
      } else if (i < m && c == Ch('*')) {
        while (i < m && FMask[i] == Ch('*')) ++i;
        // Tails of the value from its last character back to one before k (but not before
        // the start of this value).
        const std::size_t first = k > v0 ? k - 1 : v0;
        result = false;
        if (Plain(i)) {
          result = Search(i, first);
        } else {
          for (std::size_t t = n; t-- > first;) {
            if (SubMatch(i, t, depth + 1)) {
              result = true;
              break;
            }
          }
        }
        if (result) {
          i = m;
          k = n;
        }
      } else if (i < m && c == Ch('?')) {
        result = k < n;
        if (result) ++i, ++k;
      } else {
        result = i < m && k < n && c == FValue[k];
        if (result) ++i, ++k;
      }
    }
    return negate ? !result : result;
  }

  // The segment of the mask from i up to the next star or the end: where it ends, and how
  // many value characters it takes (double quotes take none).
  struct TSegment {
    std::size_t End = 0;
    std::size_t Length = 0;
  };

  TSegment Segment(std::size_t i) const noexcept {
    TSegment s;
    for (s.End = i; s.End < FMask.size() && FMask[s.End] != Ch('*'); ++s.End)
      if (FMask[s.End] != Ch('"')) ++s.Length;
    return s;
  }

  // The segment from i fits the value from t (which has room for it).
  bool Fits(std::size_t i, const TSegment& S, std::size_t t) const noexcept {
    for (std::size_t j = i; j < S.End; ++j) {
      const C c = FMask[j];
      if (c == Ch('"')) continue;
      if (c != Ch('?') && c != FValue[t]) return false;
      ++t;
    }
    return true;
  }

  // A plain sub-match of the mask from i against the value from t, anchored at both ends.
  bool Anchored(std::size_t i, std::size_t t) const noexcept {
    const std::size_t n = FValue.size();
    if (i >= FMask.size() || t >= n) return true;
    const TSegment s = Segment(i);
    if (t + s.Length > n || !Fits(i, s, t)) return false;
    if (s.End >= FMask.size()) return t + s.Length == n;
    return Search(SkipStars(s.End), s.Length > 0 ? t + s.Length - 1 : t);
  }

  // Some tail of the value from first to its last character matches the plain mask from i
  // (which follows a star) as a sub-match does.
  bool Search(std::size_t i, std::size_t first) const noexcept {
    const std::size_t m = FMask.size(), n = FValue.size();
    while (true) {
      if (first >= n) return false;
      if (i >= m) return true;  // the mask ended with the star
      const TSegment s = Segment(i);
      if (s.End >= m) {
        // The last segment ends the value, and a tail is never empty.
        if (s.Length == 0 || s.Length > n) return false;
        const std::size_t t = n - s.Length;
        return t >= first && Fits(i, s, t);
      }
      std::size_t t = first;
      while (t + s.Length <= n && t < n && !Fits(i, s, t)) ++t;
      if (t >= n || t + s.Length > n) return false;
      first = s.Length > 0 ? t + s.Length - 1 : t;
      i = SkipStars(s.End);
    }
  }

  std::size_t SkipStars(std::size_t i) const noexcept {
    while (i < FMask.size() && FMask[i] == Ch('*')) ++i;
    return i;
  }

  bool SubMatch(std::size_t m0, std::size_t v0, int depth) {
    const std::uint64_t key = static_cast<std::uint64_t>(m0) * (FValue.size() + 1) + v0;
    if (const auto found = FMemo.find(key); found != FMemo.end()) return found->second;
    const bool result = Match(m0, v0, depth);
    FMemo.emplace(key, result);
    return result;
  }

  static constexpr C Ch(char c) noexcept { return static_cast<C>(c); }
  static constexpr C kOperatorChars[3] = {Ch('<'), Ch('>'), Ch('!')};

  static std::string Text(TView s) {
    if constexpr (std::is_same_v<C, char>) {
      return std::string(s);
    } else {
      std::string out;
      for (C c : s) AppendUTF8(out, c);
      return out;
    }
  }

  TView FMask;
  TView FValue;
  std::size_t FLastOperator;
  std::unordered_map<std::uint64_t, bool> FMemo;
};

std::u32string Decoded(std::string_view Text) {
  std::u32string out;
  out.reserve(Text.size());
  for (std::size_t p = 0; p < Text.size();) out += DecodeUTF8Char(Text, p);
  return out;
}

bool IsAscii(std::string_view Text) noexcept {
  unsigned char high = 0;
  for (const char c : Text) high |= static_cast<unsigned char>(c);
  return high < 0x80;
}

// The value masks are matched against (already upper-cased when letter case is ignored).
// Text that is all ASCII is matched as it stands, its bytes being its code points; other
// text is decoded once, when the first mask needs it.
class TMatchValue {
 public:
  explicit TMatchValue(std::string_view Text) : FText(Text), FAscii(IsAscii(Text)) {}

  bool Empty() const noexcept { return FText.empty(); }
  bool Ascii() const noexcept { return FAscii; }
  std::string_view Text() const noexcept { return FText; }
  std::u32string_view Decoded() {
    if (!FIsDecoded) {
      FDecoded = nephora::Decoded(FText);
      FIsDecoded = true;
    }
    return FDecoded;
  }

 private:
  std::string_view FText;
  bool FAscii;
  bool FIsDecoded = false;
  std::u32string FDecoded;
};

// Matches of one mask against the value.
bool MatchMask(std::string_view Mask, TMatchValue& Value, bool ACaseSensitive) {
  if (Value.Empty()) return true;
  std::string upper;
  if (!ACaseSensitive) {
    upper = AnsiUpperCase(Mask);
    Mask = upper;
  }
  if (Value.Ascii() && IsAscii(Mask)) return TMaskMatcher<char>(Mask, Value.Text()).Run();
  const std::u32string mask = Decoded(Mask);
  return TMaskMatcher<char32_t>(mask, Value.Decoded()).Run();
}

// Joins the outcome of a part to the result by the operator before the part (0: none).
void CombineFilterOutcome(bool& result, bool outcome, char pending) {
  switch (pending) {
    case 0:
      result = outcome;
      break;
    case '&':
      result = result && outcome;
      break;
    case '(':
      break;  // the empty text between ")" and the next operator
    default:  // ";", "^", "|"
      result = result || outcome;
      break;
  }
}

bool MatchFilterExpression(std::string_view AExpression, TMatchValue& AValue, int depth,
                           bool ACaseSensitive) {
  if (depth > TCloudUtils::kMaxFilterDepth) return false;
  const std::string stripped = TCloudUtils::StripLogicSpaces(Trim(AExpression));
  std::string_view expr = stripped;
  if (!expr.empty() && expr[0] == '=') expr.remove_prefix(1);
  if (expr.empty()) return AValue.Empty();
  if (expr != "*" && AValue.Empty()) return false;

  static const TCloudUtilsCharSet kOperators = TCloudUtils::CreateCharSet("(;^&|");
  bool result = true;
  char pending = 0;
  // The expression is walked from the front; what was evaluated is only stepped over.
  for (;;) {
    int pos = -1;
    const char op = static_cast<char>(TCloudUtils::FirstChar(kOperators, expr, pos));
    if (pos < 0) break;
    bool outcome;
    if (expr[0] == '(') {
      const int close = TCloudUtils::ClosingParenthesis(expr);
      if (close < 0) {
        // No ")": the rest of the expression is the group, so every input ends.
        outcome = MatchFilterExpression(expr.substr(1), AValue, depth + 1, ACaseSensitive);
        expr = std::string_view();
      } else {
        outcome = MatchFilterExpression(expr.substr(1, static_cast<std::size_t>(close) - 1), AValue,
                                        depth + 1, ACaseSensitive);
        expr.remove_prefix(static_cast<std::size_t>(close) + 1);
      }
    } else {
      outcome = MatchMask(expr.substr(0, static_cast<std::size_t>(pos)), AValue, ACaseSensitive);
      expr.remove_prefix(static_cast<std::size_t>(pos) + 1);
    }
    CombineFilterOutcome(result, outcome, pending);
    pending = op;
  }
  CombineFilterOutcome(result, MatchMask(expr, AValue, ACaseSensitive), pending);
  return result;
}

// A date or time field: leading blanks, an optional sign and decimal digits.
bool ReadDateField(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && (text[i] == '-' || text[i] == '+') && text[i++] == '-';
  if (i >= text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > 99999) return false;  // beyond every field's range
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace

bool TCloudUtils::Matches(std::string_view s0a, std::string_view s1a) {
  TMatchValue value(s1a);
  return MatchMask(s0a, value, true);
}

bool TCloudUtils::Matches(const char* s0a, const char* s1a) {
  return Matches(std::string_view(s0a ? s0a : ""), std::string_view(s1a ? s1a : ""));
}

bool TCloudUtils::MatchStr(std::string_view AValue1, std::string_view AValue2,
                           bool ACaseSensitive) {
  if (ACaseSensitive) return Matches(AValue1, AValue2);
  return Matches(AnsiUpperCase(AValue1), AnsiUpperCase(AValue2));
}

bool TCloudUtils::MatchStrEx(std::string_view AValue1, std::string_view AValue2,
                             bool ACaseSensitive) {
  // The value is upper-cased (and decoded) once for all the masks of the expression.
  const std::string upper = ACaseSensitive ? std::string() : AnsiUpperCase(AValue2);
  TMatchValue value(ACaseSensitive ? AValue2 : std::string_view(upper));
  return MatchFilterExpression(AValue1, value, 0, ACaseSensitive);
}

bool TCloudUtils::IsDate(std::string_view AValue, TDateTime& ADate) {
  const TFormatSettings& settings = FormatSettings();
  const std::string format = UpperCase(settings.ShortDateFormat);
  const std::size_t dayAt = format.find('D'), monthAt = format.find('M'), yearAt = format.find('Y');
  if (dayAt == std::string::npos || monthAt == std::string::npos || yearAt == std::string::npos)
    return false;

  const char dateSep = settings.DateSeparator, timeSep = settings.TimeSeparator;
  const std::size_t sep1 = AValue.find(dateSep);
  if (sep1 == std::string_view::npos) return false;
  const std::size_t sep2 = AValue.find(dateSep, sep1 + 1);
  if (sep2 == std::string_view::npos) return false;
  const std::string rest = Trim(AValue.substr(sep2 + 1));
  const std::size_t blank = rest.find(' ');
  const std::string_view third = std::string_view(rest).substr(0, blank);
  const std::string_view timeText =
      blank == std::string::npos ? std::string_view() : std::string_view(rest).substr(blank);

  int parts[3];
  if (!ReadDateField(AValue.substr(0, sep1), parts[0]) ||
      !ReadDateField(AValue.substr(sep1 + 1, sep2 - sep1 - 1), parts[1]) ||
      !ReadDateField(third, parts[2]))
    return false;
  // The field whose letter comes first in the format is the first part, and so on.
  const auto rank = [](std::size_t self, std::size_t a, std::size_t b) {
    return (self > a ? 1 : 0) + (self > b ? 1 : 0);
  };
  const int day = parts[rank(dayAt, monthAt, yearAt)];
  const int month = parts[rank(monthAt, dayAt, yearAt)];
  const int year = parts[rank(yearAt, dayAt, monthAt)];
  if (day < 0 || day > 31 || month < 0 || month > 12) return false;

  int hour = 0, minute = 0, second = 0;
  if (!timeText.empty()) {
    const std::size_t t1 = timeText.find(timeSep);
    if (t1 == std::string_view::npos) return false;
    if (!ReadDateField(timeText.substr(0, t1), hour) || hour < 0 || hour > 23) return false;
    const std::string_view afterHour = timeText.substr(t1 + 1);
    const std::size_t t2 = afterHour.find(timeSep);
    if (!ReadDateField(afterHour.substr(0, t2), minute) || minute < 0 || minute > 59) return false;
    if (t2 != std::string_view::npos &&
        (!ReadDateField(afterHour.substr(t2 + 1), second) || second < 0 || second > 60))
      return false;
  }
  TDateTime value = 0;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, 0, value)) return false;
  ADate = value;
  return true;
}

}  // namespace nephora
