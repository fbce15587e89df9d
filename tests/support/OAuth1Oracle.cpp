/*
 * Builds a JSON array with one object per request (method, an https URI from the Host header and
 * target, Authorization header, form body, both secrets and any extra fields), writes it to a
 * temporary file and runs an oauthlib-based Python script on it. Each output line is parsed as one
 * JSON verdict, in output order; reading stops at the first line that is not a JSON object, so a
 * failed run yields fewer verdicts.
 */
#include "support/OAuth1Oracle.h"

#include "core/base/CloudBase.h"
#include "platform/markup/Json.h"
#include "platform/system/Files.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"

namespace nephora::test {

namespace {

std::string OracleString(const std::string& Text) {
  // Every string value goes into the JSON escaped and quoted by this helper.
  return '"' + TCloudBase::JSONEscape(Text) + '"';
}

}  // namespace

std::vector<OAuth1Verdict> OAuthLibVerify(const std::vector<RecordedRequest>& Requests,
                                          const std::vector<OAuth1Secrets>& Secrets,
                                          const std::vector<OAuth1Fields>& Fields) {
  std::string input = "[";
  for (std::size_t i = 0; i < Requests.size(); ++i) {
    const RecordedRequest& r = Requests[i];
    // A request with no matching secrets entry is checked with empty client and token secrets.
    const OAuth1Secrets secrets = i < Secrets.size() ? Secrets[i] : OAuth1Secrets{};
    // rfind from position 0 is a prefix test, so "application/x-www-form-urlencoded;
    // charset=utf-8" counts as a form; any other body is sent as an empty string.
    const bool form = r.Header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
    if (i > 0) input += ',';
    input += "{\"method\":" + OracleString(r.Method) +
             ",\"uri\":" + OracleString("https://" + r.Header("Host") + r.Target) +
             ",\"authorization\":" + OracleString(r.Header("Authorization")) +
             ",\"body\":" + OracleString(form ? r.Body : std::string()) +
             ",\"client_secret\":" + OracleString(secrets.Client) +
             ",\"token_secret\":" + OracleString(secrets.Token);
    // The fields key is written only when Fields has an entry for this request, as pairs such as
    // [["title","a b"]].
    if (i < Fields.size()) {
      input += ",\"fields\":[";
      for (std::size_t k = 0; k < Fields[i].size(); ++k)
        input += std::string(k > 0 ? "," : "") + "[" + OracleString(Fields[i][k].first) + "," +
                 OracleString(Fields[i][k].second) + "]";
      input += "]";
    }
    input += "}";
  }
  input += "]";

  // The requests carry test secrets: a file only this user can read, in a folder of its own.
  const TempFolder folder("oauth1-oracle");
  const std::string file = folder.Path("requests.json");
  WriteFileAtomic(file, input, 0600);
  int status = 0;
  const std::string text = RunPythonScript("oauth1/oauthlib_verify.py", file, status);
  std::vector<OAuth1Verdict> verdicts;
  std::size_t start = 0;
  // Output after the last newline is ignored.
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    const auto value = ParseJSONValue(std::string_view(text).substr(start, nl - start));
    const auto* o = dynamic_cast<const TJSONObject*>(value.get());
    if (o == nullptr) break;
    OAuth1Verdict v;
    // Ok is true only when "ok" holds the JSON true literal; a missing key or any other value
    // gives false.
    v.Ok = dynamic_cast<const TJSONTrue*>(o->GetValue("ok")) != nullptr;
    v.Base = TCloudBase::GetJSONProp(o, "base");
    // Every name/value pair under "oauth" is copied into the verdict's map.
    if (const auto* oauth = dynamic_cast<const TJSONObject*>(o->GetValue("oauth")))
      for (int k = 0; k < oauth->Count(); ++k)
        v.OAuth[oauth->Pairs(k)->JsonString()->Value()] = oauth->Pairs(k)->JsonValue()->Value();
    verdicts.push_back(std::move(v));
  }
  return verdicts;
}

}  // namespace nephora::test
