// CalDAV and CardDAV synchronisation with an XML-file storage against real servers (Radicale
// over HTTPS, Xandikos over HTTP): the first synchronisation, changes and deletions made on
// the server, an offline edit reaching the server, the file read back by a new storage, a
// Sync without changes, and a server that went away.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dav_sync_recorder.h"
#include "platform/net/Http.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/DavPeerSuite.h"
#include "support/ServiceTest.h"
#include "support/TempFolder.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavCalendars.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace dav_sync_peers_test {

std::string Event(const std::string& Uid, const std::string& Summary) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + Uid +
         "\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:" + Summary +
         "\r\nDTSTART:20260302T090000Z\r\nDTEND:20260302T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR"
         "\r\n";
}

std::string Contact(const std::string& Uid, const std::string& Name) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + Uid + "\r\nFN:" + Name + "\r\nN:" + Name +
         ";;;;\r\nEND:VCARD\r\n";
}

// The stored item of the folder whose path ends with Name; nullptr when none.
TWDSyncItem* StoredEnding(TWebDavSyncStorageTarget* Target, const std::string& Service,
                          const std::string& User, const std::string& Name) {
  TWDSyncCategory* category = StoredCategory(Target, Service, User);
  if (category == nullptr) return nullptr;
  for (TWDSyncItem* item : *category->Items())
    if (item->Path().size() >= Name.size() &&
        item->Path().compare(item->Path().size() - Name.size(), Name.size(), Name) == 0)
      return item;
  return nullptr;
}

class DavSyncPeer : public test::DavPeerSuite {
 protected:
  void SetUp() override {
    test::DavPeerSuite::SetUp();
    peer = Peer;
    user = peer->User();
    calendar = OwnPath(peer->CalendarHome());
    book = OwnPath(peer->AddressBookHome(), "-cards");
    ASSERT_EQ(201, MakeCalendar(calendar, "Work")) << peer->ServerLog();
    ASSERT_EQ(201, MakeAddressBook(book, "Friends")) << peer->ServerLog();
    for (const char* uid : {"e1", "e2"})
      ASSERT_EQ(201, peer->Put(calendar + uid + ".ics", Event(uid, std::string("Event ") + uid),
                               "text/calendar; charset=utf-8"));
    for (const char* uid : {"c1", "c2"})
      ASSERT_EQ(201, peer->Put(book + uid + ".vcf", Contact(uid, std::string("Person ") + uid),
                               "text/vcard; charset=utf-8"));

    target = store->StorageTargets()->Add();
    target->SupportedComponents = TWDComponentTypes{wdctCalDav, wdctCardDav};
    target->StorageObject = wdssXmlFile;
    target->SetLocation(file);
    sync->SetStorage(store.get());

    cal->SetUrl(peer->BaseURL() + "/");
    card->SetUrl(peer->Url(peer->PrincipalPath()));
    for (TWebDavBase* dav :
         {static_cast<TWebDavBase*>(cal.get()), static_cast<TWebDavBase*>(card.get())}) {
      dav->SetUsername(user);
      dav->SetPassword(peer->Password());
      dav->SetSynchronizer(sync.get());
      dav->BeforeExecuteCommand = [this](TWebDavMethod, const std::string&, TStream* Source,
                                         TStream*, bool&) {
        auto* body = dynamic_cast<TStringStream*>(Source);
        if (body && body->DataString().find("multiget") != std::string::npos) ++multigets;
      };
    }
    cal->SetForceSynchronize(false);  // Refresh reloads in full; Sync synchronises
    cal->Open();
    card->Open();
    ASSERT_TRUE(cal->Active()) << peer->ServerLog();
    ASSERT_TRUE(card->Active()) << peer->ServerLog();
    const int w = cal->Calendars()->FindIndexByName("Work");
    ASSERT_NE(w, -1);
    calService = "CALDAV;" + cal->Calendars()->Items(w)->Referer;
    TCardDavCard* friends = card->Cards()->GetCard("Friends");
    ASSERT_NE(friends, nullptr);
    cardService = "CARDDAV;" + friends->Referer;
  }

  void SyncBoth() {
    cal->Sync();
    card->Sync();
  }
  TWDSyncItem* StoredEvent(const std::string& Name) {
    return StoredEnding(target, calService, user, Name);
  }
  TWDSyncItem* StoredCard(const std::string& Name) {
    return StoredEnding(target, cardService, user, Name);
  }
  std::string Token(const std::string& Service) {
    TWDSyncCategory* category = StoredCategory(target, Service, user);
    return category ? category->SyncToken : "<none>";
  }

  test::TempFolder folder{"dav-sync-peer"};
  const std::string file = folder.Path("storage.xml");
  test::TDavPeer* peer = nullptr;
  std::string user, calendar, book, calService, cardService;
  int multigets = 0;
  std::unique_ptr<TWexWebDavStorage> store = MakeComponent<TWexWebDavStorage>();
  std::unique_ptr<TWexWebDavSync> sync = MakeComponent<TWexWebDavSync>();
  std::unique_ptr<TWexCalDav> cal = MakeComponent<TWexCalDav>();
  std::unique_ptr<TWexCardDav> card = MakeComponent<TWexCardDav>();
  TWebDavSyncStorageTarget* target = nullptr;
};

