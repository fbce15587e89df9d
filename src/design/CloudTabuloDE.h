#pragma once
// Design-time editors of the Tabulo data set: the drop-downs of its Table property and of
// its filter items' FieldName, filled live from the service.

#include "design/DesignEditors.h"

namespace nephora::design {

/// The Table property of a TWexTabuloDataSet: the names of the account's tables, read from
/// the service (signed in as the data set's connection, when it has one) as the drop-down
/// opens. Keeps no state.
class TTabuloTableNameProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  void GetValues(const TGetStrProc& Proc) override;
};

/// The FieldName property of a TTabuloFilter: the field names of its data set's table, read
/// from the service; nothing (and no request) while the data set has no Table. Keeps no
/// state.
class TTabuloFieldNameProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  void GetValues(const TGetStrProc& Proc) override;
};

}  // namespace nephora::design
