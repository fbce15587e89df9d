/*
 * Implements field values, field definitions and the fields of a data set, with the conversions
 * between the kinds a value can take. A TField reads its value from the data set's active record,
 * or from the data set's computation for calculated fields. Every write goes through Convert,
 * which uses NativeKind to map the given value to the kind the field's type stores, and raises
 * before anything is stored when the type cannot hold it. The As... readers convert the other way,
 * using the data set's FormatSettings for text. Lookups of definitions and fields by name ignore
 * ASCII letter case and raise through DatabaseError when nothing is found.
 */
#include "platform/data/DBFields.h"

#include <cmath>
#include <limits>

#include "platform/data/DB.h"
#include "platform/data/DB_p.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/values/DateTimeText_p.h"

namespace nephora {

namespace {

// What the date and time texts of a field of type Type hold.
internal::TDateTimeKind DateTimeKindOf(TFieldType Type) {
  // Only ftDate and ftTime narrow the text; every other type, including types that hold no dates,
  // reads and writes both date and time.
  switch (Type) {
    case ftDate:
      return internal::TDateTimeKind::Date;
    case ftTime:
      return internal::TDateTimeKind::Time;
    default:
      return internal::TDateTimeKind::DateTime;
  }
}

std::string NotFound(const std::string& Name) {
  return "Field '" + Name + "' not found";
}

// The range of values an integer field of that type holds.
void IntegerRange(TFieldType Type, std::int64_t& Min, std::int64_t& Max) {
  // ftWord is unsigned, 0 to 65535. ftLargeint and every type not listed get the full int64 range,
  // so the range check in Convert never rejects them. For example, 40000 fails ftSmallint (max
  // 32767) but passes ftWord.
  switch (Type) {
    case ftSmallint:
      Min = std::numeric_limits<std::int16_t>::min();
      Max = std::numeric_limits<std::int16_t>::max();
      break;
    case ftWord:
      Min = 0;
      Max = std::numeric_limits<std::uint16_t>::max();
      break;
    case ftInteger:
      Min = std::numeric_limits<std::int32_t>::min();
      Max = std::numeric_limits<std::int32_t>::max();
      break;
    default:
      Min = std::numeric_limits<std::int64_t>::min();
      Max = std::numeric_limits<std::int64_t>::max();
      break;
  }
}

// The float as an integer when it is a whole number within the 64-bit range.
bool WholeNumber(double Value, std::int64_t& Result) {
  // Rejects NaN, infinities and fractions (2.5 truncates to 2, which differs). The bounds are
  // -2^63 inclusive and 2^63 exclusive, both exactly representable as doubles, so the cast below
  // cannot overflow.
  if (!std::isfinite(Value) || std::trunc(Value) != Value || Value < -9223372036854775808.0 ||
      Value >= 9223372036854775808.0)
    return false;
  Result = static_cast<std::int64_t>(Value);
  return true;
}

}  // namespace

void DatabaseError(const std::string& Message, const TComponent* Component) {
  // A component with no name, or no component at all, gives the bare message.
  if (Component != nullptr && !Component->Name().empty())
    throw EDatabaseError(Component->Name() + ": " + Message);
  throw EDatabaseError(Message);
}

TFieldValue TFieldValue::FromDateTime(TDateTime Value) {
  TFieldValue v;
  // Stored as the separate date-time alternative, so Kind reports fvDateTime rather than fvFloat
  // even though both hold a double.
  v.FValue = TDateTimeValue{Value};
  return v;
}

double TFieldValue::Float() const {
  // A date-time reads as its day number; any kind other than double or date-time makes std::get
  // throw std::bad_variant_access.
  if (const auto* dt = std::get_if<TDateTimeValue>(&FValue)) return dt->Value;
  return std::get<double>(FValue);
}

namespace internal {

TFieldValueKind NativeKind(TFieldType Type) noexcept {
  // Every type not listed (text, wide text, blob, memo, wide memo and ftUnknown) stores text;
  // blobs keep their bytes in the string.
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
      return fvInteger;
    case ftBoolean:
      return fvBoolean;
    case ftFloat:
      return fvFloat;
    case ftDate:
    case ftTime:
    case ftDateTime:
      return fvDateTime;
    default:
      return fvString;
  }
}

}  // namespace internal

