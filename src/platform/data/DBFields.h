#pragma once
// Field types, field values, field definitions and fields of the data-set stand-in. The data
// set itself is in platform/data/DB.h, which includes this header.

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/objects/Classes.h"
#include "platform/objects/Exceptions.h"
#include "platform/values/DateUtils.h"

namespace nephora {

class TComponent;
class TDataSet;
class TStream;

/// Raised by data sets and fields.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

/// Raises EDatabaseError with Message, prefixed with "<Name>: " when Component has a name.
[[noreturn]] void DatabaseError(const std::string& Message, const TComponent* Component = nullptr);

/// Field types, with the platform's ordinals (stored metadata and editors use the numbers).
enum TFieldType {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord = 4,
  ftBoolean = 5,
  ftFloat = 6,
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftBlob = 15,
  ftMemo = 16,
  ftWideString = 24,
  ftLargeint = 25,
  ftWideMemo = 39
};

enum TFieldAttribute { faHiddenCol, faReadonly, faRequired };
using TFieldAttributes = TSet<TFieldAttribute>;

/// A data field stores its value in the record; a calculated one is computed by the data
/// set's OnCalcFields for the current record and never stored.
enum TFieldKind { fkData, fkCalculated };

enum TFieldValueKind { fvNull, fvString, fvInteger, fvFloat, fvBoolean, fvDateTime };

/// A value held by a field, or given to Locate: null, text (also the bytes of a blob), a
/// 64-bit integer, a float, a Boolean or a date-time.
class TFieldValue {
 public:
  TFieldValue() noexcept = default;
  TFieldValue(std::nullptr_t) noexcept {}
  TFieldValue(std::string Value) : FValue(std::move(Value)) {}
  TFieldValue(const char* Value) : FValue(std::string(Value)) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) TFieldValue(T Value)
      : FValue(static_cast<std::int64_t>(Value)) {}
  TFieldValue(bool Value) : FValue(Value) {}
  template <std::floating_point T>
  TFieldValue(T Value) : FValue(static_cast<double>(Value)) {}
  static TFieldValue FromDateTime(TDateTime Value);

  TFieldValueKind Kind() const noexcept { return static_cast<TFieldValueKind>(FValue.index()); }
  bool IsNull() const noexcept { return Kind() == fvNull; }
  /// The held value of its own kind (the caller checked Kind); Float serves fvDateTime too.
  const std::string& Text() const { return std::get<std::string>(FValue); }
  std::int64_t Integer() const { return std::get<std::int64_t>(FValue); }
  double Float() const;
  bool Boolean() const { return std::get<bool>(FValue); }

  friend bool operator==(const TFieldValue& A, const TFieldValue& B) = default;

 private:
  struct TDateTimeValue {
    double Value;
    friend bool operator==(const TDateTimeValue&, const TDateTimeValue&) = default;
  };
  std::variant<std::monostate, std::string, std::int64_t, double, bool, TDateTimeValue> FValue;
};

/// The definition of one field: name, type, size, attributes and kind. Size is what a table
/// declares (characters of a string, 0 for types without one); the in-memory table keeps
/// longer values whole rather than cutting them.
class TFieldDef : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TFieldDef"; }
  void Assign(const TPersistent* Source) override;

  bool Required() const noexcept { return Attributes.Contains(faRequired); }
  void SetRequired(bool Value);

  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  TFieldAttributes Attributes;
  TFieldKind FieldKind = fkData;
};

/// The field definitions of a data set, from which its fields are made when it opens.
class TFieldDefs : public TCollectionOf<TFieldDef> {
 public:
  using TCollectionOf<TFieldDef>::TCollectionOf;
  std::string ClassName() const override { return "TFieldDefs"; }