TEST_P(DavSyncPeer, KeepsTheFileInStepWithTheServer) {
  // The first synchronisation stores every event and contact and the tokens.
  SyncBoth();
  ASSERT_NE(StoredEvent("e1.ics"), nullptr) << ReadFileBytes(file);
  ASSERT_NE(StoredEvent("e2.ics"), nullptr);
  ASSERT_NE(StoredCard("c1.vcf"), nullptr);
  ASSERT_NE(StoredCard("c2.vcf"), nullptr);
  EXPECT_NE(StoredEvent("e1.ics")->Data.find("SUMMARY:Event e1"), std::string::npos);
  EXPECT_NE(Token(calService), "");
  EXPECT_NE(Token(cardService), "");
  EXPECT_NE(ReadFileBytes(file).find("Person c2"), std::string::npos);

  // Changes and deletions on the server arrive with the next Sync.
  ASSERT_EQ(2, peer->Put(calendar + "e1.ics", Event("e1", "Moved"), "text/calendar") / 100);
  ASSERT_EQ(2, peer->Put(book + "c1.vcf", Contact("c1", "Renamed"), "text/vcard") / 100);
  ASSERT_EQ(2, peer->Delete(calendar + "e2.ics") / 100);
  ASSERT_EQ(2, peer->Delete(book + "c2.vcf") / 100);
  multigets = 0;
  SyncBoth();
  EXPECT_EQ(multigets, 2);
  EXPECT_NE(StoredEvent("e1.ics")->Data.find("SUMMARY:Moved"), std::string::npos);
  EXPECT_EQ(StoredEvent("e2.ics"), nullptr);
  EXPECT_NE(StoredCard("c1.vcf")->Data.find("FN:Renamed"), std::string::npos);
  EXPECT_EQ(StoredCard("c2.vcf"), nullptr);

  // An event and a contact edited offline reach the server at the next Sync and lose their
  // marks.
  StoredEvent("e1.ics")->Data = Event("e1", "Edited offline");
  StoredEvent("e1.ics")->ItemState = "UPDATED";
  StoredCard("c1.vcf")->Data = Contact("c1", "Edited Offline");
  StoredCard("c1.vcf")->ItemState = "UPDATED";
  SyncBoth();
  EXPECT_NE(peer->Get(calendar + "e1.ics").Body.find("SUMMARY:Edited offline"), std::string::npos);
  EXPECT_NE(peer->Get(book + "c1.vcf").Body.find("FN:Edited Offline"), std::string::npos);
  EXPECT_EQ(StoredEvent("e1.ics")->ItemState, "");
  EXPECT_EQ(StoredCard("c1.vcf")->ItemState, "");

  // Nothing changed: no multiget at all.
  multigets = 0;
  SyncBoth();
  EXPECT_EQ(multigets, 0);

  // A new storage reading the file finds the same categories, items and tokens.
  std::unique_ptr<TWexWebDavStorage> reread = MakeComponent<TWexWebDavStorage>();
  TWebDavSyncStorageTarget* copy = reread->StorageTargets()->Add();
  copy->SupportedComponents = TWDComponentTypes{wdctCalDav, wdctCardDav};
  copy->StorageObject = wdssXmlFile;
  copy->SetLocation(file);
  EXPECT_EQ(copy->ToXml(), target->ToXml());
  EXPECT_EQ(StoredCategory(copy, calService, user)->SyncToken, Token(calService));

  // The server goes away (its address leads to a closed port): a Sync leaves the file as it
  // was; a Refresh keeps the items and empties the tokens, as it always does first.
  const std::string before = ReadFileBytes(file);
  struct TGone {
    int Port;
    explicit TGone(int APort) : Port(APort) {
      SetHttpConnectTo("127.0.0.1", Port, "127.0.0.1", test::ClosedLoopbackPort());
    }
    ~TGone() { RemoveHttpConnectTo("127.0.0.1", Port); }
  } gone(peer->Port());
  cal->Sync();  // a calendar's failure is not raised
  EXPECT_ANY_THROW(card->Sync());
  EXPECT_EQ(ReadFileBytes(file), before);
  cal->Refresh();
  EXPECT_ANY_THROW(card->Refresh());
  EXPECT_NE(StoredEvent("e1.ics"), nullptr);
  EXPECT_NE(StoredCard("c1.vcf"), nullptr);
  EXPECT_EQ(Token(calService), "");
  EXPECT_EQ(Token(cardService), "");
  EXPECT_NE(ReadFileBytes(file).find("Edited offline"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Peers, DavSyncPeer, ::testing::Values("Radicale", "Xandikos"),
                         test::DavPeerName);

}  // namespace dav_sync_peers_test
}  // namespace nephora::webdav
