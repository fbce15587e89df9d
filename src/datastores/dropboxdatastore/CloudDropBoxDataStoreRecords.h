#pragma once
// The Dropbox Datastore record model: field values that know their kind, fields, rows
// (records of a table) and datastores, and the collections that own them. A datastore reaches
// the client that made it (Owner) for its snapshot and its changes.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TJSONObject;
class TStringList;
}  // namespace nephora

namespace nephora::dropboxdatastore {

class TWexCustomDropBoxDataStore;

/// How FixString normalises an identifier.
enum TStringType : std::uint8_t { stDataStoreName, stTableName };
/// The kind of a record change, sent as "I", "U" and "D".
enum TOperation : std::uint8_t { opInsert, opUpdate, opDelete };

/// A field's value: empty, or a text, a 32-bit integer, a double or a Boolean, knowing which.
class TDataStoreValue {
 public:
  enum TKind : std::uint8_t { vkEmpty, vkText, vkInteger, vkDouble, vkBoolean };

  TDataStoreValue() = default;
  TDataStoreValue(std::string Value) : FKind(vkText), FText(std::move(Value)) {}
  TDataStoreValue(const char* Value) : TDataStoreValue(std::string(Value)) {}
  TDataStoreValue(std::int32_t Value) : FKind(vkInteger), FInteger(Value) {}
  TDataStoreValue(double Value) : FKind(vkDouble), FDouble(Value) {}
  TDataStoreValue(bool Value) : FKind(vkBoolean), FBoolean(Value) {}

  TKind Kind() const noexcept { return FKind; }
  bool IsEmpty() const noexcept { return FKind == vkEmpty; }
  /// The value as text: the text itself, an integer in decimal, a double in the process's
  /// number format (FormatSettings), a Boolean as "true" or "false"; empty when empty.
  std::string ToString() const;
  /// The value of its own kind; 0, 0.0 or false for another kind.
  std::int32_t AsInteger() const noexcept { return FKind == vkInteger ? FInteger : 0; }
  double AsDouble() const noexcept { return FKind == vkDouble ? FDouble : 0.0; }
  bool AsBoolean() const noexcept { return FKind == vkBoolean && FBoolean; }

 private:
  TKind FKind = vkEmpty;
  std::string FText;
  std::int32_t FInteger = 0;
  double FDouble = 0;
  bool FBoolean = false;
};

/// One field of a row.
class TDataStoreField : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TDataStoreField"; }

  std::string FieldName;
  TDataStoreValue Value;
  /// Free for the application.
  std::int64_t Tag = 0;
};

/// The fields of a row, in order; GetOwner gives the row.
class TDataStoreFields : public TCollectionOf<TDataStoreField> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TDataStoreFields"; }

  /// Appends a field holding Value with its kind and returns it.
  TDataStoreField* AddPair(const std::string& FieldName, const std::string& Value);
  TDataStoreField* AddPair(const std::string& FieldName, const char* Value);
  TDataStoreField* AddPair(const std::string& FieldName, std::int32_t Value);
  TDataStoreField* AddPair(const std::string& FieldName, double Value);
  TDataStoreField* AddPair(const std::string& FieldName, bool Value);
  /// The value of the first field named exactly FieldName; an empty value when none.
  TDataStoreValue FieldByName(const std::string& FieldName) const;
};

/// One record: its table, its ID and its fields (owned).
class TDataStoreRow : public TPersistent {
 public:
  TDataStoreRow();
  ~TDataStoreRow() override;
  std::string ClassName() const override { return "TDataStoreRow"; }

  /// The record ID.
  std::string ID;
  /// The table ID.
  std::string TableName;
  TDataStoreFields* Fields() const noexcept { return FFields.get(); }

  /// Appends a text field.
  TDataStoreField* AddData(const std::string& Name, const std::string& Value);
  /// Fills the row from a snapshot element: "rowid", "tid" and a field per member of
  /// "data", appended in order (see the module's notes on the value kinds).
  void FromJSON(const TJSONObject* jo);

 private:
  std::unique_ptr<TDataStoreFields> FFields;
};

/// A collection item that owns one row.
class TDataStoreRowItem : public TCollectionItem {
 public:
  TDataStoreRowItem();
  ~TDataStoreRowItem() override;
  std::string ClassName() const override { return "TDataStoreRowItem"; }

  TDataStoreRow* DataStore() const noexcept { return FRow.get(); }
  /// Hands Value to the row's Assign, which refuses it (rows define no copy).
  void SetDataStore(const TDataStoreRow* Value) { FRow->Assign(Value); }

 private:
  std::unique_ptr<TDataStoreRow> FRow;
};

