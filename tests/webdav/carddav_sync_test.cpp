// The CardDAV client with a sync storage against the loopback fake: a first synchronisation,
// a change and a removal on the server, an offline change posted, a full refresh, a failing
// upload and a refresh that fails half-way; the storage calls in order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dav_sync_recorder.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace carddav_sync_test {

using test::CardDavPreset;
using test::FakeService;
using test::RecordedRequest;

const std::string kContacts = "/dav/addressbooks/alice/contacts/";
const std::string kTeam = "/dav/addressbooks/alice/team/";
const std::string kC = "CARDDAV;" + kContacts;
const std::string kT = "CARDDAV;" + kTeam;
const std::string kAnna = kContacts + "anna.vcf";
const std::string kTom = kTeam + "tom.vcf";

std::string SyncBody(const std::string& Token) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:sync-collection xmlns:D=\"DAV:\">\r\n" +
         (Token.empty() ? std::string("<D:sync-token />")
                        : "<D:sync-token>" + Token + "</D:sync-token>") +
         "\r\n<D:sync-level>1</D:sync-level><D:prop><D:getetag /><D:getcontenttype "
         "/><D:address-data /></D:prop></D:sync-collection>\r\n";
}

std::string Multiget(const std::vector<std::string>& Hrefs) {
  std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:addressbook-multiget "
      "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop xmlns:D=\"DAV:\"><D:getetag />"
      "<C:address-data/></D:prop>\r\n";
  for (const std::string& href : Hrefs)
    body += "<D:href xmlns:D=\"DAV:\">" + href + "</D:href>\r\n";
  return body + "</C:addressbook-multiget>\r\n";
}

std::string State(TWebdavItemState State) {
  return std::to_string(State);
}

class CardDavSync : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Route("dav.fake.test", 8443);
    fake.Play(CardDavPreset::Script("sync"));
    target = storage->StorageTargets()->Add();
    target->SupportedComponents = TWDComponentTypes{wdctCardDav};
    calendars = storage->StorageTargets()->Add();  // kept for CalDAV: never touched here
    calendars->SupportedComponents = TWDComponentTypes{wdctCalDav};
    sync->SetStorage(storage.get());
    dav->SetSynchronizer(sync.get());
    dav->SetUrl("https://dav.fake.test:8443/dav/addressbooks/alice/");
    dav->SetUsername("alice");
    dav->SetPassword("secret");
  }

  // The requests since the last call, as "METHOD TARGET".
  std::vector<RecordedRequest> NewRequests() { return RequestsSince(fake, seen); }

  // The stored contact, as the data set would leave it after an edit made offline.
  void ChangeOffline(const std::string& Name) {
    TWDSyncItem* stored = StoredItem(target, kC, "alice", kAnna);
    ASSERT_NE(stored, nullptr);
    stored->Data = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:anna\r\nFN:" + Name + "\r\nEND:VCARD\r\n";
    stored->ItemState = "UPDATED";
  }

  std::string StoredData(const std::string& Service, const std::string& Path) {
    TWDSyncItem* stored = StoredItem(target, Service, "alice", Path);
    return stored ? stored->Data : "<none>";
  }

  FakeService fake{CardDavPreset::Options()};
  std::unique_ptr<RecordingStorage> storage = MakeComponent<RecordingStorage>();
  std::unique_ptr<TWexWebDavSync> sync = MakeComponent<TWexWebDavSync>();
  std::unique_ptr<TWexCardDav> dav = MakeComponent<TWexCardDav>();
  TWebDavSyncStorageTarget* target = nullptr;
  TWebDavSyncStorageTarget* calendars = nullptr;
  std::size_t seen = 0;
};

