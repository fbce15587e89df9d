// The CalDAV client with a sync storage against the loopback fake: a first synchronisation,
// a change and a removal on the server, an offline change posted, a full refresh, a failing
// upload and a listing that fails; the storage calls in order, and a storage whose targets
// are split by component type.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "caldav_replies.h"
#include "dav_sync_recorder.h"
#include "formats/CloudvCal.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace caldav_sync_test {

using test::CalDavPreset;
using test::FakeService;
using test::RecordedRequest;

const std::string kWork = "/calendars/alice/work/";
const std::string kPersonal = "/calendars/alice/personal/";
const std::string kW = "CALDAV;" + kWork;
const std::string kP = "CALDAV;" + kPersonal;
const std::string kA = kWork + "a.ics";
const std::string kB = kWork + "b.ics";
const std::string kC = kWork + "c.ics";
const std::string kPea = kPersonal + "p.ics";
const std::string kSave = "save " + std::to_string(wdctCalDav);

std::string Item(const std::string& Service, const std::string& Path, TWebdavItemState State) {
  return "item " + Service + " " + Path + " " + std::to_string(State);
}

class CalDavSync : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Route("dav.fake.test", 8443);
    fake.Play(CalDavPreset::Script("standard"));
    fake.Play(CalDavPreset::Script("notoken"));
    // Split by component type: this client must only ever reach the first target.
    target = storage->StorageTargets()->Add();
    target->SupportedComponents = TWDComponentTypes{wdctCalDav};
    target->SetIsDefault(true);
    contacts = storage->StorageTargets()->Add();
    contacts->SupportedComponents = TWDComponentTypes{wdctCardDav};
    contacts->SetIsDefault(true);
    sync->SetStorage(storage.get());
    dav->SetSynchronizer(sync.get());
    dav->SetUsername("alice");
    dav->SetPassword("s3cret-pw");
    dav->SetUrl("https://dav.fake.test:8443/dav/");
    dav->SetForceSynchronize(false);  // so that Refresh is a full reload; Sync synchronises
    dav->Open();                      // the discovery and a first (empty) synchronisation
    ASSERT_TRUE(dav->Active());
    ASSERT_EQ(dav->Calendars()->Count(), 2);
    storage->Take();
    seen = fake.RequestCount();
  }

  std::vector<RecordedRequest> NewRequests() { return RequestsSince(fake, seen); }

  // The stored event, as the data set would leave it after an edit made offline.
  void ChangeOffline(const std::string& Path, const std::string& Summary) {
    TWDSyncItem* stored = StoredItem(target, kW, "alice", Path);
    ASSERT_NE(stored, nullptr);
    stored->Data =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nSUMMARY:" + Summary +
        "\r\nDTSTART:20260302T090000\r\nDTEND:20260302T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    stored->ItemState = "UPDATED";
  }

  std::string StoredData(const std::string& Path) {
    TWDSyncItem* stored = StoredItem(target, kW, "alice", Path);
    return stored ? stored->Data : "<none>";
  }
  std::string Token(const std::string& Service) {
    TWDSyncCategory* category = StoredCategory(target, Service, "alice");
    return category ? category->SyncToken : "<none>";
  }

  FakeService fake{CalDavPreset::Options()};
  std::unique_ptr<RecordingStorage> storage = MakeComponent<RecordingStorage>();
  std::unique_ptr<TWexWebDavSync> sync = MakeComponent<TWexWebDavSync>();
  std::unique_ptr<TWexCalDav> dav = MakeComponent<TWexCalDav>();
  TWebDavSyncStorageTarget* target = nullptr;
  TWebDavSyncStorageTarget* contacts = nullptr;
  std::size_t seen = 0;
};

