/*
 * Gives every property holding a TWebDavStorageDBFieldMapping a "..." button. Edit hands the
 * mapping dialog the designer, the mapping and the item and category data sources, then reloads
 * its items and shows it modally.
 */
#include "design/CloudWebDavRegDE.h"

#include "design/CloudStorageFieldMappingEdit.h"
#include "platform/data/DB.h"
#include "webdav/storage/CloudWebDavDBMapping.h"

namespace nephora::design {

TPropertyAttributes TWebDavFieldMappingEditor::GetAttributes() {
  return {paDialog};
}

void TWebDavFieldMappingEditor::Edit() {
  // Only the first selected component's mapping is edited; an unset value or one of another class
  // makes Edit do nothing.
  auto* mapping = dynamic_cast<webdav::TWebDavStorageDBFieldMapping*>(
      GetObjectProp(GetComponent(0), GetPropInfo()));
  if (mapping == nullptr) return;
  auto dialog = MakeComponent<TSFieldMappingEdit>();
  dialog->Designer = Designer();
  dialog->Mapping = mapping;
  dialog->ItemDS = mapping->ItemMapping()->GetDataSource();
  dialog->CategoryDS = mapping->CategoryMapping()->GetDataSource();
  dialog->ReloadItems(false);
  // The dialog closes with mrOk only once OK has written the mapping.
  if (dialog->ShowModal() == mrOk) Modified();
}

namespace cloudwebdavregde {

void Register() {
  // A nullptr component class and an empty name make this entry match any component and any
  // property name whose type is the mapping class or derives from it.
  RegisterPropertyEditor<TWebDavFieldMappingEditor>(
      TypeInfoOfT<webdav::TWebDavStorageDBFieldMapping>(), nullptr, "",
      "TWebDavFieldMappingEditor");
}

}  // namespace cloudwebdavregde

}  // namespace nephora::design
