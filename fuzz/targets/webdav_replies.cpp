// The WebDAV client's reply readers: the generic multistatus reader (one item per response),
// the principal reader and the OPTIONS header readers (WebDAV and CalDAV). Any text is read
// or refused with the library's own exception, and what was read can be walked.

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "platform/objects/Exceptions.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavItems.h"

namespace {

using namespace nephora;
using fuzz::Refused;
using namespace nephora::webdav;

}  // namespace

NEPHORA_FUZZ_TARGET(webdav_replies, "fuzz/seeds/dav", "fuzz/seeds/dav-options") {
  const std::string reply(Data);
  auto dav = MakeComponent<TWexWebDav>();
  Refused([&] {
    dav->DispatchPropfind(reply, dav->Items());
    for (int i = 0; i < dav->Items()->Count(); ++i) {
      const TWebDavItem* item = dav->Items()->Items(i);
      FUZZ_CHECK(dav->Items()->FindByReferer(item->Referer()) != nullptr);
      (void)item->FileName();
      (void)item->ModifiedDate();
    }
  });
  Refused([&] { dav->DispatchPrincipal(reply); });
  TWebDavOptions options;
  options.DispatchOptions(reply);
  TCalDavOptions calendarOptions;
  calendarOptions.DispatchOptions(reply);
}
