#pragma once
// The published properties and events of the client data set, for the palette data sets
// that publish them after their own, in the same order.

#include "platform/DB.h"
#include "platform/Rtti.h"

namespace nephora {

/// Adds Active, Filter, Filtered, ReadOnly and the data-set events to Builder's class, after
/// the properties it has; answers the class.
template <class T>
const TClass* PublishClientDataSetProperties(TClassBuilder<T> Builder) {
  return Builder.Property("Active", &TDataSet::Active, &TDataSet::SetActive)
      .Default(false)
      .Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter)
      .Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered)
      .Default(false)
      .Property("ReadOnly", &TDataSet::ReadOnly)
      .Default(false)
      .Property("BeforeOpen", &TDataSet::BeforeOpen)
      .Property("AfterOpen", &TDataSet::AfterOpen)
      .Property("BeforeClose", &TDataSet::BeforeClose)
      .Property("AfterClose", &TDataSet::AfterClose)
      .Property("BeforeInsert", &TDataSet::BeforeInsert)
      .Property("AfterInsert", &TDataSet::AfterInsert)
      .Property("BeforeEdit", &TDataSet::BeforeEdit)
      .Property("AfterEdit", &TDataSet::AfterEdit)
      .Property("BeforePost", &TDataSet::BeforePost)
      .Property("AfterPost", &TDataSet::AfterPost)
      .Property("BeforeCancel", &TDataSet::BeforeCancel)
      .Property("AfterCancel", &TDataSet::AfterCancel)
      .Property("BeforeDelete", &TDataSet::BeforeDelete)
      .Property("AfterDelete", &TDataSet::AfterDelete)
      .Property("BeforeScroll", &TDataSet::BeforeScroll)
      .Property("AfterScroll", &TDataSet::AfterScroll)
      .Property("BeforeRefresh", &TDataSet::BeforeRefresh)
      .Property("AfterRefresh", &TDataSet::AfterRefresh)
      .Property("OnDeleteError", &TDataSet::OnDeleteError)
      .Property("OnEditError", &TDataSet::OnEditError)
      .Property("OnNewRecord", &TDataSet::OnNewRecord)
      .Property("OnPostError", &TDataSet::OnPostError);
}

}  // namespace nephora
