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
  ASSERT_EQ(Shown(0), FRecord->Fields()) << "the record does not show as the service holds it";
  const struct {
    std::size_t Field;
    const char* Text;
  } posts[] = {{0, "Anna"}, {1, "Bergen"}, {2, "Bea"}, {0, "Ann"}};
  for (const auto& post : posts) {
    const std::string& field = FFields[post.Field];
    SCOPED_TRACE("post of " + field + " = " + post.Text);
    const std::size_t before = FFake.RequestCount();
    Set(0, field, post.Text);
    Post(0);
    if (HasFatalFailure()) return;
    const TFieldTexts shown = Shown(0);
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

// Two writers over one store, both opened before either posts: the first changes the first
// field, the second (which read the record before that write) the second field, then the
// first the third. Each post sends the field its writer changed and, of the others, none
// with a value other than the service holds (never the older value its writer read), so
// that the service ends with all three edits.
void StoreWriteConformanceBase::RunTwoWritersOverOneStoreKeepEachOthersEdits() {
  ASSERT_EQ(FFields.size(), 3u);
  if (const char* why = NoSecondWriter()) GTEST_SKIP() << why;
  Open();
  if (HasFatalFailure()) return;
  OpenBeside();
  if (HasFatalFailure()) return;
  const TFieldTexts first = FRecord->Fields();
  ASSERT_EQ(Shown(1), first) << "the second writer does not show what the service holds";
  const struct {
    int Writer;
    std::size_t Field;
    const char* Text;
  } posts[] = {{0, 0, "Anna"}, {1, 1, "Bergen"}, {0, 2, "Bea"}};
  for (const auto& post : posts) {
    const std::string& field = FFields[post.Field];
    SCOPED_TRACE("writer " + std::to_string(post.Writer) + " posts " + field + " = " + post.Text);
    TFieldTexts expected = FRecord->Fields();
    expected[field] = post.Text;
    const std::size_t before = FFake.RequestCount();
    Set(post.Writer, field, post.Text);
    Post(post.Writer);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Shown(post.Writer).at(field), post.Text);
    EXPECT_EQ(FRecord->Fields(), expected) << "the service lost an edit";
    ASSERT_GT(FFake.RequestCount(), before) << "the post sent nothing";
    for (std::size_t i = before; i < FFake.RequestCount(); ++i) {
      const RecordedRequest request = FFake.Request(i);
      for (const auto& [name, text] : Sent(request)) {
        const auto held = expected.find(name);
        EXPECT_TRUE(held != expected.end() && held->second == text)
            << request.Method << " " << request.Target << " carries " << name << " = \"" << text
            << "\" where the service holds \""
            << (held != expected.end() ? held->second : "no such field") << "\"";
      }
    }
  }
  const TFieldTexts all = {{FFields[0], "Anna"}, {FFields[1], "Bergen"}, {FFields[2], "Bea"}};
  EXPECT_EQ(FRecord->Fields(), all);
}

void StoreWriteConformanceBase::RegisterTests(const ConformanceSite& Site,
                                              StoreWriteConformanceBase* (*Make)()) {
  RegisterConformanceCases<StoreWriteConformanceBase>(
      Site, Make,
      {
          {"EachPostLeavesTheServiceHoldingWhatIsShown",
           &StoreWriteConformanceBase::RunEachPostLeavesTheServiceHoldingWhatIsShown},
          {"TwoWritersOverOneStoreKeepEachOthersEdits",
           &StoreWriteConformanceBase::RunTwoWritersOverOneStoreKeepEachOthersEdits},
      });
}

}  // namespace nephora::test
