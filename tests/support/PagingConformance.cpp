// The paging suite's test bodies, compiled once for every listing that instantiates it.

#include "support/PagingConformance.h"

namespace nephora::test {

std::function<FakeReply(const RecordedRequest&)> RepeatedPage(FakeReply Page) {
  auto served = std::make_shared<int>(0);
  return [Page = std::move(Page), served](const RecordedRequest&) {
    return ++*served <= 5 ? Page : FakeReply::Text(500, "the same page again");
  };
}

static FakeService::Options PagingFakeOptions(FakeService::Options Options) {
  Options.Hosts.push_back(kForeignPagingHost);
  return Options;
}

PagingConformanceBase::PagingConformanceBase(FakeService::Options Fake)
    : FFake(PagingFakeOptions(std::move(Fake))) {}

// A next link to another host is not followed: nothing (no token) is sent there, and the
// listing ends with an error that names the host.
void PagingConformanceBase::RunANextLinkToAnotherHostIsNotFollowed() {
  if (!FNextLinks)
    GTEST_SKIP() << "the service pages by cursor: its next page has no address of its own";
  ScriptPages(std::string("https://") + kForeignPagingHost + "/page?token=2", false);
  const std::string error = List();
  EXPECT_NE(error.find(kForeignPagingHost), std::string::npos) << error;
  ASSERT_EQ(FFake.RequestCount(), 1u);
  for (const RecordedRequest& r : FFake.Requests()) EXPECT_NE(r.Header("Host"), kForeignPagingHost);
}

// A next link or cursor that names a page read before ends the listing after that page,
// with an error.
void PagingConformanceBase::RunARepeatingNextPageEndsTheListing() {
  ScriptPages(Next(), true);
  const std::string error = List();
  EXPECT_FALSE(error.empty()) << "the listing ended without an error";
  EXPECT_EQ(FFake.RequestCount(), 2u);
}

FakeReply PagingConformanceBase::NotAListing() const {
  return FakeReply::Text(200, "<html><body>Service unavailable, try later</body></html>",
                         "text/html");
}

// A later page that the service refuses, that is cut short or that is not the listing fails
// the whole listing: the failure is reported (raised, or false with LastError and
// LastErrorText), never a shorter listing as if it were whole, and the collection holds what
// it held before the call, not the first page.
void PagingConformanceBase::RunAFailingLaterPageFailsTheWholeListing() {
  FakeReply cut = FakeReply::Json(200, "{\"items\": [" + std::string(4000, ' ') + "]}");
  cut.CloseAfter = 100;
  const struct Case {
    const char* Name;
    FakeReply Later;
    const char* Names;  // what the error text names, when anything
  } cases[] = {
      {"refused with 500",
       FakeReply::Json(500, "{\"error\": {\"code\": 500, \"message\": \"Backend Error\"}}"), "500"},
      {"refused with 401",
       FakeReply::Json(401, "{\"error\": {\"code\": 401, \"message\": \"Invalid Credentials\"}}"),
       "401"},
      {"cut short", cut, nullptr},
      {"not a listing", NotAListing(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptWhole();
    ASSERT_EQ(List(), "") << "the whole listing failed";
    const std::string before = Held();
    ASSERT_FALSE(before.empty()) << "the whole listing held nothing";
    const std::size_t sent = FFake.RequestCount();

    ScriptLaterPage(Next(), c.Later);
    const std::string error = List();
    EXPECT_FALSE(error.empty()) << "a listing with a failed page ended as if whole";
    if (c.Names != nullptr) {
      EXPECT_NE(error.find(c.Names), std::string::npos) << error;
    }
    EXPECT_EQ(FFake.RequestCount(), sent + 2);
    EXPECT_EQ(Held(), before) << "the collection does not hold what it held before";
    if (FBoolean) {
      EXPECT_NE(LastError(), 0) << "false without LastError";
    }
  }
}

FakeReply PagingConformanceBase::OtherPage() const {
  return FakeReply::Json(200, "{}");
}

std::vector<FakeReply> JsonWrongKindPages(const std::string& Items) {
  return {FakeReply::Json(200, "{\"" + Items + "\": {\"id\": \"x\"}}"),
          FakeReply::Json(200, "{\"" + Items + "\": \"x\"}")};
}

void PagingConformanceBase::ExpectNotAListing(FakeReply Later) {
  ScriptWhole();
  ASSERT_EQ(List(), "") << "the whole listing failed";
  const std::string before = Held();
  ASSERT_FALSE(before.empty()) << "the whole listing held nothing";
  const std::size_t sent = FFake.RequestCount();

  ScriptLaterPage(Next(), std::move(Later));
  const std::string error = List();
  EXPECT_NE(error.find("not a listing"), std::string::npos)
      << "not reported as not a listing: " << (error.empty() ? "no error" : error);
  EXPECT_EQ(FFake.RequestCount(), sent + 2);
  EXPECT_EQ(Held(), before) << "the collection does not hold what it held before";
  if (FBoolean) {
    EXPECT_NE(LastError(), 0) << "false without LastError";
  }
}

// A later page in the listing's own format, status 200, that is not the listing's page (the
// members every page of it carries missing) is not taken as an empty last page.
void PagingConformanceBase::RunALaterPageThatIsNotTheListingsPageFailsIt() {
  ExpectNotAListing(OtherPage());
}

// A later page whose items member holds an object or a text where the array belongs.
void PagingConformanceBase::RunAnItemsMemberOfTheWrongKindFailsTheListing() {
  const std::vector<FakeReply> pages = WrongKindPages();
  ASSERT_FALSE(pages.empty()) << "the traits give no page with its items of the wrong kind "
                                 "(ItemsMember or WrongKindPages)";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1) + ": " + pages[i].Body);
    ExpectNotAListing(pages[i]);
  }
}

void PagingConformanceBase::RegisterTests(const ConformanceSite& Site,
                                          PagingConformanceBase* (*Make)()) {
  RegisterConformanceCases<PagingConformanceBase>(
      Site, Make,
      {
          {"ANextLinkToAnotherHostIsNotFollowed",
           &PagingConformanceBase::RunANextLinkToAnotherHostIsNotFollowed},
          {"ARepeatingNextPageEndsTheListing",
           &PagingConformanceBase::RunARepeatingNextPageEndsTheListing},
          {"AFailingLaterPageFailsTheWholeListing",
           &PagingConformanceBase::RunAFailingLaterPageFailsTheWholeListing},
          {"ALaterPageThatIsNotTheListingsPageFailsIt",
           &PagingConformanceBase::RunALaterPageThatIsNotTheListingsPageFailsIt},
          {"AnItemsMemberOfTheWrongKindFailsTheListing",
           &PagingConformanceBase::RunAnItemsMemberOfTheWrongKindFailsTheListing},
      });
}

}  // namespace nephora::test
