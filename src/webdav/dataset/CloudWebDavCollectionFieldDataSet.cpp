/*
 * Presents one XML memo column of a WebDAV master record as an editable table, and writes edited
 * rows back into that column. Refresh reads the master's current column text through ReadRows into
 * appended rows. InternalPost and InternalDelete mark the rows changed, and SaveToParent turns
 * them back into XML through WriteRows once the master is editing and has sent "##MODIFIED"
 * through Notify. While FLoading is set, data events are held back and posts are not taken as
 * edits. One field list serves all four kinds, and ApplyVisibility shows only the fields whose
 * Kinds mask holds the current kind.
 */
#include "webdav/dataset/CloudWebDavCollectionFieldDataSet.h"

#include <array>

#include "platform/markup/Xml.h"
#include "platform/objects/SysUtils.h"
#include "webdav/dataset/CloudWebDavDataSet.h"

namespace nephora::webdav {
namespace {

// Each kind gets its own bit from its enum value: wdcfPhone 1, wdcfAddress 2, wdcfEmailAddress 4,
// wdcfTimeZone 8. A field's Kinds mask can therefore name several kinds.
constexpr unsigned CollectionKindBit(TWDDataSetCollectionField Kind) {
  return 1u << static_cast<unsigned>(Kind);
}
constexpr unsigned kInPhones = CollectionKindBit(wdcfPhone);
constexpr unsigned kInAddresses = CollectionKindBit(wdcfAddress);
constexpr unsigned kInEmails = CollectionKindBit(wdcfEmailAddress);
constexpr unsigned kInTimeZone = CollectionKindBit(wdcfTimeZone);

// One field of the shared list: the name, type and size go to FieldDefs, and the mask decides for
// which kinds the field is visible.
struct TItemField {
  const char* Name;
  TFieldType Type;
  int Size;
  unsigned Kinds;  // the kinds that show the field
};

// One field list for every kind, in table order. The phone's iPhone and main types and the
// address's PO box come last: without them, editing rows here would erase those values from
// the contact at the master's next post. The time-zone fields take the master column's own
// form: integer offsets, dates as the compact date text.
constexpr std::array<TItemField, 34> kItemFields{{
    {"phonenumber", ftWideString, 255, kInPhones},
    {"istext", ftBoolean, 0, kInPhones},
    {"isvoice", ftBoolean, 0, kInPhones},
    {"isfax", ftBoolean, 0, kInPhones},
    {"iscell", ftBoolean, 0, kInPhones},
    {"isvideo", ftBoolean, 0, kInPhones},
    {"ispager", ftBoolean, 0, kInPhones},
    {"istextphone", ftBoolean, 0, kInPhones},
    {"emailaddress", ftWideString, 255, kInEmails},
    {"emailtype", ftWideString, 25, kInEmails},
    {"street", ftWideString, 255, kInAddresses},
    {"country", ftWideString, 64, kInAddresses},
    {"number", ftWideString, 64, kInAddresses},
    {"postcode", ftWideString, 64, kInAddresses},
    {"city", ftWideString, 64, kInAddresses},
    {"region", ftWideString, 64, kInAddresses},
    {"addresstype", ftString, 25, kInAddresses},
    {"mailinglabel", ftWideMemo, 0, kInAddresses},
    {"timezone", ftString, 25, kInTimeZone},
    {"id", ftString, 25, kInTimeZone},
    {"dloffsetfrom", ftInteger, 0, kInTimeZone},
    {"dldtstart", ftString, 25, kInTimeZone},
    {"dloffsetto", ftInteger, 0, kInTimeZone},
    {"dlname", ftString, 64, kInTimeZone},
    {"dlurl", ftString, 255, kInTimeZone},
    {"soffsetfrom", ftInteger, 0, kInTimeZone},
    {"sdtstart", ftString, 25, kInTimeZone},
    {"soffsetto", ftInteger, 0, kInTimeZone},
    {"sname", ftString, 64, kInTimeZone},
    {"fieldtype", ftWideString, 25, kInPhones},
    {"preferred", ftBoolean, 0, kInPhones | kInAddresses | kInEmails},
    {"isiPhone", ftBoolean, 0, kInPhones},
    {"isMain", ftBoolean, 0, kInPhones},
    {"pobox", ftWideString, 64, kInAddresses},
}};

// Indexed by the kind's enum value, so the rows must follow the enum's order.
struct TKindNames {
  const char* Column;
  const char* Collection;
  const char* Item;
};

// By kind: the master column, the collection element and the item element. The time zone's
// item stands directly under the root, as the master column holds it.
constexpr TKindNames kKindNames[] = {
    {"VCard_Phone", "phones", "phone"},
    {"VCard_Address", "addresses", "address"},
    {"VCard_Email", "emails", "email"},
    {"VCalendar_TimeZone", "", "timezone"},
};

constexpr const char* kCollectionRoot = "webdavcollection";
constexpr const char* kModifiedNotice = "##MODIFIED";

bool IsEditingRecord(const TDataSet& DataSet) {
  return DataSet.State() == dsEdit || DataSet.State() == dsInsert;
}

}  // namespace

class TCustomWebDavCollectionFieldDataSet::TMasterWatch final : public TComponent {
 public:
  TMasterWatch(TComponent* AOwner, TCustomWebDavCollectionFieldDataSet& DataSet)
      : TComponent(AOwner), FDataSet(DataSet) {}

