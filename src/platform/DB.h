#pragma once
// Data sets of the class-library stand-in: an in-memory table of records with named fields,
// a cursor on the current record and the browse/edit/insert states, and the data source
// component through which other components reach a data set.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Exceptions.h"

namespace nephora {

/// Raised by data sets and fields.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

enum TFieldType {
  ftUnknown,
  ftString,
  ftInteger,
  ftLargeint,
  ftBoolean,
  ftFloat,
  ftDateTime,
  ftMemo,
  ftWideString
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDataSet;

/// The definition of one field: name, type and size (the size is informative; values are
/// not cut to it).
class TFieldDef : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TFieldDef"; }

  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
};

/// The field definitions of a data set, from which its fields are made when it opens.
class TFieldDefs : public TCollectionOf<TFieldDef> {
 public:
  using TCollectionOf<TFieldDef>::TCollectionOf;
  std::string ClassName() const override { return "TFieldDefs"; }

  using TCollectionOf<TFieldDef>::Add;
  void Add(const std::string& Name, TFieldType DataType, int Size = 0);
};

/// One field of an open data set: reads and writes its value in the current record. Owned
/// by the data set's TFields.
class TField : public TObject {
 public:
  TField(TDataSet* ADataSet, const TFieldDef& Def, int Index);

  std::string ClassName() const override { return "TField"; }

  TDataSet* DataSet() const noexcept { return FDataSet; }
  const std::string& FieldName() const noexcept { return FFieldName; }
  TFieldType DataType() const noexcept { return FDataType; }
  int Size() const noexcept { return FSize; }
  /// Position among the data set's fields.
  int Index() const noexcept { return FIndex; }

  /// The value as text; empty for a null value or when there is no current record.
  std::string AsString() const;
  /// Raises EDatabaseError "Dataset not in edit or insert mode" outside those states.
  void SetAsString(const std::string& Value);
  bool IsNull() const;
  /// Sets the value to null (same state rule as SetAsString).
  void Clear();

 private:
  TDataSet* FDataSet;
  std::string FFieldName;
  TFieldType FDataType;
  int FSize;
  int FIndex;
};

/// The fields of an open data set, in definition order.
class TFields : public TObject {
 public:
  std::string ClassName() const override { return "TFields"; }

  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  /// Raises EListError for an index out of range.
  TField* Fields(int Index) const;
  /// The field of that name (ASCII case ignored); nullptr when none.
  TField* FindField(const std::string& FieldName) const;
  /// As FindField; raises EDatabaseError "Field '<name>' not found" when none.
  TField* FieldByName(const std::string& FieldName) const;

 private:
  friend class TDataSet;
  std::vector<std::unique_ptr<TField>> FItems;
};

/// A table held in memory. Define its fields in FieldDefs, then Open it; the records stay
/// when it is closed. Edit (on an empty data set: Append), set fields, Post; Cancel drops
/// the pending change. All on the caller's thread.
class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  std::string ClassName() const override { return "TDataSet"; }

  TFieldDefs* FieldDefs() noexcept { return &FFieldDefs; }
  TFields* Fields() noexcept { return &FFields; }

  bool Active() const noexcept { return FState != dsInactive; }
  /// Opening makes the fields from FieldDefs and moves to the first record; closing drops
  /// a pending change and the fields.
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const noexcept { return FState; }

  /// Fields().FindField / FieldByName.
  TField* FindField(const std::string& FieldName) const { return FFields.FindField(FieldName); }
  TField* FieldByName(const std::string& FieldName) const { return FFields.FieldByName(FieldName); }

  int RecordCount() const noexcept { return static_cast<int>(FRecords.size()); }
  /// 1-based number of the current record; 0 when there is none.
  int RecNo() const noexcept { return FCurrent < 0 ? 0 : FCurrent + 1; }
  /// True when Next went past the last record, or there is none.
  bool Eof() const noexcept { return FEof; }
  /// Cursor moves; a pending change is posted first. Raise the closed-dataset error when
  /// closed.
  void First();
  void Next();

  /// Starts changing the current record; on an empty data set starts a new one (Append).
  /// Raises EDatabaseError "Cannot perform this operation on a closed dataset" when closed.
  void Edit();
  /// Starts a new record at the end (a pending change is posted first).
  void Append();
  /// Stores the pending change. Raises EDatabaseError "Dataset not in edit or insert mode"
  /// outside those states.
  void Post();
  /// Drops the pending change.
  void Cancel();

 private:
  friend class TField;
  using TRecord = std::vector<std::optional<std::string>>;  // nullopt: a null value

  void CheckActive() const;
  void CheckBrowse();
  const TRecord* ActiveRecord() const;

  TFieldDefs FFieldDefs;
  TFields FFields;
  std::vector<TRecord> FRecords;
  TRecord FBuffer;  // the record being edited or inserted
  TDataSetState FState = dsInactive;
  int FCurrent = -1;
  bool FEof = true;
};

/// Links components to a data set. The data set is not owned; the reference is cleared
/// when the data set is destroyed.
class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

  std::string ClassName() const override { return "TDataSource"; }

  TDataSet* DataSet() const noexcept { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  /// The data set's state; dsInactive without one.
  TDataSetState State() const noexcept { return FDataSet ? FDataSet->State() : dsInactive; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TDataSet* FDataSet = nullptr;
};

}  // namespace nephora