TEST_F(CardDavSync, PassesKeepTheStorageInStepWithTheServer) {
  // 1. Open runs the first Sync: nothing stored, so both address books are listed without a
  // token, every member comes back as an update and the new tokens are stored.
  dav->Open();
  ASSERT_TRUE(dav->Active());
  ASSERT_EQ(dav->Cards()->Count(), 2);
  std::vector<RecordedRequest> r = NewRequests();
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[4].Body, SyncBody(""));
  EXPECT_EQ(r[5].Body, Multiget({kAnna, kContacts + "ben.vcf"}));
  EXPECT_EQ(storage->Take(),
            (std::vector<std::string>{
                "get " + kC, "query " + kC, "get " + kT, "query " + kT, "clear " + kC,
                "item " + kC + " " + kAnna + " " + State(wdisUpdatedInServer),
                "item " + kC + " " + kContacts + "ben.vcf " + State(wdisUpdatedInServer),
                "set " + kC + " c1", "clear " + kT,
                "item " + kT + " " + kTom + " " + State(wdisUpdatedInServer), "set " + kT + " t1",
                "save " + std::to_string(wdctCardDav)}));
  EXPECT_EQ(StoredPaths(target, kC, "alice"),
            (std::vector<std::string>{kAnna, kContacts + "ben.vcf"}));
  EXPECT_EQ(StoredPaths(target, kT, "alice"), std::vector<std::string>{kTom});
  EXPECT_EQ(StoredCategory(target, kC, "alice")->SyncToken, "c1");
  EXPECT_NE(StoredData(kC, kAnna).find("FN:Anna"), std::string::npos);
  ASSERT_EQ(dav->Items()->Count(), 3);
  for (int i = 0; i < dav->Items()->Count(); ++i)
    EXPECT_EQ(dav->Items()->Items(i)->ItemState(), wdisNone);  // the storage has them all

  // 2. Sync: the stored tokens go out; only the changed contact is fetched (the removed one
  // is not asked for); the removed one ("HTTP/1.1 404" without reason phrase) leaves the
  // storage and the address book; "team" has no changes and gets no multiget.
  dav->Sync();
  r = NewRequests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Body, SyncBody("c1"));
  EXPECT_EQ(r[1].Body, Multiget({kAnna}));
  EXPECT_EQ(r[2].Body, SyncBody("t1"));
  EXPECT_EQ(storage->Take(),
            (std::vector<std::string>{
                "get " + kC, "query " + kC, "get " + kT, "query " + kT,
                "item " + kC + " " + kAnna + " " + State(wdisUpdatedInServer),
                "item " + kC + " " + kContacts + "ben.vcf " + State(wdisDeletedInServer),
                "set " + kC + " c2", "item " + kT + " " + kTom + " " + State(wdisNone),
                "set " + kT + " t1", "save " + std::to_string(wdctCardDav)}));
  EXPECT_EQ(StoredPaths(target, kC, "alice"), std::vector<std::string>{kAnna});
  EXPECT_NE(StoredData(kC, kAnna).find("FN:Anna Changed"), std::string::npos);
  EXPECT_EQ(dav->Items()->Count(), 2);

  // 3. An offline change is put to the server first, then stored without its mark.
  ChangeOffline("Anna Offline");
  dav->Sync();
  r = NewRequests();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].Method, "PUT");
  EXPECT_EQ(r[0].Target, kAnna);
  EXPECT_EQ(r[0].Header("If-Match"), "\"a2\"");  // the tag it was stored with
  EXPECT_NE(r[0].Body.find("FN:Anna Offline"), std::string::npos);
  EXPECT_EQ(r[1].Method, "PROPFIND");  // the reply had no tag
  EXPECT_EQ(r[2].Body, SyncBody("c2"));
  EXPECT_EQ(r[3].Body, Multiget({kAnna}));
  TWDSyncItem* anna = StoredItem(target, kC, "alice", kAnna);
  ASSERT_NE(anna, nullptr);
  EXPECT_EQ(anna->ItemState, "");
  EXPECT_EQ(anna->ETag, "\"a3\"");
  storage->Take();

  // 4. Refresh: the tokens are forgotten first; once each address book is listed again its
  // stored items are replaced by insertions.
  dav->Refresh();
  r = NewRequests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].Body, SyncBody(""));
  EXPECT_EQ(r[2].Body, SyncBody(""));
  EXPECT_EQ(storage->Take(),
            (std::vector<std::string>{
                "set " + kC + " ", "get " + kC, "query " + kC, "set " + kT + " ", "get " + kT,
                "query " + kT, "clear " + kC,
                "item " + kC + " " + kAnna + " " + State(wdisInsertedInServer), "set " + kC + " c4",
                "clear " + kT, "item " + kT + " " + kTom + " " + State(wdisInsertedInServer),
                "set " + kT + " t2", "save " + std::to_string(wdctCardDav)}));
  for (int i = 0; i < dav->Items()->Count(); ++i)
    EXPECT_EQ(dav->Items()->Items(i)->ItemState(), wdisNone);

  // 5. A failing upload ends the posting; the storage is still synchronised and saved, the
  // change keeps its mark, and then the error reaches the caller.
  ChangeOffline("Anna Failed");
  EXPECT_ANY_THROW(dav->Sync());
  r = NewRequests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Method, "PUT");
  EXPECT_EQ(storage->Take(),
            (std::vector<std::string>{"get " + kC, "query " + kC,
                                      "item " + kC + " " + kAnna + " " + State(wdisUpdatedInClient),
                                      "item " + kT + " " + kTom + " " + State(wdisNone),
                                      "save " + std::to_string(wdctCardDav)}));
  EXPECT_EQ(StoredItem(target, kC, "alice", kAnna)->ItemState, "UPDATED");
  EXPECT_EQ(StoredCategory(target, kC, "alice")->SyncToken, "c4");

  // 6. A refresh whose listing fails: the change went up and loses its mark, but nothing
  // stored is cleared; the tokens stay emptied, as the refresh began.
  EXPECT_ANY_THROW(dav->Refresh());
  r = NewRequests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Method, "PUT");
  EXPECT_EQ(StoredPaths(target, kC, "alice"), std::vector<std::string>{kAnna});
  EXPECT_EQ(StoredItem(target, kC, "alice", kAnna)->ItemState, "");
  EXPECT_NE(StoredData(kC, kAnna).find("FN:Anna Failed"), std::string::npos);
  EXPECT_EQ(StoredPaths(target, kT, "alice"), std::vector<std::string>{kTom});
  EXPECT_EQ(StoredCategory(target, kC, "alice")->SyncToken, "");
  EXPECT_EQ(StoredCategory(target, kT, "alice")->SyncToken, "");
  for (const std::string& call : storage->Take()) EXPECT_NE(call.rfind("clear ", 0), 0u) << call;
}

