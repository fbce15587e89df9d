#pragma once
// The OAuth 1.0a oracle of the fake services: python3-oauthlib checks the signature of each
// request a fake recorded (in the Authorization header, the query or a form body).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/FakeService.h"

namespace nephora::test {

/// The secrets a request was to be signed with.
struct OAuth1Secrets {
  std::string Client;
  std::string Token;
};

/// oauthlib's verdict on one request.
struct OAuth1Verdict {
  bool Ok = false;                           // exactly one signature, and the right one
  std::string Base;                          // oauthlib's signature base string
  std::map<std::string, std::string> OAuth;  // the oauth_* parameters sent, decoded

  std::string Param(const std::string& Name) const {
    const auto it = OAuth.find(Name);
    return it == OAuth.end() ? std::string() : it->second;
  }
};

/// Parameters a signature covers besides the query, the header and a form body, as they
/// travel (name, value): the text fields of a multipart body, say.
using OAuth1Fields = std::vector<std::pair<std::string, std::string>>;

/// Checks each request over https (its Host header and target) with its secrets, in one run
/// of the oracle; a body counts as a form when its Content-Type says so. Fields[i], when
/// given, are signed parameters of request i besides those. Answers one verdict per request,
/// or fewer when the oracle failed (the test should check the count).
std::vector<OAuth1Verdict> OAuthLibVerify(const std::vector<RecordedRequest>& Requests,
                                          const std::vector<OAuth1Secrets>& Secrets,
                                          const std::vector<OAuth1Fields>& Fields = {});

}  // namespace nephora::test
