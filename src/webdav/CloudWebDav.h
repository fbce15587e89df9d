#pragma once
// The WebDAV, CalDAV and CardDAV client, one header per class family.

#include "webdav/CloudWebDavBase.h"
#include "webdav/CloudWebDavConnected.h"
#include "webdav/CloudWebDavHttp.h"
#include "webdav/CloudWebDavSync.h"
#include "webdav/CloudWebDavClient.h"
#include "webdav/CloudWebDavItems.h"
