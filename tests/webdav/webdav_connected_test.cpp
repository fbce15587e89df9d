#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/TypInfo.h"
#include "webdav/protocol/CloudWebDavBase.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/protocol/CloudWebDavSync.h"

namespace nephora::webdav {
namespace {

// A client with a linking Filter, as the CalDAV and CardDAV clients have one.
class TFilteredClient : public TWebDavBase {
 public:
  explicit TFilteredClient(TComponent* AOwner) : TWebDavBase(AOwner) {}

  TCustomWebDavFilter* Filter() const { return FFilter; }
  void SetFilter(TCustomWebDavFilter* Value) {
    if (FFilter != nullptr) FFilter->DisconnectComponents(this);
    FFilter = Value;
    if (Value != nullptr) Value->ConnectComponents(this);
  }

  void ApplyFilter() override { ++Applied; }
  void UnlinkTarget(TBaseConnectedComponent* Target) override {
    if (FFilter != nullptr && static_cast<TBaseConnectedComponent*>(FFilter) == Target)
      SetFilter(nullptr);
    TWebDavBase::UnlinkTarget(Target);
  }

  int Applied = 0;

 protected:
  // The clients leave their filter in Done.
  void Done() override { SetFilter(nullptr); }

 private:
  TCustomWebDavFilter* FFilter = nullptr;
};

bool Lists(const TBaseConnectedComponent& Target, const TComponent* Item) {
  const auto& items = Target.ConnectedItems();
  return std::find(items.begin(), items.end(), Item) != items.end();
}

TEST(ConnectedComponentTest, LinksEachComponentOnce) {
  auto filter = MakeComponent<TWexWebDavFilter>();
  auto a = MakeComponent<TFilteredClient>();
  auto b = MakeComponent<TFilteredClient>();
  filter->ConnectComponents(a.get());
  filter->ConnectComponents(b.get());
  filter->ConnectComponents(a.get());
  EXPECT_EQ(filter->ConnectedItems(), (std::vector<TComponent*>{a.get(), b.get()}));
  filter->DisconnectComponents(a.get());
  filter->DisconnectComponents(a.get());  // not linked any more: nothing changes
  EXPECT_EQ(filter->ConnectedItems(), (std::vector<TComponent*>{b.get()}));
  filter->DisconnectComponents(b.get());

  // The link property moves a client from one target's list to the other's.
  auto other = MakeComponent<TWexWebDavFilter>();
  a->SetFilter(filter.get());
  a->SetFilter(other.get());
  EXPECT_FALSE(Lists(*filter, a.get()));
  EXPECT_TRUE(Lists(*other, a.get()));
  a->SetFilter(nullptr);
  EXPECT_TRUE(other->ConnectedItems().empty());
}

TEST(ConnectedComponentTest, FilteredAppliesToEveryLinkedClientEvenWhenUnchanged) {
  auto filter = MakeComponent<TWexWebDavFilter>();
  auto a = MakeComponent<TFilteredClient>();
  auto b = MakeComponent<TFilteredClient>();
  a->SetFilter(filter.get());
  b->SetFilter(filter.get());
  EXPECT_FALSE(filter->Filtered());
  filter->SetFiltered(false);
  filter->SetFiltered(true);
  EXPECT_TRUE(filter->Filtered());
  EXPECT_EQ(a->Applied, 2);
  EXPECT_EQ(b->Applied, 2);

  // Published for the persistence layer and the editors.
  const TPropInfo* prop = GetPropInfo(filter.get(), "Filtered");
  ASSERT_NE(prop, nullptr);
  SetOrdProp(filter.get(), prop, 0);
  EXPECT_FALSE(filter->Filtered());
  EXPECT_EQ(a->Applied, 3);
}

// Two clients linked to a filter and a synchroniser, freed in every order: no list or link
// keeps a freed component (AddressSanitizer checks each access).
TEST(ConnectedComponentTest, FreeingInAnyOrderLeavesNoDanglingLink) {
  std::array<int, 4> order{0, 1, 2, 3};  // filter, synchroniser, client a, client b
  do {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]) +
                 std::to_string(order[3]));
    auto owner = MakeComponent<TComponent>();
    auto* filter = CreateComponent<TWexWebDavFilter>(owner.get());
    auto* sync = CreateComponent<TWebDavSyncBase>(owner.get());
    auto* a = CreateComponent<TFilteredClient>(owner.get());
    auto* b = CreateComponent<TFilteredClient>(owner.get());
    for (TFilteredClient* c : {a, b}) {
      c->SetFilter(filter);
      c->SetSynchronizer(sync);
    }
    std::array<TComponent*, 4> alive{filter, sync, a, b};
    for (int which : order) {
      delete alive[which];
      alive[which] = nullptr;
      for (int i : {2, 3}) {
        auto* client = static_cast<TFilteredClient*>(alive[i]);
        if (client == nullptr) continue;
        EXPECT_EQ(client->Filter(), static_cast<TCustomWebDavFilter*>(alive[0]));
        EXPECT_EQ(client->Synchronizer(), static_cast<TWebDavSyncBase*>(alive[1]));
      }
      for (int t : {0, 1}) {
        if (alive[t] == nullptr) continue;
        const auto& items = static_cast<TBaseConnectedComponent*>(alive[t])->ConnectedItems();
        EXPECT_EQ(items.size(),
                  static_cast<std::size_t>((alive[2] != nullptr) + (alive[3] != nullptr)));
      }
    }
  } while (std::next_permutation(order.begin(), order.end()));

  // The owner frees what is left, in its own order.
  auto owner = MakeComponent<TComponent>();
  auto* sync = CreateComponent<TWebDavSyncBase>(owner.get());
  CreateComponent<TFilteredClient>(owner.get())->SetSynchronizer(sync);
  owner.reset();
}

TEST(ConnectedComponentTest, NamesTheSearchKinds) {
  struct Case {
    TWebDavFilterSearchKind kind;
    const char* text;
  } const cases[] = {
      {EqualTo, "equals"},
      {Contains, "contains"},
      {StartsWith, "starts-with"},
      {EndsWith, "ends-with"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TCustomWebDavFilter::FilterSearchKindToString(c.kind), c.text);
}

TEST(WDStringStreamTest, RoundTripsUtf8Text) {
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xF0\x9F\x98\x80 <d:href>";
  TWDStringStream stream;
  stream.WriteString(text);
  EXPECT_EQ(stream.DataString(), text);
  EXPECT_EQ(stream.Size(), 21);  // UTF-8 bytes
  stream.SetPosition(2);
  EXPECT_EQ(stream.DataString(), text);  // whatever the position
  TWDStringStream invalid;
  invalid.WriteString("a\xFF");
  EXPECT_EQ(invalid.DataString(), "a\xEF\xBF\xBD");
}

TEST(WDStringStreamTest, StreamToWideStringReadsUtf16) {
  // "A", "é", U+1F600 as a surrogate pair, a lone high surrogate, and an odd last byte.
  const std::string bytes("A\0\xE9\0\x3D\xD8\x00\xDE\x3D\xD8!", 11);
  TWDStringStream stream;
  stream.WriteString(bytes);
  EXPECT_EQ(StreamToWideString(stream), "A\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

}  // namespace
}  // namespace nephora::webdav
