/*
 * Places the WebDAV, CalDAV and CardDAV clients, their filters, the storage, sync and data-set
 * components on one component palette page.
 */
#include "webdav/CloudWebDavReg.h"

#include "platform/objects/Registration.h"
#include "platform/objects/Rtti.h"
#include "webdav/caldav/CloudCalDav.h"
#include "webdav/caldav/CloudCalDavFilter.h"
#include "webdav/carddav/CloudCardDav.h"
#include "webdav/carddav/CloudCardDavFilter.h"
#include "webdav/dataset/CloudWebDavCollectionFieldDataSet.h"
#include "webdav/dataset/CloudWebDavDataSet.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavConnected.h"
#include "webdav/storage/CloudWebDavStorage.h"

namespace nephora::webdav {

// Adds all twelve classes to the page named by kPalettePage in a single call, in the order listed.
void Register() {
  RegisterComponents(kPalettePage, {
                                       ClassOf<TWexWebDav>(),
                                       ClassOf<TWexCalDav>(),
                                       ClassOf<TWexCardDav>(),
                                       ClassOf<TiCloudContacts>(),
                                       ClassOf<TiCloudCalendar>(),
                                       ClassOf<TWexCardDavFilter>(),
                                       ClassOf<TWexCalDavFilter>(),
                                       ClassOf<TWexWebDavFilter>(),
                                       ClassOf<TWexWebDavStorage>(),
                                       ClassOf<TWexWebDavSync>(),
                                       ClassOf<TWexWebDavDataSet>(),
                                       ClassOf<TWexWebDavCollectionFieldDataSet>(),
                                   });
}

}  // namespace nephora::webdav
