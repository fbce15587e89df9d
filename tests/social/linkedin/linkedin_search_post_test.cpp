/*
 * Drives the component's three searches and its two posting calls against a fake service. For the
 * searches it checks the query each one builds, how result pages fill the returned collection and
 * the count, and that failed pages leave both untouched. For the posting calls it checks the exact
 * XML bodies and headers of shares and activities. Each search type returns the same collection
 * object on every call, so tests compare pointers across calls. The last test writes the posted
 * bodies to files and runs xmllint to confirm that any input text still yields well-formed XML.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "platform/objects/Exceptions.h"
#include "social/SocialPaging.h"
#include "social/linkedin/CloudCustomLinkedIn.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "support/WithTokens.h"

namespace nephora::linkedin {
namespace {

using test::FakeReply;
using test::LinkedInPreset;

// Declaration that starts a share body; the activity declaration below adds standalone="yes".
constexpr const char* kShareHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr const char* kActivityHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

class LinkedInSearchPost : public ::testing::Test {
 protected:
  void SetUp() override { li_->SetTokens("AT-1"); }
  test::FakeService fake_{LinkedInPreset::Options()};
  std::unique_ptr<test::WithTokens<TWexCustomLinkedIn>> li_ =
      MakeComponent<test::WithTokens<TWexCustomLinkedIn>>();
};

// Each case builds its own fake, so its request log starts at index 0 and holds only that case's
// requests.
TEST_F(LinkedInSearchPost, SearchQueries) {
  struct Case {
    const char* name;
    const char* path;
    std::function<void(TWexCustomLinkedIn&, std::int32_t&)> search;
    const char* query;
  } const cases[] = {
      {"people, page 2, nothing else", LinkedInPreset::PeopleSearch,
       [](TWexCustomLinkedIn& li, std::int32_t& n) { li.SearchPeople({}, n, 2); },
       "?start=20&count=10"},
      {"people, every field encoded, country in lower case", LinkedInPreset::PeopleSearch,
       [](TWexCustomLinkedIn& li, std::int32_t& n) {
         // Fields are keywords, first name, last name, company name and country. Each text is
         // percent-encoded as UTF-8 bytes, and the country goes in as a lower-case code.
         li.SearchPeople({"C++ & Rust", "Zoë", "Łukasiewicz-Ré", "A/B=C?", icPoland}, n, 0);
       },
       "?start=0&count=10&keywords=C%2B%2B%20%26%20Rust&first-name=Zo%C3%AB"
       "&last-name=%C5%81ukasiewicz-R%C3%A9&company-name=A%2FB%3DC%3F&country-code=pl"},
      {"people, one field", LinkedInPreset::PeopleSearch,
       [](TWexCustomLinkedIn& li, std::int32_t& n) {
         TPeopleSearchParam sp;
         sp.LastName = "Ng";
         li.SearchPeople(sp, n, 1);
       },
       "?start=10&count=10&last-name=Ng"},
      {"company, industry 4 and a country as two facets", LinkedInPreset::CompanySearch,
       [](TWexCustomLinkedIn& li, std::int32_t& n) {
         // Company search sends industry and country as two facet parameters, with the comma
         // between name and value encoded as %2C.
         li.SearchCompany({"big data", icGermany, 4}, n, 0);
       },
       "?start=0&count=10&keywords=big%20data&facet=industry%2C4&facet=location%2Cde"},
      {"company, no filters (industry 0 and below add none)", LinkedInPreset::CompanySearch,
       [](TWexCustomLinkedIn& li, std::int32_t& n) {
         // Both calls must build the same query, since every recorded request is compared with the
         // one string; page 3 gives start=30.
         li.SearchCompany({"", icNone, 0}, n, 3);
         li.SearchCompany({"", icNone, -1}, n, 3);
       },
       "?start=30&count=10"},
      {"job, every field and a country", LinkedInPreset::JobSearch,
       [](TWexCustomLinkedIn& li, std::int32_t& n) {
         li.SearchJob({"robots", "Lead & Dev", "Acme Ünited", icUnitedStates}, n, 0);
       },
       "?start=0&count=10&keywords=robots&job-title=Lead%20%26%20Dev"
       "&company-name=Acme%20%C3%9Cnited&country-code=us"},
      {"job, nothing", LinkedInPreset::JobSearch,
       [](TWexCustomLinkedIn& li, std::int32_t& n) { li.SearchJob({}, n, 0); },
       "?start=0&count=10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeService fake{LinkedInPreset::Options()};
    fake.On("GET", c.path)
        .Reply(FakeReply::Json(200, R"({"people": {"_total": 3, "values": []},
                                        "companies": {"_total": 3, "values": []},
                                        "jobs": {"_total": 3, "values": []}})"))
        .Repeat();
    // Starts at 7, so the check can see the count overwritten by the reply's _total of 3.
    std::int32_t count = 7;
    c.search(*li_, count);
    EXPECT_EQ(count, 3);
    ASSERT_GE(fake.RequestCount(), 1u);
    for (std::size_t i = 0; i < fake.RequestCount(); ++i) {
      EXPECT_EQ(fake.Request(i).Target,
                std::string(c.path) + c.query + "&oauth2_access_token=AT-1");
      EXPECT_EQ(fake.Request(i).Header("x-li-format"), "json");
    }
  }
}

// The first page has a bare string among its hits. It is skipped, so two results remain.
TEST_F(LinkedInSearchPost, PeopleResults) {
  fake_.On("GET", LinkedInPreset::PeopleSearch)
      .Reply(FakeReply::Json(200, R"({"people":{"_total":31,"values":[
          {"id":"p1","firstName":"Zoë","lastName":"Łukasiewicz"},"skip",{"id":"p2"}]}})"))
      .Reply(FakeReply::Json(200, R"({"people":{"_total":0}})"))
      .Reply(FakeReply::Json(400, R"({"errorCode":0,"message":"bad","status":400})"))
      .Reply(FakeReply::Json(200, R"({"errorCode":0,"message":"bad","status":400})"));
  std::int32_t count = -1;
  TPeopleResults* results = li_->SearchPeople({}, count, 0);
  EXPECT_EQ(count, 31);
  ASSERT_EQ(results->Count(), 2);
  EXPECT_EQ(results->Items(0)->ID, "p1");
  EXPECT_EQ(results->Items(0)->FirstName, "Zoë");
  EXPECT_EQ(results->Items(0)->LastName, "Łukasiewicz");
  EXPECT_EQ(results->Items(1)->ID, "p2");
  // A hit without a name field gives an empty name.
  EXPECT_EQ(results->Items(1)->FirstName, "");

  // "_total" 0 without "values": the count is written, the old results stay.
  EXPECT_EQ(li_->SearchPeople({}, count, 4), results);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(results->Count(), 2);
  // An error reply raises, whatever its status, and changes nothing.
  for (int i = 0; i < 2; ++i) {
    count = 5;
    // A 400 reply and a 200 reply whose body is an error object both throw EListingError.
    EXPECT_THROW(li_->SearchPeople({}, count, 0), EListingError);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(results->Count(), 2);
  }
}

// A search page refused, cut short or that is no page of hits (an empty object, the search's
// object without its "_total", its "values" of the wrong kind, or left out while "_total"
// says hits lie on the page) raises, and the results and the count stay as the page before
// left them.
TEST_F(LinkedInSearchPost, AFailedSearchPageChangesNothing) {
  struct Search {
    const char* path;
    const char* hits;
    const char* page;
    std::function<TCollection*(TWexCustomLinkedIn&, std::int32_t&, std::int32_t)> run;
  } const searches[] = {
      {LinkedInPreset::PeopleSearch, "people", R"({"people":{"_total":11,"values":[{"id":"p1"}]}})",
       [](TWexCustomLinkedIn& li, std::int32_t& n, std::int32_t page) {
         return li.SearchPeople({}, n, page);
       }},
      {LinkedInPreset::CompanySearch, "companies",
       R"({"companies":{"_total":11,"values":[{"id":1}]}})",
       [](TWexCustomLinkedIn& li, std::int32_t& n, std::int32_t page) {
         return li.SearchCompany({}, n, page);
       }},
      {LinkedInPreset::JobSearch, "jobs", R"({"jobs":{"_total":11,"values":[{"id":1}]}})",
       [](TWexCustomLinkedIn& li, std::int32_t& n, std::int32_t page) {
         return li.SearchJob({}, n, page);
       }},
  };
  for (const Search& search : searches) {
    // The pages that FailingPages builds, given a reply with only a top-level _total, are joined
    // by four bodies with status 0 that name the search's object but are not a page of hits.
    std::vector<test::FailingPage> pages =
        test::FailingPages(FakeReply::Json(200, R"({"_total": 11})"));
    const std::string hits = search.hits;
    for (const std::string& page :
         {std::string("{}"), "{\"" + hits + "\":{\"_total\":11}}",
          "{\"" + hits + "\":{\"values\":[]}}", "{\"" + hits + "\":{\"_total\":11,\"values\":{}}}"})
      pages.push_back({"not a page of hits", FakeReply::Json(200, page), 0});
    for (const test::FailingPage& failing : pages) {
      SCOPED_TRACE(std::string(search.path) + ", " + failing.Name + ": " + failing.Reply.Body);
      // Each round first loads a good page with one hit and _total 11, then asks for page 1, which
      // gets the failing reply.
      fake_.On("GET", search.path).Reply(FakeReply::Json(200, search.page)).Reply(failing.Reply);
      std::int32_t count = 0;
      const TCollection* results = search.run(*li_, count, 0);
      ASSERT_EQ(results->Count(), 1);
      try {
        search.run(*li_, count, 1);
        ADD_FAILURE() << "a failed page read as a page of hits";
      } catch (const EListingError& e) {
        // A refused page raises with its HTTP status; a body that is no page of hits raises with
        // kInvalidServerResponse.
        EXPECT_EQ(e.Code(), failing.Status == 0 ? kInvalidServerResponse : failing.Status);
      } catch (const Exception&) {
        // Any other exception type is accepted only for a status-0 page, one that was cut short.
        EXPECT_EQ(failing.Status, 0) << "cut short";
      }
      // The count and results still show the good page: 11 and one item.
      EXPECT_EQ(count, 11);
      EXPECT_EQ(results->Count(), 1);
    }
  }
}

TEST_F(LinkedInSearchPost, CompanyAndJobResults) {
  fake_.On("GET", LinkedInPreset::CompanySearch)
      .Reply(FakeReply::Json(200, R"({"companies":{"_total":2,"values":[
          {"id":1,"name":"Łódź Robotics"},{"id":2,"name":"Acme"}]}})"))
      .Reply(FakeReply::Json(200, R"({"companies":{"_total":1,"values":[{"id":3}]}})"));
  fake_.On("GET", LinkedInPreset::JobSearch)
      .Reply(FakeReply::Json(200, R"({"jobs":{"_total":120,"values":[
          {"id":99,"descriptionSnippet":"Talk to robots","locationDescription":"Łódź, PL",
           "position":{"title":"Robot Whisperer"},"company":{"id":1337,"name":"Łódź Robotics"},
           "jobPoster":{"id":"p7"}}]}})"));
  std::int32_t count = 0;
  TCompanyResults* companies = li_->SearchCompany({}, count, 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(companies->Count(), 2);
  // Numeric ids in the reply become decimal strings.
  EXPECT_EQ(companies->Items(0)->ID, "1");
  EXPECT_EQ(companies->Items(0)->CompanyName, "Łódź Robotics");
  // The second page's items replace the first page's in the same collection, and the count follows
  // its _total.
  EXPECT_EQ(li_->SearchCompany({}, count, 1), companies);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(companies->Count(), 1);
  EXPECT_EQ(companies->Items(0)->ID, "3");

  TJobResults* jobs = li_->SearchJob({}, count, 0);
  // The count is the reply's _total of 120, even though the page holds only one job.
  EXPECT_EQ(count, 120);
  ASSERT_EQ(jobs->Count(), 1);
  const TJobResult& job = *jobs->Items(0);
  EXPECT_EQ(job.ID, "99");
  EXPECT_EQ(job.Description, "Talk to robots");
  EXPECT_EQ(job.Location, "Łódź, PL");
  EXPECT_EQ(job.Position, "Robot Whisperer");
  EXPECT_EQ(job.Company()->ID, "1337");
  EXPECT_EQ(job.Company()->CompanyName, "Łódź Robotics");
}

// The bodies of plain texts, byte for byte, with their headers.
TEST_F(LinkedInSearchPost, ShareAndActivityBodies) {
  fake_.On("POST", LinkedInPreset::Shares)
      .Reply(FakeReply::Text(201, ""))
      .Reply(FakeReply::Text(201, ""))
      .Reply(FakeReply::Text(200, ""))
      .Reply(FakeReply::Json(401, R"({"errorCode":0,"status":401})"));
  fake_.On("POST", LinkedInPreset::Activities)
      .Reply(FakeReply::Text(201, ""))
      .Reply(FakeReply::Text(202, ""));

  EXPECT_TRUE(
      li_->Share("Title", "Zoë's news", "https://x.test/a?b=1", "https://x.test/i.png", "Look"));
  // With four arguments the comment is empty, which gives an empty CDATA section in the body.
  EXPECT_TRUE(li_->Share("T", "M", "", ""));
  // The 200 reply answers false like the 401 error; in these cases only 201 counts as success, for
  // activities as well.
  EXPECT_FALSE(li_->Share("T", "M", "", ""));
  EXPECT_FALSE(li_->Share("T", "M", "", ""));
  EXPECT_TRUE(li_->Activity("Łukasz <b>posted</b>"));
  EXPECT_FALSE(li_->Activity("x"));

  const std::string share = std::string(kShareHead) +
                            "<share><comment><![CDATA[Look]]></comment><content>"
                            "<title><![CDATA[Title]]></title>"
                            "<description><![CDATA[Zoë's news]]></description>"
                            "<submitted-url><![CDATA[https://x.test/a?b=1]]></submitted-url>"
                            "<submitted-image-url><![CDATA[https://x.test/i.png]]>"
                            "</submitted-image-url></content>"
                            "<visibility><code>anyone</code></visibility></share>";
  const std::string fourArguments = std::string(kShareHead) +
                                    "<share><comment><![CDATA[]]></comment><content>"
                                    "<title><![CDATA[T]]></title>"
                                    "<description><![CDATA[M]]></description>"
                                    "<submitted-url><![CDATA[]]></submitted-url>"
                                    "<submitted-image-url><![CDATA[]]></submitted-image-url>"
                                    "</content><visibility><code>anyone</code></visibility>"
                                    "</share>";
  const std::string activity = std::string(kActivityHead) +
                               "<activity locale=\"en_US\"><content-type>linkedin-html"
                               "</content-type><body><![CDATA[Łukasz <b>posted</b>]]></body>"
                               "</activity>";
  // Request indices run across both paths: shares are 0 to 3 and the first activity is 4.
  struct Sent {
    std::size_t index;
    std::string target;
    std::string body;
  } const sent[] = {
      {0, LinkedInPreset::Shares, share},
      {1, LinkedInPreset::Shares, fourArguments},
      {4, LinkedInPreset::Activities, activity},
  };
  for (const Sent& s : sent) {
    SCOPED_TRACE(s.target);
    const test::RecordedRequest request = fake_.Request(s.index);
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Target, s.target + "?oauth2_access_token=AT-1");
    EXPECT_EQ(request.Body, s.body);
    EXPECT_EQ(request.Header("Content-type"), "text/xml");
    // The UTF-8 byte count, non-ASCII letters included, in one header.
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(s.body.size()));
    int lengths = 0, types = 0;
    for (const std::string& name : request.HeaderNames()) {
      lengths += name == "Content-Length";
      types += name == "Content-type";  // the case as written
    }
    EXPECT_EQ(lengths, 1);
    EXPECT_EQ(types, 1);
  }
}

// Texts that would break a CDATA section or a document: each body is well-formed for xmllint,
// which reads every text back less the characters XML 1.0 forbids.
TEST_F(LinkedInSearchPost, BodiesStayWellFormedForAnyText) {
  // Only the first request of each kind is read back: index 0 is the share and 1 the activity.
  fake_.On("POST", LinkedInPreset::Shares).Reply(FakeReply::Text(201, ""));
  fake_.On("POST", LinkedInPreset::Activities).Reply(FakeReply::Text(201, ""));
  // given is the text passed in; read is what xmllint's string() returns. Control characters that
  // XML 1.0 forbids are dropped, while tab and line feed are kept.
  const struct {
    const char* element;
    std::string given;
    std::string read;
  } texts[] = {
      {"/share/content/title", "a]]>b<c/>", "a]]>b<c/>"},
      {"/share/content/description", "x < y && z ]]", "x < y && z ]]"},
      {"/share/content/submitted-url",
       "ctl\x01\x0B\x1F"
       "end\tTab",
       "ctlend\tTab"},
      {"/share/content/submitted-image-url", "Zoë ]]]]> Łódź ]]\x02>", "Zoë ]]]]> Łódź ]]>"},
      {"/share/comment", std::string("nul\0 ]]><![CDATA[ line\nnext", 27),
       "nul ]]><![CDATA[ line\nnext"},
      {"/activity/body", "<p>]]></p>&amp;\x7F\x08Ünïcode 😀", "<p>]]></p>&amp;\x7FÜnïcode 😀"},
  };
  ASSERT_TRUE(
      li_->Share(texts[0].given, texts[1].given, texts[2].given, texts[3].given, texts[4].given));
  ASSERT_TRUE(li_->Activity(texts[5].given));

  test::TempFolder folder;
  const std::string files[] = {folder.Path() + "/share.xml", folder.Path() + "/activity.xml"};
  for (int i = 0; i < 2; ++i) {
    // Written in binary mode so the body's bytes reach xmllint unchanged.
    std::ofstream(files[i], std::ios::binary) << fake_.Request(i).Body;
    int status = 0;
    // --noout prints nothing for a well-formed file, so any output or a nonzero status means the
    // body is broken.
    const std::string output = test::RunBounded({"xmllint", "--noout", files[i]}, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "");
  }
  for (const auto& t : texts) {
    SCOPED_TRACE(t.element);
    // Elements under /share are read from the share file, and the body from the activity file.
    const std::string& file = std::string(t.element).starts_with("/share") ? files[0] : files[1];
    int status = 0;
    std::string read = test::RunBounded(
        {"xmllint", "--xpath", "string(" + std::string(t.element) + ")", file}, status);
    EXPECT_EQ(status, 0) << read;
    if (read.ends_with('\n')) read.pop_back();  // xmllint ends the string with a line break
    EXPECT_EQ(read, t.read);
  }
}

}  // namespace
}  // namespace nephora::linkedin
