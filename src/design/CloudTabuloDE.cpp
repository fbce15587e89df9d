#include "design/CloudTabuloDE.h"

#include "datastores/tabulo/CloudTabulo.h"
#include "datastores/tabulo/CloudTabuloConnection.h"
#include "datastores/tabulo/CloudTabuloDataSet.h"
#include "datastores/tabulo/CloudTabuloTables.h"

namespace nephora::design {

namespace {

using tabulo::TWexTabulo;
using tabulo::TWexTabuloDataSet;

// Signs the data set's store in as its connection: the connection's settings and token
// text. Without a connection the data set's own token text, when it holds one, as its own
// sign-in does; else the store keeps what it has.
TWexTabulo* SignedInStore(TWexTabuloDataSet& DataSet) {
  TWexTabulo* store = DataSet.CloudDataStore();
  if (store == nullptr) return nullptr;
  if (tabulo::TWexTabuloConnection* connection = DataSet.Connection()) {
    DataSet.SetApp(connection->App());
    store->SetTokensAsString(connection->TokensAsString);
  } else if (!DataSet.TokensAsString.empty()) {
    store->SetTokensAsString(DataSet.TokensAsString);
  }
  return store;
}

// The data set whose filter Filter is one of; nullptr when it belongs to none.
TWexTabuloDataSet* DataSetOfFilter(TPersistent* Filter) {
  auto* item = dynamic_cast<tabulo::TTabuloFilter*>(Filter);
  if (item == nullptr || item->Collection() == nullptr) return nullptr;
  if (dynamic_cast<tabulo::TTabuloFilters*>(item->Collection()) == nullptr) return nullptr;
  return dynamic_cast<TWexTabuloDataSet*>(item->Collection()->GetOwner());
}

}  // namespace

TPropertyAttributes TTabuloTableNameProperty::GetAttributes() {
  return {paValueList, paSortList};
}

void TTabuloTableNameProperty::GetValues(const TGetStrProc& Proc) {
  auto* dataSet = PropCount() > 0 ? dynamic_cast<TWexTabuloDataSet*>(GetComponent(0)) : nullptr;
  if (dataSet == nullptr) return;
  TWexTabulo* store = SignedInStore(*dataSet);
  if (store == nullptr) return;
  store->GetTables();
  for (int i = 0; i < store->Tables()->Count(); ++i) Proc(store->Tables()->Items(i)->Name);
}

TPropertyAttributes TTabuloFieldNameProperty::GetAttributes() {
  return {paValueList, paSortList};
}

void TTabuloFieldNameProperty::GetValues(const TGetStrProc& Proc) {
  TWexTabuloDataSet* dataSet = PropCount() > 0 ? DataSetOfFilter(GetComponent(0)) : nullptr;
  if (dataSet == nullptr || dataSet->CloudDataStore() == nullptr || dataSet->Table().empty())
    return;
  TWexTabulo* store = SignedInStore(*dataSet);
  tabulo::TTabuloTable* table = store->TableByName(dataSet->Table());
  if (table == nullptr) return;
  table->GetMetaData();
  for (int i = 0; i < table->MetaData()->Count(); ++i)
    Proc(table->MetaData()->Items(i)->PropertyName);
}

}  // namespace nephora::design
