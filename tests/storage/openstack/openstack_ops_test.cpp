// The Swift storage's own behaviour against scripted replies: the tree rebuild and its walk,
// the exact addresses and headers, the "Etag" capture, failures and the base class alone.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "OpenStackTestKit.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/values/DateUtils.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/TempFolder.h"

namespace nephora::openstack::test {
namespace {

using nephora::test::FakeReply;
using nephora::test::FakeService;
using nephora::test::OpenStackPreset;

// The first listing page. Each later page appends "&marker=" and the encoded last name of the page
// before.
const std::string kListing = std::string(OpenStackPreset::Account) + "/docs?format=json";
// The prefix every object address shares; the object name follows it, encoded segment by segment.
const std::string kObjects = std::string(OpenStackPreset::Account) + "/docs/";

// Adds exactly one header and keeps its spelling as given, because the upload tests tell "Etag"
// apart from "ETag".
FakeReply EtagReply(int Status, const std::string& Name, const std::string& Value) {
  FakeReply reply = FakeReply::Text(Status, "");
  reply.Headers.emplace_back(Name, Value);
  return reply;
}

class OpenStackOpsTest : public ::testing::Test {
 protected:
  // Mirrors the contract's SignIn. EndPointCalls is reset after TestTokens so that each test
  // counts only its own endpoint fetches; the upload test expects none.
  void SetUp() override {
    FStorage->Endpoint = std::string("https://storage.swift.test") + OpenStackPreset::Account;
    FStorage->Token = "tok";
    FStorage->Container = OpenStackPreset::Container;
    FStorage->TestTokens();  // an upload uses the endpoint an earlier call fetched
    FStorage->EndPointCalls = 0;
  }

  std::string LocalFile(const std::string& Name, const std::string& Content) {
    const std::string path = FDir.Path(Name);
    std::ofstream(path, std::ios::binary) << Content;
    return path;
  }

  // Lists one page of objects (name, content type), then the empty page.
  void ScriptOnePage(const std::vector<std::pair<std::string, std::string>>& Objects) {
    // body.size() exceeds 1 once an object follows "[", so only the second and later objects get a
    // ", " before them.
    std::string body = "[";
    for (const auto& [name, type] : Objects)
      body += std::string(body.size() > 1 ? ", " : "") + "{\"name\": \"" + name +
              "\", \"content_type\": \"" + type + "\", \"bytes\": 1, \"hash\": \"h\"}";
    FFake.On("GET", kListing).Reply(FakeReply::Json(200, body + "]"));
    // The empty page is keyed on the encoded last name, so Objects must not be empty, because
    // back() on an empty vector is undefined.
    FFake.On("GET", kListing + "&marker=" + URLEncode(Objects.back().first))
        .Reply(FakeReply::Json(200, "[]"));
  }

