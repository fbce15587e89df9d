#pragma once
// The OAuth check shared by the Flickr tests: every signed request the fake recorded goes to
// python3-oauthlib.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objects/SysUtils.h"
#include "support/FakeService.h"
#include "support/OAuth1Oracle.h"

namespace nephora::test {

/// The text fields of a multipart body with that boundary (name, value as sent); the parts
/// that carry a file are left out.
inline OAuth1Fields FlickrMultipartTextFields(const std::string& Body,
                                              const std::string& Boundary) {
  OAuth1Fields fields;
  const std::string separator = "--" + Boundary + "\r\n";
  for (std::size_t at = Body.find(separator); at != std::string::npos;) {
    const std::size_t head = at + separator.size();
    const std::size_t next = Body.find(separator, head);
    const std::string part = Body.substr(head, next == std::string::npos ? next : next - head);
    at = next;
    const std::size_t blank = part.find("\r\n\r\n");
    const std::string header = part.substr(0, blank);
    const std::size_t name = header.find("name=\"");
    if (blank == std::string::npos || name == std::string::npos ||
        header.find("filename=") != std::string::npos || !part.ends_with("\r\n"))
      continue;
    fields.emplace_back(header.substr(name + 6, header.find('"', name + 6) - name - 6),
                        part.substr(blank + 4, part.size() - blank - 6));
  }
  return fields;
}

/// Checks the signature of every request of Fake that carries one, with Secrets. A REST POST
/// repeats the OAuth fields of its query in the header, which a server reads either way: the
/// oracle reads the query there. An upload is signed in its header over the text fields of
/// its multipart body as they travel. Unsigned requests (image addresses) are skipped.
inline void ExpectFlickrSignatures(const FakeService& Fake, const OAuth1Secrets& Secrets) {
  std::vector<RecordedRequest> requests;
  std::vector<OAuth1Fields> fields;
  for (RecordedRequest r : Fake.Requests()) {
    if (r.Target.find("oauth_signature=") != std::string::npos)
      std::erase_if(r.Headers, [](const auto& h) { return SameText(h.first, "Authorization"); });
    else if (!r.Header("Authorization").starts_with("OAuth "))
      continue;
    const std::string type = r.Header("Content-Type");
    const std::size_t boundary = type.find("; boundary=");
    fields.push_back(type.starts_with("multipart/form-data") && boundary != std::string::npos
                         ? FlickrMultipartTextFields(r.Body, type.substr(boundary + 11))
                         : OAuth1Fields{});
    requests.push_back(std::move(r));
  }
  if (requests.empty()) return;
  const std::vector<OAuth1Secrets> secrets(requests.size(), Secrets);
  const auto verdicts = OAuthLibVerify(requests, secrets, fields);
  ASSERT_EQ(verdicts.size(), requests.size()) << "python3-oauthlib did not answer";
  for (std::size_t i = 0; i < requests.size(); ++i)
    EXPECT_TRUE(verdicts[i].Ok) << requests[i].RequestLine << "\n" << verdicts[i].Base;
}

}  // namespace nephora::test
