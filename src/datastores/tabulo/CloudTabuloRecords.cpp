/*
 * Turns the service's JSON column descriptions and records into the record-store model and
 * converts stored text back to typed values. TTabuloMetaDataItem::FromJSON reads one column with
 * its display and lookup settings, and TTabuloMetaData orders columns by Order.
 * TTabuloEntity::FromJSON writes one text line per column in the store's MetaData order. GetValue
 * and SetValue find a column by name and use its Index into those lines, so values line up only
 * while that order is unchanged. SetValue puts a TMetaDataObject marker on each line it changes.
 */
#include "datastores/tabulo/CloudTabuloRecords.h"

#include <algorithm>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudJSON.h"
#include "core/convert/CloudDates.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"

namespace nephora::tabulo {

// Codes 0, 1 and 2 give the three kinds; -1 or any other code gives tfNone, so TypedFieldCode's -1
// maps back to tfNone.
TTabuloMetaDataTypedField TypedFieldFromCode(std::int64_t Code) noexcept {
  switch (Code) {
    case 0:
      return tfRadioButton;
    case 1:
      return tfComboBox;
    case 2:
      return tfCheckBox;
    default:
      return tfNone;
  }
}

int TypedFieldCode(TTabuloMetaDataTypedField Kind) noexcept {
  switch (Kind) {
    case tfRadioButton:
      return 0;
    case tfComboBox:
      return 1;
    case tfCheckBox:
      return 2;
    case tfNone:
      break;
  }
  return -1;
}

namespace {

// The type of a column from the service's "data_type" word; 24 for an unknown word.
TFieldType TabuloTypeOfWord(const std::string& Word) {
  // Exact, case-sensitive match against nine words: "bigint" gives ftLargeint, while "BIGINT" or
  // any other word falls through to ftWideString.
  struct Entry {
    const char* word;
    TFieldType type;
  } static const table[] = {
      {"bigint", ftLargeint},     {"int", ftInteger}, {"float", ftFloat},
      {"nvarchar", ftWideString}, {"bit", ftBoolean}, {"datetime", ftDateTime},
      {"date", ftDate},           {"time", ftTime},   {"varbinary", ftBlob},
  };
  for (const Entry& e : table)
    if (Word == e.word) return e.type;
  return ftWideString;
}

// A display flag: the default when the member is absent (or null), else true exactly for the
// JSON literal true.
bool TabuloFlag(const TJSONObject* jo, const char* Name, bool Default) {
  // Empty text is taken as absent; a member with text is true only when GetJSONTrue holds, so a
  // missing "fieldvisible" leaves Visible true.
  if (GetJSONText(jo, Name).empty()) return Default;
  return GetJSONTrue(jo, Name);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTabuloMetaDataItem

void TTabuloMetaDataItem::Assign(const TPersistent* Source) {
  if (Source == this) return;
  TDataStoreMetaDataItem::Assign(Source);
  const auto* src = dynamic_cast<const TTabuloMetaDataItem*>(Source);
  // A plain TDataStoreMetaDataItem source stops after the base class's values.
  if (src == nullptr) return;
  LabelText = src->LabelText;
  DefaultValue = src->DefaultValue;
  Width = src->Width;
  Order = src->Order;
  Mask = src->Mask;
  Minimum = src->Minimum;
  Maximum = src->Maximum;
  MinimumDate = src->MinimumDate;
  MaximumDate = src->MaximumDate;
  Visible = src->Visible;
  Description = src->Description;
  Enabled = src->Enabled;
  Required = src->Required;
  LookupTable = src->LookupTable;
  LookupField = src->LookupField;
  LookupKeyField = src->LookupKeyField;
  TypedField = src->TypedField;
}

void TTabuloMetaDataItem::FromJSON(const TJSONObject* jo) {
  PropertyName = GetJSONText(jo, "column_name");
  // FieldName keeps the name as read, so a later change of PropertyName can be matched against it.
  FieldName = PropertyName;
  // A missing or non-numeric length gives -1; FReadSize and FReadDataType keep what was read for
  // comparison in a metadata update.
  Size = StrToIntDef(GetJSONText(jo, "character_maximum_length"), -1);
  FReadSize = Size;
  // The "_ID" column is the record identifier, so it is not marked as data.
  Data = PropertyName != "_ID";
  DataType = TabuloTypeOfWord(GetJSONText(jo, "data_type"));
  FReadDataType = DataType;

  LabelText = GetJSONText(jo, "fieldlabel");
  DefaultValue = GetJSONText(jo, "fielddefaultvalue");
  Mask = GetJSONText(jo, "fieldmask");
  Description = GetJSONText(jo, "fielddescription");
  LookupField = GetJSONText(jo, "fieldlookupfield");
  LookupKeyField = GetJSONText(jo, "fieldlookupkeyfield");

  Width = TCloudBase::GetJSONInt(jo, "fieldwidth");
  Order = TCloudBase::GetJSONInt(jo, "fieldorder");
  Minimum = TCloudBase::GetJSONDouble(jo, "fieldmin");
  Maximum = TCloudBase::GetJSONDouble(jo, "fieldmax");

  // Dates, like LookupTable below, are only overwritten when present; an absent member leaves the
  // previous value.
  if (const std::string d = GetJSONText(jo, "fieldmindate"); !d.empty())
    MinimumDate = IsoToDateTime(d);
  if (const std::string d = GetJSONText(jo, "fieldmaxdate"); !d.empty())
    MaximumDate = IsoToDateTime(d);

  Visible = TabuloFlag(jo, "fieldvisible", true);
  Enabled = TabuloFlag(jo, "fieldenabled", true);
  Required = TabuloFlag(jo, "fieldrequired", false);

  if (const std::string t = GetJSONText(jo, "fieldlookuptable"); !t.empty())
    LookupTable = StrToInt64(t);

  TypedField = tfNone;
  // A non-numeric code becomes -1 and so tfNone.
  if (const std::string code = GetJSONText(jo, "fieldtypedfield"); !code.empty())
    TypedField = TypedFieldFromCode(StrToInt64Def(code, -1));

  // The value list is replaced, not merged, on every read.
  FTypedValues.clear();
  if (const TJSONArray* values = GetJSONArrayMember(jo, "fieldtypedvalues")) {
    for (int i = 0; i < values->Count(); ++i) {
      const auto* entry = dynamic_cast<const TJSONObject*>(values->Items(i));
      FTypedValues.push_back(
          {Variant(GetJSONText(entry, "datavalue")), Variant(GetJSONText(entry, "displayvalue"))});
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TTabuloMetaData

TTabuloMetaDataItem* TTabuloMetaData::Add(const std::string& PropertyName, TFieldType DataType,
                                          int Size) {
  TTabuloMetaDataItem* item = Add();
  item->PropertyName = PropertyName;
  item->DataType = DataType;
  item->Size = Size;
  return item;
}

TTabuloMetaDataItem* TTabuloMetaData::GetMetaDataItemByName(const std::string& AName) const {
  return static_cast<TTabuloMetaDataItem*>(TDataStoreMetaData::GetMetaDataItemByName(AName));
}

int TTabuloMetaData::Compare(const TTabuloMetaDataItem* Item1,
                             const TTabuloMetaDataItem* Item2) const {
  if (Item1->Order < Item2->Order) return -1;
  return Item1->Order > Item2->Order ? 1 : 0;
}

void TTabuloMetaData::Sort() {
  if (Count() == 0) return;
  // Sorts a copy of the pointers, then sets each index inside one update; for example, Orders 2,
  // -1 and 0 end as -1, 0 and 2. std::sort is not stable.
  std::vector<TTabuloMetaDataItem*> items(begin(), end());
  std::sort(items.begin(), items.end(),
            [this](const TTabuloMetaDataItem* a, const TTabuloMetaDataItem* b) {
              return Compare(a, b) < 0;
            });
  BeginUpdate();
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    items[static_cast<std::size_t>(i)]->SetIndex(i);
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TTabuloEntity

TTabuloEntity::TTabuloEntity() : FBlob(std::make_unique<TTabuloBlob>(this)) {}

TTabuloEntity::~TTabuloEntity() = default;

std::int64_t TTabuloEntity::IntID() const {
  return StrToInt64(ID);
}

void TTabuloEntity::FromJSON(const TJSONObject* jo) {
  TCustomDataStore* store = DataStore();
  // Without a store the entity is left as it was, ID included.
  if (store == nullptr) return;
  ID = GetJSONText(jo, "_ID");
  TStringList& values = *Values();
  values.BeginUpdate();
  // Markers are freed with the old lines, so changes made through SetValue are dropped by a new
  // read.
  FreeMarkers();
  values.Clear();
  for (const TDataStoreMetaDataItem* column : *store->MetaData()) {
    const std::string& name = column->PropertyName;
    switch (column->DataType) {
      case ftBoolean:
        values.Add(GetJSONTrue(jo, name) ? "true" : "false");
        break;
      case ftBlob:
        // A file column stores the "url" text of its nested object.
        values.Add(GetJSONText(GetJSONObjectMember(jo, name), "url"));
        break;
      case ftString:
      case ftInteger:
      case ftFloat:
      case ftWideString:
      case ftLargeint:
        values.Add(GetJSONText(jo, name));
        break;
      case ftDate:
      case ftTime:
      case ftDateTime: {
        // A missing date stays a missing value rather than becoming the year 1.
        const std::string text = GetJSONText(jo, name);
        if (text.empty()) {
          values.Add(std::string());
          break;
        }
        const TDateTime moment = IsoToDateTime(text);
        // Dates are written in the local format; GetValue reads them back through VarToDateTime.
        values.Add(column->DataType == ftDate   ? DateToStr(moment)
                   : column->DataType == ftTime ? TimeToStr(moment)
                                                : DateTimeToStr(moment));
        break;
      }
      default:
        values.Add(std::string());
        break;
    }
  }
  values.EndUpdate();
}

Variant TTabuloEntity::GetValue(const std::string& AName) const {
  const TCustomDataStore* store = DataStore();
  if (store == nullptr) return Variant::Null();
  const TDataStoreMetaDataItem* column = store->MetaData()->GetMetaDataItemByName(AName);
  // A record read before a column was added has no line for it and gives Null.
  if (column == nullptr || column->Index() >= Values()->Count()) return Variant::Null();
  std::string text = Values()->Strings(column->Index());
  switch (column->DataType) {
    case ftInteger: {
      std::int32_t v = 0;
      return TryStrToInt(text, v) ? Variant(v) : Variant::Null();
    }
    case ftLargeint: {
      std::int64_t v = 0;
      return TryStrToInt64(text, v) ? Variant(v) : Variant::Null();
    }
    case ftBoolean: {
      bool v = false;
      return TryStrToBool(text, v) ? Variant(v) : Variant::Null();
    }
    case ftFloat: {
      // The service writes numbers with "."; a local text is read as it stands.
      if (const std::size_t dot = text.find('.'); dot != std::string::npos)
        text[dot] = FormatSettings().DecimalSeparator;
      double v = 0;
      return TryStrToFloat(text, v, FormatSettings()) ? Variant(v) : Variant::Null();
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
      try {
        return Variant::FromDateTime(VarToDateTime(Variant(text)));
      } catch (const EConvertError&) {
        return Variant::Null();
      }
    case ftWideString:
      return Variant(text);
    default:
      return Variant::Null();
  }
}

void TTabuloEntity::SetValue(const std::string& AName, const Variant& Value) {
  const TCustomDataStore* store = DataStore();
  if (store == nullptr) return;
  const TDataStoreMetaDataItem* column = store->MetaData()->GetMetaDataItemByName(AName);
  if (column == nullptr) return;
  const int index = column->Index();
  TStringList& values = *Values();
  while (values.Count() <= index) values.Add(std::string());
  // The old marker is freed before the new one is set, so each line holds one marker at most.
  FreeMarker(index);
  values.SetStrings(index, VarToStr(Value));
  values.SetObjects(index, new TMetaDataObject(index));
}

}  // namespace nephora::tabulo