  nephora::test::TempFolder FDir{"nephora-swift-ops"};
  FakeService FFake{OpenStackPreset::Options()};
  // Members are destroyed in reverse order, so the storage goes before the fake and the temporary
  // folder.
  std::unique_ptr<TTestOpenStack> FStorage = MakeComponent<TTestOpenStack>();
};

TEST_F(OpenStackOpsTest, TheDeepestObjectsFirstStillNest) {
  // The script lists the deepest objects before their folders, and the tree must still nest them.
  FFake.Play(OpenStackPreset::Script("listing-out-of-order.txt"));
  FStorage->GetDriveInfo();
  EXPECT_EQ(DrawTree(FStorage->Drive()), "a(b(c.txt))");
  // GetNext walks depth first, so from the first root item it visits a, then a/b, then a/b/c.txt.
  TOpenStackItem* c = FStorage->OpenStackDrive()->Items(0)->GetNext()->GetNext();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ID, "a/b/c.txt");
  EXPECT_EQ(c->ParentID, "a/b");
  EXPECT_FALSE(c->ParentRoot);
  EXPECT_EQ(c->ETag, "h1");
  EXPECT_EQ(c->Size, 5);
  EXPECT_EQ(c->ItemType, ciFile);
  // Dates count in days, so the tolerance 1/86400 is one second.
  EXPECT_NEAR(c->ModifiedDate, EncodeDate(2026, 3, 1) + EncodeTime(10, 20, 30, 0), 1.0 / 86400);
  EXPECT_EQ(c->GetNext(), nullptr);
  // Every collection of the tree is the storage's own, listing its folder item.
  const TCloudItem* b = c->ParentFolder();
  // b's collection is of the storage's own class, points back to b as its folder, and knows this
  // storage.
  ASSERT_NE(dynamic_cast<TOpenStackItems*>(b->Folder()), nullptr);
  EXPECT_EQ(b->Folder()->Folder(), b);
  EXPECT_EQ(b->Folder()->CloudStorage(), FStorage.get());
}

TEST_F(OpenStackOpsTest, WalkAndClimb) {
  // a(a/1 a/2(a/2/x)) b: the walk goes down, across and up.
  ScriptOnePage({{"a", "application/directory"},
                 {"a/1", "text/plain"},
                 {"a/2", "application/directory"},
                 {"a/2/x", "text/plain"},
                 {"b", "text/plain"}});
  FStorage->GetDriveInfo();
  // This is an ASSERT because the walk and the climb below both rely on this exact shape.
  ASSERT_EQ(DrawTree(FStorage->Drive()), "a(1 2(x)) b");
  std::vector<std::string> walk;
  // A folder comes first, then its children, then its next sibling. From a/2/x the walk climbs two
  // levels and reaches b.
  for (TOpenStackItem* i = FStorage->OpenStackDrive()->Items(0); i != nullptr; i = i->GetNext())
    walk.push_back(i->ID);
  EXPECT_EQ(walk, (std::vector<std::string>{"a", "a/1", "a/2", "a/2/x", "b"}));
  TOpenStackItem* x = FStorage->OpenStackDrive()->Items(0)->GetNext()->GetNext()->GetNext();
  // These checks pin GetPrev: with x itself as the argument it yields b, and with the root's
  // second item, b, it yields nullptr.
  ASSERT_NE(x->GetPrev(x), nullptr);
  EXPECT_EQ(x->GetPrev(x)->ID, "b");
  EXPECT_EQ(x->GetPrev(FStorage->OpenStackDrive()->Items(1)), nullptr);
}

// A page refused, one that is not a JSON array, or one with an element that is no object,
// fails the whole listing: it raises and the drive keeps the tree it held.
TEST_F(OpenStackOpsTest, ListingFailuresRaiseAndKeepTheDrive) {
  // The page after marker "a" is scripted only when a case gives a second reply.
  struct Case {
    const char* name;
    std::vector<FakeReply> pages;  // the first page, then the one after marker "a"
    const char* error;
  } cases[] = {
      {"an object",
       {FakeReply::Json(200, "{\"name\": \"a\"}")},
       "Listing reply is not a listing (HTTP 200): {\"name\": \"a\"}"},
      {"a server error", {FakeReply::Json(500, "[]")}, "Listing refused (HTTP 500): []"},
      {"not JSON",
       {FakeReply::Text(200, "<html>")},
       "Listing reply is not a listing (HTTP 200): <html>"},
      {"the second page fails",
       {FakeReply::Json(200, "[{\"name\": \"a\"}]"), FakeReply::Text(503, "busy")},
       "Listing refused (HTTP 503): busy"},
      {"a number among the objects",
       {FakeReply::Json(200, "[{\"name\": \"a\"}, 5]")},
       "OpenStack container listing holds an element that is no object: 5"},
      {"a text among the objects",
       {FakeReply::Json(200, "[{\"name\": \"a\"}, \"b\"]")},
       "OpenStack container listing holds an element that is no object: \"b\""},
      {"null among the objects",
       {FakeReply::Json(200, "[{\"name\": \"a\"}, null]")},
       "OpenStack container listing holds an element that is no object: null"},
      {"an array among the objects",
       {FakeReply::Json(200, "[{\"name\": \"a\"}, [1]]")},
       "OpenStack container listing holds an element that is no object: [1]"},
  };
  // The drive is seeded with one item so that each failing case can show the earlier tree
  // survives.
  FStorage->Drive()->Add()->FileName = "kept";
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("GET", kListing).Reply(c.pages[0]);
    if (c.pages.size() > 1) FFake.On("GET", kListing + "&marker=a").Reply(c.pages[1]);
    try {
      FStorage->GetDriveInfo();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
    // ASSERT ends the loop at the first case that clears the drive, since every later case relies
    // on the same kept item.
    ASSERT_EQ(FStorage->Drive()->Count(), 1);
    EXPECT_EQ(FStorage->Drive()->Items(0)->FileName, "kept");
  }
}

// The second page lists "a" again, so the marker cannot move past it, and the listing stops
// instead of looping.
TEST_F(OpenStackOpsTest, AMarkerThatDoesNotMoveEndsTheListingWithAnError) {
  FFake.On("GET", kListing).Reply(FakeReply::Json(200, "[{\"name\": \"a\"}]"));
  FFake.On("GET", kListing + "&marker=a").Reply(FakeReply::Json(200, "[{\"name\": \"a\"}]"));
  try {
    FStorage->GetDriveInfo();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Next page repeats an earlier one");
  }
  // Exactly two requests prove that no third page is fetched once the repeat is seen.
  EXPECT_EQ(FFake.RequestCount(), 2u);
  EXPECT_EQ(DrawTree(FStorage->Drive()), "");
}

// Each segment is encoded on its own, and the slashes between segments stay. Whole-segment "." and
// ".." become %2E so they cannot act as dot segments, while dots inside a name stay. For example,
// parent "a b/c?d" and folder "N#%+" give "a%20b/c%3Fd/N%23%25%2B".
TEST_F(OpenStackOpsTest, AddressesEncodeEachSegment) {
  struct Case {
    const char* name;
    std::string parent;  // ID of the folder item, empty for the root
    std::string folder;  // the new folder's name
    std::string target;
  } cases[] = {
      {"root", "", "N", kObjects + "N"},
      {"specials", "a b/c?d", "N#%+", kObjects + "a%20b/c%3Fd/N%23%25%2B"},
      {"non-ASCII", "\xC3\xA9", "\xE2\x82\xAC", kObjects + "%C3%A9/%E2%82%AC"},
      {"dot segments", "..", ".", kObjects + "%2E%2E/%2E"},
      {"dots inside a name", "a..b", ".x", kObjects + "a..b/.x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("PUT", c.target).Reply(FakeReply::Text(201, ""));
    TNamedObject parent(c.parent, ciFolder);
    // For the root case the parent handle goes unused and nullptr is passed instead.
    TCloudItem* made = FStorage->CreateFolder(c.parent.empty() ? nullptr : parent.get(), c.folder);
    ASSERT_NE(made, nullptr);
    const auto r = FFake.Requests().back();
    EXPECT_EQ(r.Target, c.target);
    EXPECT_EQ(r.Header("X-Auth-Token"), "tok");
    EXPECT_EQ(r.Header("Content-Type"), "application/directory");
    EXPECT_EQ(r.Body, "");
    EXPECT_EQ(static_cast<TOpenStackItem*>(made)->ID,
              c.parent.empty() ? c.folder : c.parent + "/" + c.folder);
    // The new folder joins its parent's own collection, or the drive at the root, and gets a
    // collection of its own.
    EXPECT_EQ(made->Collection(), c.parent.empty() ? FStorage->Drive() : parent->Folder());
    EXPECT_NE(made->Folder(), nullptr);
  }
  // Slashes pass through untouched, even leading, doubled and trailing ones.
  EXPECT_EQ(EncodeObjectName("/a//b/"), "/a//b/");
}

TEST_F(OpenStackOpsTest, OnlyA201MakesAFolderAndOnlyAFolderHoldsOne) {
  TNamedObject file("f.txt", ciFile);
  // A file cannot hold a folder, so this fails before any request is sent.
  EXPECT_EQ(FStorage->CreateFolder(file.get(), "x"), nullptr);
  EXPECT_EQ(FFake.RequestCount(), 0u);
  // Two replies are served in turn, 202 and then 401. Neither is 201, so both calls fail and the
  // drive gains nothing.
  FFake.On("PUT", kObjects + "x").Reply(FakeReply::Text(202, "")).Reply(FakeReply::Text(401, ""));
  EXPECT_EQ(FStorage->CreateFolder(nullptr, "x"), nullptr);
  EXPECT_EQ(FStorage->CreateFolder(nullptr, "x"), nullptr);
  EXPECT_EQ(FStorage->Drive()->Count(), 0);
}

// The header name is matched exactly, so "ETag" does not count. An error status fails even when an
// "Etag" is present.
TEST_F(OpenStackOpsTest, UploadTakesTheEtagLineAsWritten) {
  struct Case {
    const char* name;
    FakeReply reply;
    const char* etag;  // nullptr: no item
  } cases[] = {
      {"Etag", EtagReply(201, "Etag", "abc"), "abc"},
      {"ETag is another header", EtagReply(201, "ETag", "abc"), nullptr},
      {"no Etag", FakeReply::Text(201, ""), nullptr},
      {"an error reply with an Etag", EtagReply(401, "Etag", "abc"), nullptr},
  };
  const std::string local = LocalFile("r\xC3\xA9sum\xC3\xA9.txt", "12345");
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FFake.On("PUT", kObjects + "r%C3%A9sum%C3%A9.txt").Reply(c.reply);
    // One route is added per case, and each upload is expected to produce its own request.
    auto* item = static_cast<TOpenStackItem*>(FStorage->Upload(nullptr, local));
    if (c.etag == nullptr) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ETag, c.etag);
    EXPECT_EQ(item->ID, "r\xC3\xA9sum\xC3\xA9.txt");
    EXPECT_EQ(item->FileName, "r\xC3\xA9sum\xC3\xA9.txt");
    EXPECT_EQ(item->Size, 5);
    EXPECT_EQ(item->Collection(), FStorage->Drive());
  }
  // Request 0 is the first case's upload. Body and headers are checked on that one alone.
  const auto r = FFake.Request(0);
  EXPECT_EQ(r.Body, "12345");
  EXPECT_EQ(r.Header("X-Auth-Token"), "tok");
  EXPECT_EQ(r.Header("X-Detect-Content-Type"), "true");
  EXPECT_EQ(FStorage->EndPointCalls, 0) << "an upload uses the endpoint as it stands";
}