 protected:
  // Clears the master pointer as soon as the master is removed, so later calls see no master
  // rather than a freed one.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && AComponent != nullptr && AComponent == FDataSet.FWebDavDataSet)
      FDataSet.FWebDavDataSet = nullptr;
    TComponent::Notification(AComponent, Operation);
  }

 private:
  TCustomWebDavCollectionFieldDataSet& FDataSet;
};

TCustomWebDavCollectionFieldDataSet::TCustomWebDavCollectionFieldDataSet(TComponent* AOwner)
    : TCustomClientDataSet(AOwner), FMasterWatch(MakeComponent<TMasterWatch>(*this)) {
  TCustomWebDavCollectionFieldDataSet::ResetFields();
  CreateDataSet();
}

TCustomWebDavCollectionFieldDataSet::~TCustomWebDavCollectionFieldDataSet() {
  if (FWebDavDataSet != nullptr) FWebDavDataSet->DisconnectComponents(this);
  FWebDavDataSet = nullptr;
}

void TCustomWebDavCollectionFieldDataSet::BeforeDestruction() {
  // The last write-back: an error cannot be reported from here, and the rows go anyway.
  try {
    SaveToParent();
  } catch (...) {
  }
  TCustomClientDataSet::BeforeDestruction();
}

void TCustomWebDavCollectionFieldDataSet::ResetFields() {
  FieldDefs()->Clear();
  for (const TItemField& f : kItemFields) FieldDefs()->Add(f.Name, f.Type, f.Size);
}

std::string TCustomWebDavCollectionFieldDataSet::GetFieldName() const {
  return kKindNames[FCollectionField].Column;
}

std::string TCustomWebDavCollectionFieldDataSet::CollectionNodeName() const {
  return kKindNames[FCollectionField].Collection;
}

std::string TCustomWebDavCollectionFieldDataSet::ItemNodeName() const {
  return kKindNames[FCollectionField].Item;
}

void TCustomWebDavCollectionFieldDataSet::SetWebDavDataSet(TCustomWebDavDataSet* Value) {
  if (Value == FWebDavDataSet) return;
  if (FWebDavDataSet != nullptr) {
    FWebDavDataSet->DisconnectComponents(this);
    FMasterWatch->RemoveFreeNotification(FWebDavDataSet);
  }
  FWebDavDataSet = Value;
  if (FWebDavDataSet != nullptr) {
    FWebDavDataSet->ConnectComponents(this);
    FMasterWatch->FreeNotification(FWebDavDataSet);
  }
  // Rebuilds the rows from the new master's column, or empties them when Value is nullptr.
  Refresh();
}

void TCustomWebDavCollectionFieldDataSet::SetCollectionField(TWDDataSetCollectionField Value) {
  FCollectionField = Value;
  Refresh();
}

void TCustomWebDavCollectionFieldDataSet::SetActive(bool Value) {
  TCustomClientDataSet::SetActive(Value);
  if (ComponentState().Contains(csReading)) Refresh();
}

void TCustomWebDavCollectionFieldDataSet::ApplyVisibility() {
  if (!Active()) return;
  const unsigned kind = CollectionKindBit(FCollectionField);
  // Example: for wdcfEmailAddress the bit is 4, so emailaddress, emailtype and preferred are
  // shown, and every phone, address and time-zone field is hidden.
  for (const TItemField& f : kItemFields)
    if (TField* field = FindField(f.Name)) field->SetVisible((f.Kinds & kind) != 0);
}

void TCustomWebDavCollectionFieldDataSet::Refresh() {
  ApplyVisibility();
  if (Active() && !ComponentState().Contains(csReading)) {
    // Closing and recreating the table drops every row, including rows posted but not yet written
    // back.
    Close();
    CreateTable();
    Open();
    ApplyVisibility();
    // While loading, appended rows are not marked as changes, and controls get no data events
    // until finish ends it and moves to the first row.
    SetLoading(true);
    const auto finish = [this] {
      SetLoading(false);
      First();
    };
    try {
      // Rows are read only from the master's current record; a closed or empty master, or an empty
      // column, leaves the table empty.
      if (FWebDavDataSet != nullptr && FWebDavDataSet->Active() &&
          FWebDavDataSet->RecordCount() > 0) {
        const std::string text = FWebDavDataSet->FieldByName(GetFieldName())->AsString();
        if (!text.empty()) {
          FXml = text;
          ReadRows(text);
        }
      }
    } catch (...) {
      finish();
      throw;
    }
    finish();
  }
  // Cleared even when the table is closed, so a later SaveToParent writes nothing until rows are
  // posted or deleted again.
  FChanged = false;
}