/// The rows of a datastore.
class TDataStoreRows : public TCollectionOf<TDataStoreRowItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TDataStoreRows"; }

  /// A new item's row.
  TDataStoreRow* Add() { return TCollectionOf::Add()->DataStore(); }
  /// The row of the item at Index.
  TDataStoreRow* Items(int Index) const { return TCollectionOf::Items(Index)->DataStore(); }
  /// The first row whose ID equals ID exactly; nullptr when none.
  TDataStoreRow* Find(const std::string& ID) const;
  /// Find of the number's decimal text.
  TDataStoreRow* Find(int ID) const;
};

/// One datastore of the account, as the client last learned it. Lives in one of the client's
/// lists and is freed with it.
class TDataStore : public TPersistent {
 public:
  explicit TDataStore(TWexCustomDropBoxDataStore* AOwner = nullptr);
  ~TDataStore() override;
  std::string ClassName() const override { return "TDataStore"; }

  /// The client; not owned.
  TWexCustomDropBoxDataStore* Owner() const noexcept { return FOwner; }
  /// The datastore's handle.
  const std::string& ID() const noexcept { return FID; }
  std::int32_t Revision() const noexcept { return FRevision; }
  /// The datastore ID.
  const std::string& DataStoreName() const noexcept { return FDataStoreName; }
  TDataStoreRows* Rows() const noexcept { return FRows.get(); }
  const std::string& Title() const noexcept { return FTitle; }
  /// The modification time of the datastore's info, UTC; 0 when unknown.
  TDateTime DateTime() const noexcept { return FDateTime; }

  /// Replaces Rows with the snapshot's records (the ":info" record left out) and answers the
  /// number of rows read. A reply refused, cut short or not a snapshot (no "rows" array), a
  /// row that is no object, or more rows than the client's MaxQueryRows answer -1 with Rows
  /// unchanged and the failure in the client's LastError (its text) and LastErrorText; 0
  /// without a client.
  int GetRecords();
  bool InsertRecord(const TDataStoreRow* Row);
  bool UpdateRecord(const TDataStoreRow* Row);
  bool DeleteRecord(const TDataStoreRow* Row);
  /// Deletes the fields FieldNames names from the record Row names.
  bool DeleteFields(const TDataStoreRow* Row, const TStringList* FieldNames);
  /// Writes the datastore's info record: its title and its modification time (UTC).
  void SetMetaData(const std::string& Title, TDateTime DateTime);
  /// One more than the largest leading number of the rows' IDs; "1" for no rows.
  std::string GetNewID() const;
  /// Fills the store from a datastore description: "handle", "rev", "dsid" and the "info"
  /// object's "title" and "mtime"."T".
  void FromJSON(const TJSONObject* jo);

 private:
  friend class TWexCustomDropBoxDataStore;
  TWexCustomDropBoxDataStore* FOwner;
  std::string FID;
  std::int32_t FRevision = 0;
  std::string FDataStoreName;
  std::unique_ptr<TDataStoreRows> FRows;
  std::string FTitle;
  TDateTime FDateTime = 0;
};

/// A collection item that owns one datastore, made with its list's client as Owner.
class TDataStoreItem : public TCollectionItem {
 public:
  explicit TDataStoreItem(TWexCustomDropBoxDataStore* AOwner = nullptr);
  ~TDataStoreItem() override;
  std::string ClassName() const override { return "TDataStoreItem"; }

  TDataStore* DataStore() const noexcept { return FDataStore.get(); }
  /// Hands Value to the store's Assign, which refuses it (stores define no copy).
  void SetDataStore(const TDataStore* Value) { FDataStore->Assign(Value); }

 private:
  std::unique_ptr<TDataStore> FDataStore;
};

/// A list of datastores of one client.
class TDataStoreList : public TCollectionOf<TDataStoreItem> {
 public:
  explicit TDataStoreList(TWexCustomDropBoxDataStore* AOwner = nullptr);
  std::string ClassName() const override { return "TDataStoreList"; }

  TWexCustomDropBoxDataStore* Owner() const noexcept { return FClient; }
  /// A new item's store.
  TDataStore* Add() { return TCollectionOf::Add()->DataStore(); }
  /// The store of the item at Index.
  TDataStore* Items(int Index) const { return TCollectionOf::Items(Index)->DataStore(); }
  /// The first store whose handle (ID) equals ID exactly; nullptr when none.
  TDataStore* Find(const std::string& ID) const;
  TDataStore* Find(int ID) const;
  /// The position of the first store with that handle; -1 when none.
  int IndexOf(const std::string& ID) const;
  /// The first store whose DataStoreName equals Name exactly; nullptr when none.
  TDataStore* FindByName(const std::string& Name) const;

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;

 private:
  TWexCustomDropBoxDataStore* FClient;
};

}  // namespace nephora::dropboxdatastore
