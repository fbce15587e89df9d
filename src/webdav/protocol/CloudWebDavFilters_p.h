#pragma once
// The Filter link of the CalDAV and CardDAV clients, shared by both.

#include "platform/system/Threads.h"
#include "webdav/protocol/CloudWebDavClient.h"
#include "webdav/protocol/CloudWebDavConnected.h"

namespace nephora::webdav::internal {

/// Leaves the filter in Field, links Client to Value (also as the base's filter), then
/// refreshes Client unless the application is terminating.
template <class Client, class Filter>
void RelinkFilter(Client& AClient, Filter*& Field, Filter* Value) {
  if (Field != nullptr) Field->DisconnectComponents(&AClient);
  Field = Value;
  AClient.TCustomWebDav::SetFilter(Value);
  if (Value != nullptr) Value->ConnectComponents(&AClient);
  if (!Application->Terminated) AClient.Refresh();
}

/// Target is being freed: when it is Client's filter, clears the link through Client's own
/// setter. Nobody can take a failure of the refresh that follows, so it rebuilds Items from
/// what is loaded instead.
template <class Client, class Filter>
void DropFreedFilter(Client& AClient, Filter* Field, TBaseConnectedComponent* Target) {
  if (Field == nullptr || static_cast<TBaseConnectedComponent*>(Field) != Target) return;
  try {
    AClient.SetFilter(nullptr);
  } catch (...) {
    AClient.Fillitems();
  }
}

}  // namespace nephora::webdav::internal
