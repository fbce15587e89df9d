// OAuth 1.0a signing operations of TCloudBase.

#include <algorithm>
#include <cmath>

#include "core/base/CloudBase.h"
#include "core/signin/CloudOAuth1SignIn.h"
#include "core/signin/CloudOAuth1_p.h"
#include "platform/net/Crypto.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Environment.h"
#include "platform/values/DateUtils.h"
#include "platform/values/SystemTimeZone.h"

namespace nephora {

namespace internal {

namespace {

// Percent-decodes query text: "%" with two hex digits becomes that byte, "+" becomes a space, and
// every other byte is copied. For "a%2Bb+c" the result is "a+b c".
std::string Decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 &&
        HexDigitValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

// ASCII-only lowercasing, independent of the locale, used for the scheme and authority.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Every byte outside letters, digits, "-", ".", "_" and "~" is escaped through AppendHexEscape
// with "%", so a space is never written as "+"; the reserve covers the case where every byte is
// escaped.
std::string OAuthPercentEncode(std::string_view Text) {
  std::string out;
  out.reserve(Text.size() * 3);
  for (const char ch : Text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      AppendHexEscape(out, '%', c);
    }
  }
  return out;
}

std::string OAuthBaseStringURI(std::string_view Url) {
  Url = Url.substr(0, Url.find('#'));
  Url = Url.substr(0, Url.find('?'));
  std::string scheme;
  const std::size_t sep = Url.find("://");
  if (sep != std::string_view::npos) {
    scheme = Lower(Url.substr(0, sep));
    Url.remove_prefix(sep + 3);
  }
  const std::size_t slash = Url.find('/');
  std::string authority = Lower(Url.substr(0, slash));
  std::string path(slash == std::string_view::npos ? std::string_view("/") : Url.substr(slash));
  // Credentials never belong to the base string URI.
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos)
    authority.erase(0, at + 1);
  // The last colon counts as a port separator only when no "]" follows it, so an IPv6 literal such
  // as "[::1]" keeps its colons.
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    const std::string port = authority.substr(colon + 1);
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443") || port.empty())
      authority.erase(colon);
  }
  return (scheme.empty() ? std::string() : scheme + "://") + authority + path;
}

namespace {

/// Splits "name=value" pieces joined by "&", each name and value passed through Convert.
template <typename F>
TOAuthParams SplitParamText(std::string_view Text, F Convert) {
  // Empty pieces, as from "a=1&&b=2" or a trailing "&", are skipped; a piece without "=" gives an
  // empty value, and only the first "=" splits, so "a=b=c" yields ("a", "b=c").
  TOAuthParams out;
  while (!Text.empty()) {
    const std::size_t amp = Text.find('&');
    const std::string_view piece = Text.substr(0, amp);
    Text = amp == std::string_view::npos ? std::string_view() : Text.substr(amp + 1);
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos)
      out.emplace_back(Convert(piece), std::string());
    else
      out.emplace_back(Convert(piece.substr(0, eq)), Convert(piece.substr(eq + 1)));
  }
  return out;
}

}  // namespace

TOAuthParams OAuthParseParamText(std::string_view Text) {
  return SplitParamText(Text, Decode);
}

// True when the text holds only unreserved characters, "=", "&" and well-formed percent escapes,
// so it may already be encoded parameter text; "a b" or "x%zz" returns false.
bool IsOAuthEncodedText(std::string_view Text) {
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const auto c = static_cast<unsigned char>(Text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '=' || c == '&')
      continue;
    if (c == '%' && i + 2 < Text.size() && HexDigitValue(Text[i + 1]) >= 0 &&
        HexDigitValue(Text[i + 2]) >= 0) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

// Encoded text is decoded; any other text is split as it stands, so a literal "+" or "%" in it is
// kept.
TOAuthParams OAuthParamTextPairs(std::string_view Text) {
  if (IsOAuthEncodedText(Text)) return OAuthParseParamText(Text);
  return SplitParamText(Text, [](std::string_view s) { return std::string(s); });
}

// Only the query before any fragment is parsed; a URL without "?" gives no pairs.
TOAuthParams OAuthQueryParams(std::string_view Url) {
  Url = Url.substr(0, Url.find('#'));
  const std::size_t q = Url.find('?');
  if (q == std::string_view::npos) return {};
  return OAuthParseParamText(Url.substr(q + 1));
}

// Encodes each name and value, then sorts; duplicate names are all kept. For (b,2), (a,3), (a,1)
// the text is "a=1&a=3&b=2".
std::string OAuthNormalizeParams(const TOAuthParams& Params) {
  std::vector<std::pair<std::string, std::string>> encoded;
  encoded.reserve(Params.size());
  for (const auto& [name, value] : Params)
    encoded.emplace_back(OAuthPercentEncode(name), OAuthPercentEncode(value));
  std::sort(encoded.begin(), encoded.end());  // byte order of name, then of value
  std::string out;
  for (const auto& [name, value] : encoded) {
    if (!out.empty()) out += '&';
    out += name + '=' + value;
  }
  return out;
}

// The URL's own query pairs join Params before normalizing. The URI and the normalized text are
// each encoded again, so the "&" and "=" inside them appear as escapes, while the two joining "&"
// stay literal.
std::string OAuthSignatureBase(std::string_view Method, std::string_view Url,
                               const TOAuthParams& Params) {
  TOAuthParams all = OAuthQueryParams(Url);
  all.insert(all.end(), Params.begin(), Params.end());
  return UpperCase(std::string(Method)) + '&' + OAuthPercentEncode(OAuthBaseStringURI(Url)) + '&' +
         OAuthPercentEncode(OAuthNormalizeParams(all));
}

}  // namespace internal

