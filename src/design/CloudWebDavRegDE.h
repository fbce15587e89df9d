#pragma once
// Design-time editor of the WebDAV storage targets' database field mappings.

#include "design/DesignEditors.h"

namespace nephora::design {

/// A property holding a TWebDavStorageDBFieldMapping: a "..." button that opens the field
/// mapping dialog on it. The designer is told of a change only when OK wrote the mapping.
class TWebDavFieldMappingEditor : public TClassProperty {
 public:
  using TClassProperty::TClassProperty;
  TPropertyAttributes GetAttributes() override;
  void Edit() override;
};

namespace cloudwebdavregde {
/// Registers TWebDavFieldMappingEditor for every property of type TWebDavStorageDBFieldMapping,
/// of any component and any name.
void Register();
}  // namespace cloudwebdavregde

}  // namespace nephora::design
