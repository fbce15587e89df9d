// The README's snippet on keeping calendars and address books in step with a file, compiled
// as the README shows it and run against Radicale.

#include <gtest/gtest.h>

#include <string>

#include "platform/system/Files.h"
#include "support/DavPeerSuite.h"
#include "support/TempFolder.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace readme_sync_snippet {
#include "readme_sync_snippet.inc"
}  // namespace readme_sync_snippet

namespace nephora::webdav {
namespace readme_sync_test {

TEST(ReadmeSync, TheSnippetIsTheReadmesAndKeepsAFileInStepWithRadicale) {
  const std::string snippet =
      ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/../webdav/readme_sync_snippet.inc");
  ASSERT_FALSE(snippet.empty());
  EXPECT_NE(ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/../../README.md")
                .find("```cpp\n" + snippet + "```"),
            std::string::npos)
      << "README.md no longer shows tests/webdav/readme_sync_snippet.inc";

  test::TDavPeer* peer = &test::SharedDavPeer("Radicale");
  test::TOwnCollections own(*peer);
  const std::string calendar = peer->CalendarHome() + test::CurrentTestTag() + "/";
  const std::string book = peer->AddressBookHome() + test::CurrentTestTag() + "-cards/";
  ASSERT_EQ(201, own.MakeCalendar(calendar, "Work"));
  ASSERT_EQ(201,
            peer->Put(calendar + "e1.ics",
                      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                      "UID:e1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Standup\r\n"
                      "DTSTART:20260302T090000Z\r\nDTEND:20260302T100000Z\r\nEND:VEVENT\r\n"
                      "END:VCALENDAR\r\n",
                      "text/calendar; charset=utf-8"));
  ASSERT_EQ(201, own.MakeAddressBook(book, "Friends"));
  ASSERT_EQ(201, peer->Put(book + "c1.vcf",
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c1\r\nFN:Ada Lovelace\r\n"
                           "N:Lovelace;Ada;;;\r\nEND:VCARD\r\n",
                           "text/vcard; charset=utf-8"));

  test::TempFolder folder{"readme-sync"};
  const std::string file = folder.Path("pim.xml");
  readme_sync_snippet::KeepInStep(peer->BaseURL() + "/", peer->User(), peer->Password(), file);
  const std::string stored = ReadFileBytes(file);
  EXPECT_NE(stored.find("SUMMARY:Standup"), std::string::npos) << peer->ServerLog();
  EXPECT_NE(stored.find("FN:Ada Lovelace"), std::string::npos) << peer->ServerLog();
  EXPECT_NE(stored.find("<sync-token>http"), std::string::npos);

  // Run again on the same file: it is read back and stays in step.
  readme_sync_snippet::KeepInStep(peer->BaseURL() + "/", peer->User(), peer->Password(), file);
  EXPECT_NE(ReadFileBytes(file).find("SUMMARY:Standup"), std::string::npos);
}

}  // namespace readme_sync_test
}  // namespace nephora::webdav