// A server answering with absolute hrefs on its own origin, escaped otherwise than the client
// escapes: the listing, the sync and the multiget find the members by their path; members of
// another origin (another host, plain http) are none of the address book's, and a response of
// another origin fills none.
TEST(CardDavHrefs, AbsoluteHrefsOnTheServersOriginNameTheSameMembers) {
  FakeService fake{CardDavPreset::Options()};
  fake.Route("dav.fake.test", 8443);
  fake.Play(CardDavPreset::Script("absolute"));
  auto dav = MakeComponent<TWexCardDav>();
  dav->SetUrl("https://dav.fake.test:8443/dav/addressbooks/alice/");
  dav->SetUsername("alice");
  dav->SetPassword("secret");
  dav->SetForceSynchronize(false);  // Open lists in full, Sync from the token
  const auto names = [&dav] {
    std::vector<std::string> out;
    for (int i = 0; i < dav->Items()->Count(); ++i)
      out.push_back(dav->Items()->Items(i)->DisplayText());
    return out;
  };
  const std::string anna = "https://dav.fake.test:8443" + kContacts + "anna.vcf";

  dav->Open();
  ASSERT_TRUE(dav->Active());
  std::size_t seen = 0;
  std::vector<RecordedRequest> r = RequestsSince(fake, seen);
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[4].Body, SyncBody(""));
  // Each as the server wrote it.
  EXPECT_EQ(r[5].Body, Multiget({anna, "https://DAV.FAKE.TEST:8443" + kContacts + "b%C3%A9a.vcf"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Anna", "Bea"}));

  dav->Sync();
  r = RequestsSince(fake, seen);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Body, SyncBody("c1"));
  EXPECT_EQ(r[1].Body, Multiget({anna}));  // only the changed one; no member added
  EXPECT_EQ(names(), (std::vector<std::string>{"Anna Changed", "Bea"}));
  EXPECT_EQ(dav->Cards()->Items(0)->SyncToken, "c2");
}

}  // namespace carddav_sync_test
}  // namespace nephora::webdav