void TFieldDef::Assign(const TPersistent* Source) {
  // Only another TFieldDef is copied member by member; any other source goes to the collection
  // item's own Assign.
  if (const auto* def = dynamic_cast<const TFieldDef*>(Source)) {
    Name = def->Name;
    DataType = def->DataType;
    Size = def->Size;
    Attributes = def->Attributes;
    FieldKind = def->FieldKind;
    return;
  }
  TCollectionItem::Assign(Source);
}

void TFieldDef::SetRequired(bool Value) {
  if (Value)
    Attributes.Include(faRequired);
  else
    Attributes.Exclude(faRequired);
}

TFieldDef* TFieldDefs::Add(const std::string& Name, TFieldType DataType, int Size, bool Required) {
  // The parameterless Add appends a default definition to the collection first; its members are
  // then filled in on the returned item.
  TFieldDef* def = Add();
  def->Name = Name;
  def->DataType = DataType;
  def->Size = Size;
  def->SetRequired(Required);
  return def;
}

int TFieldDefs::IndexOf(const std::string& Name) const {
  // Linear scan; when names repeat, the first one wins.
  for (int i = 0; i < Count(); ++i)
    if (SameText(Items(i)->Name, Name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(const std::string& Name) const {
  const int i = IndexOf(Name);
  // DatabaseError never returns, so Items is reached only with a valid index. The message gets a
  // name prefix only when the owner is a named component.
  if (i < 0) DatabaseError(NotFound(Name), dynamic_cast<const TComponent*>(Owner()));
  return Items(i);
}

void TFieldDefs::Update() {
  // Does nothing when the collection is not owned by a data set.
  if (auto* dataSet = dynamic_cast<TDataSet*>(Owner())) dataSet->InitFieldDefs();
}

// ReadOnly and Required start from the definition's attributes, and faHiddenCol makes the field
// start invisible. The values are copied, so later changes to the definition do not reach the
// field.
TField::TField(TDataSet* ADataSet, const TFieldDef& Def, int Index)
    : ReadOnly(Def.Attributes.Contains(faReadonly)),
      Required(Def.Required()),
      FDataSet(ADataSet),
      FFieldName(Def.Name),
      FDataType(Def.DataType),
      FSize(Def.Size),
      FIndex(Index),
      FFieldKind(Def.FieldKind),
      FVisible(!Def.Attributes.Contains(faHiddenCol)) {}

std::string TField::ClassName() const {
  // ftUnknown, and any value not listed, falls back to the base name "TField".
  switch (FDataType) {
    case ftString:
      return "TStringField";
    case ftSmallint:
      return "TSmallintField";
    case ftInteger:
      return "TIntegerField";
    case ftWord:
      return "TWordField";
    case ftBoolean:
      return "TBooleanField";
    case ftFloat:
      return "TFloatField";
    case ftDate:
      return "TDateField";
    case ftTime:
      return "TTimeField";
    case ftDateTime:
      return "TDateTimeField";
    case ftBlob:
      return "TBlobField";
    case ftMemo:
      return "TMemoField";
    case ftWideString:
      return "TWideStringField";
    case ftLargeint:
      return "TLargeintField";
    case ftWideMemo:
      return "TWideMemoField";
    case ftUnknown:
      break;
  }
  return "TField";
}

bool TField::IsBlob() const noexcept {
  return FDataType == ftBlob || FDataType == ftMemo || FDataType == ftWideMemo;
}

void TField::SetVisible(bool Value) {
  // Setting the same value changes nothing and sends no notice; a closed data set is not notified
  // either.
  if (Value == FVisible) return;
  FVisible = Value;
  if (FDataSet->Active()) FDataSet->DataEvent(deLayoutChange, {});
}

TFieldValue TField::Value() const {
  // Calculated fields are never in the record, so their value comes from the data set's
  // computation at this field's position.
  if (FFieldKind == fkCalculated) return FDataSet->CalcFieldValue(FIndex);
  const std::vector<TFieldValue>* record = FDataSet->ActiveRecord();
  // A missing active record, or one shorter than this field's position, reads as null.
  if (record == nullptr || static_cast<std::size_t>(FIndex) >= record->size()) return {};
  return (*record)[static_cast<std::size_t>(FIndex)];
}

TFieldValue TField::OldValue() const {
  // A calculated field has no stored prior value, so its old value is its current one.
  if (FFieldKind == fkCalculated) return Value();
  const std::vector<TFieldValue>* record = FDataSet->OldRecord();
  if (record == nullptr || static_cast<std::size_t>(FIndex) >= record->size()) return {};
  return (*record)[static_cast<std::size_t>(FIndex)];
}

bool TField::IsNull() const {
  return Value().IsNull();
}

void TField::SetValue(const TFieldValue& Value) {
  // Conversion runs first, so a value the type cannot hold raises before SetFieldData sees it, and
  // the record is left unchanged.
  FDataSet->SetFieldData(this, Convert(Value));
}

void TField::AccessError(const char* TypeName) const {
  throw EDatabaseError("Cannot access field '" + FFieldName + "' as type " + TypeName);
}

TFieldValue TField::Convert(const TFieldValue& Value) const {
  const TFormatSettings& fs = FDataSet->FormatSettings;
  const TFieldValueKind from = Value.Kind();
  // Null passes through for every type; it is what Clear stores.
  if (from == fvNull) return Value;
  const auto invalid = [&](const std::string& text, const char* what) {
    throw EDatabaseError("'" + text + "' is not a valid " + what + " value for field '" +
                         FFieldName + "'");
  };
  // Dispatches on the kind the field stores, then on the kind given. The AccessError calls never
  // return, so the inner cases never fall through into the next one.
  switch (internal::NativeKind(FDataType)) {
    case fvString:
      switch (from) {
        case fvInteger:
          // Into a text field every kind becomes its text form. A date-time always gets both date
          // and time here, because the target is text and has no date kind of its own.
          return IntToStr(Value.Integer());
        case fvFloat:
          return FloatToStr(Value.Float(), fs);
        case fvBoolean:
          return BoolToStr(Value.Boolean(), true);
        case fvDateTime:
          return internal::DateTimeFieldText(internal::TDateTimeKind::DateTime, Value.Float(), fs);
        default:
          return Value;
      }
    case fvInteger: {
      std::int64_t n = 0;
      switch (from) {
        case fvString:
          // Empty text clears the field instead of failing: "" stores null, "12" stores 12 and
          // "12a" raises.
          if (Value.Text().empty()) return nullptr;
          if (!TryStrToInt64(Value.Text(), n)) invalid(Value.Text(), "integer");
          break;
        case fvInteger:
          n = Value.Integer();
          break;
        case fvFloat:
          // A float is accepted only when it is whole: 3.0 stores 3, while 3.5 raises.
          if (!WholeNumber(Value.Float(), n)) invalid(FloatToStr(Value.Float(), fs), "integer");
          break;
        case fvBoolean:
          AccessError("Boolean");
        default:
          AccessError("DateTime");
      }
      std::int64_t min, max;
      // The type's range is checked for every source kind. For example, "70000" into ftWord parses
      // but exceeds 65535, so it raises.
      IntegerRange(FDataType, min, max);
      if (n < min || n > max)
        throw EDatabaseError(IntToStr(n) + " is not a valid value for field '" + FFieldName +
                             "'. The allowed range is " + IntToStr(min) + " to " + IntToStr(max));
      return n;
    }
    case fvBoolean:
      switch (from) {
        case fvString: {
          // A Boolean field accepts only text and Booleans; numbers and date-times raise the
          // access error.
          if (Value.Text().empty()) return nullptr;
          bool b = false;
          if (!TryStrToBool(Value.Text(), b)) invalid(Value.Text(), "boolean");
          return b;
        }
        case fvBoolean:
          return Value;
        case fvInteger:
          AccessError("Integer");
        case fvFloat:
          AccessError("Float");
        default:
          AccessError("DateTime");
      }
    case fvFloat:
      switch (from) {
        case fvString: {
          if (Value.Text().empty()) return nullptr;
          double d = 0;
          if (!TryStrToFloat(Value.Text(), d, fs)) invalid(Value.Text(), "floating point");
          return d;
        }
        case fvInteger:
          // An integer is widened to double, so magnitudes above 2^53 may lose their last digits.
          return static_cast<double>(Value.Integer());
        case fvFloat:
          return Value;
        case fvBoolean:
          AccessError("Boolean");
        default:
          AccessError("DateTime");
      }
    default: {
      // NativeKind leaves only the date, time and date-time types for this branch; its conversion
      // errors are EConvertError rather than EDatabaseError.
      const char* what = FDataType == ftDate   ? "date"
                         : FDataType == ftTime ? "time"
                                               : "date and time";
      TDateTime d = 0;
      switch (from) {
        case fvString:
          if (Value.Text().empty()) return nullptr;
          // The text is read in the field's own kind, so a time field expects time text.
          if (!internal::TryReadDateTimeText(Value.Text(), DateTimeKindOf(FDataType), fs, d))
            throw EConvertError("'" + Value.Text() + "' is not a valid " + what);
          break;
        case fvFloat:
        case fvDateTime:
          d = Value.Float();
          // A float is taken as a day number; NaN and infinities are refused.
          if (!std::isfinite(d))
            throw EConvertError("'" + FloatToStr(d) + "' is not a valid " + what);
          break;
        case fvInteger:
          AccessError("Integer");
        default:
          AccessError("Boolean");
      }
      // Whatever kind of value was given, a date field keeps only its date part and a time field
      // only its time part.
      if (FDataType == ftDate) d = DateOf(d);
      if (FDataType == ftTime) d = TimeOf(d);
      return TFieldValue::FromDateTime(d);
    }
  }
}

std::string TField::AsString() const {
  const TFieldValue v = Value();
  switch (v.Kind()) {
    case fvNull:
      return {};
    case fvString:
      return v.Text();
    case fvInteger:
      return IntToStr(v.Integer());
    case fvFloat:
      return FloatToStr(v.Float(), FDataSet->FormatSettings);
    case fvBoolean:
      return BoolToStr(v.Boolean(), true);
    case fvDateTime:
      break;
  }
  // Only date-time values get here; the field's type decides whether the text holds the date, the
  // time or both.
  return internal::DateTimeFieldText(DateTimeKindOf(FDataType), v.Float(), FDataSet->FormatSettings);
}

void TField::SetAsString(const std::string& Value) {
  SetValue(TFieldValue(Value));
}

std::int64_t TField::AsLargeInt() const {
  const TFieldValue v = Value();
  switch (v.Kind()) {
    case fvNull:
      return 0;
    case fvInteger:
      return v.Integer();
    case fvString:
      return StrToInt64(v.Text());
    case fvFloat: {
      std::int64_t n = 0;
      // Unlike Convert, a fractional float is rounded here, not refused: under the default
      // rounding mode 2.5 reads as 2 and 3.7 as 4. Only NaN, infinities and values beyond the
      // 64-bit range raise.
      if (!WholeNumber(std::nearbyint(v.Float()), n))
        throw EConvertError("'" + FloatToStr(v.Float()) + "' is not a valid integer value");
      return n;
    }
    case fvBoolean:
    case fvDateTime:
      break;
  }
  // Booleans and date-times end here; AccessError never returns, so no value is needed after it.
  AccessError("Integer");
}

std::int32_t TField::AsInteger() const {
  // The value is read as 64-bit first and then narrowed, so 3000000000 raises instead of wrapping
  // around.
  const std::int64_t n = AsLargeInt();
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
    throw EConvertError("'" + IntToStr(n) + "' is not a valid integer value");
  return static_cast<std::int32_t>(n);
}

double TField::AsFloat() const {
  const TFieldValue v = Value();
  switch (v.Kind()) {
    case fvNull:
      // Null reads as 0, as in the other numeric readers.
      return 0;
    case fvInteger:
      return static_cast<double>(v.Integer());
    case fvFloat:
    // A date-time reads as its day number.
    case fvDateTime:
      return v.Float();
    case fvString:
      return StrToFloat(v.Text(), FDataSet->FormatSettings);
    case fvBoolean:
      break;
  }
  AccessError("Float");
}

bool TField::AsBoolean() const {
  const TFieldValue v = Value();
  switch (v.Kind()) {
    case fvNull:
      return false;
    case fvBoolean:
      return v.Boolean();
    case fvString:
      // Text goes through StrToBool; integers, floats and date-times are refused below.
      return StrToBool(v.Text());
    default:
      break;
  }
  AccessError("Boolean");
}

TDateTime TField::AsDateTime() const {
  const TFieldValue v = Value();
  switch (v.Kind()) {
    case fvNull:
      return 0;
    case fvDateTime:
      return v.Float();
    case fvString: {
      TDateTime d = 0;
      // Text is always read as full date and time, whatever the field type; integers, floats and
      // Booleans are refused below.
      if (!internal::TryReadDateTimeText(v.Text(), internal::TDateTimeKind::DateTime, FDataSet->FormatSettings, d))
        throw EConvertError("'" + v.Text() + "' is not a valid date and time");
      return d;
    }
    default:
      break;
  }
  AccessError("DateTime");
}

void TBlobField::LoadFromStream(TStream& Stream) {
  // The stream is rewound first, so its whole content is read whatever its position was.
  Stream.SetPosition(0);
  std::string bytes(static_cast<std::size_t>(Stream.Size()), '\0');
  // An empty stream stores empty text, not null; ReadBuffer is skipped because there is nothing to
  // read.
  if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  SetValue(TFieldValue(std::move(bytes)));
}

void TBlobField::SaveToStream(TStream& Stream) const {
  const TFieldValue v = Value();
  // Null and empty values write nothing; the stream's position is not reset before or after
  // writing.
  if (v.Kind() == fvString && !v.Text().empty())
    Stream.WriteBuffer(v.Text().data(), static_cast<std::int64_t>(v.Text().size()));
}

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count()) internal::RaiseListIndexError(Index);
  return FItems[static_cast<std::size_t>(Index)].get();
}

TField* TFields::FindField(const std::string& FieldName) const {
  for (const auto& field : FItems)
    if (SameText(field->FieldName(), FieldName)) return field.get();
  return nullptr;
}

TField* TFields::FieldByName(const std::string& FieldName) const {
  TField* field = FindField(FieldName);
  // The message carries the data set's name as a prefix when it has one.
  if (field == nullptr) DatabaseError(NotFound(FieldName), FDataSet);
  return field;
}

namespace internal {

bool SameFieldValue(const TField& Field, const TFieldValue& Stored, const TFieldValue& Key,
                    bool CaseInsensitive, bool Partial, const std::u32string* FoldedKey) {
  // Fields that do not store text compare the whole variant, so the kinds must match: an integer 1
  // differs from a float 1.0. Callers therefore convert keys with Field.Convert first.
  if (NativeKind(Field.DataType()) != fvString) return Stored == Key;
  static const std::string empty;
  // For text fields null is treated as empty text, so a key '' matches both null and empty values.
  const std::string& a = Stored.IsNull() ? empty : Stored.Text();
  const std::string& b = Key.IsNull() ? empty : Key.Text();
  if (CaseInsensitive)
    return FoldedKey ? FoldedMatch(a, *FoldedKey, Partial) : FoldedMatch(a, FoldCase(b), Partial);
  // Partial means a prefix match compared byte by byte: the key "Jo" matches "John" and "Jo", but
  // not "J".
  if (Partial) return a.size() >= b.size() && std::string_view(a.data(), b.size()) == b;
  return a == b;
}

}  // namespace internal

}  // namespace nephora
