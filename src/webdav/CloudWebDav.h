#pragma once
// The WebDAV, CalDAV and CardDAV client, one header per class family.

#include "webdav/CloudWebDavBase.h"
#include "webdav/CloudWebDavConnected.h"
#include "webdav/CloudWebDavHttp.h"
#include "webdav/CloudWebDavSync.h"
#include "webdav/CloudWebDavClient.h"
#include "webdav/CloudWebDavItems.h"
#include "webdav/CloudCalDav.h"
#include "webdav/CloudCalDavCalendars.h"
#include "webdav/CloudCalDavItems.h"
#include "webdav/CloudCardDav.h"
#include "webdav/CloudCardDavItems.h"
#include "webdav/CloudWebDavFilters.h"
#include "webdav/CloudWebDavStorage.h"
#include "webdav/CloudWebDavStorageTarget.h"
#include "webdav/CloudWebDavDataSetTree.h"
#include "webdav/CloudWebDavDataSet.h"