TEST_F(CalDavSync, PassesKeepTheStorageInStepWithTheServer) {
  fake.Play(CalDavPreset::Script("sync"));
  // 1. The first synchronisation with members: no stored token, so every member comes back
  // as an update; "personal" brings no token, so it starts over at every pass.
  dav->Sync();
  std::vector<RecordedRequest> r = NewRequests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NE(r[0].Body.find("<D:sync-token />"), std::string::npos);
  EXPECT_EQ(
      storage->Take(),
      (std::vector<std::string>{
          "get " + kW, "query " + kW, "get " + kP, "query " + kP, "clear " + kW,
          Item(kW, kA, wdisUpdatedInServer), Item(kW, kB, wdisUpdatedInServer), "set " + kW + " t1",
          "clear " + kP, Item(kP, kPea, wdisUpdatedInServer), "set " + kP + " ", kSave}));
  EXPECT_EQ(StoredPaths(target, kW, "alice"), (std::vector<std::string>{kA, kB}));
  EXPECT_NE(StoredData(kA).find("SUMMARY:Ay"), std::string::npos);
  EXPECT_EQ(Token(kW), "t1");
  EXPECT_EQ(dav->Items()->Count(), 3);

  // 2. One event changed, one removed ("HTTP/1.1 404", no reason phrase): only the changed
  // one is fetched; the removed one leaves the storage and the calendar. "personal", listed
  // in full (it brings no token), has its event unchanged: nothing fetched there.
  dav->Sync();
  r = NewRequests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NE(r[0].Body.find("<D:sync-token>t1</D:sync-token>"), std::string::npos);
  EXPECT_EQ(r[1].Body.find(kC), std::string::npos);
  EXPECT_NE(r[1].Body.find(kA), std::string::npos);
  EXPECT_EQ(StoredPaths(target, kW, "alice"), std::vector<std::string>{kA});
  EXPECT_NE(StoredData(kA).find("SUMMARY:Ay again"), std::string::npos);
  EXPECT_EQ(Token(kW), "t2");
  EXPECT_EQ(dav->Calendars()->Items(0)->Items()->Count(), 1);
  storage->Take();

  // 3. An offline change goes up before the listing and is stored without its mark; no
  // other item is fetched again.
  ChangeOffline(kA, "Ay offline");
  dav->Sync();
  r = NewRequests();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].Method, "PUT");
  EXPECT_EQ(r[0].Target, kA);
  EXPECT_EQ(r[0].Header("If-Match"), "\"a2\"");  // the tag it was stored with
  EXPECT_NE(r[0].Body.find("SUMMARY:Ay offline"), std::string::npos);
  EXPECT_EQ(r[1].Method, "PROPFIND");  // the reply had no tag
  EXPECT_EQ(r[3].Body.find(kPea), std::string::npos);
  TWDSyncItem* a = StoredItem(target, kW, "alice", kA);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ItemState, "");
  EXPECT_EQ(a->ETag, "\"a3\"");
  EXPECT_EQ(Token(kW), "t3");
  storage->Take();

  // 4. A refresh without the synching flag forgets the tokens first and replaces the stored
  // items by insertions; this server keeps no token to read before the calendar-query.
  dav->Refresh();
  r = NewRequests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].Method, "PROPFIND");
  EXPECT_NE(r[1].Body.find("calendar-query"), std::string::npos);
  EXPECT_EQ(storage->Take(),
            (std::vector<std::string>{"set " + kW + " ", "get " + kW, "query " + kW,
                                      "set " + kP + " ", "get " + kP, "query " + kP, "clear " + kW,
                                      Item(kW, kA, wdisInsertedInServer),
                                      Item(kW, kC, wdisInsertedInServer), "set " + kW + " ",
                                      "clear " + kP, "set " + kP + " ", kSave}));
  EXPECT_EQ(StoredPaths(target, kW, "alice"), (std::vector<std::string>{kA, kC}));
  for (int i = 0; i < dav->Items()->Count(); ++i)
    EXPECT_EQ(dav->Items()->Items(i)->ItemState(), wdisNone);

  // 5. A failing upload: the storage is still synchronised and saved, the change keeps its
  // mark, then the error reaches the caller.
  ChangeOffline(kC, "Sea offline");
  EXPECT_ANY_THROW(dav->Sync());
  r = NewRequests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Method, "PUT");
  const std::vector<std::string> calls = storage->Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), kSave);
  EXPECT_EQ(StoredItem(target, kW, "alice", kC)->ItemState, "UPDATED");

  // 6. The upload works, the listing fails (silently): the stored items of "work" are not
  // cleared, the upload loses its mark.
  EXPECT_NO_THROW(dav->Sync());
  r = NewRequests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_FALSE(dav->Calendars()->Items(0)->RefreshCompleted());
  EXPECT_EQ(StoredPaths(target, kW, "alice"), (std::vector<std::string>{kA, kC}));
  EXPECT_EQ(StoredItem(target, kW, "alice", kC)->ItemState, "");
  EXPECT_NE(StoredData(kC).find("SUMMARY:Sea offline"), std::string::npos);
  EXPECT_EQ(Token(kW), "");
  for (const std::string& call : storage->Take()) EXPECT_NE(call, "clear " + kW);

  EXPECT_EQ(contacts->Categories()->Count(), 0);
}

// A server that keeps no token to read before a full refresh: the next Sync lists the whole
// calendar, but fetches only what changed since the stored copies (their entity tags), and
// what it no longer lists leaves the storage.
TEST_F(CalDavSync, AListingWithoutATokenFetchesOnlyWhatChangedSinceTheStoredCopies) {
  using namespace caldav_replies;
  fake.Play(CalDavPreset::Script("notoken"));
  fake.On("REPORT", kWork)
      .Reply(Multistatus(EventResponse(kA, "\"a1\"", "Ay") + EventResponse(kB, "\"b1\"", "Bee") +
                         EventResponse(kC, "\"c1\"", "Sea")))
      .Reply(Multistatus(EventResponse(kA, "\"a1\"") + EventResponse(kB, "\"b2\"") +
                         "<D:sync-token>t1</D:sync-token>"))
      .Reply(Multistatus(EventResponse(kB, "\"b2\"", "Bee again")));
  fake.On("PROPFIND", kPersonal).Reply(Multistatus("")).Repeat();
  dav->Refresh();
  EXPECT_EQ(StoredPaths(target, kW, "alice"), (std::vector<std::string>{kA, kB, kC}));
  EXPECT_EQ(Token(kW), "");
  NewRequests();
  storage->Take();

  dav->Sync();
  std::vector<RecordedRequest> r = NewRequests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NE(r[0].Body.find("<D:sync-token />"), std::string::npos);
  EXPECT_EQ(r[1].Body.find(kA), std::string::npos);
  EXPECT_NE(r[1].Body.find(kB), std::string::npos);
  EXPECT_EQ(StoredPaths(target, kW, "alice"), (std::vector<std::string>{kA, kB}));
  EXPECT_NE(StoredData(kA).find("SUMMARY:Ay"), std::string::npos);
  EXPECT_NE(StoredData(kB).find("SUMMARY:Bee again"), std::string::npos);
  EXPECT_EQ(Token(kW), "t1");
  EXPECT_EQ(dav->Calendars()->Items(0)->Items()->Count(), 2);
}

}  // namespace caldav_sync_test
}  // namespace nephora::webdav
