#include "webdav/CloudWebDavReg.h"

#include "platform/objects/Registration.h"
#include "platform/objects/Rtti.h"
#include "webdav/CloudCalDav.h"
#include "webdav/CloudCalDavFilter.h"
#include "webdav/CloudCardDav.h"
#include "webdav/CloudCardDavFilter.h"
#include "webdav/CloudWebDavClient.h"
#include "webdav/CloudWebDavCollectionFieldDataSet.h"
#include "webdav/CloudWebDavConnected.h"
#include "webdav/CloudWebDavDataSet.h"
#include "webdav/CloudWebDavStorage.h"

namespace nephora::webdav {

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