  using TCollectionOf<TFieldDef>::Add;
  TFieldDef* Add(const std::string& Name, TFieldType DataType, int Size = 0, bool Required = false);
  /// Position of the definition of that name (ASCII case ignored); -1 when none.
  int IndexOf(const std::string& Name) const;
  /// As IndexOf; raises EDatabaseError "Field '<name>' not found" when none.
  TFieldDef* Find(const std::string& Name) const;
  /// Asks the data set to (re)build its definitions (its field-definition initialisation).
  void Update();

 protected:
  // The collection's change hook keeps its name beside the public Update above.
  using TCollectionOf<TFieldDef>::Update;
};

/// One field of an open data set: reads and writes its value in the active record (the
/// record being edited or inserted, else the current one). Owned by the data set's TFields
/// and freed when the data set closes.
///
/// Conversions follow the field's type. Text is read and written with the data set's
/// FormatSettings: floats with its decimal separator, dates and times with its short date
/// and long time formats; Booleans read "True"/"False". A value that the type cannot hold
/// (text that is no number, an integer out of the type's range, a fraction for an integer
/// field) raises an error and stores nothing; an empty text stores null in every type but
/// the text types. Writing needs the edit or insert state and a field that is not ReadOnly.
class TField : public TObject {
 public:
  TField(TDataSet* ADataSet, const TFieldDef& Def, int Index);

  /// The platform's field class name for the type ("TWideStringField", "TIntegerField", ...).
  std::string ClassName() const override;

  TDataSet* DataSet() const noexcept { return FDataSet; }
  const std::string& FieldName() const noexcept { return FFieldName; }
  TFieldType DataType() const noexcept { return FDataType; }
  int Size() const noexcept { return FSize; }
  /// Position among the data set's fields.
  int Index() const noexcept { return FIndex; }
  TFieldKind FieldKind() const noexcept { return FFieldKind; }
  bool IsBlob() const noexcept;

  bool ReadOnly = false;
  /// A required field must hold a value when the record is posted.
  bool Required = false;
  bool Visible() const noexcept { return FVisible; }
  /// Tells the data set's controls that the layout changed.
  void SetVisible(bool Value);

  bool IsNull() const;
  /// The stored value (null when there is no active record).
  TFieldValue Value() const;
  /// The value the record held before the pending change: while the record is edited, its
  /// stored value; null in a record being inserted; otherwise Value.
  TFieldValue OldValue() const;
  void SetValue(const TFieldValue& Value);
  void Clear() { SetValue(nullptr); }

  /// The value as text; empty for null.
  std::string AsString() const;
  void SetAsString(const std::string& Value);
  std::int32_t AsInteger() const;
  void SetAsInteger(std::int32_t Value) { SetValue(Value); }
  std::int64_t AsLargeInt() const;
  void SetAsLargeInt(std::int64_t Value) { SetValue(Value); }
  double AsFloat() const;
  void SetAsFloat(double Value) { SetValue(Value); }
  bool AsBoolean() const;
  void SetAsBoolean(bool Value) { SetValue(Value); }
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime Value) { SetValue(TFieldValue::FromDateTime(Value)); }

  /// Value converted to what this field stores; raises the field's conversion error when
  /// the type cannot hold it. Used by the setters, Locate and filters.
  TFieldValue Convert(const TFieldValue& Value) const;

 private:
  [[noreturn]] void AccessError(const char* TypeName) const;

  TDataSet* FDataSet;
  std::string FFieldName;
  TFieldType FDataType;
  int FSize;
  int FIndex;
  TFieldKind FFieldKind;
  bool FVisible = true;
};

/// A field that holds bytes or text of any length: blob, memo and wide memo.
class TBlobField : public TField {
 public:
  using TField::TField;

  /// Replaces the value with the whole content of Stream, read from its start.
  void LoadFromStream(TStream& Stream);
  /// Writes the value's bytes at Stream's position (nothing for null).
  void SaveToStream(TStream& Stream) const;
};

/// The fields of an open data set, in definition order.
class TFields : public TObject {
 public:
  explicit TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}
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
  TDataSet* FDataSet;
  std::vector<std::unique_ptr<TField>> FItems;
};

}  // namespace nephora
