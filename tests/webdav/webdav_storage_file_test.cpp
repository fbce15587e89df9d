// The XML form of a storage target, its stream and file operations, and the XML-file kind's
// loading and saving (atomic, private, never over a store that did not load).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/markup/Xml.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"
#include "support/TempFolder.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora::webdav {
namespace {

using test::FileMode;
using test::TempFolder;

// A storage with one target; the target's categories are filled by the tests.
struct FileBench {
  // The target serves CalDAV and CardDAV, so a storage-wide Save(wdctCalDav) reaches it; one test
  // narrows this to CardDAV to see the target skipped.
  FileBench() {
    Target = Storage->StorageTargets()->Add();
    Target->SupportedComponents = TWDComponentTypes{wdctCalDav, wdctCardDav};
  }
  TWDSyncCategory* AddCategory(const std::string& Service, const std::string& Username,
                               const std::string& Token = "") {
    TWDSyncCategory* category = Target->Categories()->Add();
    category->Service = Service;
    category->Username = Username;
    category->SyncToken = Token;
    return category;
  }
  // Both dates are fixed so that the written XML can show they are left out and a round trip can
  // show they come back as zero.
  static TWDSyncItem* AddItem(TWDSyncCategory* Category, const std::string& Path,
                              const std::string& Data, const std::string& State = "",
                              const std::string& ETag = "") {
    TWDSyncItem* item = Category->Items()->Add();
    item->SetPath(Path);
    item->Data = Data;
    item->ContentType = "text/calendar";
    item->ItemState = State;
    item->ETag = ETag;
    item->CreationDateTime = 45000.5;
    item->ModifiedDateTIme = 45001.5;
    return item;
  }

