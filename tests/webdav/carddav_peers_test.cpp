// The CardDAV client against real servers (Radicale over HTTPS, Xandikos over HTTP), shared by
// the program's tests, each test in address books of its own.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "formats/CloudvCard.h"
#include "support/DavPeerSuite.h"
#include "webdav/carddav/CloudCardDav.h"

namespace nephora::webdav {
namespace {

using test::TDavPeer;

// Builds a vCard 3.0 text with CRLF line ends. FN carries Name, and N carries the structured name
// as given, e.g. "Müller;Anna;;;".
std::string Contact(const std::string& Uid, const std::string& Name, const std::string& N) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + Uid + "\r\nFN:" + Name + "\r\nN:" + N +
         "\r\nEND:VCARD\r\n";
}

// The contact in Items whose first name is Name; nullptr when none.
TCardDavItem* FindContact(TCustomCardDav& Dav, const std::string& Name) {
  // Compares each item's DisplayText, which for these cards is their FN, and returns the first
  // match.
  for (int i = 0; i < Dav.Items()->Count(); ++i)
    if (Dav.Items()->Items(i)->DisplayText() == Name) return Dav.Items()->Items(i);
  return nullptr;
}

// Each test has an address book of its own, "Friends", beside the server's.
class CardDavPeerTest : public test::DavPeerSuite {
 protected:
  using Suite = test::DavPeerSuite;

  void SetUp() override {
    Suite::SetUp();
    // The base SetUp can fail fatally, for example when no peer can be reached. Returning then
    // avoids using Peer.
    if (HasFatalFailure()) return;
    FPeer = Peer;
    FBook = OwnPath(FPeer->AddressBookHome(), "-friends");
    // 201 means the server created a new address book. Each test starts with a book of its own
    // that already holds the "mueller" contact.
    ASSERT_EQ(201, MakeAddressBook(FBook, "Friends"));
    ASSERT_EQ(201,
              FPeer->Put(FBook + "mueller.vcf", Contact("mueller", "Anna Müller", "Müller;Anna;;;"),
                         "text/vcard; charset=utf-8"));
    // The component is pointed at the principal URL, so Open has to discover the address books
    // itself.
    FDav->SetUrl(FPeer->Url(FPeer->PrincipalPath()));
    FDav->SetUsername(FPeer->User());
    FDav->SetPassword(FPeer->Password());
  }

  void Open() {
    FDav->Open();
    ASSERT_TRUE(FDav->Active());
  }

  TDavPeer* FPeer = nullptr;
  std::string FBook;
  std::unique_ptr<TWexCardDav> FDav = MakeComponent<TWexCardDav>();
};

TEST_P(CardDavPeerTest, ListsAddressBooksAndFollowsTheServersContacts) {
  Open();
  // The lookup uses "friends" although the display name is "Friends", relying on case-insensitive
  // lookup.
  TCardDavCard* friends = FDav->Cards()->GetCard("friends");
  ASSERT_NE(friends, nullptr) << FPeer->ServerLog();
  EXPECT_TRUE(friends->SupportSync());  // listed by sync-collection on both
  for (int i = 0; i < FDav->Cards()->Count(); ++i) {
    SCOPED_TRACE(FDav->Cards()->Items(i)->Referer);
    EXPECT_TRUE(FDav->Cards()->Items(i)->IsCardFolder());
    // No listed book is the home set itself; it is dropped from Cards.
    EXPECT_NE(FDav->Cards()->Items(i)->Referer, FPeer->AddressBookHome());
  }
  ASSERT_NE(FindContact(*FDav, "Anna Müller"), nullptr);

  // A contact put on the server appears with the next Sync, and with a Refresh.
  ASSERT_EQ(201, FPeer->Put(FBook + "tokyo.vcf", Contact("tokyo", "東京 太郎", "東京;太郎;;;"),
                            "text/vcard; charset=utf-8"));
  // Sync picks up the contact put directly on the server. The Refresh after it reloads every book
  // and must keep both contacts.
  FDav->Sync();
  ASSERT_NE(FindContact(*FDav, "東京 太郎"), nullptr);
  FDav->Refresh();
  EXPECT_NE(FindContact(*FDav, "東京 太郎"), nullptr);
  EXPECT_NE(FindContact(*FDav, "Anna Müller"), nullptr);
  EXPECT_FALSE(friends->SyncToken.empty());
}

TEST_P(CardDavPeerTest, UpdateAndDeleteChangeTheServer) {
  Open();
  TCardDavItem* anna = FindContact(*FDav, "Anna Müller");
  ASSERT_NE(anna, nullptr);
  const std::string path = anna->Referer();
  anna->vCard()->vContacts()->Items(0)->FullName = "Anna Müller-Lüdenscheidt";
  // Update writes the edited card back. The raw GET shows the new FN reached the server.
  anna->Update();
  EXPECT_NE(FPeer->Get(path).Body.find("FN:Anna Müller-Lüdenscheidt"), std::string::npos);

  FDav->Refresh();
  anna = FindContact(*FDav, "Anna Müller-Lüdenscheidt");
  ASSERT_NE(anna, nullptr);
  // Deleting from Items only marks the contact; Post sends the removal, after which the server
  // answers 404 for its path.
  FDav->Items()->Delete(FDav->Items()->IndexOf(anna));
  FDav->Items()->Post();
  EXPECT_EQ(FPeer->Get(path).Status, 404);
}

TEST_P(CardDavPeerTest, InsertGoesIntoTheAddressBookThatReceivesIt) {
  ASSERT_EQ(201, MakeAddressBook(OwnPath(FPeer->AddressBookHome(), "-work"), "Work"));
  Open();
  ASSERT_GE(FDav->Cards()->Count(), 2);
  TCardDavCard* first = FDav->Cards()->DefaultCard();
  // Insert("") with several books puts the new item into DefaultCard.
  TCardDavItem* item = FDav->Items()->Insert("");
  ASSERT_EQ(item->Card(), first);
  TvContact* contact = item->vCard()->vContacts()->Add();
  contact->FirstName = "Jürgen";
  contact->LastName = "Weiß";
  FDav->Items()->Post();

  FDav->Refresh();
  bool found = false;
  for (int i = 0; i < first->Items()->Count(); ++i)
    found = found || first->Items()->Items(i)->DisplayText() == "Jürgen Weiß";
  EXPECT_TRUE(found) << "not in " << first->Referer << " (BasePath " << FDav->BasePath() << ")";
}

// Every test runs once against each peer, and DavPeerName gives the instances their names.
INSTANTIATE_TEST_SUITE_P(Peers, CardDavPeerTest, ::testing::Values("Radicale", "Xandikos"),
                         test::DavPeerName);

}  // namespace
}  // namespace nephora::webdav
