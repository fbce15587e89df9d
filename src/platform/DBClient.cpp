/*
 * Builds a closed client data set's table and opens it, or clears an open data set's records and
 * signals a data-set change.
 */
#include "platform/DBClient.h"

namespace nephora {

void TCustomClientDataSet::CreateDataSet() {
  CheckInactive();
  CreateTable();
  Open();
}

void TCustomClientDataSet::EmptyDataSet() {
  CheckBrowseMode();
  ClearRecords();
  DataEvent(deDataSetChange, {});
}

}  // namespace nephora
