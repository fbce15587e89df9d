/*
 * Checks the OAuth 1.0 signing code of TCloudBase: the HMAC-SHA1 digest, the signature base
 * string, the oauth_ request parameters and Authorization header, parameter encoding, URL signing
 * and token-reply parsing. Most tests fill the fixture component's RequestParams list first, and
 * GetOAuthSigBase, RequestParamText, SignURL and RemoveOAuthRequestParams then read that list.
 * FixedClock pins timestamp and nonce so results compare exactly, and one test hands every request
 * to a Python oauthlib script and compares its base strings and signatures with the component's.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/signin/CloudOAuth1_p.h"
#include "platform/markup/Json.h"
#include "platform/net/Crypto.h"
#include "support/FixedClock.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

// Turns raw bytes into lowercase hex, high nibble first, so the byte 0xb6 becomes "b6"; the HMAC
// test uses it to compare binary digests with hex vectors.
std::string Hex(std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// Gives each test one fresh TCloudBase; tests that set a verifier reset it to empty afterwards so
// later requests on the component do not carry it.
class OAuth1 : public ::testing::Test {
 protected:
  std::unique_ptr<TCloudBase> Base = MakeComponent<TCloudBase>();
  void SetVerifier(const std::string& v) { Verifier(*Base) = v; }

 private:
  // Reaches the protected verifier field the way a service does.
  struct Access : TCloudBase {
    // Inside the derived type the protected member may be named as &Access::FOAuth_Verifier, and
    // that pointer's type is a pointer to a TCloudBase member, so it applies to any TCloudBase
    // reference without a cast.
    static std::string& Field(TCloudBase& b) { return b.*(&Access::FOAuth_Verifier); }
  };
  static std::string& Verifier(TCloudBase& b) { return Access::Field(b); }
};

// Each vector checks the raw digest as hex and that OAuthEncryptHMACSha1 is exactly the Base64 of
// that digest; the 80-byte keys are longer than the SHA-1 block, so the key-hashing step runs.
TEST_F(OAuth1, HmacSha1MatchesTheRfc2202Vectors) {
  struct Case {
    const char* name;
    std::string key, data, digest;
  } const cases[] = {
      {"1", std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"2", "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {"3", std::string(20, '\xaa'), std::string(50, '\xdd'),
       "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"6", std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {"7", std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(TCloudBase::EncryptHMACSha1(c.data, c.key)), c.digest);
    EXPECT_EQ(TCloudBase::OAuthEncryptHMACSha1(c.data, c.key),
              Base64EncodeBytes(TCloudBase::EncryptHMACSha1(c.data, c.key)));
  }
}

TEST_F(OAuth1, RfcExamplesGiveTheirBaseStringsAndSignature) {
  // RFC 5849, 3.4.1.1: query and form-body parameters, repeated names, empty values.
  TStringList& p = *Base->RequestParams();
  for (const char* line : {"oauth_consumer_key=9djdj82h48djs9d2", "oauth_token=kkg2d1bg8f75shh5",
                           "oauth_signature_method=HMAC-SHA1", "oauth_timestamp=137131201",
                           "oauth_nonce=7d8f3e4a", "c2=", "a3=2 q"})
    p.Add(line);
  // Query pairs are decoded once, merged with RequestParams, encoded, sorted by name then value
  // and encoded again as a whole: b5=%3D%253D decodes to "=%3D" and ends as %253D%25253D, and
  // a3=2%20q sorts before a3=a because '2' precedes 'a'. The method is uppercased, and the key
  // argument does not appear in the result.
  EXPECT_EQ(Base->GetOAuthSigBase("http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b",
                                  "unused", "post"),
            "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%"
            "253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_"
            "nonce%3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%"
            "3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5");

  // RFC 5849, 1.2: the signed photo request.
  p.Clear();
  for (const char* line :
       {"oauth_consumer_key=dpf43f3p2l4k3l03", "oauth_token=nnpp935s01sl7vtp",
        "oauth_signature_method=HMAC-SHA1", "oauth_timestamp=137131202", "oauth_nonce=chapoH"})
    p.Add(line);
  const std::string base = Base->GetOAuthSigBase(
      "http://photos.example.net/photos?file=vacation.jpg&size=original", "", "GET");
  EXPECT_EQ(Base->GetSignature(base, "kd94hf93k423kf44", "pfsferu6ol9j7j98"),
            "MdpQcU8iPSUjWoN/UDMsK2sui9I=");
  // The same parameters handed over as text take the same path.
  EXPECT_EQ(Base->GenerateSignatureBase(
                "http://photos.example.net:80/photos", "", "get", "", "", "HMAC-SHA1",
                Base->EncodeParams(p, "&", false, false) + "&size=original&file=vacation.jpg"),
            base);
}

/// Runs the oauthlib script over the requests; one {"base","signature"} object per request.
std::vector<std::unique_ptr<TJSONValue>> OAuthLibSign(const std::string& Requests) {
  // The requests carry test secrets: they go to a folder only this user can read.
  const test::TempFolder folder("oauth1");
  const std::string input = folder.Path("requests.json");
  std::ofstream(input, std::ios::binary) << Requests;
  // Confirms the folder permission the comment above relies on: only the owner may read, write or
  // enter it.
  EXPECT_EQ(test::FileMode(folder.Path()), 0700u);
  std::vector<std::unique_ptr<TJSONValue>> out;
  int status = 0;
  const std::string text = test::RunPythonScript("oauth1/oauthlib_sign.py", input, status);
  std::size_t start = 0;
  // Each newline-ended line of output becomes one parsed value; text after the last newline is not
  // returned, so the caller's size check sees a short answer.
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(ParseJSONValue(std::string_view(text).substr(start, nl - start)));
  return out;
}

TEST_F(OAuth1, BaseStringsAndSignaturesAgreeWithOAuthLib) {
  test::FixedClock clock;  // fixes timestamp and nonce
  struct Case {
    const char* name;
    const char* method;
    const char* url;
    std::vector<std::string> extra;  // form-body or call parameters, unencoded
    const char* token;
    const char* tokenSecret;
    const char* verifier;
    // The parameter text alone cannot be split back into these pairs ("&" in a value).
    bool ambiguousText = false;
  } const cases[] = {
      {"request token, no token",
       "POST",
       "https://api.fake.test/oauth/request_token",
       {},
       "",
       "",
       ""},
      {"tilde plus blank",
       "GET",
       "https://api.fake.test/1.1/search.json?q=a~b+c",
       {"status=hi there ~ +1"},
       "tok",
       "ts",
       ""},
      {"ampersand and equals",
       "POST",
       "https://API.Fake.Test:443/update",
       {"status=a&b=c", "x==y"},
       "tok",
       "s&cret=",
       "",
       true},
      {"utf-8",
       "POST",
       "https://api.fake.test/status",
       {"status=\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
       "tok",
       "sec",
       ""},
      {"verifier",
       "POST",
       "https://api.fake.test/oauth/access_token",
       {},
       "reqtok",
       "reqsec",
       "v~1 2"},
      {"sort by name then value",
       "GET",
       "http://api.fake.test:8080/p?b=2&a=2&a=10",
       {"a=1", "A=3", "a_b=0"},
       "tok",
       "sec",
       ""},
      {"empty form value kept",
       "POST",
       "https://api.fake.test/x",
       {"empty=", "z=%41"},
       "t",
       "s",
       ""},
      {"plus and escapes in token and values",
       "POST",
       "https://api.fake.test/update",
       {"q=100%25 +1", "r=%zz%"},
       "tok+en=",
       "sec",
       ""},
  };
  // Blanks, tilde and plus in the key and secret make the encoding of the key in the base string
  // and of the secrets in the HMAC key matter.
  const std::string appKey = "key ~k", appSecret = "sec+ret~";

  // Signs through the parameter text alone, without this component's RequestParams.
  const auto other = MakeComponent<TCloudBase>();
  std::string requests = "[";
  std::vector<std::string> bases, sigs, textBases, encodedBases, plainBases;
  // For each case the same parameters yield four base strings by different routes, all later
  // compared with oauthlib, and the list is written as one JSON request for the script.
  for (const Case& c : cases) {
    // The verifier is read when AddOAuthRequestParams runs, so it must be set before that call.
    SetVerifier(c.verifier);
    std::string ts, nonce;
    // Starts the list afresh with the oauth_ lines and returns the timestamp and nonce it used,
    // which the text-based routes below need to rebuild the same base.
    Base->AddOAuthRequestParams(appKey, c.token, ts, nonce);
    for (const std::string& e : c.extra) Base->RequestParams()->Add(e);
    bases.push_back(Base->GetOAuthSigBase(c.url, appKey, c.method));
    sigs.push_back(Base->GetSignature(bases.back(), appSecret, c.tokenSecret));
    const std::string text = Base->RequestParamText();
    textBases.push_back(
        Base->GenerateSignatureBase(c.url, appKey, c.method, ts, nonce, "HMAC-SHA1", text));
    encodedBases.push_back(other->GenerateSignatureBase(
        c.url, appKey, c.method, ts, nonce, "HMAC-SHA1",
        TCloudBase::EncodeParams(*Base->RequestParams(), "&", false, false)));
    // Skipped for ambiguous cases, because "status=a&b=c" in text form reads back as two pairs.
    plainBases.push_back(c.ambiguousText ? std::string()
                                         : other->GenerateSignatureBase(c.url, appKey, c.method, ts,
                                                                        nonce, "HMAC-SHA1", text));

    if (requests.size() > 1) requests += ',';
    requests += "{\"method\":\"" + std::string(c.method) + "\",\"uri\":\"" +
                TCloudBase::JSONEscape(c.url) + "\",\"params\":[";
    // Names and values go over as already split pairs, so the script signs exactly what the
    // component signed, even a value holding '&' or '='.
    for (int i = 0; i < Base->RequestParams()->Count(); ++i) {
      if (i > 0) requests += ',';
      requests += "[\"" + TCloudBase::JSONEscape(Base->RequestParams()->Names(i)) + "\",\"" +
                  TCloudBase::JSONEscape(Base->RequestParams()->ValueFromIndex(i)) + "\"]";
    }
    requests += "],\"client_secret\":\"" + TCloudBase::JSONEscape(appSecret) +
                "\",\"token_secret\":\"" + TCloudBase::JSONEscape(c.tokenSecret) + "\"}";
  }
  requests += "]";
  SetVerifier("");

  const auto expected = OAuthLibSign(requests);
  // A script that fails to run yields fewer lines than cases, and this assertion stops before
  // expected is indexed.
  ASSERT_EQ(expected.size(), std::size(cases)) << "python3-oauthlib did not answer";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // A line that is not a JSON object stops this case before GetValue is called on it.
    const auto* o = dynamic_cast<const TJSONObject*>(expected[i].get());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(bases[i], o->GetValue("base")->Value());
    EXPECT_EQ(sigs[i], o->GetValue("signature")->Value());
    EXPECT_EQ(textBases[i], o->GetValue("base")->Value()) << "from RequestParamText";
    EXPECT_EQ(encodedBases[i], o->GetValue("base")->Value()) << "from EncodeParams";
    if (!cases[i].ambiguousText) {
      EXPECT_EQ(plainBases[i], o->GetValue("base")->Value()) << "from the text alone";
    }
  }
}

TEST_F(OAuth1, RequestParametersTimestampNonceAndHeader) {
  test::FixedClock clock;
  std::string ts, nonce;
  Base->AddOAuthRequestParams("ck", "", ts, nonce);
  EXPECT_EQ(ts, "1433151005");
  EXPECT_EQ(Base->RequestParamText(),
            "oauth_consumer_key=ck&oauth_nonce=000102030405060708090A0B0C0D0E0F&oauth_signature_"
            "method=HMAC-SHA1&oauth_timestamp=1433151005&oauth_version=1.0");
  Base->RemoveOAuthRequestParams();  // five lines: left alone
  EXPECT_EQ(Base->RequestParams()->Count(), 5);

  SetVerifier("ver");
  // The two-argument call does not report its nonce, so nonce still holds the first call's value
  // for the comparison below.
  Base->AddOAuthRequestParams("ck", "at");
  SetVerifier("");
  ASSERT_EQ(Base->RequestParams()->Count(), 7);
  EXPECT_EQ(Base->RequestParams()->Strings(6), "oauth_verifier=ver");
  EXPECT_NE(Base->RequestParams()->Values("oauth_nonce"), nonce);  // a fresh nonce each time
  Base->RequestParams()->Add("status=x");
  // Removes the oauth_ lines added above but keeps oauth_verifier and the other parameter, in
  // their order.
  Base->RemoveOAuthRequestParams();
  EXPECT_EQ(Base->RequestParamText(), "oauth_verifier=ver&status=x");

  {
    test::ScopedTimeZone zone("Europe/Brussels");  // daylight time on the fixed date
    // Both generators must give the same count in a zone one hour ahead and in a half-hour zone,
    // so no local offset reaches the timestamp.
    EXPECT_EQ(Base->GenerateTimeStampDayLightSavingTime(), "1433151005");
  }
  {
    test::ScopedTimeZone zone("America/St_Johns");  // half-hour zone, daylight time
    EXPECT_EQ(Base->GenerateTimeStamp(), "1433151005");
  }

  // Values are percent-encoded with tilde kept, fields come in a fixed order rather than sorted,
  // an empty token is still sent, and the line ends with CRLF.
  EXPECT_EQ(Base->GetOAuthHeader("c k~", "", "1433151005", "ABC", "a+b/c="),
            "OAuth oauth_consumer_key=\"c%20k~\",oauth_signature_method=\"HMAC-SHA1\","
            "oauth_timestamp=\"1433151005\",oauth_nonce=\"ABC\",oauth_signature=\"a%2Bb%2Fc%3D\","
            "oauth_version=\"1.0\",oauth_token=\"\"\r\n");
  // The quote, CR and LF in the token are percent-encoded, so the value cannot close its quoted
  // field or start a new header line.
  EXPECT_EQ(Base->GetOAuthHeader("k", "t\"\r\nX: y", "1", "N", "s"),
            "OAuth oauth_consumer_key=\"k\",oauth_signature_method=\"HMAC-SHA1\","
            "oauth_timestamp=\"1\",oauth_nonce=\"N\",oauth_signature=\"s\",oauth_version=\"1.0\","
            "oauth_token=\"t%22%0D%0AX%3A%20y\"\r\n");
}

TEST_F(OAuth1, EncodeParamsSignUrlAndParseTokens) {
  TStringList list;
  list.Add("b=2 ~");
  list.Add("a=x&y");
  list.Add("B=1");
  struct Case {
    const char* name;
    const char* delimiter;
    bool quoted, form;
    const char* expected;
  } const cases[] = {
      {"signing form", "&", false, false, "B=1&a=x%26y&b=2%20~"},
      {"quoted keeps order", ",", true, false, "b=\"2 ~\",a=\"x&y\",B=\"1\""},
      {"form encoded", "&", false, true, "B=1&a=x%26y&b=2+%7E"},
      {"other delimiter", ", ", false, false, "B=1, a=x%26y, b=2%20~"},
  };
  // Unquoted output sorts by name in byte order, so "B" precedes "a"; quoted output keeps
  // insertion order and raw values; form encoding writes a blank as + and ~ as %7E.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TCloudBase::EncodeParams(list, c.delimiter, c.quoted, c.form), c.expected);
  }

  Base->RequestParams()->Add("oauth_token=a b");
  // The line splits at its first '=', so the name is q and the value "x&y=~" becomes x%26y%3D~.
  Base->RequestParams()->Add("q=x&y=~");
  EXPECT_EQ(Base->SignURL("https://api.fake.test/p"),
            "https://api.fake.test/p?oauth_token=a%20b&q=x%26y%3D~");
  // With a query already present the parameters follow after '&' in list order; otherwise a '?'
  // starts the query.
  EXPECT_EQ(Base->SignURL("https://api.fake.test/p?page=2"),
            "https://api.fake.test/p?page=2&oauth_token=a%20b&q=x%26y%3D~");

  struct TokenCase {
    const char* name;
    const char* reply;
    bool ok;
    const char* token;
    const char* secret;
  } const tokens[] = {
      {"token first", "oauth_token=T1&oauth_token_secret=S1&x=1", true, "T1", "S1"},
      {"secret first", "oauth_token_secret=S2&oauth_token=T2", true, "T2", "S2"},
      {"token only", "oauth_token=T3&oauth_callback_confirmed=true", false, "T3", ""},
      {"neither", "error=denied", false, "", ""},
      {"decoded", "oauth_token=T%2F4+x&oauth_token_secret=S%264", true, "T/4 x", "S&4"},
      {"names whole", "xoauth_token=X&oauth_token_secret=S5&oauth_token=T5", true, "T5", "S5"},
  };
  // ParseTokens returns true only when both names appear; a missing one is set to empty rather
  // than left as "old", values decode with + as a blank, and names must match whole, so
  // xoauth_token is ignored.
  for (const TokenCase& c : tokens) {
    SCOPED_TRACE(c.name);
    std::string token = "old", secret = "old";
    EXPECT_EQ(TCloudBase::ParseTokens(c.reply, token, secret), c.ok);
    EXPECT_EQ(token, c.token);
    EXPECT_EQ(secret, c.secret);
  }
}

}  // namespace
}  // namespace nephora
