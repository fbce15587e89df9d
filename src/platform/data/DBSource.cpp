/*
 * Keeps data sources, the data sets they point at and the data links hung on them in step, in both
 * directions. A source records its data set and that set records the source, both through
 * SetDataSet, and Notification drops the data set when it goes away. A link adds itself to and
 * removes itself from the source's FDataLinks list. Each side's destructor unhooks the other. A
 * source passes events to its links through NotifyDataLinks. DataEvent turns them into the link's
 * callbacks, and while the link is inactive it drops every event but deUpdateState.
 */
#include <algorithm>

#include "platform/data/DB.h"

namespace nephora {

// The links are copied and the list emptied first, so callbacks run by UpdateState cannot change
// the list being walked. Each link has its source cleared before it updates its state.
TDataSource::~TDataSource() {
  if (FDataSet != nullptr) FDataSet->RemoveDataSource(this);
  FDataSet = nullptr;
  const std::vector<TDataLink*> links = FDataLinks;
  FDataLinks.clear();
  for (TDataLink* link : links) {
    link->FDataSource = nullptr;
    link->UpdateState();
  }
}

// Assigning the same data set again does nothing and raises no event. After any real change, every
// link gets deUpdateState, including a change to nullptr.
void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  if (FDataSet != nullptr) {
    FDataSet->RemoveDataSource(this);
    RemoveFreeNotification(FDataSet);
  }
  FDataSet = Value;
  if (Value != nullptr) {
    Value->AddDataSource(this);
    FreeNotification(Value);
  }
  NotifyDataLinks(deUpdateState, {});
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent != nullptr && AComponent == FDataSet) {
    // A data set being destroyed has let go of this source already (its destructor runs
    // before the notification); one that only leaves its owner is still whole.
    FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    NotifyDataLinks(deUpdateState, {});
  }
  TComponent::Notification(AComponent, Operation);
}

// Walking a copy lets a callback add or remove links. A link removed by an earlier link's callback
// is skipped by the find. A link added during the walk is not told this time.
void TDataSource::NotifyDataLinks(TDataEvent Event, const TDataEventInfo& Info) {
  const std::vector<TDataLink*> links = FDataLinks;
  for (TDataLink* link : links)
    if (std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end())
      link->DataEvent(Event, Info);
}

// A link with no source has no list to leave.
TDataLink::~TDataLink() {
  if (FDataSource == nullptr) return;
  auto& links = FDataSource->FDataLinks;
  links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

// The early return keeps a link from being added twice to the same source. UpdateState runs after
// every real change, even one to nullptr.
void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  if (FDataSource != nullptr) {
    auto& links = FDataSource->FDataLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  FDataSource = Value;
  if (Value != nullptr) Value->FDataLinks.push_back(this);
  UpdateState();
}

// Each flag is reported only when it changes, active first. A link is editing only while active.
// For example, a data set closed while in dsEdit makes ActiveChanged run and then EditingChanged,
// both flags now false.
void TDataLink::UpdateState() {
  const TDataSet* dataSet = DataSet();
  const bool active = dataSet != nullptr && dataSet->Active();
  if (active != FActive) {
    FActive = active;
    ActiveChanged();
  }
  const bool editing = active && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

// deUpdateState is handled before the active check, so an inactive link can still become active.
// deFieldChange and deRecordChange both reach RecordChanged with Info.Field.
void TDataLink::DataEvent(TDataEvent Event, const TDataEventInfo& Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      RecordChanged(Info.Field);
      break;
    case deDataSetChange:
      DataSetChanged();
      break;
    case deDataSetScroll:
      DataSetScrolled(Info.Distance);
      break;
    case deLayoutChange:
      LayoutChanged();
      break;
    case deUpdateRecord:
      UpdateData();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deUpdateState:
      break;
  }
}

}  // namespace nephora
