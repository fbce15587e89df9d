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

void PagingConformanceBase::RegisterTests(const ConformanceSite& Site,
                                          PagingConformanceBase* (*Make)()) {
  RegisterConformanceCases<PagingConformanceBase>(
      Site, Make,
      {
          {"ANextLinkToAnotherHostIsNotFollowed",
           &PagingConformanceBase::RunANextLinkToAnotherHostIsNotFollowed},
          {"ARepeatingNextPageEndsTheListing",
           &PagingConformanceBase::RunARepeatingNextPageEndsTheListing},
      });
}

}  // namespace nephora::test
