/*
 * Tests the item objects of the WebDAV component. The cases cover how a referer sets an item's
 * type and names, look-ups that ignore case and blanks, the folder path built from ancestors,
 * content held as string data, and the guards that refuse file-only or folder-only commands. A
 * test subclass of the item list checks that the cursor stays in range and that list operations
 * mark item states. The server tests point an active component at the fake service and check that
 * Post sends the change each item's state calls for. Every write carries a conditional header
 * built from the ETag or date the item was read with, and refused writes keep the pending change
 * and raise an error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "support/FakeService.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavHttp.h"
#include "webdav/protocol/CloudWebDavItems.h"

namespace nephora::webdav {
namespace {

using test::FakeReply;
using test::FakeService;
using test::RecordedRequest;

TEST(WebDavItemTest, TheRefererSetsTypeAndFileName) {
  struct Case {
    const char* Referer;
    TWebDavItemType Type;
    const char* FileName;
  };
  // A referer ending in '/' makes a folder. An empty referer is a file with no name.
  // Percent-encoded bytes are decoded in FileName, while FullPath keeps the referer as given.
  const Case cases[] = {
      {"/dav/cal/", wiFolder, "cal"},
      {"/dav/cal/e1.ics", wiFile, "e1.ics"},
      {"", wiFile, ""},
      {"/dav/Gr%C3%BC%C3%9Fe%20x.txt", wiFile, "Grüße x.txt"},
  };
  auto dav = MakeComponent<TWexWebDav>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Referer);
    TWebDavItem* item = dav->Items()->Add();
    // A new item starts as a folder and in state wdisNone until its referer is set.
    EXPECT_EQ(item->ItemType(), wiFolder);  // until a referer is set
    item->SetReferer(c.Referer);
    EXPECT_EQ(item->ItemType(), c.Type);
    EXPECT_EQ(item->FileName(), c.FileName);
    EXPECT_EQ(item->FullPath(), c.Referer);
    EXPECT_EQ(item->DisplayText(), c.FileName);
    EXPECT_EQ(item->ItemState(), wdisNone);
    ASSERT_NE(item->Options(), nullptr);
    // Items in the component's collection report that component as their owner.
    EXPECT_EQ(item->GetWebDav(), dav.get());
  }
}

TEST(WebDavItemTest, LookUpsIgnoreCaseAndSurroundingBlanks) {
  auto dav = MakeComponent<TWexWebDav>();
  TWebDavItemCollection& items = *dav->Items();
  items.Add()->SetReferer("/dav/A.ics");
  items.Add()->SetReferer("/dav/b.ics");
  // Referer and file-name look-ups trim surrounding blanks and ignore letter case.
  EXPECT_EQ(items.FindIndexByReferer("  /DAV/b.ICS "), 1);
  EXPECT_EQ(items.FindIndexByFileName(" a.ics"), 0);
  EXPECT_EQ(items.FindByFileName("c.ics"), nullptr);
  EXPECT_EQ(items.GetItemByReferer("/dav/a.ics "), items.Items(0));
  // GetItemByReferer returns the matching item or adds a new one; the new one is a folder because
  // its referer ends in '/'.
  TWebDavItem* added = items.GetItemByReferer("/dav/c/");
  EXPECT_EQ(items.Count(), 3);
  EXPECT_EQ(added->ItemType(), wiFolder);
}

TEST(WebDavItemTest, FolderJoinsTheAncestorsOutermostFirst) {
  auto dav = MakeComponent<TWexWebDav>();
  TWebDavItem* top = dav->Items()->Add();
  top->SetReferer("/dav/a/");
  TWebDavItem* mid = top->Items()->Add();
  mid->SetReferer("/dav/a/b/");
  TWebDavItem* leaf = mid->Items()->Add();
  leaf->SetReferer("/dav/a/b/c.txt");
  // Folder joins the names of the ancestors, each followed by '/', outermost first and excluding
  // the item itself, so a top-level item gets "".
  EXPECT_EQ(top->Folder(), "");
  EXPECT_EQ(mid->Folder(), "a/");
  EXPECT_EQ(leaf->Folder(), "a/b/");
  EXPECT_EQ(leaf->GetWebDav(), dav.get());
}

TEST(WebDavItemTest, StringDataReadsTheContentStream) {
  auto dav = MakeComponent<TWexWebDav>();
  TWebDavItem* item = dav->Items()->Add();
  // There is no content stream until string data is set.
  EXPECT_EQ(item->ContentStream(), nullptr);
  item->SetStringData("BEGIN:VCALENDAR");
  ASSERT_NE(item->ContentStream(), nullptr);
  // Moving to the end first shows that StringData reads from the start whatever the stream's
  // position.
  item->ContentStream()->Seek(0, soEnd);
  EXPECT_EQ(item->StringData(), "BEGIN:VCALENDAR");
}

TEST(WebDavItemTest, GuardsComeBeforeAnyRequest) {
  // The inactive component makes any request fail with a different message, so a matching text
  // proves the guard ran before any request was attempted.
  auto dav = MakeComponent<TWexWebDav>();  // inactive: a request would raise another text
  TWebDavItem* file = dav->Items()->Add();
  file->SetReferer("/dav/f.txt");
  TWebDavItem* folder = dav->Items()->Add();
  folder->SetReferer("/dav/d/");
  const std::string onFile = "Cannot excucte this command on a file item";
  const std::string onFolder = "Cannot excucte this command on a folder item";
  TStringStream s;
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { file->CreateDir("x"); }, onFile}, {[&] { file->RemoveDir("x"); }, onFile},
      {[&] { folder->Delete(); }, onFolder},   {[&] { folder->Update(&s); }, onFolder},
      {[&] { folder->Upload(&s); }, onFolder}, {[&] { folder->Download(&s); }, onFolder},
      {[&] { folder->Download(); }, onFolder},
  };
  for (const auto& [call, text] : cases) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), text);
    }
  }
}

// A list whose new items go into the component's collection.
class TTestItemList : public TWebDavItemList {
 public:
  using TWebDavItemList::TWebDavItemList;
  // Adds the new item to both the component's collection and this list; FItems must be set before
  // Insert is called.
  TWebDavItem* GetNew(const std::string& Folder) override {
    TWebDavItem* item = FItems->Add();
    item->SetReferer(Folder + "new.txt");
    Add(item);
    return item;
  }
  // An empty Post keeps list operations from contacting a server.
  void Post() override {}
  // Null until the test assigns the component's collection.
  TWebDavItemCollection* FItems = nullptr;
};

TEST(WebDavItemListTest, TheCursorStaysInsideTheList) {
  auto dav = MakeComponent<TWexWebDav>();
  TTestItemList list(dav.get());
  list.FItems = dav->Items();
  EXPECT_EQ(list.CurrentIndex(), -1);
  // Updating at -1 on an empty list raises EListError rather than creating anything.
  EXPECT_THROW(list.Update(-1), EListError);
  for (int i = 0; i < 3; ++i) list.Add(dav->Items()->Add());
  // With three items, index 10 is clamped to 2 and index -5 is clamped to 0.
  list.SetCurrentIndex(10);
  EXPECT_EQ(list.CurrentIndex(), 2);
  list.SetCurrentIndex(-5);
  EXPECT_EQ(list.CurrentIndex(), 0);
  list.Last();
  // Next at the last item stays at 2.
  list.Next();
  EXPECT_EQ(list.CurrentIndex(), 2);
  list.Prior();
  // Prior moved the cursor to 1, so -1 means the current item, and that item is marked deleted in
  // the client.
  list.Delete(-1);
  EXPECT_EQ(list.Items(1)->ItemState(), wdisDeletedInClient);
  EXPECT_EQ(list.Items(0)->ItemState(), wdisNone);
  EXPECT_EQ(list.Update(0)->ItemState(), wdisUpdatedInClient);
  EXPECT_THROW(list.Update(3), EListError);
  // Insert goes through GetNew, which is why the component's collection grows to four.
  EXPECT_EQ(list.Insert("/dav/")->ItemState(), wdisInsertedInClient);
  EXPECT_EQ(dav->Items()->Count(), 4);
}

class WebDavItemServerTest : public ::testing::Test {
 protected:
  WebDavItemServerTest() : FFake(FakeService::Options{{"dav.fake.test"}}) {
    FDav->SetUrl("https://dav.fake.test");
    // The component is active and aimed at the fake, so each item operation really sends its
    // request.
    FDav->SetActive(true);
  }
  TWebDavItem* File(const std::string& Referer, TWebdavItemState State) {
    TWebDavItem* item = FDav->Items()->Add();
    item->SetReferer(Referer);
    // The state is set directly, so each test can choose which change Post will send.
    item->SetItemState(State);
    return item;
  }

  FakeService FFake;
  std::unique_ptr<TWexWebDav> FDav = MakeComponent<TWexWebDav>();
};

FakeReply WithETag(int Status, const std::string& ETag, const std::string& Body = "") {
  FakeReply reply = FakeReply::Text(Status, Body);
  // Assigning replaces the reply's header list, and an empty tag adds no header at all.
  if (!ETag.empty()) reply.Headers = {{"ETag", ETag}};
  return reply;
}

TEST_F(WebDavItemServerTest, PostSendsThePendingChangeByState) {
  TWebDavItem* updated = File("/u.ics", wdisUpdatedInClient);
  updated->SetStringData("U");
  updated->SetContentType("text/calendar");
  updated->SetETag("\"u1\"");
  TWebDavItem* deleted = File("/d.ics", wdisDeletedInClient);
  deleted->SetETag("\"d1\"");
  TWebDavItem* server = File("/s.ics", wdisUpdatedInServer);
  TWebDavItem* failing = File("/f.ics", wdisInsertedInClient);
  failing->SetStringData("F");
  FFake.On("PUT", "/u.ics").Reply(WithETag(204, "\"u2\""));
  FFake.On("DELETE", "/d.ics").Reply(FakeReply::Text(204, ""));
  FFake.On("PUT", "/f.ics").Reply(FakeReply::Text(507, ""));

  // An updated item sends a PUT with If-Match carrying its old tag; a deleted item sends a DELETE
  // with If-Match; an item updated in the server sends nothing; an inserted item sends a PUT with
  // If-None-Match "*".
  updated->Post();
  deleted->Post();
  server->Post();
  // The 507 reply makes Post throw, and the item keeps its inserted state.
  EXPECT_THROW(failing->Post(), Exception);

  EXPECT_EQ(updated->ItemState(), wdisDoneInServer);
  EXPECT_EQ(updated->ETag(), "\"u2\"");  // the next write is based on what it wrote
  EXPECT_EQ(deleted->ItemState(), wdisDoneInServer);
  EXPECT_EQ(server->ItemState(), wdisUpdatedInServer);
  EXPECT_EQ(failing->ItemState(), wdisInsertedInClient);
  const auto r = FFake.Requests();
  // Three requests, because the item marked wdisUpdatedInServer sent none.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Body, "U");
  EXPECT_EQ(r[0].Header("Content-Type"), "text/calendar");
  EXPECT_EQ(r[0].Header("If-Match"), "\"u1\"");
  EXPECT_EQ(r[1].Method, "DELETE");
  EXPECT_EQ(r[1].Header("If-Match"), "\"d1\"");
  EXPECT_EQ(r[2].Target, "/f.ics");
  EXPECT_EQ(r[2].Header("If-None-Match"), "*");
}

// Each write of an item carries what it was read with; a refused one writes nothing, keeps
// the change and says why.
TEST_F(WebDavItemServerTest, WritesAreGuardedByWhatWasRead) {
  const std::string uidConflict =
      "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\" "
      "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:response><D:href>/e.ics</D:href>"
      "<D:status>HTTP/1.1 412 Precondition Failed</D:status><D:error><C:no-uid-conflict/>"
      "</D:error></D:response></D:multistatus>";
  const std::string created =
      "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/e.ics"
      "</D:href><D:status>HTTP/1.1 201 Created</D:status></D:response></D:multistatus>";
  const struct {
    const char* Name;
    TWebdavItemState State;
    const char* ETag;
    std::vector<FakeReply> Replies;  // to PUT, then to the PROPFIND of the new tag
    std::vector<std::pair<std::string, std::string>> Sent;  // headers the PUT carries
    const char* Error;                                      // empty: written
    const char* ETagAfter;
  } cases[] = {
      {"changed on the server",
       wdisUpdatedInClient,
       "\"e1\"",
       {FakeReply::Text(412, "")},
       {{"If-Match", "\"e1\""}},
       "HTTP Error 412: /e.ics was changed on the server; nothing was written",
       "\"e1\""},
      {"created meanwhile",
       wdisInsertedInClient,
       "",
       {FakeReply::Text(412, "")},
       {{"If-None-Match", "*"}},
       "HTTP Error 412: /e.ics already exists on the server; nothing was written",
       ""},
      {"refused inside a multistatus",
       wdisInsertedInClient,
       "",
       {FakeReply::Text(207, uidConflict, "text/xml")},
       {{"If-None-Match", "*"}},
       "HTTP Error 412 (no-uid-conflict)",
       ""},
      {"done inside a multistatus",
       wdisInsertedInClient,
       "",
       {WithETag(207, "\"e9\"", created)},
       {{"If-None-Match", "*"}},
       "",
       "\"e9\""},
      {"no tag in the reply",
       wdisUpdatedInClient,
       "\"e1\"",
       {FakeReply::Text(204, ""),
        FakeReply::Text(207,
                        "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/e.ics</d:href>"
                        "<d:propstat><d:prop><d:getetag>\"e2\"</d:getetag><d:getlastmodified>"
                        "Sun, 06 Nov 1994 08:49:37 GMT</d:getlastmodified></d:prop></d:propstat>"
                        "</d:response></d:multistatus>",
                        "text/xml")},
       {{"If-Match", "\"e1\""}},
       "",
       "\"e2\""},
      // If-Match never matches a weak tag: the date guards the write instead.
      {"a weak tag",
       wdisUpdatedInClient,
       "W/\"e1\"",
       {WithETag(204, "\"e3\"")},
       {{"If-Unmodified-Since", "Sun, 06 Nov 1994 08:49:37 GMT"}},
       "",
       "\"e3\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clearing the collection makes /e.ics the only item in each case.
    FDav->Items()->Clear();
    TWebDavItem* item = File("/e.ics", c.State);
    item->SetStringData("BODY");
    item->SetETag(c.ETag);
    // This date matches the If-Unmodified-Since value the weak-tag case expects.
    item->SetModifiedDate(EncodeDateTime(1994, 11, 6, 8, 49, 37, 0));
    const std::size_t before = FFake.RequestCount();
    // The PUT reply and the optional PROPFIND reply are queued fresh for each case on the same
    // path.
    FFake.On("PUT", "/e.ics").Reply(c.Replies[0]);
    if (c.Replies.size() > 1) FFake.On("PROPFIND", "/e.ics").Reply(c.Replies[1]);
    std::string error;
    try {
      item->Post();
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.Error);
    // A refused write keeps the pending state; a successful one moves the item to
    // wdisDoneInServer.
    EXPECT_EQ(item->ItemState(), *c.Error ? c.State : wdisDoneInServer);
    EXPECT_EQ(item->ETag(), c.ETagAfter);
    const RecordedRequest put = FFake.Request(before);
    for (const auto& [name, value] : c.Sent) EXPECT_EQ(put.Header(name), value) << name;
    for (const char* other : {"If-Match", "If-None-Match", "If-Unmodified-Since"}) {
      // Each case expects exactly one guard header, Sent[0]; the other two guard headers must be
      // absent.
      if (c.Sent[0].first == other) continue;
      EXPECT_FALSE(put.HasHeader(other)) << other;
    }
    if (c.Replies.size() > 1) {
      EXPECT_EQ(FFake.Request(before + 1).Header("Depth"), "0");
    }
  }
  // A conflict is an HTTP error of its own kind: the application can tell it apart.
  TWebDavItem* item = File("/c.ics", wdisUpdatedInClient);
  item->SetETag("\"c1\"");
  FFake.On("PUT", "/c.ics").Reply(FakeReply::Text(412, ""));
  // A 412 raises EWebDavConflict, which a caller can catch apart from other HTTP errors.
  EXPECT_THROW(item->Post(), EWebDavConflict);
}

TEST_F(WebDavItemServerTest, DownloadFillsStringDataAndNeedsAnExistingFile) {
  TWebDavItem* item = File("/e1.ics", wdisNone);
  FFake.On("GET", "/e1.ics").Reply(FakeReply::Text(200, "BEGIN:VEVENT Grüße"));
  item->Download();
  EXPECT_EQ(item->StringData(), "BEGIN:VEVENT Grüße");

  // The name combines the temporary directory with the process id, so the file is not expected to
  // exist.
  const std::string missing = testing::TempDir() + "davitem-" + std::to_string(::getpid());
  // Downloading into a file that cannot be opened raises EFOpenError before any request is sent,
  // so the request count stays at one.
  EXPECT_THROW(item->Download(missing), EFOpenError);
  EXPECT_EQ(FFake.RequestCount(), 1u);
}

}  // namespace
}  // namespace nephora::webdav
