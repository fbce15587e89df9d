// The write suite's test body, compiled once for every store that instantiates it.

#include "datastores/StoreWriteConformance.h"

namespace nephora::test {

namespace {

// The record the service holds at first, by the position of its field.
const char* const kFirstTexts[] = {"Ann", "Oslo", "Ada"};

}  // namespace

StoreWriteConformanceBase::StoreWriteConformanceBase(FakeService::Options Fake,
                                                     std::vector<std::string> Fields)
    : FFields(std::move(Fields)), FFake(std::move(Fake)) {
  TFieldTexts first;
  for (std::size_t i = 0; i < FFields.size() && i < std::size(kFirstTexts); ++i)
    first[FFields[i]] = kFirstTexts[i];
  FRecord = std::make_shared<TServiceRecord>(std::move(first));
}

// Three posts of one record, each changing another field, then a fourth that changes the
// first field back: after each, the service holds what is shown, and no request of the post
// carries a field's value other than the one shown (an older one, read before a write).
void StoreWriteConformanceBase::RunEachPostLeavesTheServiceHoldingWhatIsShown() {
  ASSERT_EQ(FFields.size(), 3u);
  Open();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Shown(), FRecord->Fields()) << "the record does not show as the service holds it";
  const struct {
    std::size_t Field;
    const char* Text;
  } posts[] = {{0, "Anna"}, {1, "Bergen"}, {2, "Bea"}, {0, "Ann"}};
  for (const auto& post : posts) {
    const std::string& field = FFields[post.Field];
    SCOPED_TRACE("post of " + field + " = " + post.Text);
    const std::size_t before = FFake.RequestCount();
    Set(field, post.Text);
    Post();
    if (HasFatalFailure()) return;
    const TFieldTexts shown = Shown();
    EXPECT_EQ(shown.at(field), post.Text);
    EXPECT_EQ(FRecord->Fields(), shown) << "the service does not hold what is shown";
    ASSERT_GT(FFake.RequestCount(), before) << "the post sent nothing";
    for (std::size_t i = before; i < FFake.RequestCount(); ++i) {
      const RecordedRequest request = FFake.Request(i);
      for (const auto& [name, text] : Sent(request)) {
        const auto held = shown.find(name);
        EXPECT_TRUE(held != shown.end() && held->second == text)
            << request.Method << " " << request.Target << " carries " << name << " = \"" << text
            << "\" where \"" << (held != shown.end() ? held->second : "no such field")
            << "\" is shown";
      }
    }
  }
}

void StoreWriteConformanceBase::RegisterTests(const ConformanceSite& Site,
                                              StoreWriteConformanceBase* (*Make)()) {
  RegisterConformanceCases<StoreWriteConformanceBase>(
      Site, Make,
      {
          {"EachPostLeavesTheServiceHoldingWhatIsShown",
           &StoreWriteConformanceBase::RunEachPostLeavesTheServiceHoldingWhatIsShown},
      });
}

}  // namespace nephora::test
