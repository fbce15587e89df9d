#pragma once
// A stand-in for the data set that asks a storage for its folder lists: it answers the
// component type it shows and nothing else.

#include <string>

#include "platform/objects/SysUtils.h"
#include "webdav/tree/CloudWebDavDataSetOwner_p.h"
#include "webdav/tree/CloudWebDavDataSetTree.h"

namespace nephora::webdav {

class FolderListOwner : public TPersistent, public internal::IWebDavDataSetOwner {
 public:
  void QueryItems(const std::string&, const std::string&, TWebDavDataSetItemCollection*,
                  TWDComponentType) override {}
  TWDComponentType QueryComponent() const override { return Component; }
  void Fillitems() override {}
  void Refresh() override {}
  const TFormatSettings& DisplayFormatSettings() const override { return Settings; }

  TWDComponentType Component = wdctCalDav;
  TFormatSettings Settings;
};

}  // namespace nephora::webdav
