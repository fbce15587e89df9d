#pragma once
// The WebDAV, CalDAV and CardDAV client, one header per class family.

#include "webdav/CloudWebDavHttp.h"
