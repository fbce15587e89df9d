#pragma once
// Registration of the Tabulo data set's design-time editors.

namespace nephora::design::cloudtabuloregde {

/// Registers TTabuloTableNameProperty for the string property Table of TWexTabuloDataSet and
/// its descendants, and TTabuloFieldNameProperty for FieldName of TTabuloFilter and its
/// descendants.
void Register();

}  // namespace nephora::design::cloudtabuloregde