namespace {

// Splits each line at its first "="; a line without one gives an empty value. Nothing is decoded.
TOAuthParams ListPairs(const TStrings& List) {
  TOAuthParams out;
  for (int i = 0; i < List.Count(); ++i) {
    const std::string& line = List.Strings(i);
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
      out.emplace_back(line, std::string());
    else
      out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return out;
}

// The seconds are cast to a signed 32-bit integer before they are formatted.
std::string TimeStampText(std::int64_t Seconds) {
  return std::to_string(static_cast<std::int32_t>(Seconds));
}

// The protocol parameters of an Authorization header, in the order the header lists them.
TOAuthParams OAuthHeaderPairs(const std::string& AppKey, const std::string& AccessToken,
                              const std::string& TS, const std::string& Nonce,
                              const std::string& Sig) {
  // The token comes last so that SignOAuth1 can drop it with pop_back.
  return {{"oauth_consumer_key", AppKey}, {"oauth_signature_method", "HMAC-SHA1"},
          {"oauth_timestamp", TS},        {"oauth_nonce", Nonce},
          {"oauth_signature", Sig},       {"oauth_version", "1.0"},
          {"oauth_token", AccessToken}};
}

}  // namespace

std::string TCloudBase::GenerateTimeStamp() const {
  const auto now = CurrentTime();
  return TimeStampText(
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

// Adds the zone's Bias and the whole hours of the active standard or daylight bias, in minutes
// divided by 1440 to give days, then turns the days after UnixDateDelta into seconds. The 1e-6
// keeps a value just below a whole second from flooring one lower. With Bias 300 and daylight bias
// -60, the shift is (300 - 60) / 1440 = 0.1667 days, or 4 hours.
std::string TCloudBase::GenerateTimeStampDayLightSavingTime() const {
  const TSystemTimeZone zone = GetSystemTimeZone();
  int stateHours = 0;
  if (zone.State == tzsStandard) stateHours = zone.StandardBias / 60;
  if (zone.State == tzsDaylight) stateHours = zone.DaylightBias / 60;
  const TDateTime shifted = Now() + (zone.Bias + stateHours * 60) / 1440.0;
  return TimeStampText(
      static_cast<std::int64_t>(std::floor((shifted - UnixDateDelta) * 86400.0 + 1e-6)));
}

std::string TCloudBase::GenerateNonce() const {
  unsigned char bytes[16];
  RandomBytes(bytes, sizeof bytes);
  return HexEncode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// Clears FRequestParams and refills it in the listed order, leaving out any pair whose value is
// empty, such as a missing token or verifier. Null pointers take the fixed values "HMAC-SHA1" and
// "1.0". TS and Nonce are handed back for the header.
void TCloudBase::AddOAuthRequestParams(const std::string& AppKey, const std::string& AccessToken,
                                       std::string& TS, std::string& Nonce) {
  TS = GenerateTimeStamp();
  Nonce = GenerateNonce();
  FRequestParams->Clear();
  const std::pair<const char*, const std::string*> params[] = {
      {"oauth_consumer_key", &AppKey},     {"oauth_nonce", &Nonce},
      {"oauth_signature_method", nullptr}, {"oauth_timestamp", &TS},
      {"oauth_token", &AccessToken},       {"oauth_version", nullptr},
      {"oauth_verifier", &FOAuth_Verifier}};
  for (const auto& [name, value] : params) {
    std::string v = value != nullptr                            ? *value
                    : std::string_view(name) == "oauth_version" ? std::string("1.0")
                                                                : std::string("HMAC-SHA1");
    if (!v.empty()) FRequestParams->Add(std::string(name) + '=' + v);
  }
}

void TCloudBase::AddOAuthRequestParams(const std::string& AppKey, const std::string& AccessToken) {
  std::string ts, nonce;
  AddOAuthRequestParams(AppKey, AccessToken, ts, nonce);
}

// Deletes the first six lines only when there are at least six; otherwise the list is left
// unchanged.
void TCloudBase::RemoveOAuthRequestParams() {
  if (FRequestParams->Count() < 6) return;
  for (int i = 0; i < 6; ++i) FRequestParams->Delete(0);
}

std::string TCloudBase::RequestParamText() const {
  std::string out;
  for (int i = 0; i < FRequestParams->Count(); ++i) {
    if (i > 0) out += '&';
    out += FRequestParams->Strings(i);
  }
  return out;
}

// Key is unused; the base string comes from the current request lines.
std::string TCloudBase::GetOAuthSigBase(const std::string& URL, const std::string& /*Key*/,
                                        const std::string& Method) const {
  return internal::OAuthSignatureBase(Method, URL, ListPairs(*FRequestParams));
}

std::string TCloudBase::GenerateSignatureBase(
    const std::string& url, const std::string& /*consumerKey*/, const std::string& httpMethod,
    const std::string& /*timeStamp*/, const std::string& /*nonce*/,
    const std::string& /*signatureType*/, const std::string& Parameters) const {
  // The text of RequestParams joins unencoded values, so "&" or "=" inside a value cannot
  // be told apart from the joins: take the pairs from the list itself.
  if (Parameters == RequestParamText())
    return internal::OAuthSignatureBase(httpMethod, url, ListPairs(*FRequestParams));
  // Any other text is split into pairs, and it is decoded only when it looks fully encoded.
  return internal::OAuthSignatureBase(httpMethod, url, internal::OAuthParamTextPairs(Parameters));
}

// The key is the encoded consumer secret and "&", followed by the encoded token secret when there
// is one; without a token secret it still ends in "&".
std::string TCloudBase::GetSignature(const std::string& SigBase, const std::string& appsecret,
                                     const std::string& tokensecret) const {
  std::string key = internal::OAuthPercentEncode(appsecret) + '&';
  if (!tokensecret.empty()) key += internal::OAuthPercentEncode(tokensecret);
  return OAuthEncryptHMACSha1(SigBase, key);
}

std::string TCloudBase::EncryptHMACSha1(std::string_view Message, std::string_view Key) {
  return HMACSHA1(Key, Message);
}

std::string TCloudBase::OAuthEncryptHMACSha1(std::string_view Message, std::string_view Key) {
  return Base64EncodeBytes(EncryptHMACSha1(Message, Key));
}

std::string TCloudBase::GetOAuthHeader(const std::string& AppKey, const std::string& AccessToken,
                                       const std::string& TS, const std::string& Nonce,
                                       const std::string& Sig) const {
  // The pairs follow the fixed header order, and the token pair is included even when it is empty;
  // a CRLF is appended.
  return OAuth1HeaderValue(OAuthHeaderPairs(AppKey, AccessToken, TS, Nonce, Sig)) + "\r\n";
}

// Quoted writes name="value" with nothing encoded and keeps the list order. FormEncode passes only
// the values through HTTPEncode. Otherwise names and values are both OAuth-encoded. Every mode
// except Quoted is sorted.
std::string TCloudBase::EncodeParams(const TStrings& List, std::string_view Delimiter, bool Quoted,
                                     bool FormEncode) {
  std::vector<std::string> entries;
  for (const auto& [name, value] : ListPairs(List)) {
    if (Quoted)
      entries.push_back(name + "=\"" + value + '"');
    else if (FormEncode)
      entries.push_back(name + '=' + HTTPEncode(value));
    else
      entries.push_back(internal::OAuthPercentEncode(name) + '=' +
                        internal::OAuthPercentEncode(value));
  }
  // Byte order of the encoded entries: with "&" and no flags this is the normalized
  // parameter text of a signature base string ("=" sorts below every encoded character, so
  // the order is by name, then by value).
  if (!Quoted) std::sort(entries.begin(), entries.end());
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += Delimiter;
    out += entries[i];
  }
  return out;
}

// Appends each request line, OAuth-encoded, with "?" first when the URL has no query yet and "&"
// after that.
std::string TCloudBase::SignURL(const std::string& url) const {
  std::string out = url;
  bool hasQuery = url.find('?') != std::string::npos;
  for (const auto& [name, value] : ListPairs(*FRequestParams)) {
    out += hasQuery ? '&' : '?';
    hasQuery = true;
    out += internal::OAuthPercentEncode(name) + '=' + internal::OAuthPercentEncode(value);
  }
  return out;
}

// Returns the decoded value of the first pair with exactly that name, or nullopt when there is
// none; a pair that is present but empty gives an empty string.
std::optional<std::string> OAuth1FormValue(std::string_view Reply, std::string_view Name) {
  for (auto& [name, value] : internal::OAuthParseParamText(Reply))
    if (name == Name) return std::move(value);
  return std::nullopt;
}

bool TCloudBase::ParseTokens(std::string_view jsonresult, std::string& Token, std::string& Secret) {
  // By name, decoded, in any order.
  Token = OAuth1FormValue(jsonresult, "oauth_token").value_or(std::string());
  Secret = OAuth1FormValue(jsonresult, "oauth_token_secret").value_or(std::string());
  // Both values must be non-empty for success; the outputs are assigned either way.
  return !Token.empty() && !Secret.empty();
}

// --- The request layer's signing (CloudRpc.h) ----------------------------------------------

std::string OAuth1FormText(const TOAuthParams& Params) {
  // Encodes names and values but keeps the given order, unlike OAuthNormalizeParams.
  std::string out;
  for (const auto& [name, value] : Params) {
    if (!out.empty()) out += '&';
    out += internal::OAuthPercentEncode(name) + '=' + internal::OAuthPercentEncode(value);
  }
  return out;
}

std::string OAuth1HeaderValue(const TOAuthParams& Params) {
  // Every value is encoded once, which also keeps quotes and line breaks out of the header.
  std::string out = "OAuth ";
  bool first = true;
  for (const auto& [name, value] : Params) {
    if (!first) out += ',';
    first = false;
    out += name + "=\"" + internal::OAuthPercentEncode(value) + '"';
  }
  return out;
}

// The same key rule as GetSignature, applied to a base string built from Method, Url and Params.
std::string OAuth1Signature(std::string_view Method, std::string_view Url,
                            const TOAuthParams& Params, std::string_view ConsumerSecret,
                            std::string_view TokenSecret) {
  std::string key = internal::OAuthPercentEncode(ConsumerSecret) + '&';
  if (!TokenSecret.empty()) key += internal::OAuthPercentEncode(TokenSecret);
  return TCloudBase::OAuthEncryptHMACSha1(internal::OAuthSignatureBase(Method, Url, Params), key);
}

// Where is a set of bits: o1Header, o1Query and o1Body may be combined, and each place gets the
// same signature.
void SignOAuth1(const TCloudBase& Component, TRpcRequest& Request, const TOAuth1Keys& Keys,
                unsigned Where, const TOAuthParams& Extra) {
  // The header's pairs, without a token when there is none; the signature comes last.
  TOAuthParams header =
      OAuthHeaderPairs(Keys.ConsumerKey, Keys.Token, Component.GenerateTimeStamp(),
                       Component.GenerateNonce(), std::string());
  // Removes oauth_token, the last pair that OAuthHeaderPairs returns.
  if (Keys.Token.empty()) header.pop_back();
  // The same pairs but the signature, in name order: as a query or form carries them.
  TOAuthParams protocol;
  for (const auto& pair : header)
    if (pair.first != "oauth_signature") protocol.push_back(pair);
  std::sort(protocol.begin(), protocol.end());

  // The signed set holds the protocol pairs without the signature, then Extra, then any form body;
  // the URL's query is added by the base string.
  TOAuthParams covered = protocol;
  covered.insert(covered.end(), Extra.begin(), Extra.end());
  // A form body is signed (RFC 5849 3.4.1.3.1); any other body is not.
  for (const TCoreCloudHeader& h : Request.Headers)
    if (SameText(h.header, "Content-Type") &&
        StartsText("application/x-www-form-urlencoded", Trim(h.value))) {
      const TOAuthParams form = internal::OAuthParseParamText(Request.Body);
      covered.insert(covered.end(), form.begin(), form.end());
      break;
    }
  const std::string signature =
      OAuth1Signature(Request.Verb, Request.Url, covered, Keys.ConsumerSecret, Keys.TokenSecret);

  if (Where & o1Header) {
    for (auto& pair : header)
      if (pair.first == "oauth_signature") pair.second = signature;
    TCoreCloudHeaders first;
    AddHeader(first, "Authorization", OAuth1HeaderValue(header));
    // The Authorization header is placed in front of the existing headers.
    Request.Headers.insert(Request.Headers.begin(), first.front());
  }
  // The signature is appended after the sorted protocol pairs, so the query and body list it last.
  protocol.emplace_back("oauth_signature", signature);
  if (Where & o1Query)
    Request.Url +=
        (Request.Url.find('?') == std::string::npos ? '?' : '&') + OAuth1FormText(protocol);
  if (Where & o1Body) Request.Body += (Request.Body.empty() ? "" : "&") + OAuth1FormText(protocol);
}

}  // namespace nephora