TEST_F(OpenStackOpsTest, UploadIntoAFolderAddsToItsCollection) {
  // The folder item's ID "a/b" becomes the address prefix, even though no listing ever produced
  // it.
  TNamedObject folder("a/b", ciFolder);
  FFake.On("PUT", kObjects + "a/b/n.txt").Reply(EtagReply(201, "Etag", "e"));
  TCloudItem* item = FStorage->Upload(folder.get(), LocalFile("n.txt", "n"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Collection(), folder->Folder());
  EXPECT_EQ(static_cast<TOpenStackItem*>(item)->ID, "a/b/n.txt");
  // A local file that does not exist gives no item.
  EXPECT_EQ(FStorage->Upload(folder.get(), FDir.Path("missing.txt")), nullptr);
}

TEST_F(OpenStackOpsTest, DeleteIsTrueFor204Only) {
  // The first DELETE gets 200 and the second gets 204. Only 204 counts as deleted.
  FFake.On("DELETE", kObjects + "o")
      .Reply(FakeReply::Text(200, ""))
      .Reply(FakeReply::Text(204, ""));
  TNamedObject o("o");
  EXPECT_FALSE(FStorage->Delete(o.get()));
  EXPECT_TRUE(FStorage->Delete(o.get()));
  EXPECT_EQ(FFake.Request(0).Header("X-Auth-Token"), "tok");
}

TEST_F(OpenStackOpsTest, UnsupportedOperationsRaise) {
  // Returns the message of the Exception that Call raised, or "no exception" when it returned
  // normally.
  auto message = [](auto&& Call) {
    try {
      Call();
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("no exception");
  };
  EXPECT_EQ(message([&] { FStorage->GetFolderList(nullptr); }), "Not supported by this service");
  EXPECT_EQ(message([&] { FStorage->GetFolderListHierarchical(nullptr, true); }),
            "Not supported by this service");
  EXPECT_EQ(message([&] { FStorage->SearchList("q", true, nullptr); }),
            "Search is not supported by this service.");
}

TEST_F(OpenStackOpsTest, WithoutAnEndpointNothingIsSent) {
  // GetEndPoint now returns false. GetDriveInfo still empties the drive, as the Count of 0 after
  // Add shows, but sends nothing.
  FStorage->Usable = false;
  FStorage->Drive()->Add();
  FStorage->GetDriveInfo();
  EXPECT_EQ(FStorage->Drive()->Count(), 0);
  EXPECT_FALSE(FStorage->TestTokens());
  EXPECT_EQ(FStorage->CreateFolder(nullptr, "x"), nullptr);
  TNamedObject o("o");
  EXPECT_FALSE(FStorage->Delete(o.get()));
  EXPECT_FALSE(FStorage->Download(o.get(), FDir.Path("t")));
  EXPECT_EQ(FFake.RequestCount(), 0u);

  // The class alone has no endpoint at all.
  auto base = MakeComponent<TWexCustomOpenStack>();
  EXPECT_FALSE(base->TestTokens());
  EXPECT_FALSE(base->RefreshAccess());
  base->GetDriveInfo();
  EXPECT_EQ(base->CreateFolder(nullptr, "x"), nullptr);
  EXPECT_FALSE(base->Delete(o.get()));
  EXPECT_FALSE(base->Download(o.get(), FDir.Path("t")));
  EXPECT_EQ(base->Upload(nullptr, LocalFile("u", "u")), nullptr);
  // With no endpoint there is no share address, whether an item is given or nullptr.
  EXPECT_EQ(base->GetShare(o.get()), "");
  EXPECT_EQ(base->GetShare(nullptr), "");
  EXPECT_EQ(FFake.RequestCount(), 0u);
}

TEST_F(OpenStackOpsTest, DefaultsAndCollections) {
  auto base = MakeComponent<TWexCustomOpenStack>();
  EXPECT_EQ(base->ClassName(), "TWexCustomOpenStack");
  EXPECT_EQ(base->Version(), "1.0.0.1");
  EXPECT_EQ(base->App()->Service, "OpenStack");
  EXPECT_EQ(base->App()->CallBackURL(), "http://127.0.0.1:8888/");
  EXPECT_EQ(base->App()->CallBackPort, 8888);
  EXPECT_NE(base->OpenStackDrive(), nullptr);
  // Each call builds a new collection of the storage's class with no folder item.
  auto first = base->CreateCloudItems();
  auto second = base->CreateCloudItems();
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(dynamic_cast<TOpenStackItems*>(first.get()), nullptr);
  EXPECT_EQ(first->Folder(), nullptr);
}

// A descendant's collection classes are used for every collection the storage fills.
class TOwnItems : public TCloudItemsOf<TOwnItems, TOpenStackItem, TOpenStackItems> {
 public:
  using TCloudItemsOf::TCloudItemsOf;
};
class TOwnCollections : public TTestOpenStack {
 public:
  using TTestOpenStack::TTestOpenStack;
  // Both factories are overridden: the drive comes from the first and every folder's collection
  // from the second.
  std::unique_ptr<TCloudItems> CreateCloudItems() override {
    return std::make_unique<TOwnItems>(this, nullptr);
  }
  std::unique_ptr<TCloudItems> CreateCloudItemsFolder(TCloudItem* AFolder) override {
    return std::make_unique<TOwnItems>(this, AFolder);
  }
};

TEST_F(OpenStackOpsTest, ADescendantMakesEveryCollection) {
  auto own = MakeComponent<TOwnCollections>();
  // TestTokens is not called here, yet the listing works because GetDriveInfo fetches the endpoint
  // itself. "docs" matches the container in kListing.
  own->Endpoint = FStorage->Endpoint;
  own->Token = "tok";
  own->Container = "docs";
  // The routes go to FFake, which serves this storage too because it uses the same Endpoint.
  ScriptOnePage({{"a", "application/directory"}, {"a/b", "text/plain"}});
  own->GetDriveInfo();
  ASSERT_EQ(DrawTree(own->Drive()), "a(b)");
  EXPECT_NE(dynamic_cast<TOwnItems*>(own->Drive()), nullptr);
  EXPECT_NE(dynamic_cast<TOwnItems*>(own->Drive()->Items(0)->Folder()), nullptr);
}

}  // namespace
}  // namespace nephora::openstack::test
