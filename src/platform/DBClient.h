#pragma once
// The client data set of the data-set stand-in: an in-memory data set whose table is made
// from its field definitions with CreateDataSet.

#include <string>

#include "platform/DB.h"

namespace nephora {

/// An in-memory data set: define FieldDefs, CreateDataSet, then edit and navigate it as
/// any TDataSet. Descendants override the data set's virtual steps.
class TCustomClientDataSet : public TDataSet {
 public:
  using TDataSet::TDataSet;

  std::string ClassName() const override { return "TCustomClientDataSet"; }

  /// Makes the empty table from FieldDefs and opens the data set. Raises "Cannot perform
  /// this operation on an open dataset" when open and "No fields defined. Cannot create
  /// dataset" without definitions.
  void CreateDataSet();
  /// Removes every record (a pending change is posted or dropped first) without delete
  /// events; raises the closed error when closed.
  void EmptyDataSet();
};

/// The client data set that applications place; it publishes Active, Filter, Filtered,
/// ReadOnly and the data-set events.
class TClientDataSet : public TCustomClientDataSet {
 public:
  using TCustomClientDataSet::TCustomClientDataSet;

  std::string ClassName() const override { return "TClientDataSet"; }
};

}  // namespace nephora
