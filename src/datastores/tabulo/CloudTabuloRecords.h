#pragma once
// Tabulo's columns and records over the record-store model: the column with its display
// settings, the column list, the record with typed access to its values, and the file
// handle of a record's file column.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datastores/CloudCustomDataStore.h"
#include "platform/values/Variants.h"

namespace nephora {
class TStream;
}  // namespace nephora

namespace nephora::tabulo {

class TTabuloTable;
class TTabuloEntity;
class TWexCustomTabulo;

/// How a column with a fixed list of values is edited. On the wire ("fieldtypedfield")
/// the kinds are the codes 0, 1 and 2 in this order after tfNone, which is no code.
enum TTabuloMetaDataTypedField { tfNone, tfRadioButton, tfComboBox, tfCheckBox };

/// The kind a "fieldtypedfield" code stands for; tfNone for any other code.
TTabuloMetaDataTypedField TypedFieldFromCode(std::int64_t Code) noexcept;
/// The code of a kind; -1 for tfNone.
int TypedFieldCode(TTabuloMetaDataTypedField Kind) noexcept;

/// One entry of a column's fixed value list: the stored value and the text shown for it.
struct TTabuloMetaDataTypedItem {
  Variant DataValue;
  Variant DisplayValue;
};

/// One Tabulo column, owned by its TTabuloMetaData.
class TTabuloMetaDataItem : public TDataStoreMetaDataItem {
 public:
  std::string ClassName() const override { return "TTabuloMetaDataItem"; }

  /// The column name as last read from the service: the old name of a metadata update.
  std::string FieldName;
  std::string LabelText;
  std::string DefaultValue;
  int Width = 0;
  /// The position among the columns (Sort orders by it).
  int Order = -1;
  std::string Mask;
  double Minimum = 0;
  double Maximum = 0;
  TDateTime MinimumDate = 0;
  TDateTime MaximumDate = 0;
  bool Visible = true;
  bool Enabled = true;
  bool Required = false;
  std::string Description;
  /// The table the column looks its values up in; -1 for none.
  std::int64_t LookupTable = -1;
  /// The column of that table whose text is shown.
  std::string LookupField;
  /// The column of that table whose value is stored.
  std::string LookupKeyField;
  TTabuloMetaDataTypedField TypedField = tfNone;

  /// The fixed value list ("fieldtypedvalues"); the column owns it.
  std::vector<TTabuloMetaDataTypedItem>& TypedValues() noexcept { return FTypedValues; }
  const std::vector<TTabuloMetaDataTypedItem>& TypedValues() const noexcept { return FTypedValues; }

  /// From a TDataStoreMetaDataItem its seven values; from a TTabuloMetaDataItem also the
  /// display and lookup settings and TypedField (not FieldName, TypedValues or what was read
  /// from the service). Other sources: nothing.
  void Assign(const TPersistent* Source) override;
  /// Fills the column from one element of the service's column list; raises EConvertError
  /// when "fieldlookuptable" holds a text that is no integer.
  void FromJSON(const TJSONObject* jo) override;

 private:
  friend class TWexCustomTabulo;  // compares the read type and size in a metadata update
  TFieldType FReadDataType = ftUnknown;
  int FReadSize = 0;
  std::vector<TTabuloMetaDataTypedItem> FTypedValues;
};

/// The columns of a Tabulo table.
class TTabuloMetaData : public TCollectionOf<TTabuloMetaDataItem, TDataStoreMetaData> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTabuloMetaData"; }

  using TCollectionOf::Add;
  /// A new column with these three values (nothing read from the service yet).
  TTabuloMetaDataItem* Add(const std::string& PropertyName, TFieldType DataType, int Size);
  TTabuloMetaDataItem* GetMetaDataItemByName(const std::string& AName) const;
  /// -1, 0 or 1 as Item1's Order is below, equal to or above Item2's.
  virtual int Compare(const TTabuloMetaDataItem* Item1, const TTabuloMetaDataItem* Item2) const;
  /// Orders the columns by Compare; columns of equal Order end up in no particular order.
  void Sort();
};

/// The file of a record's file column: the entity owns it and points it at a column.
class TTabuloBlob : public TPersistent {
 public:
  explicit TTabuloBlob(TTabuloEntity* AEntity = nullptr) : Entity(AEntity) {}
  std::string ClassName() const override { return "TTabuloBlob"; }

  /// The table of the record; nullptr for a record of the store's own collection.
  TTabuloTable* Table = nullptr;
  TTabuloEntity* Entity;
  /// The column name.
  std::string Field;

  /// Upload the file or stream into this column of this record; false without a table, a
  /// record or a numeric record identifier.
  bool LoadFromFile(const std::string& AFileName);
  bool LoadFromStream(TStream* AStream);
  /// Download this column's file of this record; false as above.
  bool SaveToFile(const std::string& AFileName);
  bool SaveToStream(TStream* AStream);

 private:
  TWexCustomTabulo* Store() const noexcept;
};

/// One Tabulo record. Its values line up with the columns of its store's MetaData.
class TTabuloEntity : public TDataStoreEntity {
 public:
  TTabuloEntity();
  ~TTabuloEntity() override;
  std::string ClassName() const override { return "TTabuloEntity"; }

  /// ID as a 64-bit decimal integer; raises EConvertError for a text that is no number.
  std::int64_t IntID() const;
  /// The file handle of this record, reused by every file operation.
  TTabuloBlob* Blob() const noexcept { return FBlob.get(); }

  /// Reads "_ID" and one value line per column of the store's MetaData; nothing for an
  /// entity without a store.
  void FromJSON(const TJSONObject* jo) override;
  /// The value of column AName converted by the column's type (integer, Boolean, double,
  /// date-time, text, 64-bit integer); Null for an unknown column, a missing line, another
  /// type or a text that does not convert.
  Variant GetValue(const std::string& AName) const;
  /// Stores the text of Value (empty for Null) in the line of column AName, padding Values
  /// with empty lines up to it, and marks that line as changed. Nothing for an unknown
  /// column.
  void SetValue(const std::string& AName, const Variant& Value);

  /// Sends the values as a new record of the store's current table and takes the identifier
  /// the service gave it.
  bool Insert();
  /// Sends the changed (marked) values, then forgets the changes. Raises as the store's
  /// update, with the changes kept.
  bool Update();
  /// Deletes the record at the service; on success it leaves its collection and is freed
  /// (do not touch it after a true result).
  bool Delete();
  /// Blob pointed at column AName of this record in the store's active table; nullptr when
  /// the store has no such column.
  TTabuloBlob* GetBlob(const std::string& AName);

 private:
  TWexCustomTabulo* Store() const noexcept;
  std::unique_ptr<TTabuloBlob> FBlob;
};

/// Records of Tabulo: the store's own, or those of one of its tables (Table).
class TTabuloEntities : public TCollectionOf<TTabuloEntity, TDataStoreEntities> {
 public:
  explicit TTabuloEntities(TPersistent* AOwner = nullptr, TCustomDataStore* ADataStore = nullptr,
                           TTabuloTable* ATable = nullptr)
      : TCollectionOf(AOwner, ADataStore), FTable(ATable) {}
  std::string ClassName() const override { return "TTabuloEntities"; }

  /// The table whose records the collection holds; nullptr for the store's own.
  TTabuloTable* Table() const noexcept { return FTable; }

 private:
  TTabuloTable* FTable;
};

}  // namespace nephora::tabulo