  // Storage is declared first because Target points into its collection of targets; Target is only
  // usable while Storage lives, and resetting Storage leaves it dangling.
  std::unique_ptr<TWexWebDavStorage> Storage = MakeComponent<TWexWebDavStorage>();
  TWebDavSyncStorageTarget* Target = nullptr;
};

// One line per category and item, to compare whole stores.
std::string Dump(const TWebDavSyncStorageTarget& Target) {
  // Fields are joined by '|' so that an empty field still shows. Only the creation date is
  // printed, through std::to_string, so a zero date reads 0.000000; the modified date is checked
  // separately.
  std::string out;
  for (const TWDSyncCategory* c : *Target.Categories()) {
    out += "[" + c->Service + "|" + c->Username + "|" + c->SyncToken + "|" + c->ListType + "|" +
           c->Data + "]\n";
    for (const TWDSyncItem* i : *c->Items())
      out += "  " + i->Path() + "|" + i->Data + "|" + i->ContentType + "|" + i->ItemState + "|" +
             i->ETag + "|" + std::to_string(i->CreationDateTime) + "\n";
  }
  return out;
}

TEST(StorageXml, ExactTargetForm) {
  FileBench bench;
  // An empty target writes a self-closed root and ends, like every form here, with CRLF.
  EXPECT_EQ(bench.Target->ToXml(), "<storage/>\r\n");
  TWDSyncCategory* category = bench.AddCategory("CALDAV;/cal/", "alice", "tok-1");
  FileBench::AddItem(category, "/cal/a.ics", "BEGIN:VCALENDAR", "UPDATED", "\"e1\"");
  bench.AddCategory("CARDDAV;/book/", "bob");
  // Inside a category the elements come as sync-token, username, service, data, listtype, items;
  // an item writes path, data, contentype, itemstate and etag but no dates, and empty values
  // become self-closed elements.
  EXPECT_EQ(bench.Target->ToXml(),
            "<storage><category><sync-token>tok-1</sync-token><username>alice</username>"
            "<service>CALDAV;/cal/</service><data/><listtype/><items><item>"
            "<path>/cal/a.ics</path><data>BEGIN:VCALENDAR</data>"
            "<contentype>text/calendar</contentype><itemstate>UPDATED</itemstate>"
            "<etag>\"e1\"</etag></item></items></category>"
            "<category><sync-token/><username>bob</username><service>CARDDAV;/book/</service>"
            "<data/><listtype/><items/></category></storage>\r\n");

  // The stream gets the same bytes, as UTF-8 without a byte-order mark.
  category->Username =
      "al\xC3\xAF"
      "ce";
  // A username with non-ASCII bytes checks that the stream carries them unchanged as UTF-8.
  TMemoryStream stream;
  bench.Target->SaveToStream(&stream);
  const std::string bytes(static_cast<const char*>(stream.Memory()),
                          static_cast<std::size_t>(stream.Size()));
  EXPECT_EQ(bytes, bench.Target->ToXml());
  // rfind at offset 0 tests a prefix: the bytes must start with the root, with nothing such as a
  // byte-order mark before it.
  EXPECT_EQ(bytes.rfind("<storage>", 0), 0u);
  EXPECT_NE(bytes.find("al\xC3\xAF"
                       "ce"),
            std::string::npos);
}

// Markup characters in the token and data, an empty item, an item without an ETag, markup held as
// a category's Data and a category without items must all come back unchanged.
TEST(StorageXml, RoundTripKeepsEveryFieldButTheDates) {
  FileBench bench;
  TWDSyncCategory* events = bench.AddCategory("CALDAV;/cal/", "alice", "tok&<1>");
  FileBench::AddItem(events, "/cal/a.ics", "BEGIN:VCALENDAR\r\nSUMMARY:Tom & Jerry <3\r\nEND\r\n",
                     "UPDATED", "\"e1\"");
  FileBench::AddItem(events, "/cal/b.ics", "", "DELETED", "W/\"e2\"");
  FileBench::AddItem(events, "/cal/c.ics", "x", "INSERTED");
  TWDSyncCategory* folders = bench.AddCategory("CALDAV;/principal/", "alice");
  folders->ListType = "CALDAVFOLDERS";
  folders->Data = "<caldavfolders><folder><href>/cal/</href></folder></caldavfolders>";
  bench.AddCategory("CARDDAV;/empty/", "bob");

  FileBench copy;
  // The stale category in the copy shows that loading replaces the categories rather than
  // appending to them.
  copy.AddCategory("stale", "x");
  TMemoryStream stream;
  bench.Target->SaveToStream(&stream);
  // The stream is rewound after writing; loading from its end would read nothing.
  stream.SetPosition(0);
  copy.Target->LoadFromStream(&stream);

  // Loaded items have zero dates; everything else is as written.
  for (TWDSyncCategory* c : *bench.Target->Categories())
    for (TWDSyncItem* i : *c->Items()) i->CreationDateTime = 0;
  EXPECT_EQ(Dump(*copy.Target), Dump(*bench.Target));
  EXPECT_EQ(copy.Target->Categories()->Items(0)->Items()->Items(0)->ModifiedDateTIme, 0);
}

// Each case loads into a target holding a stale category, so every expected dump also shows it
// replaced. The root's name is not checked, element names match only in their exact case, any
// child of items counts as an item with its unknown fields left empty, and categories are never
// merged, even when their services differ only in case.
TEST(StorageXml, ReadingRules) {
  struct Case {
    const char* name;
    const char* xml;
    const char* dump;
  } const cases[] = {
      {"empty storage", "<storage/>", ""},
      {"empty items", "<storage><category><service>s</service><items/></category></storage>",
       "[s||||]\n"},
      {"a child other than item gives an empty item",
       "<storage><category><items><item><path>/a</path></item><other><path>/x</path></other>"
       "</items></category></storage>",
       "[||||]\n  /a|||||0.000000\n  |||||0.000000\n"},
      {"another root name",
       "<anything><category><username>u</username><sync-token>t</sync-token></category>"
       "</anything>",
       "[|u|t||]\n"},
      {"names in another letter case are skipped",
       "<storage><Category><service>s</service></Category><category><SERVICE>s</SERVICE>"
       "<items><item><PATH>/a</PATH><etag>e</etag></item></items></category></storage>",
       "[||||]\n  ||||e|0.000000\n"},
      {"categories sharing a key are both added",
       "<storage><category><service>s</service></category><category><service>S</service>"
       "</category></storage>",
       "[s||||]\n[S||||]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileBench bench;
    bench.AddCategory("stale", "x");
    bench.Target->LoadFromXml(c.xml);
    EXPECT_EQ(Dump(*bench.Target), c.dump);
  }
}

// A parse error, including one on empty text, raises EXmlParseError before the existing categories
// are dropped.
TEST(StorageXml, TextThatDoesNotParseKeepsTheCategories) {
  FileBench bench;
  bench.AddCategory("kept", "alice", "t");
  EXPECT_THROW(bench.Target->LoadFromXml("<storage><category>"), EXmlParseError);
  EXPECT_THROW(bench.Target->LoadFromXml(""), EXmlParseError);
  EXPECT_EQ(Dump(*bench.Target), "[kept|alice|t||]\n");
}

// The storage-wide summary wraps every target in webdav-storage. A category writes only its token,
// username and service, items sit straight in the category with path and escaped data only, and a
// target with no categories gives a self-closed storage.
TEST(StorageXml, SummaryForm) {
  FileBench bench;
  TWDSyncCategory* category = bench.AddCategory("CALDAV;/cal/", "alice", "t1");
  category->ListType = "not written";
  FileBench::AddItem(category, "/cal/a.ics", "A&B", "UPDATED", "e");
  TWebDavSyncStorageTarget* second = bench.Storage->StorageTargets()->Add();
  EXPECT_EQ(bench.Storage->ToXml(),
            "<webdav-storage><storage><category><sync-token>t1</sync-token>"
            "<username>alice</username><service>CALDAV;/cal/</service><item>"
            "<path>/cal/a.ics</path><data>A&amp;B</data></item></category></storage>"
            "<storage/></webdav-storage>\r\n");
  second->Categories()->Add();
  // A category with empty fields still writes each of its elements, self-closed.
  EXPECT_NE(bench.Storage->ToXml().find("<storage><category><sync-token/><username/>"),
            std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Files

class StorageFileTest : public ::testing::Test, protected FileBench {
 protected:
  // Every file test works on the XML-file kind, the one that saves to Location.
  StorageFileTest() { Target->StorageObject = wdssXmlFile; }

  // The names in the folder: no temporary file may be left behind.
  std::string Listing() const {
    std::string out;
    for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
      out += entry.path().filename().string() + ";";
    return out;
  }

  // Folder must be declared before File, whose initializer asks Folder for a path.
  TempFolder Folder{"nephora-store"};
  std::string File = Folder.Path("store.xml");
};

TEST_F(StorageFileTest, SaveWritesLocationPrivately) {
  // Pointing Location at a file that does not exist yet neither creates it nor fails.
  Target->SetLocation(File);
  EXPECT_FALSE(FileExists(File));
  AddCategory("CALDAV;/cal/", "alice", "t1");
  Storage->Save(wdctCalDav);  // what a client's synchronisation calls
  EXPECT_EQ(ReadFileBytes(File), Target->ToXml());
  // 0600 leaves the file readable and writable by its owner only.
  EXPECT_EQ(FileMode(File), 0600u);
  // The save must leave only the final file, with no temporary file beside it.
  EXPECT_EQ(Listing(), "store.xml;");

  // A target that does not serve the type is not saved; SaveAll saves whatever the type.
  Target->Categories()->Items(0)->SyncToken = "t2";
  // With CalDAV no longer served, the storage-wide save skips the target and the file keeps t1,
  // while Save with true as its second argument writes t2 anyway.
  Target->SupportedComponents = TWDComponentTypes{wdctCardDav};
  Storage->Save(wdctCalDav);
  EXPECT_NE(ReadFileBytes(File).find("t1"), std::string::npos);
  Target->Save(wdctCalDav, true);
  EXPECT_NE(ReadFileBytes(File).find("t2"), std::string::npos);

  // Other kinds never write.
  Target->StorageObject = wdssInMemory;
  Target->Categories()->Items(0)->SyncToken = "t3";
  Target->Save(wdctCalDav, true);
  EXPECT_EQ(ReadFileBytes(File).find("t3"), std::string::npos);
}

TEST_F(StorageFileTest, LocationLoadsAnExistingFileAtOnce) {
  WriteFileAtomic(File,
                  "<storage><category><service>CALDAV;/cal/</service><username>alice</username>"
                  "<sync-token>from-file</sync-token></category></storage>");
  AddCategory("stale", "x");
  // SetLocation loads the existing file at once and replaces the stale category, whatever the
  // kind.
  Target->StorageObject = wdssInMemory;  // loading does not depend on the kind
  Target->SetLocation(File);
  EXPECT_EQ(Dump(*Target), "[CALDAV;/cal/|alice|from-file||]\n");
  EXPECT_EQ(Storage->GetSyncToken("CALDAV;/cal/", "alice", wdctCalDav), "from-file");

  // A missing file changes nothing.
  Target->SetLocation(Folder.Path("missing.xml"));
  Target->LoadfromFile(Folder.Path("missing.xml"));
  EXPECT_EQ(Dump(*Target), "[CALDAV;/cal/|alice|from-file||]\n");
}

TEST_F(StorageFileTest, FreeingTheTargetSavesIt) {
  Target->SetLocation(File);
  AddCategory("CARDDAV;/book/", "bob", "tok");
  // Destroying the storage destroys the target, which writes to its Location; a fresh bench
  // reading the same file then sees the category. Target dangles from here on.
  Storage.reset();
  FileBench reader;
  reader.Target->SetLocation(File);
  EXPECT_EQ(Dump(*reader.Target), "[CARDDAV;/book/|bob|tok||]\n");
}

TEST_F(StorageFileTest, AStoreThatDoesNotLoadIsNeverOverwritten) {
  const std::string broken = "<storage><category><sync-token>precious";
  WriteFileAtomic(File, broken);
  AddCategory("kept", "alice");
  // The failed load raises, but it still records the location and keeps the categories in memory.
  EXPECT_THROW(Target->SetLocation(File), EXmlParseError);
  EXPECT_EQ(Dump(*Target), "[kept|alice|||]\n");
  EXPECT_EQ(Target->Location(), File);

  // Neither the storage-wide save nor a forced target save may replace a store that failed to
  // load.
  Storage->Save(wdctCalDav);
  Target->Save(wdctWebDav, true);
  EXPECT_EQ(ReadFileBytes(File), broken);

  // Setting Location again (here to a new file) writes once more.
  const std::string other = Folder.Path("other.xml");
  // A SetLocation that succeeds, here on a file that is missing, lifts the block on saving.
  Target->SetLocation(other);
  Target->Save(wdctCalDav, false);
  EXPECT_TRUE(FileExists(other));

  // And back to the broken file: the destructor leaves it alone too.
  EXPECT_THROW(Target->SetLocation(File), EXmlParseError);
  Storage.reset();
  EXPECT_EQ(ReadFileBytes(File), broken);
}

TEST_F(StorageFileTest, AFailedSaveRaisesAndKeepsTheOldFile) {
  AddCategory("CALDAV;/cal/", "alice", "old");
  Target->SetLocation(File);
  Storage->Save(wdctCalDav);
  const std::string saved = ReadFileBytes(File);

  // A folder that refuses new files: the temporary file cannot be made.
  std::filesystem::permissions(
      Folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Permission bits may not stop root, so the refusal is checked first, and the assertions that
  // rely on it run only when the folder really is read-only.
  const bool readOnly = ::access(Folder.Path().c_str(), W_OK) != 0;  // root writes anyway
  Target->Categories()->Items(0)->SyncToken = "new";
  if (readOnly) {
    // The save raises EFCreateError, and the earlier file keeps its bytes.
    EXPECT_THROW(Storage->Save(wdctCalDav), EFCreateError);
  }
  // Permissions are restored before the next steps and before the folder is removed.
  std::filesystem::permissions(Folder.Path(), std::filesystem::perms::owner_all);
  if (readOnly) {
    EXPECT_EQ(ReadFileBytes(File), saved);
  }

  // A location in a folder that does not exist fails the same way, through the storage, and
  // the destructor drops the error.
  Target->SetLocation(Folder.Path("no/such/folder/store.xml"));
  // The save through the storage raises EFCreateError for a missing parent folder. Resetting the
  // storage runs the same failing save in the destructor, which must not throw, and the listing
  // shows that no folder or file was created.
  EXPECT_THROW(Storage->Save(wdctCalDav), EFCreateError);
  EXPECT_NO_THROW(Storage.reset());
  EXPECT_EQ(Listing(), "store.xml;");
}

}  // namespace
}  // namespace nephora::webdav