void TCustomWebDavCollectionFieldDataSet::ReadRows(const std::string& Text) {
  TXmlDocument doc;
  doc.LoadFromXML(Text);
  const std::string collection = CollectionNodeName();
  const std::string itemName = ItemNodeName();
  // Each item element becomes one appended row. Child elements are matched to fields by local
  // name, and unknown ones are skipped. Booleans go through StrToBool, and every other field,
  // integers included, takes the element's text.
  const auto readItem = [this](const TXmlNode& Item) {
    Append();
    try {
      for (const TXmlNode& value : Item.ChildNodes()) {
        if (value.NodeType() != ntElement) continue;
        TField* field = FindField(value.LocalName());
        if (field == nullptr) continue;
        if (field->DataType() == ftBoolean)
          field->SetAsBoolean(StrToBool(value.Text()));
        else
          field->SetAsString(value.Text());
      }
    } catch (...) {
      Post();  // the row keeps the values set before the failure
      throw;
    }
    Post();
  };
  const auto readItems = [&](const TXmlNode& Parent) {
    for (const TXmlNode& item : Parent.ChildNodes())
      if (item.NodeType() == ntElement && item.LocalName() == itemName) readItem(item);
  };
  const TXmlNode root = doc.DocumentElement();
  if (collection.empty()) return readItems(root);
  // The root's own name is not checked; only its children named as the collection are searched.
  // Example: root > phones > phone > phonenumber "123" gives one row with that number.
  for (const TXmlNode& list : root.ChildNodes())
    if (list.NodeType() == ntElement && list.LocalName() == collection) readItems(list);
}

std::string TCustomWebDavCollectionFieldDataSet::WriteRows() {
  TXmlDocument doc;
  TXmlNode root = doc.AddChild(kCollectionRoot);
  const std::string collection = CollectionNodeName();
  const std::string itemName = ItemNodeName();
  // Without a collection element, one item under the root takes the values of every row.
  TXmlNode list = collection.empty() ? root : root.AddChild(collection);
  TXmlNode single;
  if (collection.empty()) single = root.AddChild(itemName);
  for (First(); !Eof(); Next()) {
    TXmlNode item = collection.empty() ? single : list.AddChild(itemName);
    for (int i = 0; i < FieldCount(); ++i) {
      const TField* field = Fields()->Fields(i);
      // Only fields of the current kind are written, and an empty value writes no element.
      if (!field->Visible()) continue;
      const std::string text = field->AsString();
      if (!text.empty()) item.AddChild(field->FieldName()).SetText(text);
    }
  }
  return doc.XML();
}

void TCustomWebDavCollectionFieldDataSet::SaveToParent() {
  // Writing back needs posted or deleted rows, an open table, no fill or write-back already
  // running, and a master in edit or insert, since only then can its column be set.
  if (!FChanged || FLoading || !Active() || FWebDavDataSet == nullptr ||
      !IsEditingRecord(*FWebDavDataSet))
    return;
  // Loading keeps the cursor walk in WriteRows silent and stops the post below from calling the
  // master's Edit again.
  SetLoading(true);
  try {
    // A row still being edited is posted first, so it is part of the written text.
    CheckBrowseMode();
    const TBookmark current = GetBookmark();
    const std::string text = WriteRows();
    // Controls heard nothing of the walk: put the cursor back where they saw it.
    if (current && BookmarkValid(current)) GotoBookmark(current);
    // Unchanged text is not assigned, so the master's column is left untouched.
    if (text != FXml) FWebDavDataSet->FieldByName(GetFieldName())->SetAsString(text);
  } catch (...) {
    SetLoading(false);
    throw;
  }
  SetLoading(false);
  // Cleared only after success; after an error the rows stay marked, and the next write-back tries
  // again.
  FChanged = false;
}

void TCustomWebDavCollectionFieldDataSet::Notify(const std::string& AFieldname) {
  if (AFieldname == kModifiedNotice)
    SaveToParent();
  else if (AFieldname.empty() || AFieldname == GetFieldName())
    Refresh();
}

void TCustomWebDavCollectionFieldDataSet::InternalPost() {
  TCustomClientDataSet::InternalPost();
  if (FLoading) return;
  FChanged = true;
  // The master's next post or move writes the rows back, which it does only while editing.
  if (FWebDavDataSet != nullptr && FWebDavDataSet->Active() && !IsEditingRecord(*FWebDavDataSet))
    FWebDavDataSet->Edit();
}

void TCustomWebDavCollectionFieldDataSet::InternalDelete() {
  // Marked before the inherited delete runs. Unlike a post, a delete puts no master into edit, so
  // it is written back only while the master is editing anyway.
  FChanged = true;
  TCustomClientDataSet::InternalDelete();
}

void TCustomWebDavCollectionFieldDataSet::SetLoading(bool Value) {
  FLoading = Value;
  if (!Value) TCustomClientDataSet::Loaded();
}

void TCustomWebDavCollectionFieldDataSet::DataEvent(TDataEvent Event, const TDataEventInfo& Info) {
  // Events raised while loading are dropped, not held for later.
  if (!FLoading) TCustomClientDataSet::DataEvent(Event, Info);
}

}  // namespace nephora::webdav
