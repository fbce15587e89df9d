/*
 * Drives the component's company and job lookups against a fake service that answers with canned
 * JSON replies. Each test checks the request address and headers the component sends, then how
 * each reply is mapped onto the returned record. The fixture gives the component the access token
 * AT-1 before each test, so every expected address ends with that token as a query parameter.
 * Repeated lookups hand back the same record object. Later steps can therefore check which fields
 * a new reply overwrites and which it leaves alone, and what error or unparsable replies do to the
 * record.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/objects/StringList.h"
#include "social/linkedin/CloudCustomLinkedIn.h"
#include "social/linkedin/LinkedInTestFiles.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::linkedin {
namespace {

using test::FakeReply;
using testing_files::LinkedInFile;

// Field selector placed after the identifier in the company path. The fake matches the whole path,
// so a request that carries any other selector text finds no reply.
constexpr const char* kCompanySelector =
    ":(id,name,employee-count-range,industries,description,website-url,logo-url,company-type,"
    "ticker,blog-rss-url,twitter-id,specialties,stock-exchange,locations:(description,"
    "address:(street1,street2,city,state,postal-code,country-code,region-code),"
    "contact-info:(phone1,phone2)))";
// Selector for job lookups. It includes posting-date, although the record's PostingDate is shown
// below to stay as the caller set it.
constexpr const char* kJobSelector =
    ":(id,active,posting-date,company,position:(title,location,industries,experience-level),"
    "description,skills-and-experience,salary,job-poster,site-job-url)";

// The identifier goes into the path exactly as passed, so callers give it already percent-encoded,
// as IdentifiersAreEncodedInTheAddress does.
std::string CompanyPath(const std::string& ID) {
  return "/v1/companies/" + ID + kCompanySelector;
}
std::string JobPath(const std::string& ID) {
  return "/v1/jobs/" + ID + kJobSelector;
}

// "code:name:type" of each entry.
std::string ObjectsText(const TLinkedInObjects& List) {
  std::string text;
  // Each entry ends with a space, so two industries read "4:Computer Software:1 135:Mechanical
  // Engineering:1 " with a trailing blank.
  for (const TLinkedInObject* o : List)
    text += o->ID + ":" + o->ObjectName + ":" + std::to_string(o->ObjectType) + " ";
  return text;
}

class LinkedInCompanyJob : public ::testing::Test {
 protected:
  // SetUp runs after both members are built, so the token is in place before any test body makes a
  // request.
  void SetUp() override { li_->SetTokens("AT-1"); }
  // Members are built in declaration order and destroyed in reverse, so the fake service exists
  // before li_ and outlives it.
  test::FakeService fake_{test::LinkedInPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexCustomLinkedIn>> li_ =
      MakeComponent<test::WithTokens<TWexCustomLinkedIn>>();
};

TEST_F(LinkedInCompanyJob, CompanyFillsEveryRow) {
  // One reply for this path. The fake records every request it receives, so the test can inspect
  // the first one afterwards with Request(0).
  fake_.On("GET", CompanyPath("1337"))
      .Reply(FakeReply::Json(200, LinkedInFile("company-full.json")));
  TLinkedInCompany* company = li_->GetCompanyInfo("1337");
  const test::RecordedRequest request = fake_.Request(0);
  // The token is added after the selector as the query parameter oauth2_access_token, and the
  // x-li-format header asks for JSON.
  EXPECT_EQ(request.Target, CompanyPath("1337") + "?oauth2_access_token=AT-1");
  EXPECT_EQ(request.Header("x-li-format"), "json");

  const TLinkedInCompany& c = *company;
  EXPECT_EQ(c.ID, "1337");
  EXPECT_EQ(c.CompanyName, "Łódź Robotics");
  EXPECT_EQ(c.Description, "Makes robots");
  EXPECT_EQ(c.Website, "https://robots.example.test");
  EXPECT_EQ(c.ImageURL, "https://media.example.test/logo.png");
  EXPECT_EQ(c.Ticker, "LRB");
  EXPECT_EQ(c.BlogURL, "https://robots.example.test/feed");
  EXPECT_EQ(c.TwitterID, "lodzbots");
  EXPECT_EQ(c.CompanyType, "Public Company");
  EXPECT_EQ(c.Size, "1001-5000");
  EXPECT_EQ(c.StockExchange, "Warsaw Stock Exchange");
  ASSERT_EQ(c.Locations()->Count(), 2);  // the text element is skipped
  const TLinkedInLocation& head = *c.Locations()->Items(0);
  EXPECT_EQ(head.Description, "Head office");
  EXPECT_EQ(head.Street1, "ul. Piotrkowska 1");
  EXPECT_EQ(head.Street2, "Piętro 2");
  EXPECT_EQ(head.City, "Łódź");
  EXPECT_EQ(head.State, "łódzkie");
  EXPECT_EQ(head.PostalCode, "90-001");
  EXPECT_EQ(head.CountryCode, "pl");
  EXPECT_EQ(head.RegionCode, "7");
  EXPECT_EQ(head.Phone1, "+48 42 000");
  EXPECT_EQ(head.Phone2, "+48 42 001");
  EXPECT_EQ(c.Locations()->Items(1)->Description, "Lab");
  // The second location has no address object, so its city stays empty.
  EXPECT_EQ(c.Locations()->Items(1)->City, "");
  EXPECT_EQ(ObjectsText(*c.Industries()), "4:Computer Software:1 135:Mechanical Engineering:1 ");
  // The elements' JSON text, double quotes included.
  ASSERT_EQ(c.Specialties()->Count(), 2);
  EXPECT_EQ(c.Specialties()->Strings(0), "\"A\"");
  EXPECT_EQ(c.Specialties()->Strings(1), "\"B\"");
}

// Company 2 is answered by four replies in turn, and each GetCompanyInfo("2") call consumes the
// next one.
TEST_F(LinkedInCompanyJob, SecondCompanyReplacesTheListsAndAbsentOnesStay) {
  fake_.On("GET", CompanyPath("1337"))
      .Reply(FakeReply::Json(200, LinkedInFile("company-full.json")));
  fake_.On("GET", CompanyPath("2"))
      .Reply(FakeReply::Json(200, R"({"id":"2","name":"Two",
          "locations":{"_total":1,"values":[{"description":"Only"}]},
          "industries":{"_total":1,"values":[{"code":"96","name":"IT"}]},
          "specialties":{"_total":2,"values":["C",{"x":1}]}})"))
      .Reply(FakeReply::Json(200, R"({"id":"3","specialties":{"_total":0}})"))
      .Reply(FakeReply::Text(200, "<html>busy</html>"))
      .Reply(FakeReply::Json(404, R"({"errorCode":0,"message":"no such company"})"));
  // Loads the full company first, so the lookup of company 2 can show which fields carry over from
  // it.
  li_->GetCompanyInfo("1337");
  TLinkedInCompany* company = li_->GetCompanyInfo("2");
  EXPECT_EQ(company->CompanyName, "Two");
  EXPECT_EQ(company->Description, "");
  EXPECT_EQ(company->Size, "1001-5000");  // no "employeeCountRange" object: kept
  ASSERT_EQ(company->Locations()->Count(), 1);
  EXPECT_EQ(company->Locations()->Items(0)->Description, "Only");
  EXPECT_EQ(ObjectsText(*company->Industries()), "96:IT:1 ");
  EXPECT_EQ(company->Specialties()->Strings(0), "\"C\"");
  // An element of specialties that is not a string comes through as its raw JSON text.
  EXPECT_EQ(company->Specialties()->Strings(1), "{\"x\":1}");

  // Lists without "values" stay; an unparsable reply changes nothing; an error object
  // empties the text fields. The same record every time.
  EXPECT_EQ(li_->GetCompanyInfo("2"), company);
  // The third reply names id 3 and a specialties object without values. The ID changes, but both
  // old specialties and the one location stay.
  EXPECT_EQ(company->ID, "3");
  EXPECT_EQ(company->Specialties()->Count(), 2);
  EXPECT_EQ(company->Locations()->Count(), 1);
  // The HTML reply cannot be read as JSON, so the record is left at ID 3.
  EXPECT_EQ(li_->GetCompanyInfo("2"), company);
  EXPECT_EQ(company->ID, "3");
  EXPECT_EQ(li_->GetCompanyInfo("2"), company);
  // The 404 error object blanks the text fields, while the industries list keeps its one entry.
  EXPECT_EQ(company->ID, "");
  EXPECT_EQ(company->CompanyName, "");
  EXPECT_EQ(company->Industries()->Count(), 1);
}

TEST_F(LinkedInCompanyJob, JobFillsEveryRowThenAReplyWithoutPositionKeepsItsFields) {
  fake_.On("GET", JobPath("99"))
      .Reply(FakeReply::Json(200, LinkedInFile("job-full.json")))
      .Reply(FakeReply::Json(200, R"({"id":"100","company":{"id":"5"}})"));
  TLinkedInJob* job = li_->GetJobInfo("99");
  job->PostingDate = 1234;  // requested, never read
  EXPECT_EQ(fake_.Request(0).Target, JobPath("99") + "?oauth2_access_token=AT-1");
  EXPECT_EQ(fake_.Request(0).Header("x-li-format"), "json");

  const TLinkedInJob& j = *job;
  EXPECT_EQ(j.ID, "99");
  EXPECT_TRUE(j.IsActive);
  EXPECT_EQ(j.Description, "Talk to robots");
  EXPECT_EQ(j.SkillsAndExperience, "Patience");
  EXPECT_EQ(j.Salary, "Plenty");
  EXPECT_EQ(j.JobURL, "https://jobs.example.test/99");
  EXPECT_EQ(j.Company()->ID, "1337");
  EXPECT_EQ(j.Company()->CompanyName, "Łódź Robotics");
  EXPECT_EQ(j.JobPoster()->ID, "p7");
  EXPECT_EQ(j.JobPoster()->FirstName, "Zoë");
  EXPECT_EQ(j.JobPoster()->LastName, "Ré");
  EXPECT_EQ(j.JobPoster()->Headline, "Recruiter");
  EXPECT_EQ(j.Position, "Robot Whisperer");
  EXPECT_EQ(j.ExperienceLevel, "Mid-Senior level");
  EXPECT_EQ(j.Location, "Łódź");
  EXPECT_EQ(j.CountryCode, "pl");
  EXPECT_EQ(ObjectsText(*j.Industries()), "4:Computer Software:1 ");

  // The second reply carries only an id and a company id. Text fields from the first reply are
  // cleared, while position, location and industries keep their values because the objects that
  // hold them are absent from the reply.
  EXPECT_EQ(li_->GetJobInfo("99"), job);
  EXPECT_EQ(j.ID, "100");
  EXPECT_FALSE(j.IsActive);  // absent
  EXPECT_EQ(j.Description, "");
  EXPECT_EQ(j.Company()->ID, "5");
  // The nested company is refilled from the reply's company object, which has no name, so the name
  // empties.
  EXPECT_EQ(j.Company()->CompanyName, "");
  EXPECT_EQ(j.JobPoster()->ID, "p7");  // no "jobPoster" object
  EXPECT_EQ(j.Position, "Robot Whisperer");
  EXPECT_EQ(j.ExperienceLevel, "Mid-Senior level");
  EXPECT_EQ(j.Location, "Łódź");
  EXPECT_EQ(j.CountryCode, "pl");
  EXPECT_EQ(j.Industries()->Count(), 1);
  // The value set by hand after the first lookup survives the second one.
  EXPECT_DOUBLE_EQ(j.PostingDate, 1234);
}

// The slash, colon and space of the identifier must be percent-encoded in the path as %2F, %3A and
// %20; the fake replies only to the encoded form.
TEST_F(LinkedInCompanyJob, IdentifiersAreEncodedInTheAddress) {
  fake_.On("GET", CompanyPath("a%2Fb%3Ac%20d")).Reply(FakeReply::Json(200, R"({"id":"c"})"));
  fake_.On("GET", JobPath("a%2Fb%3Ac%20d")).Reply(FakeReply::Json(200, R"({"id":"j"})"));
  EXPECT_EQ(li_->GetCompanyInfo("a/b:c d")->ID, "c");
  EXPECT_EQ(li_->GetJobInfo("a/b:c d")->ID, "j");
}

}  // namespace
}  // namespace nephora::linkedin
