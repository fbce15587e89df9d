// The CardDAV client's reply readers: the address book home set (principal and home
// requests), an address book's listing (sync-collection or PROPFIND) and its multiget reply
// with the contacts it carries. Any text is read or refused with the library's own
// exception, and every contact read can be opened.

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "formats/CloudvCard.h"
#include "platform/objects/Exceptions.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/carddav/CloudCardDavItems.h"

namespace {

using namespace nephora;
using fuzz::Refused;
using namespace nephora::webdav;

}  // namespace

NEPHORA_FUZZ_TARGET(carddav_replies, "fuzz/seeds/dav", "carddav-replies") {
  const std::string reply(Data);
  auto dav = MakeComponent<TWexCardDav>();
  Refused([&] { dav->DispatchAddressBookHomeSet(reply); });
  Refused([&] { dav->DispatchCardHomeRequest(reply); });
  TCardDavCard* card = dav->Cards()->Add();
  card->Referer = "/dav/alice/contacts/";
  card->Name = "Contacts";
  card->SetAddressBook(true);
  Refused([&] { dav->DispatchReport(reply, card->Items()); });
  Refused([&] { dav->DispatchPropfind(reply, card->Items()); });
  Refused([&] { dav->DispatchReportData(reply, card->Items()); });
  for (int i = 0; i < card->Items()->Count(); ++i)
    Refused([&] { (void)card->Items()->Items(i)->vCard(); });
}
