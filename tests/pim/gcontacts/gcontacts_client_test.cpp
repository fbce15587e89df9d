// The Google Contacts operations against the fake feeds: the requests they send (verb,
// target, headers in order, body) and what they make of the replies, errors included.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GContactsTest.h"
#include "core/rpc/CloudRpc.h"
#include "platform/system/Files.h"
#include "support/PagingConformance.h"
#include "support/TempFolder.h"

namespace nephora::gcontacts {
namespace {

using test::FakeReply;
using test::GContactsPreset;

// The content-type header line expected on contact and group writes (Add, Update, AddGroup,
// UpdateGroup), written in the same "Name: value" form that ServiceHeaders returns.
const std::string kAtomType = "Content-Type: application/atom+xml; charset=UTF-8; type=feed";
// Must match the fixture's kToken "T0K3N"; if that token changes, every header list built from
// this line changes with it.
const std::string kBearer = "Authorization: Bearer T0K3N";

// An Atom reply, used wherever the component is expected to parse the body as an entry or a feed.
FakeReply AtomReply(int Status, std::string Body) {
  FakeReply reply = FakeReply::Text(Status, std::move(Body), "application/atom+xml");
  return reply;
}

// Builds an Atom entry whose id ends in ID after the last slash, which is how the component gets
// the identifier back. For example, Entry("c+2") ends in ".../base/c+2". More is placed after the
// id, inside the entry.
std::string Entry(const std::string& ID, const std::string& More = std::string()) {
  return "<entry xmlns='http://www.w3.org/2005/Atom' xmlns:gd='http://schemas.google.com/g/2005'>"
         "<id>http://www.google.com/m8/feeds/contacts/ann%40x.test/base/" +
         ID + "</id>" + More + "</entry>";
}

// An HTML page for the 404 replies, so the failing paths get a body that is not Atom.
const char* const kNotFoundPage =
    "<html><head><title>Not Found</title></head><body>404</body></html>";

// Four requests in all: two contact pages, one group page and the refused contacts page. The last
// route only serves the third GetContacts call.
TEST_F(GContactsTest, ContactsAndGroupsReadEveryPage) {
  FFake.Play(GContactsPreset::Script("contacts-two-pages.txt"));
  FFake.Play(GContactsPreset::Script("groups.txt"));
  FFake.On("GET", GContactsPreset::Contacts)
      .Reply(FakeReply::Text(404, kNotFoundPage, "text/html"));

  FContacts->GetContacts();
  ASSERT_EQ(FContacts->Contacts()->Count(), 2);
  const TGContact* bob = FContacts->Contacts()->Items(0);
  EXPECT_EQ(bob->ID, "c1");
  EXPECT_EQ(bob->OwnerName, "ann@x.test");
  EXPECT_EQ(bob->Emails()->Items(0)->Address, "bob@x.test");
  EXPECT_EQ(bob->Groups()->Items(0)->ID, "6");
  EXPECT_EQ(FContacts->Contacts()->Items(1)->OwnerName, "ann@x.test");
  EXPECT_EQ(FContacts->Contacts()->Items(1)->PhoneNumbers()->Items(0)->Number, "+32 470 1");

  FContacts->GetContactGroups();
  ASSERT_EQ(FContacts->Groups()->Count(), 2);
  EXPECT_EQ(FContacts->Groups()->Items(1)->ID, "1a2b");
  EXPECT_EQ(FContacts->Groups()->Items(1)->Summary, "Climbing & more");

  // A page refused raises and keeps the contacts read before.
  EXPECT_THROW(FContacts->GetContacts(), EListingError);
  // A refused listing raises without clearing the list it failed to replace.
  EXPECT_EQ(FContacts->Contacts()->Count(), 2);

  // Request 3, the refused page, has no header check. The contacts pages carry no GData-Version
  // header and the groups page does.
  const auto requests = FFake.Requests();
  ASSERT_EQ(requests.size(), 4u);
  const std::vector<std::string> json = {kBearer, "Content-Type: application/json"};
  EXPECT_EQ(ServiceHeaders(requests[0]), json);
  EXPECT_EQ(ServiceHeaders(requests[1]), json);
  EXPECT_EQ(
      ServiceHeaders(requests[2]),
      (std::vector<std::string>{kBearer, "Content-Type: application/json", "GData-Version: 3.0"}));
}

// The look-up contact is emptied before each look-up: nothing of the first contact stays.
TEST_F(GContactsTest, LookUpByIdentifier) {
  FFake.On("GET", "/m8/feeds/contacts/default/full/c1")
      .Reply(AtomReply(200, Entry("c1",
                                  "<title>Bob</title><gd:email address='bob@x.test'/>"
                                  "<gd:phoneNumber>1</gd:phoneNumber>")));
  // The identifier "c+2" goes into the path percent-encoded, so its '+' is sent as %2B.
  FFake.On("GET", "/m8/feeds/contacts/default/full/c%2B2")
      .Reply(AtomReply(200, Entry("c+2", "<title>Cy</title><gd:email address='cy@x.test'/>")));
  FFake.On("GET", "/m8/feeds/contacts/default/full/gone")
      .Reply(FakeReply::Text(404, kNotFoundPage, "text/html"));

  // An empty identifier returns null before any request is built.
  EXPECT_EQ(FContacts->GetContactByID(""), nullptr);
  EXPECT_EQ(FFake.RequestCount(), 0u) << "nothing sent for an empty identifier";

  TGContact* first = FContacts->GetContactByID("c1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Title, "Bob");
  EXPECT_EQ(first->OwnerName, "");
  TGContact* second = FContacts->GetContactByID("c+2");
  // Every look-up returns the same record. That is why the next checks look for leftovers of Bob's
  // entry.
  EXPECT_EQ(second, first) << "the one record of the component";
  EXPECT_EQ(second->ID, "c+2");
  EXPECT_EQ(second->Title, "Cy");
  ASSERT_EQ(second->Emails()->Count(), 1);
  EXPECT_EQ(second->Emails()->Items(0)->Address, "cy@x.test");
  // Bob's phone number is gone, so the record was emptied before the second entry was read into
  // it.
  EXPECT_EQ(second->PhoneNumbers()->Count(), 0);

  // A 404 still returns the record, emptied, rather than null.
  TGContact* none = FContacts->GetContactByID("gone");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->ID, "");
  EXPECT_EQ(none->Emails()->Count(), 0);
  // Look-ups carry GData-Version: 3.0, but their target has no "?v=3.0" query, unlike the writes.
  EXPECT_EQ(
      ServiceHeaders(FFake.Request(0)),
      (std::vector<std::string>{kBearer, "Content-Type: application/json", "GData-Version: 3.0"}));
  EXPECT_EQ(FFake.Request(0).Target, "/m8/feeds/contacts/default/full/c1");
}

TEST_F(GContactsTest, AddAndUpdateContacts) {
  // Three replies are served in order to the three Add calls below: 201, then 200, then 400.
  FFake.On("POST", "/m8/feeds/contacts/default/full?v=3.0")
      .Reply(AtomReply(201, "<?xml version='1.0' encoding='UTF-8'?>" + Entry("n3w")))
      .Reply(AtomReply(200, Entry("other")))
      .Reply(FakeReply::Text(400, "Bad Request"));
  FFake.On("PUT", "/m8/feeds/contacts/default/full/n3w?v=3.0")
      .Reply(AtomReply(200, Entry("n3w")))
      .Reply(FakeReply::Text(412, "Precondition Failed"));

  // A list of the test's own, so the checks can show that Add does not put the contact into the
  // component's Contacts.
  TGContacts own;
  TGContact* item = own.Add();
  item->FirstName = "Ann";
  item->OwnerName = "ann@x.test";
  item->Groups()->Add()->ID = "6";
  const std::string body = TGContactsProbe::GetContactData(item);
  // With no ID, the written id ends at "/base/".
  EXPECT_NE(body.find("/base/</id>"), std::string::npos);

  EXPECT_EQ(FContacts->Add(item), 201);
  EXPECT_EQ(item->ID, "n3w");
  // The request body is exactly the writer's text, byte for byte.
  EXPECT_EQ(FFake.Request(0).Body, body);
  EXPECT_EQ(ServiceHeaders(FFake.Request(0)), (std::vector<std::string>{kBearer, kAtomType}));
  EXPECT_EQ(FContacts->Contacts()->Count(), 0) << "not put into Contacts";

  TGContact* other = own.Add();
  EXPECT_EQ(FContacts->Add(other), 200);
  // Only a 201 reply has its entry read. The 200 reply's "other" entry is ignored and the ID stays
  // empty.
  EXPECT_EQ(other->ID, "") << "only a 201 gives the identifier";
  // A 400 status is returned as the result, without raising.
  EXPECT_EQ(FContacts->Add(other), 400);
  EXPECT_EQ(other->ID, "");

  // This is request 3 because the three Add calls came first. The PUT adds If-Match: * after the
  // content type.
  EXPECT_EQ(FContacts->Update(item), 200);
  EXPECT_EQ(FFake.Request(3).Body, TGContactsProbe::GetContactData(item));
  EXPECT_EQ(ServiceHeaders(FFake.Request(3)),
            (std::vector<std::string>{kBearer, kAtomType, "If-Match: *"}));
  // A 412 comes back as the result, like any other status.
  EXPECT_EQ(FContacts->Update(item), 412);
}

// Deletes travel as POST with the method override; the photo goes up with its own type.
TEST_F(GContactsTest, DeletesAndThePhoto) {
  FFake.On("POST", "/m8/feeds/contacts/default/full/c1?v=3.0").Reply(FakeReply::Text(200, ""));
  FFake.On("POST", "/m8/feeds/photos/media/default/c1?v=3.0").Reply(FakeReply::Text(200, ""));
  FFake.On("PUT", "/m8/feeds/photos/media/default/c1?v=3.0").Reply(FakeReply::Text(200, ""));

  // The record is in the component's own list, which the delete leaves as it is.
  TGContact* c1 = FContacts->Contacts()->Add();
  c1->ID = "c1";
  FContacts->Delete(c1);
  EXPECT_EQ(FContacts->Contacts()->Count(), 1) << "the record stays";
  FContacts->DeleteImage(c1);

  test::TempFolder folder;
  const std::string photo = folder.Path("face.jpg");
  // The length is given explicitly because the bytes contain a NUL; the body check below then
  // compares all 18 bytes.
  const std::string bytes("\xFF\xD8\xFF\xE0 jpeg bytes \x00\x01", 18);
  WriteFileAtomic(photo, bytes, 0600);
  FContacts->UpdateImage(c1, photo);
  // A missing file is caught before sending, so only three requests are recorded.
  FContacts->UpdateImage(c1, folder.Path("missing.jpg"));

  const auto requests = FFake.Requests();
  ASSERT_EQ(requests.size(), 3u) << "a missing file sends nothing";
  const std::vector<std::string> deleting = {kBearer, "If-Match: *",
                                             "X-HTTP-Method-Override: DELETE"};
  // Both deletes are POSTs with an empty body and no content type, carrying If-Match and then the
  // method override.
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(requests[i].Method, "POST");
    EXPECT_EQ(ServiceHeaders(requests[i]), deleting);
    EXPECT_EQ(requests[i].Body, "");
  }
  EXPECT_EQ(requests[1].Target, "/m8/feeds/photos/media/default/c1?v=3.0");
  EXPECT_EQ(requests[2].Method, "PUT");
  // The photo PUT carries the image content type before If-Match, and its body is the file's bytes
  // unchanged.
  EXPECT_EQ(ServiceHeaders(requests[2]),
            (std::vector<std::string>{kBearer, "Content-Type: image/jpeg", "If-Match: *"}));
  EXPECT_EQ(requests[2].Body, bytes);
}

TEST_F(GContactsTest, GroupWrites) {
  // The 201 reply carries identifier 9f and the title "Climbers", which AddGroup copies into the
  // group.
  FFake.On("POST", "/m8/feeds/groups/default/full?v=3.0")
      .Reply(AtomReply(201,
                       "<entry xmlns='http://www.w3.org/2005/Atom'><id>http://www.google.com/"
                       "m8/feeds/groups/ann%40x.test/base/9f</id><title>Climbers</title></entry>"));
  FFake.On("PUT", "/m8/feeds/groups/default/full/9f?v=3.0").Reply(AtomReply(200, ""));
  // The first delete is refused with 404; the second succeeds with 200.
  FFake.On("POST", "/m8/feeds/groups/default/full/9f?v=3.0")
      .Reply(FakeReply::Text(404, kNotFoundPage, "text/html"))
      .Reply(FakeReply::Text(200, ""));

  TGGroup* group = FContacts->Groups()->Add();
  group->Summary = "climbers";
  // The body is taken before AddGroup, because AddGroup overwrites Summary with the reply's title
  // ("climbers" becomes "Climbers").
  const std::string body = TGContactsProbe::GetGroupData(group);
  FContacts->AddGroup(group);
  EXPECT_EQ(group->ID, "9f");
  EXPECT_EQ(group->Summary, "Climbers");
  EXPECT_EQ(FFake.Request(0).Body, body);
  EXPECT_EQ(ServiceHeaders(FFake.Request(0)), (std::vector<std::string>{kBearer, kAtomType}));

  FContacts->UpdateGroup(group);
  EXPECT_EQ(ServiceHeaders(FFake.Request(1)),
            (std::vector<std::string>{kBearer, kAtomType, "If-Match: *"}));

  // On a refusal the group stays in Groups and stays allocated.
  EXPECT_FALSE(FContacts->DeleteGroup(group));
  ASSERT_EQ(FContacts->Groups()->Count(), 1) << "kept when the service refuses";
  EXPECT_TRUE(FContacts->DeleteGroup(group));
  EXPECT_EQ(FContacts->Groups()->Count(), 0) << "freed and taken out";
  // Request 3 is the second delete: requests 0 to 2 were the add, the update and the refused
  // delete.
  EXPECT_EQ(ServiceHeaders(FFake.Request(3)),
            (std::vector<std::string>{kBearer, "If-Match: *", "X-HTTP-Method-Override: DELETE"}));
}

// Connect's token test asks for one contact and passes on an Atom feed only.
TEST_F(GContactsTest, TokenTestAndTokenLifeTime) {
  const std::string probe = "/m8/feeds/contacts/default/full?max-results=1&v=3.0";
  // The three replies serve Connect and then the two TestTokens calls. Only the first, an Atom
  // feed, passes. An HTML page at 200 fails, and so does a 401.
  FFake.On("GET", probe)
      .Reply(AtomReply(200, "<feed xmlns='http://www.w3.org/2005/Atom'><id>ann@x.test</id></feed>"))
      .Reply(FakeReply::Text(200, "<html>no entry here</html>", "text/html"))
      .Reply(FakeReply::Text(401, "<feed xmlns='http://www.w3.org/2005/Atom'/>", "text/html"));
  // The token-information answer whose expires_in becomes AccessTokenLifeTime.
  FFake.On("POST", GContactsPreset::TokenInfo)
      .Reply(FakeReply::Json(200, R"({"expires_in": 1200})"));
  FContacts->App()->SetKey("client id");
  int connected = 0;
  FContacts->OnConnected = [&](TObject*) { ++connected; };
  EXPECT_TRUE(FContacts->Connect());
  // OnConnected fires once, for the one successful Connect.
  EXPECT_EQ(connected, 1);
  EXPECT_FALSE(FContacts->TestTokens());
  EXPECT_FALSE(FContacts->TestTokens());
  EXPECT_EQ(ServiceHeaders(FFake.Request(0)),
            (std::vector<std::string>{kBearer, "Content-Type: application/json"}));

  EXPECT_EQ(FContacts->AccessTokenLifeTime(), 1200);
  // Request 3 follows the three probes: a form body naming the access token.
  EXPECT_EQ(FFake.Request(3).Body, "access_token=T0K3N");
}

// No fixture here, so a fresh component with no tokens and no fake service is enough for these
// checks.
TEST(GContactsComponent, Defaults) {
  auto contacts = MakeComponent<TWexGContacts>();
  EXPECT_EQ(contacts->Version(), "1.0.2.0");
  EXPECT_EQ(contacts->App()->Service, "Google Contacts");
  ASSERT_EQ(contacts->Scopes()->Count(), 4);
  EXPECT_EQ(contacts->Scopes()->Strings(2), "https://www.googleapis.com/auth/gmail.send");
  EXPECT_EQ(contacts->Scopes()->Strings(3), "https://www.google.com/m8/feeds");
}

// The contacts and groups feeds page by next links.
template <class Listing>
struct GContactsFeedPaging : test::OneRoutePaging<Listing> {
  using Component = test::WithTokens<TWexGContacts>;
  static constexpr bool NextLinks = true;
  static test::FakeService::Options Fake() { return GContactsPreset::Options(); }
  static void SignIn(Component& C) { C.SetTokens("T"); }
  static constexpr const char* Method = "GET";
  // A feed of Kind holding Entries, with a link to Next when there is one.
  static FakeReply Feed(const std::string& Kind, const std::string& Next,
                        const std::string& Entries) {
    // The feed names its kind in the category term. The next link is escaped because Next holds
    // '&'; for example "...?start-index=2&v=3.0" is written with "&amp;" so the feed stays
    // well-formed.
    return AtomReply(200,
                     "<feed xmlns='http://www.w3.org/2005/Atom'>"
                     "<category scheme='http://schemas.google.com/g/2005#kind' "
                     "term='http://schemas.google.com/contact/2008#" +
                         Kind + "'/>" +
                         (Next.empty() ? std::string()
                                       : "<link rel='next' href='" + XmlEscapeText(Next) + "'/>") +
                         Entries + "</feed>");
  }
  // One entry per page, whose identifier is the text after the last slash of its id.
  static FakeReply Page(const std::string& Id, const std::string& Next) {
    return Feed(
        Listing::Kind, Next,
        "<entry><id>http://www.google.com/m8/feeds/x/ann%40x.test/base/" + Id + "</id></entry>");
  }
  static std::string Next() {
    return "https://www.google.com" + Listing::Route() + "?start-index=2&v=3.0";
  }
  // A feed of the other listing's kind is not a page of this one.
  static FakeReply OtherPage() { return Feed(Listing::OtherKind, "", ""); }
  // A text, and an element without the Atom identifier, where an entry belongs.
  static std::vector<FakeReply> WrongKindPages() {
    // Entries the reader must reject as not being entries: bare text, and an element with no id.
    return {Feed(Listing::Kind, "", "<entry>x</entry>"),
            Feed(Listing::Kind, "", "<entry><title>x</title></entry>")};
  }
};

struct GContactsPaging : GContactsFeedPaging<GContactsPaging> {
  static constexpr const char* Kind = "contact";
  static constexpr const char* OtherKind = "group";
  static std::string Route() { return GContactsPreset::Contacts; }
  static std::string List(Component& C) {
    return test::ListingError([&] { C.GetContacts(); });
  }
  static std::string Held(Component& C) {
    std::string ids;
    // Held identifiers joined with ';', for example "c1;c2;", so that order and duplicates both
    // show.
    for (const TGContact* contact : *C.Contacts()) ids += contact->ID + ";";
    return ids;
  }
};

struct GContactGroupsPaging : GContactsFeedPaging<GContactGroupsPaging> {
  static constexpr const char* Kind = "group";
  static constexpr const char* OtherKind = "contact";
  static std::string Route() { return GContactsPreset::Groups; }
  static std::string List(Component& C) {
    return test::ListingError([&] { C.GetContactGroups(); });
  }
  static std::string Held(Component& C) {
    std::string ids;
    for (const TGGroup* group : *C.Groups()) ids += group->ID + ";";
    return ids;
  }
};

}  // namespace
}  // namespace nephora::gcontacts

namespace nephora::test {
// Runs the shared paging conformance suite once over the contacts feed and once over the groups
// feed.
NEPHORA_CONFORMANCE(GContacts, PagingConformance, gcontacts::GContactsPaging);
NEPHORA_CONFORMANCE(GContactGroups, PagingConformance, gcontacts::GContactGroupsPaging);
}  // namespace nephora::test
