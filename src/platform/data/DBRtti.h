/*
 * Publishes the client data set's properties and events through one chained call on a class
 * builder for any client data set type T. The general data set members are taken from TDataSet and
 * the client ones from TCustomClientDataSet, so T has to derive from TCustomClientDataSet for the
 * member pointers to apply. Each Default call follows the Property it belongs to. The chain runs
 * in the order written, and that order becomes the published order of the class.
 */
#pragma once
// The published properties and events of the client data set, for the palette data sets
// that publish them after their own, in the same order.

#include "platform/data/DBClient.h"
#include "platform/objects/Rtti.h"

namespace nephora {

/// Adds the client data set's properties and events, from Active to AfterGetParams, to
/// Builder's class (a client data set), after the properties it has; answers the class.
template <class T>
const TClass* PublishClientDataSetProperties(TClassBuilder<T> Builder) {
  using D = TCustomClientDataSet;
  // Properties given a setter, such as Filter or IndexName, pass both member pointers. Of the
  // events, only OnFilterRecord has a setter. FilterOptions takes its default as the number 0
  // rather than as a named value. The builder value returned at the end of the chain is turned
  // into the const TClass* this function answers.
  return Builder.Property("Active", &TDataSet::Active, &TDataSet::SetActive)
      .Default(false)
      .Property("Aggregates", &D::Aggregates, &D::SetAggregates)
      .Property("AggregatesActive", &D::AggregatesActive, &D::SetAggregatesActive)
      .Default(false)
      .Property("AutoCalcFields", &TDataSet::AutoCalcFields)
      .Default(true)
      .Property("CommandText", &D::CommandText)
      .Property("Constraints", &D::Constraints, &D::SetConstraints)
      .Property("DisableStringTrim", &D::DisableStringTrim)
      .Default(false)
      .Property("FileName", &D::FileName)
      .Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter)
      .Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered)
      .Default(false)
      .Property("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions)
      .Default(0)
      .Property("IndexDefs", &D::IndexDefs, &D::SetIndexDefs)
      .Property("IndexFieldNames", &D::IndexFieldNames, &D::SetIndexFieldNames)
      .Property("IndexName", &D::IndexName, &D::SetIndexName)
      .Property("FetchOnDemand", &D::FetchOnDemand)
      .Default(true)
      .Property("ObjectView", &D::ObjectView)
      .Default(true)
      .Property("Params", &D::Params, &D::SetParams)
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
      .Property("OnCalcFields", &TDataSet::OnCalcFields)
      .Property("OnDeleteError", &TDataSet::OnDeleteError)
      .Property("OnEditError", &TDataSet::OnEditError)
      .Property("OnFilterRecord", &TDataSet::OnFilterRecord, &TDataSet::SetOnFilterRecord)
      .Property("OnNewRecord", &TDataSet::OnNewRecord)
      .Property("OnPostError", &TDataSet::OnPostError)
      .Property("OnReconcileError", &D::OnReconcileError)
      .Property("BeforeApplyUpdates", &D::BeforeApplyUpdates)
      .Property("AfterApplyUpdates", &D::AfterApplyUpdates)
      .Property("BeforeGetRecords", &D::BeforeGetRecords)
      .Property("AfterGetRecords", &D::AfterGetRecords)
      .Property("BeforeRowRequest", &D::BeforeRowRequest)
      .Property("AfterRowRequest", &D::AfterRowRequest)
      .Property("BeforeExecute", &D::BeforeExecute)
      .Property("AfterExecute", &D::AfterExecute)
      .Property("BeforeGetParams", &D::BeforeGetParams)
      .Property("AfterGetParams", &D::AfterGetParams);
}

}  // namespace nephora
