/*
 * Runs the custom LinkedIn component against a fake LinkedIn service: its defaults, reading
 * profile JSON both through GetDefaultProfile and through the exposed protected reader,
 * TestTokens, GetProfile, GetConnections, and the OAuth 1.0a access-token exchange. Every test
 * uses a fixture whose component already holds access token "AT-1" and whose fake service answers
 * routes registered with On. The tests rely on replies queued on one route answering successive
 * requests in turn, so a pair of calls can see success and then failure. LinkedInProbe only widens
 * access; it adds no behaviour of its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/CloudApp.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/StringList.h"
#include "platform/values/DateUtils.h"
#include "social/SocialPaging.h"
#include "social/linkedin/CloudCustomLinkedIn.h"
#include "social/linkedin/LinkedInTestFiles.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/OAuth1Oracle.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::linkedin {
namespace {

using test::FakeReply;
using test::LinkedInPreset;
using testing_files::LinkedInFile;

// The 42 comma-joined selectors that a new component's ProfileFields hold, as NewComponentDefaults
// checks. ProfilePath puts them between ":(" and ")" in every profile request target.
constexpr const char* kLinkedInSelectors =
    "id,first-name,last-name,maiden-name,formatted-name,picture-url,summary,industry,"
    "specialties,headline,num-connections,num-connections-capped,positions,location,"
    "current-share,site-standard-profile-request,public-profile-url,distance,email-address,"
    "last-modified-timestamp,proposal-comments,associations,honors,interests,publications,"
    "patents,languages,skills,certifications,educations,courses,volunteer,num-recommenders,"
    "recommendations-received,following,job-bookmarks,date-of-birth,member-url-resources,"
    "phone-numbers,im-accounts,main-address,group-memberships";

// Reaches the protected reader and the OAuth 1.0a exchange.
class LinkedInProbe : public test::WithTokens<TWexCustomLinkedIn> {
 public:
  using TWexCustomLinkedIn::GetAuthToken;
  using TWexCustomLinkedIn::ParseJSONProfile;
  using WithTokens::WithTokens;
  // Writes the protected request-token secret, so the exchange test can have the request signed
  // with a known token secret.
  void SetAuthSecret(const std::string& Value) { FToken_Auth_Secret = Value; }
  // Parses Json and passes its root to the protected reader. dynamic_cast gives null for a
  // non-object root, but every case in this file passes an object.
  void Read(TLinkedInProfile* Profile, const std::string& Json) {
    // value owns the parsed tree, and the object pointer handed to the reader points into it, so
    // value has to live until ParseJSONProfile returns.
    const std::unique_ptr<TJSONValue> value = ParseJSONValue(Json);
    ParseJSONProfile(Profile, dynamic_cast<const TJSONObject*>(value.get()));
  }
};

// For "~" this gives "/v1/people/~:(id,first-name,...,group-memberships)". Who goes in unchanged,
// so callers pass an identifier that is already encoded, such as "id=a%2Fb%3Ac%20d", and add the
// query string themselves.
std::string ProfilePath(const std::string& Who) {
  return "/v1/people/" + Who + ":(" + kLinkedInSelectors + ")";
}

class LinkedInClient : public ::testing::Test {
 protected:
  // Every request in these tests therefore carries "?oauth2_access_token=AT-1", and the logging
  // check looks for that value.
  void SetUp() override { li_->SetTokens("AT-1"); }
  // By member order, fake_ is built before li_ and destroyed after it.
  test::FakeService fake_{LinkedInPreset::Options()};
  std::unique_ptr<LinkedInProbe> li_ = MakeComponent<LinkedInProbe>();
};

TEST_F(LinkedInClient, NewComponentDefaults) {
  EXPECT_EQ(li_->ClassName(), "TWexCustomLinkedIn");
  EXPECT_EQ(li_->ProfileFields()->Count(), 42);
  EXPECT_EQ(li_->ProfileFields()->CommaText(), kLinkedInSelectors);
  EXPECT_EQ(li_->Scopes()->Count(), 3);
  EXPECT_EQ(li_->Scopes()->Strings(0), "r_basicprofile");
  EXPECT_EQ(li_->Scopes()->Strings(1), "r_emailaddress");
  EXPECT_EQ(li_->Scopes()->Strings(2), "w_share");
  EXPECT_EQ(li_->App()->Service, "LinkedIn");
  EXPECT_EQ(li_->App()->CallBackURL(), "http://127.0.0.1:8888");
  EXPECT_EQ(li_->App()->CallBackPort, 8888);
  EXPECT_EQ(li_->Version(), "1.0.1.4");
}

// The whole profile, through GetDefaultProfile: the request's frame and every row.
TEST_F(LinkedInClient, DefaultProfileFillsEveryRow) {
  // Logging at detail level into a temporary file lets the test read back what the component wrote
  // about the request.
  test::TempFolder folder;
  li_->Logging = true;
  li_->LogLevel = llDetail;
  li_->LogFileName = folder.Path() + "/linkedin.log";
  // RequestURL and the Educations entry are preset with values the reader is expected to leave
  // alone. The end of the test checks that they survive.
  li_->DefaultProfile()->RequestURL = "kept";
  li_->DefaultProfile()->Educations()->Add()->SchoolName = "kept";
  fake_.On("GET", ProfilePath("~")).Reply(FakeReply::Json(200, LinkedInFile("profile-full.json")));

  ASSERT_TRUE(li_->GetDefaultProfile());
  const test::RecordedRequest request = fake_.Request(0);
  // The token goes in the query string, and the x-li-format header asks for JSON.
  EXPECT_EQ(request.Target, ProfilePath("~") + "?oauth2_access_token=AT-1");
  EXPECT_EQ(request.Header("x-li-format"), "json");
  std::stringstream log;
  log << std::ifstream(li_->LogFileName).rdbuf();
  // The log shows the token parameter masked as "***", and the raw "AT-1" appears nowhere in it.
  EXPECT_NE(log.str().find("oauth2_access_token=***"), std::string::npos);
  EXPECT_EQ(log.str().find("AT-1"), std::string::npos);

  const TLinkedInProfile& p = *li_->DefaultProfile();
  EXPECT_EQ(p.ID, "m42");
  EXPECT_EQ(p.FirstName, "Zoë");
  EXPECT_EQ(p.LastName, "Łukasiewicz");
  EXPECT_EQ(p.FormattedName, "Zoë Łukasiewicz");
  EXPECT_EQ(p.MaidenName, "Müller");
  EXPECT_EQ(p.EmailAddress, "zoe@example.test");
  EXPECT_EQ(p.MainAddress, "Straße 1, Kraków");
  EXPECT_EQ(p.Headline, "Engineer");
  EXPECT_EQ(p.Industry, "Software");
  EXPECT_EQ(p.Interests, "Chess");
  EXPECT_EQ(p.Associations, "ACM");
  EXPECT_EQ(p.ProposalComments, "Ask me");
  EXPECT_EQ(p.Honors, "Prize");
  EXPECT_EQ(p.PictureURL, "https://media.example.test/p.jpg");
  EXPECT_EQ(p.Specialties, "C++");
  EXPECT_EQ(p.Summary, "Builds things; errorCode is a word here");
  EXPECT_EQ(p.ConnectionsCount, 321);
  EXPECT_TRUE(p.ConnectionsCapped);
  EXPECT_EQ(p.Distance, 2);
  EXPECT_EQ(p.Location, "Kraków");
  EXPECT_EQ(p.CountryCode, "pl");
  EXPECT_EQ(p.PublicProfileURL, "https://www.example.test/in/zoe");
  // Dates are date-time doubles, so they are compared as doubles against EncodeDate values.
  EXPECT_DOUBLE_EQ(p.LastModified, EncodeDate(2010, 1, 1));
  EXPECT_DOUBLE_EQ(p.BirthDate, EncodeDate(1980, 2, 29));
  ASSERT_EQ(p.Languages()->Count(), 1);  // the number element is skipped
  EXPECT_EQ(p.Languages()->Items(0)->ID, "7");
  EXPECT_EQ(p.Languages()->Items(0)->LanguageName, "Polski");
  ASSERT_EQ(p.Skills()->Count(), 1);
  EXPECT_EQ(p.Skills()->Items(0)->SkillName, "Rust");

  ASSERT_EQ(p.Positions()->Count(), 1);
  const TLinkedInPosition& pos = *p.Positions()->Items(0);
  EXPECT_EQ(pos.ID, "9");
  EXPECT_EQ(pos.Title, "Lead");
  EXPECT_TRUE(pos.IsCurrent);
  EXPECT_EQ(pos.StartMonth, 3);
  EXPECT_EQ(pos.StartYear, 2005);
  EXPECT_EQ(pos.EndMonth, 0);
  EXPECT_EQ(pos.EndYear, 2009);
  EXPECT_EQ(pos.Company()->ID, "11");
  EXPECT_EQ(pos.Company()->CompanyName, "Acme");
  EXPECT_EQ(pos.Company()->Size, "51-200");
  ASSERT_EQ(pos.Company()->Industries()->Count(), 1);
  EXPECT_EQ(pos.Company()->Industries()->Items(0)->ObjectName, "Robotics");
  EXPECT_EQ(pos.Company()->Industries()->Items(0)->ObjectType, loIndustry);

  const TLinkedInShare& share = *p.CurrentShare();
  EXPECT_EQ(share.ID, "s1");
  EXPECT_EQ(share.Comment, "Hello");
  EXPECT_DOUBLE_EQ(share.TimeStamp, EncodeDate(2010, 1, 1));
  EXPECT_EQ(share.Author()->FirstName, "Zoë");
  EXPECT_EQ(share.Author()->LastName, "Łukasiewicz");
  EXPECT_EQ(share.Author()->ID, "m42");
  EXPECT_EQ(share.Description, "A text");
  EXPECT_EQ(share.Title, "A title");
  EXPECT_EQ(share.URL, "https://x.test/");

  // Following mixes kinds: the expected string shows a company, then an industry, then two people,
  // with ObjectType 0, 1 and 2 in that order, for example "21:Acme:0".
  std::string following;
  for (const TLinkedInObject* o : *p.Following())
    following += o->ID + ":" + o->ObjectName + ":" + std::to_string(o->ObjectType) + " ";
  EXPECT_EQ(following, "21:Acme:0 4:Software:1 p1:Ann:2 p2:Bo:2 ");

  ASSERT_EQ(p.PhoneNumbers()->Count(), 2);
  EXPECT_EQ(p.PhoneNumbers()->Items(0)->PhoneType, lpHome);
  EXPECT_EQ(p.PhoneNumbers()->Items(1)->PhoneType, lpWork);
  EXPECT_EQ(p.PhoneNumbers()->Items(1)->PhoneNumber, "+2");
  ASSERT_EQ(p.IMAccounts()->Count(), 1);
  EXPECT_EQ(p.IMAccounts()->Items(0)->AccountName, "zoe");
  EXPECT_EQ(p.IMAccounts()->Items(0)->AccountType, liSkype);
  ASSERT_EQ(p.Publications()->Count(), 1);
  EXPECT_EQ(p.Publications()->Items(0)->PublicationTitle, "Paper");
  EXPECT_DOUBLE_EQ(p.Publications()->Items(0)->PublicationDate, EncodeDate(2010, 6, 15));
  ASSERT_EQ(p.Patents()->Count(), 1);
  EXPECT_EQ(p.Patents()->Items(0)->PatentTitle, "Gadget");
  EXPECT_DOUBLE_EQ(p.Patents()->Items(0)->PatentDate, EncodeDate(2011, 7, 16));
  ASSERT_EQ(p.Certifications()->Count(), 1);
  EXPECT_EQ(p.Certifications()->Items(0)->CertificationName, "Cert");
  ASSERT_EQ(p.Courses()->Count(), 1);
  EXPECT_EQ(p.Courses()->Items(0)->Number, "M101");
  ASSERT_EQ(p.VolunteerExperience()->Count(), 1);
  EXPECT_EQ(p.VolunteerExperience()->Items(0)->Role, "Helper");
  EXPECT_EQ(p.VolunteerExperience()->Items(0)->Organization, "Shelter");
  ASSERT_EQ(p.JobBookmarks()->Count(), 1);
  const TLinkedInJobBookmark& job = *p.JobBookmarks()->Items(0);
  EXPECT_TRUE(job.IsApplied);
  EXPECT_TRUE(job.IsActive);
  EXPECT_DOUBLE_EQ(job.SavedTimestamp, EncodeDate(2010, 1, 1));
  EXPECT_EQ(job.ID, "36");
  EXPECT_EQ(job.Description, "Snippet");
  EXPECT_EQ(job.Company()->ID, "37");
  EXPECT_EQ(job.Company()->CompanyName, "Jobco");
  EXPECT_EQ(job.PositionTitle, "Dev");
  ASSERT_EQ(p.Groups()->Count(), 1);
  EXPECT_EQ(p.Groups()->Items(0)->GroupName, "C++ Users");
  EXPECT_EQ(p.Groups()->Items(0)->MembershipState, "member");
  ASSERT_EQ(p.Recommendations()->Count(), 1);
  const TLinkedInRecommendation& rec = *p.Recommendations()->Items(0);
  EXPECT_EQ(rec.RecommendationText, "Great");
  EXPECT_EQ(rec.RecommendationType, "colleague");
  EXPECT_EQ(rec.Recommender()->LastName, "Ré");

  // Requested but not read.
  EXPECT_EQ(p.RequestURL, "kept");
  // Educations is requested but not read, so the entry added before the call is still the only
  // one.
  EXPECT_EQ(p.Educations()->Count(), 1);
}

// One member at a time onto a profile that already holds values.
TEST_F(LinkedInClient, ReaderCases) {
  // One reader case: a label for SCOPED_TRACE, the JSON to read, and a check run on the profile
  // afterwards.
  struct Case {
    const char* name;
    const char* json;
    std::function<void(const TLinkedInProfile&)> check;
  } const cases[] = {
      {"no dateOfBirth keeps BirthDate", R"({})",
       [](const TLinkedInProfile& p) { EXPECT_DOUBLE_EQ(p.BirthDate, 1000); }},
      {"only a year gives the zero date-time", R"({"dateOfBirth":{"year":1990}})",
       [](const TLinkedInProfile& p) { EXPECT_DOUBLE_EQ(p.BirthDate, 0); }},
      {"month and day without a year give 1800", R"({"dateOfBirth":{"month":5,"day":17}})",
       [](const TLinkedInProfile& p) { EXPECT_DOUBLE_EQ(p.BirthDate, EncodeDate(1800, 5, 17)); }},
      {"languages without values keep the list", R"({"languages":{"_total":0}})",
       [](const TLinkedInProfile& p) { EXPECT_EQ(p.Languages()->Count(), 1); }},
      {"an empty values array empties the list", R"({"languages":{"_total":0,"values":[]}})",
       [](const TLinkedInProfile& p) { EXPECT_EQ(p.Languages()->Count(), 0); }},
      {"icq", R"({"imAccounts":{"values":[{"imAccountType":"icq"}]}})",
       [](const TLinkedInProfile& p) { EXPECT_EQ(p.IMAccounts()->Items(0)->AccountType, liICQ); }},
      {"jabber leaves aim", R"({"imAccounts":{"values":[{"imAccountType":"jabber"}]}})",
       [](const TLinkedInProfile& p) { EXPECT_EQ(p.IMAccounts()->Items(0)->AccountType, liAIM); }},
      {"mobile and absent phone types",
       R"({"phoneNumbers":{"values":[{"phoneType":"mobile"},{"phoneNumber":"1"}]}})",
       [](const TLinkedInProfile& p) {
         // The second entry has no phoneType, yet it reads as lpMobile, the same as the explicit
         // "mobile".
         EXPECT_EQ(p.PhoneNumbers()->Items(0)->PhoneType, lpMobile);
         EXPECT_EQ(p.PhoneNumbers()->Items(1)->PhoneType, lpMobile);
       }},
      {"milliseconds read as UTC", R"({"lastModifiedTimestamp":1262347200500})",
       [](const TLinkedInProfile& p) {
         // 1262347200500 ms is 1262347200 s plus 500 ms. Since 2010-01-01 00:00 UTC is 1262304000
         // s, the extra 43200 s put it at 12:00:00.500. The 1e-9 tolerance is in days.
         EXPECT_NEAR(p.LastModified, EncodeDateTime(2010, 1, 1, 12, 0, 0, 500), 1e-9);
       }},
      {"absent numbers stay, text fields empty", R"({"id":"x"})",
       [](const TLinkedInProfile& p) {
         // ConnectionsCount keeps its seeded 5 because the number is absent, while FirstName, also
         // absent, is cleared from "old" to "".
         EXPECT_EQ(p.ConnectionsCount, 5);
         EXPECT_EQ(p.FirstName, "");
         EXPECT_EQ(p.ID, "x");
       }},
  };
  // Each case gets a fresh profile seeded with BirthDate 1000, ConnectionsCount 5, FirstName "old"
  // and one language. The checks can then tell kept values from overwritten ones: for example "{}"
  // leaves BirthDate at 1000, and a languages object without "values" keeps the one language.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLinkedInProfile profile;
    profile.BirthDate = 1000;
    profile.ConnectionsCount = 5;
    profile.FirstName = "old";
    profile.Languages()->Add()->ID = "old";
    li_->Read(&profile, c.json);
    c.check(profile);
  }
}

// The reader throws partway through, but fields read before the bad member stay written. "id"
// comes first in each body, so ID is already "a" (then "b") when the throw happens.
TEST_F(LinkedInClient, ReaderRaisesAfterKeepingWhatItRead) {
  TLinkedInProfile profile;
  // A string where numConnections expects a number raises EInvalidCast.
  EXPECT_THROW(li_->Read(&profile, R"({"id":"a","numConnections":"many"})"), EInvalidCast);
  EXPECT_EQ(profile.ID, "a");
  // Month 2, day 30 is not a valid date, and it raises EConvertError.
  EXPECT_THROW(li_->Read(&profile, R"({"id":"b","dateOfBirth":{"month":2,"day":30}})"),
               EConvertError);
  EXPECT_EQ(profile.ID, "b");
}

// Only an "errorCode" member at the top level marks failure. The same word inside the summary text
// does not.
TEST_F(LinkedInClient, TestTokensFailsOnlyOnATopLevelErrorCode) {
  fake_.On("GET", ProfilePath("~"))
      .Reply(FakeReply::Json(200, R"({"id":"m","summary":"my errorCode talk"})"))
      .Reply(FakeReply::Json(401, R"({"errorCode":0,"message":"Invalid token","status":401})"));
  EXPECT_TRUE(li_->TestTokens());
  EXPECT_EQ(li_->DefaultProfile()->Summary, "my errorCode talk");
  // The second reply is a 401 error body, so TestTokens answers false. ID still reads "m"
  // afterwards.
  EXPECT_FALSE(li_->TestTokens());
  EXPECT_EQ(fake_.RequestCount(), 2u);
  EXPECT_EQ(li_->DefaultProfile()->ID, "m");
}

// "a/b:c d" is sent as "id=a%2Fb%3Ac%20d": "/" becomes %2F, ":" becomes %3A and the space becomes
// %20.
TEST_F(LinkedInClient, GetProfileReadsAnErrorLikeAProfileAndEncodesTheIdentifier) {
  fake_.On("GET", ProfilePath("id=a%2Fb%3Ac%20d"))
      .Reply(FakeReply::Json(200, R"({"id":"k","firstName":"Łucja"})"))
      .Reply(FakeReply::Json(404, R"({"errorCode":0,"message":"not found","status":404})"));
  TLinkedInProfile* profile = li_->GetProfile("a/b:c d");
  EXPECT_EQ(profile->FirstName, "Łucja");
  // A repeat call returns the same profile object. Its 404 error body is read like a profile,
  // which clears FirstName and ID to "".
  EXPECT_EQ(li_->GetProfile("a/b:c d"), profile);
  EXPECT_EQ(profile->FirstName, "");
  EXPECT_EQ(profile->ID, "");
  EXPECT_EQ(fake_.Request(1).Target, ProfilePath("id=a%2Fb%3Ac%20d") + "?oauth2_access_token=AT-1");
}

TEST_F(LinkedInClient, GetConnections) {
  // Three replies in turn: a list whose stray element 7 is skipped, an HTML page that is not JSON,
  // and an empty total without "values".
  fake_.On("GET", LinkedInPreset::Connections)
      .Reply(FakeReply::Json(200, R"({"_total":2,"values":[{"id":"c1","firstName":"Åsa",
          "lastName":"L","industry":"I","headline":"H","pictureUrl":"u"},7]})"))
      .Reply(FakeReply::Text(200, "<html>not json</html>"))
      .Reply(FakeReply::Json(200, R"({"_total":0})"));
  ASSERT_TRUE(li_->GetConnections());
  EXPECT_EQ(fake_.Request(0).Target,
            std::string(LinkedInPreset::Connections) + "?oauth2_access_token=AT-1");
  EXPECT_EQ(fake_.Request(0).Header("x-li-format"), "json");
  ASSERT_EQ(li_->Connections()->Count(), 1);
  const TLinkedInProfile& c = *li_->Connections()->Items(0)->Profile();
  EXPECT_EQ(c.ID + c.FirstName + c.LastName + c.Industry + c.Headline + c.PictureURL, "c1ÅsaLIHu");

  // The unreadable page answers false and leaves the earlier single connection in place.
  EXPECT_FALSE(li_->GetConnections());
  EXPECT_EQ(li_->Connections()->Count(), 1);
  // Unlike the profile reader's languages, here a "_total" of 0 with no "values" empties the list.
  EXPECT_TRUE(li_->GetConnections());
  EXPECT_EQ(li_->Connections()->Count(), 0);
}

// The connections fail whole: a reply refused (an error status, an "errorCode"), cut short
// or that is not the list (an empty object, "values" left out while "_total" is not 0,
// "values" of the wrong kind) answers false with LastError, the connections as they were.
TEST_F(LinkedInClient, GetConnectionsFailsWhole) {
  // Failure replies built from a good one-page body. Each carries a name, a reply and an expected
  // status.
  std::vector<test::FailingPage> replies =
      test::FailingPages(FakeReply::Json(200, R"({"values":[]})"));
  // Bodies that come with a 200 status but must still fail. Their Status of 0 means only a
  // non-zero LastError is checked.
  for (const char* page : {R"({"errorCode":0,"message":"Throttle","status":403})", "{}",
                           R"({"_total":2})", R"({"_total":1,"values":{"id":"c2"}})"})
    replies.push_back({page, FakeReply::Json(200, page), 0});
  for (const test::FailingPage& reply : replies) {
    SCOPED_TRACE(reply.Name);
    // Each round queues a good one-connection page and then the failing reply. The check that "c1"
    // is still the only connection shows the failure left the list untouched.
    fake_.On("GET", LinkedInPreset::Connections)
        .Reply(FakeReply::Json(200, R"({"_total":1,"values":[{"id":"c1"}]})"))
        .Reply(reply.Reply);
    ASSERT_TRUE(li_->GetConnections());
    EXPECT_FALSE(li_->GetConnections());
    EXPECT_NE(li_->LastError(), 0);
    if (reply.Status != 0) {
      EXPECT_EQ(li_->LastError(), reply.Status);
    }
    ASSERT_EQ(li_->Connections()->Count(), 1);
    EXPECT_EQ(li_->Connections()->Items(0)->Profile()->ID, "c1");
  }
}

TEST_F(LinkedInClient, AuthTokenExchangeIsSignedAndEncoded) {
  li_->App()->SetKey("key one");
  li_->App()->SetSecret("app&secret");
  li_->SetAuth("req/tok+en");
  li_->SetAuthSecret("req secret");
  // Verifier is set through the TWexCustomLinkedIn base.
  static_cast<TWexCustomLinkedIn&>(*li_).Verifier = "v 1&2";
  li_->RecordSaves = true;
  fake_.On("POST", LinkedInPreset::AccessToken)
      .Reply(FakeReply::Text(200, "oauth_token=AT9&oauth_expires_in=5&oauth_token_secret=AS9"));

  li_->GetAuthToken();
  EXPECT_EQ(li_->Access(), "AT9");
  EXPECT_EQ(li_->AccessSecret(), "AS9");
  // A successful exchange saves the tokens exactly once.
  EXPECT_EQ(li_->Saved.size(), 1u);

  const test::RecordedRequest request = fake_.Request(0);
  const std::string header = request.Header("Authorization");
  std::string names;
  // Collects parameter names in header order. It finds the first "oauth_", then each ",oauth_",
  // skips the comma and takes the text up to "=". So
  // `oauth_consumer_key="key%20one",oauth_nonce=...` yields "oauth_consumer_key oauth_nonce ".
  for (std::size_t at = header.find("oauth_"); at != std::string::npos;
       at = header.find(",oauth_", at + 1))
    names += header.substr(header[at] == ',' ? at + 1 : at,
                           header.find('=', at) - (header[at] == ',' ? at + 1 : at)) +
             " ";
  // The signature comes last, after the other parameters in alphabetical order.
  EXPECT_EQ(names,
            "oauth_consumer_key oauth_nonce oauth_signature_method oauth_timestamp oauth_token "
            "oauth_verifier oauth_version oauth_signature ");
  // In "req/tok+en", "/" becomes %2F and "+" becomes %2B. In the verifier "v 1&2", the space
  // becomes %20 and "&" becomes %26.
  EXPECT_NE(header.find("oauth_token=\"req%2Ftok%2Ben\""), std::string::npos);
  EXPECT_NE(header.find("oauth_verifier=\"v%201%262\""), std::string::npos);

  // Checks the recorded request's signature against consumer secret "app&secret" and token secret
  // "req secret". Base is printed when the check fails, and Param gives the decoded value.
  const auto verdicts = test::OAuthLibVerify({request}, {{"app&secret", "req secret"}});
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_TRUE(verdicts[0].Ok) << verdicts[0].Base;
  EXPECT_EQ(verdicts[0].Param("oauth_verifier"), "v 1&2");
}

TEST_F(LinkedInClient, AuthTokenReplyWithoutATokenChangesNothing) {
  // A 401 reply carrying no token leaves the stored access token "AT-1" as it was.
  fake_.On("POST", LinkedInPreset::AccessToken).Reply(FakeReply::Text(401, "denied"));
  li_->GetAuthToken();
  EXPECT_EQ(li_->Access(), "AT-1");
}

}  // namespace
}  // namespace nephora::linkedin
