// Tabulo's columns and records: the column reader over a table of column-list elements
// (tests/data/tabulo/columns.json), record replies under two format records, typed access
// to record values, the change markers, the column sort and copies.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datastores/tabulo/CloudCustomTabulo.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/objects/SysUtils.h"
#include "platform/objects/TypInfo.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/FormatScope.h"

namespace nephora::tabulo {
namespace {

using test::DecimalCommaSettings;
using test::ScopedFormatSettings;

// A store whose factories make Tabulo's collections, standing in for the Tabulo client.
class TTabuloProbeStore : public TCustomDataStore {
 public:
  using TCustomDataStore::TCustomDataStore;
  // The static cast is sound only because CreateDataStoreMetaData below makes a TTabuloMetaData;
  // FactoriesMakeTabuloCollections checks this with a dynamic cast.
  TTabuloMetaData* Columns() const { return static_cast<TTabuloMetaData*>(MetaData()); }
  TTabuloEntities* Records() const { return static_cast<TTabuloEntities*>(Entities()); }

 protected:
  // The store is passed as both constructor arguments, so each entity's DataStore() is this store,
  // which the reader needs to find its columns.
  std::unique_ptr<TDataStoreEntities> CreateDataStoreEntities() override {
    return std::make_unique<TTabuloEntities>(this, this);
  }
  std::unique_ptr<TDataStoreMetaData> CreateDataStoreMetaData() override {
    return std::make_unique<TTabuloMetaData>(this, this);
  }
};

// A fixture that fails to parse is recorded as a failure naming the file, but the test goes on
// with the null value.
std::unique_ptr<TJSONValue> ReadTabuloFixture(const char* Name) {
  auto value = ParseJSONValue(ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/tabulo/" + Name));
  EXPECT_NE(value, nullptr) << Name;
  return value;
}

// Returns the named member of the root object only when it is itself an object; a missing or
// non-object member gives null and a failure naming the key.
const TJSONObject* ObjectMember(const TJSONValue* Root, const char* Name) {
  const auto* object = dynamic_cast<const TJSONObject*>(Root->As<TJSONObject>().GetValue(Name));
  EXPECT_NE(object, nullptr) << Name;
  return object;
}

// A store with the columns of records.json read in.
std::unique_ptr<TTabuloProbeStore> StoreWithRecordColumns(const TJSONValue& Fixture) {
  // Columns are added in the order of the fixture's "columns" array, so a column's Index() is its
  // place in that array; GetValueConvertsByColumnType relies on this to know which value line it
  // reads.
  auto store = MakeComponent<TTabuloProbeStore>();
  const auto& columns = Fixture.As<TJSONObject>().GetValue("columns")->As<TJSONArray>();
  for (int i = 0; i < columns.Count(); ++i)
    store->Columns()->Add()->FromJSON(&columns.Items(i)->As<TJSONObject>());
  return store;
}

TEST(TabuloColumns, FactoriesMakeTabuloCollections) {
  auto store = MakeComponent<TTabuloProbeStore>();
  EXPECT_NE(dynamic_cast<TTabuloMetaData*>(store->MetaData()), nullptr);
  EXPECT_NE(dynamic_cast<TTabuloEntities*>(store->Entities()), nullptr);
  EXPECT_NE(dynamic_cast<TTabuloMetaDataItem*>(store->MetaData()->Add()), nullptr);
  // A fresh record collection has no table until one is given.
  EXPECT_EQ(store->Records()->Table(), nullptr);
  TTabuloEntity* entity = store->Records()->Add();
  EXPECT_EQ(entity->DataStore(), store.get());
  // Each entity's blob points back to the entity that holds it.
  EXPECT_EQ(entity->Blob()->Entity, entity);

  // A column built on its own has Order -1, while ColumnExpect expects order 0: the reader sets 0
  // for an element without an order, whatever the item held before.
  TTabuloMetaDataItem fresh;
  EXPECT_EQ(fresh.Order, -1);
  EXPECT_EQ(fresh.LookupTable, -1);
  EXPECT_TRUE(fresh.Visible);
  EXPECT_TRUE(fresh.Enabled);
  EXPECT_FALSE(fresh.Required);
  EXPECT_EQ(fresh.TypedField, tfNone);
}

// What a column-list element gives, member by member; the defaults are what a reader gives
// for an element that has nothing but a name.
struct ColumnExpect {
  const char* name;  // the fixture's key
  std::string column;
  bool data = true;
  // 24 is both the reader's fallback for an unknown type word and the code it gives nvarchar, as
  // the "unknown type word" and "nvarchar" cases show.
  int type = 24;
  int size = -1;
  std::string label = "";
  std::string defaultValue = "";
  std::string mask = "";
  std::string description = "";
  int width = 0;
  int order = 0;
  double minimum = 0;
  double maximum = 0;
  TDateTime minimumDate = -700000;  // the value set before reading: left as it was
  TDateTime maximumDate = -700000;
  bool visible = true;
  bool enabled = true;
  bool required = false;
  std::int64_t lookupTable = -1;
  std::string lookupField = "";
  std::string lookupKeyField = "";
  TTabuloMetaDataTypedField typed = tfNone;
  std::vector<std::pair<std::string, std::string>> typedValues = {};
};

// Each case reads one fixture element into a new column and compares every member, so a member
// that the reader forgets to set shows up as a mismatch with the defaults.
TEST(TabuloColumns, ReaderTakesEveryMemberWithItsFallback) {
  const auto fixture = ReadTabuloFixture("columns.json");
  const ColumnExpect cases[] = {
      {.name = "record id", .column = "_ID", .data = false, .type = 25},
      {.name = "int with settings",
       .column = "Qty",
       .type = 3,
       .size = 10,
       .label = "Quantity \"pcs\"",
       .defaultValue = "1",
       .mask = "999",
       .description = "How many",
       .width = 80,
       .order = 2,
       .minimum = 1.5,
       .maximum = 99,
       .visible = false,
       .enabled = true,
       .required = true,
       .lookupTable = 3000000000,
       .lookupField = "Title",
       .lookupKeyField = "_ID",
       .typed = tfCheckBox,
       .typedValues = {{"1", "One"}, {"2", "Zwei \xC3\xBC"}}},
      {.name = "float", .column = "Price", .type = 6, .size = 8},
      {.name = "nvarchar", .column = "Name", .type = 24, .size = 100},
      {.name = "bit", .column = "Flag", .type = 5},
      {.name = "datetime with date limits",
       .column = "Stamp",
       .type = 11,
       .minimumDate = EncodeDate(2017, 3, 5),
       .maximumDate = EncodeDateTime(2018, 12, 31, 23, 59, 58, 0)},
      {.name = "date with empty limits", .column = "Day", .type = 9},
      {.name = "time", .column = "At", .type = 10},
      {.name = "varbinary", .column = "Photo", .type = 15},
      {.name = "unknown type word", .column = "Cost", .type = 24},
      // A text "true" is no literal true; a null or empty text counts as absent; texts are
      // no numbers for the width and limits, but the lookup table reads them.
      {.name = "flags as texts and nulls",
       .column = "T",
       .visible = false,
       .lookupTable = 12,
       .typed = tfRadioButton},
      {.name = "combo box", .column = "C", .typed = tfComboBox},
      {.name = "unknown typed code", .column = "U"},
  };
  for (const ColumnExpect& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = MakeComponent<TTabuloProbeStore>();
    TTabuloMetaDataItem* item = store->Columns()->Add();
    // Dates and typed values are given values before reading. The expected dates stay -700000
    // where the element has no limits, showing that absent dates are left alone. Every case
    // expects its exact typed list, so the "stale" entry must be replaced, even for elements with
    // no list.
    item->MinimumDate = item->MaximumDate = -700000;
    item->TypedValues().push_back({Variant("stale"), Variant("stale")});
    item->FromJSON(ObjectMember(fixture.get(), c.name));
    EXPECT_EQ(item->PropertyName, c.column);
    EXPECT_EQ(item->FieldName, c.column);
    EXPECT_EQ(item->Data, c.data);
    EXPECT_EQ(static_cast<int>(item->DataType), c.type);
    EXPECT_EQ(item->Size, c.size);
    EXPECT_EQ(item->LabelText, c.label);
    EXPECT_EQ(item->DefaultValue, c.defaultValue);
    EXPECT_EQ(item->Mask, c.mask);
    EXPECT_EQ(item->Description, c.description);
    EXPECT_EQ(item->Width, c.width);
    EXPECT_EQ(item->Order, c.order);
    EXPECT_DOUBLE_EQ(item->Minimum, c.minimum);
    EXPECT_DOUBLE_EQ(item->Maximum, c.maximum);
    // TDateTime is a day count held in a double, so dates are compared within 1e-9 rather than
    // exactly.
    EXPECT_NEAR(item->MinimumDate, c.minimumDate, 1e-9);
    EXPECT_NEAR(item->MaximumDate, c.maximumDate, 1e-9);
    EXPECT_EQ(item->Visible, c.visible);
    EXPECT_EQ(item->Enabled, c.enabled);
    EXPECT_EQ(item->Required, c.required);
    EXPECT_EQ(item->LookupTable, c.lookupTable);
    EXPECT_EQ(item->LookupField, c.lookupField);
    EXPECT_EQ(item->LookupKeyField, c.lookupKeyField);
    EXPECT_EQ(item->TypedField, c.typed);
    std::vector<std::pair<std::string, std::string>> typed;
    for (const TTabuloMetaDataTypedItem& v : item->TypedValues()) {
      // The data part of a typed value is a string variant, even when its text is a number such as
      // "1".
      EXPECT_EQ(v.DataValue.VarType(), varString);
      typed.emplace_back(VarToStr(v.DataValue), VarToStr(v.DisplayValue));
    }
    EXPECT_EQ(typed, c.typedValues);
  }

  // A lookup table that is no number raises the conversion error.
  TTabuloMetaDataItem item;
  // Numeric texts are accepted for the lookup table ("flags as texts and nulls" reads 12), but a
  // text that is no number throws EConvertError rather than falling back to -1.
  EXPECT_THROW(item.FromJSON(ObjectMember(fixture.get(), "lookup table no number")), EConvertError);
}

// Each typed kind survives code and back; only the combo box (1), the check box (2) and tfNone
// (-1) codes are pinned.
TEST(TabuloColumns, TypedFieldCodesAreOneMappingBothWays) {
  for (TTabuloMetaDataTypedField kind : {tfRadioButton, tfComboBox, tfCheckBox}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(TypedFieldFromCode(TypedFieldCode(kind)), kind);
  }
  EXPECT_EQ(TypedFieldCode(tfComboBox), 1);
  EXPECT_EQ(TypedFieldCode(tfCheckBox), 2);
  EXPECT_EQ(TypedFieldCode(tfNone), -1);
  EXPECT_EQ(TypedFieldFromCode(-1), tfNone);
}

// Sort orders by Order ascending, so -1 comes first: z(-1), a(1), b(2), c(3).
TEST(TabuloColumns, SortByOrder) {
  auto store = MakeComponent<TTabuloProbeStore>();
  TTabuloMetaData& columns = *store->Columns();
  for (const auto& [name, order] :
       std::vector<std::pair<std::string, int>>{{"c", 3}, {"a", 1}, {"b", 2}, {"z", -1}}) {
    columns.Add(name, ftWideString, 10)->Order = order;
  }
  columns.Sort();
  std::vector<std::string> names;
  for (const TTabuloMetaDataItem* item : columns) names.push_back(item->PropertyName);
  EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "b", "c"}));
  // Lookup by name gives the item's sorted position: "b" is at index 2 after the sort.
  EXPECT_EQ(columns.GetMetaDataItemByName("b"), columns.Items(2));

  // Equal orders: both stay, in some order.
  columns.Items(0)->Order = 2;
  // With z moved to order 2, the orders are a 1, z 2, b 2 and c 3. The ties may come out either
  // way, so only the two ends and the count are checked.
  columns.Sort();
  EXPECT_EQ(columns.Items(0)->PropertyName, "a");
  EXPECT_EQ(columns.Items(3)->PropertyName, "c");
  EXPECT_EQ(columns.Count(), 4);

  // Sorting an empty list is allowed and leaves it empty.
  TTabuloMetaData empty;
  empty.Sort();
  EXPECT_EQ(empty.Count(), 0);
}

// Add with three values sets only name, type and size; FieldName stays empty because only the
// reader fills it, with the column name.
TEST(TabuloColumns, AddWithThreeValues) {
  TTabuloMetaData columns;
  TTabuloMetaDataItem* item = columns.Add("Total", ftFloat, 0);
  EXPECT_EQ(item->PropertyName, "Total");
  EXPECT_EQ(item->DataType, ftFloat);
  EXPECT_EQ(item->Size, 0);
  EXPECT_EQ(item->FieldName, "");
}

TEST(TabuloColumns, AssignCopiesWhatItsSourceHas) {
  TTabuloMetaDataItem target;
  target.LabelText = "kept";
  target.Order = 9;
  target.FieldName = "Old";

  // A plain column gives its seven values and nothing more.
  TDataStoreMetaDataItem plain;
  plain.Namespace = "ns";
  plain.Kind = "Orders";
  plain.PropertyName = "Total";
  plain.DataType = ftFloat;
  plain.ReadOnly = true;
  plain.Data = false;
  plain.Size = 7;
  // A plain item gives its seven base members; the Tabulo-only LabelText and Order keep their old
  // values.
  target.Assign(&plain);
  EXPECT_EQ(target.Namespace, "ns");
  EXPECT_EQ(target.Kind, "Orders");
  EXPECT_EQ(target.PropertyName, "Total");
  EXPECT_EQ(target.DataType, ftFloat);
  EXPECT_TRUE(target.ReadOnly);
  EXPECT_FALSE(target.Data);
  EXPECT_EQ(target.Size, 7);
  EXPECT_EQ(target.LabelText, "kept");
  EXPECT_EQ(target.Order, 9);

  // A Tabulo column gives its settings, but not its read name or fixed value list.
  TTabuloMetaDataItem source;
  source.PropertyName = "Price";
  source.FieldName = "PriceOld";
  source.LabelText = "Price";
  source.DefaultValue = "0";
  source.Width = 40;
  source.Order = 2;
  source.Mask = "#";
  source.Minimum = -1.5;
  source.Maximum = 2.5;
  source.MinimumDate = 1;
  source.MaximumDate = 2;
  source.Visible = false;
  source.Description = "d";
  source.Enabled = false;
  source.Required = true;
  source.LookupTable = 3000000000;
  source.LookupField = "lf";
  source.LookupKeyField = "lk";
  source.TypedField = tfComboBox;
  source.TypedValues().push_back({Variant("1"), Variant("One")});
  // A Tabulo source also gives all its settings. FieldName stays "Old" rather than "PriceOld", and
  // the typed list is not copied.
  target.Assign(&source);
  EXPECT_EQ(target.PropertyName, "Price");
  EXPECT_EQ(target.FieldName, "Old");
  EXPECT_EQ(target.LabelText, "Price");
  EXPECT_EQ(target.DefaultValue, "0");
  EXPECT_EQ(target.Width, 40);
  EXPECT_EQ(target.Order, 2);
  EXPECT_EQ(target.Mask, "#");
  EXPECT_EQ(target.Minimum, -1.5);
  EXPECT_EQ(target.Maximum, 2.5);
  EXPECT_EQ(target.MinimumDate, 1);
  EXPECT_EQ(target.MaximumDate, 2);
  EXPECT_FALSE(target.Visible);
  EXPECT_EQ(target.Description, "d");
  EXPECT_FALSE(target.Enabled);
  EXPECT_TRUE(target.Required);
  EXPECT_EQ(target.LookupTable, 3000000000);
  EXPECT_EQ(target.LookupField, "lf");
  EXPECT_EQ(target.LookupKeyField, "lk");
  EXPECT_EQ(target.TypedField, tfComboBox);
  EXPECT_TRUE(target.TypedValues().empty());
}

// Each record gets one value line per column, in column order, and a column missing from a record
// gives an empty line (the sparse second record).
TEST(TabuloRecords, ReplyGivesOneLinePerColumnInOrder) {
  const auto fixture = ReadTabuloFixture("records.json");
  const auto& records = fixture->As<TJSONObject>().GetValue("records")->As<TJSONArray>();
  struct Case {
    const char* name;
    TFormatSettings settings;
    std::vector<std::string> full;    // the first record
    std::vector<std::string> sparse;  // the second
  } const cases[] = {
      {"decimal point",
       InvariantFormatSettings(),
       {"3000000000", "false", "https://files.example/p.png", "Ann \"A\" \xC3\x9Cnal", "5", "1.5",
        "3000000000", "03/05/2017", "14:30:15", "03/05/2017 14:30:15"},
       {"8", "true", "", "", "", "2.25", "", "", "", ""}},
      {"decimal comma",
       DecimalCommaSettings(),
       {"3000000000", "false", "https://files.example/p.png", "Ann \"A\" \xC3\x9Cnal", "5", "1.5",
        "3000000000", "05.03.2017", "14:30:15", "05.03.2017 14:30:15"},
       {"8", "true", "", "", "", "2.25", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dates follow the current format settings (03/05/2017 and 05.03.2017), but float lines keep
    // the reply's point form ("1.5", "2.25") under either setting.
    ScopedFormatSettings format(c.settings);
    auto store = StoreWithRecordColumns(*fixture);
    // Added after the fixture's ten columns, this column gives each record an eleventh line,
    // always empty, which the push_back("") calls below account for.
    store->Columns()->Add("Small", ftSmallint, 0);  // a type the reader has no form for
    for (int i = 0; i < records.Count(); ++i)
      store->Records()->Add()->FromJSON(&records.Items(i)->As<TJSONObject>());

    auto lines = [](const TTabuloEntity* e) {
      std::vector<std::string> result;
      for (int i = 0; i < e->Values()->Count(); ++i) result.push_back(e->Values()->Strings(i));
      return result;
    };
    std::vector<std::string> full = c.full, sparse = c.sparse;
    full.push_back("");
    sparse.push_back("");
    // The ID is 3000000000, beyond 32 bits, so IntID must give a 64-bit value.
    EXPECT_EQ(store->Records()->Items(0)->ID, "3000000000");
    EXPECT_EQ(store->Records()->Items(0)->IntID(), 3000000000);
    EXPECT_EQ(lines(store->Records()->Items(0)), full);
    EXPECT_EQ(store->Records()->Items(1)->ID, "8");
    EXPECT_EQ(lines(store->Records()->Items(1)), sparse);
  }

  // An entity without a store reads nothing.
  TTabuloEntity loose;
  loose.FromJSON(&records.Items(0)->As<TJSONObject>());
  EXPECT_EQ(loose.ID, "");
  EXPECT_EQ(loose.Values()->Count(), 0);
}

// 2147483648 is one past the 32-bit maximum, and 9007199254740993 cannot be held exactly in a
// double, so a match shows that the text is parsed as a 64-bit integer.
TEST(TabuloRecords, IntIDReadsSixtyFourBits) {
  TTabuloEntity entity;
  for (const auto& [text, value] : std::vector<std::pair<std::string, std::int64_t>>{
           {"2147483648", 2147483648}, {"9007199254740993", 9007199254740993}, {"-4", -4}}) {
    entity.ID = text;
    EXPECT_EQ(entity.IntID(), value) << text;
  }
  // An empty text, trailing letters and a value above the 64-bit range each throw EConvertError
  // instead of giving 0 or a truncated value.
  for (const char* bad : {"", "12a", "99999999999999999999"}) {
    entity.ID = bad;
    EXPECT_THROW(entity.IntID(), EConvertError) << bad;
  }
}

TEST(TabuloRecords, GetValueConvertsByColumnType) {
  const auto fixture = ReadTabuloFixture("records.json");
  const TDateTime day = EncodeDate(2017, 3, 5);
  struct Case {
    const char* column;
    std::string line;  // what the value line holds (local forms for dates)
    Variant expected;
  };
  for (const TFormatSettings& settings : {InvariantFormatSettings(), DecimalCommaSettings()}) {
    SCOPED_TRACE(std::string("decimal ") + settings.DecimalSeparator);
    ScopedFormatSettings format(settings);
    // A line that does not fit its column type gives Null rather than an error: "maybe" for a bit,
    // "5.5" for an int, and any line of a column with no typed form, such as Photo.
    const Case cases[] = {
        {"_ID", "3000000000", Variant(std::int64_t{3000000000})},
        {"Flag", "true", Variant(true)},
        {"Flag", "maybe", Variant()},
        {"Photo", "https://files.example/p.png", Variant()},  // no typed form
        {"Name", "Ann", Variant("Ann")},
        {"Qty", "5", Variant(5)},
        {"Qty", "5.5", Variant()},
        {"Price", "1.5", Variant(1.5)},  // the service's form, in either setting
        {"Price", FloatToStr(2.25, settings), Variant(2.25)},  // the local form
        {"Price", "", Variant()},
        {"Big", "-9007199254740993", Variant(std::int64_t{-9007199254740993})},
        {"Day", DateToStr(day), Variant::FromDateTime(day)},
        {"At", "14:30:15", Variant::FromDateTime(EncodeTime(14, 30, 15, 0))},
        {"Stamp", DateTimeToStr(day + 0.5), Variant::FromDateTime(day + 0.5)},
        {"Stamp", "", Variant()},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.column) + " \"" + c.line + "\"");
      auto store = StoreWithRecordColumns(*fixture);
      TTabuloEntity* entity = store->Records()->Add();
      // The lines before the column are filled with "x" and the case's text goes at its index; for
      // Qty at index 4 the lines are x, x, x, x, 5.
      const int index = store->Columns()->GetMetaDataItemByName(c.column)->Index();
      for (int i = 0; i <= index; ++i) entity->Values()->Add(i == index ? c.line : "x");
      const Variant got = entity->GetValue(c.column);
      // The variant types are compared too, so an int64 for Qty or a string for Flag would fail
      // even where the values compare equal.
      EXPECT_EQ(got.VarType(), c.expected.VarType());
      EXPECT_TRUE(got == c.expected) << VarToStr(got);
    }
  }

  // Unknown names and missing lines give Null.
  auto store = StoreWithRecordColumns(*fixture);
  TTabuloEntity* entity = store->Records()->Add();
  entity->Values()->Add("1");
  // Column names match case-sensitively: "qty" finds no column.
  EXPECT_TRUE(entity->GetValue("Nope").IsNull());
  EXPECT_TRUE(entity->GetValue("qty").IsNull());
  // Qty is at index 4 but the record has one line, so a missing line gives Null instead of reading
  // past the end.
  EXPECT_TRUE(entity->GetValue("Qty").IsNull());  // column 4, one line
}

TEST(TabuloRecords, SetValuePadsAndMarksTheSetLineOnly) {
  const auto fixture = ReadTabuloFixture("records.json");
  ScopedFormatSettings format(DecimalCommaSettings());
  auto store = StoreWithRecordColumns(*fixture);
  TTabuloEntity* entity = store->Records()->Add();
  entity->Values()->Add("8");
  entity->Values()->Add("true");

  // Qty is at index 4, so the two-line list is padded with empty lines to five, and only the set
  // line gets a marker, whose Index is 4.
  entity->SetValue("Qty", Variant(5));  // the fifth column
  ASSERT_EQ(entity->Values()->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entity->Values()->Objects(i) != nullptr, i == 4);
  }
  EXPECT_EQ(entity->Values()->Strings(0), "8");
  EXPECT_EQ(entity->Values()->Strings(1), "true");
  EXPECT_EQ(entity->Values()->Strings(2), "");
  EXPECT_EQ(entity->Values()->Strings(4), "5");
  const auto* marker = dynamic_cast<TMetaDataObject*>(entity->Values()->Objects(4));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->Index, 4);

  // Setting again replaces the marker (the old one is freed: AddressSanitizer would tell).
  entity->SetValue("Qty", Variant());
  EXPECT_EQ(entity->Values()->Strings(4), "");
  EXPECT_NE(entity->Values()->Objects(4), nullptr);
  // Price is at index 5, so a sixth line is added. Under decimal comma settings it is written in
  // local form as "1,5", and GetValue reads that form back as 1.5.
  entity->SetValue("Price", Variant(1.5));  // local text
  EXPECT_EQ(entity->Values()->Strings(5), "1,5");
  EXPECT_TRUE(entity->GetValue("Price") == Variant(1.5));

  // An unknown column changes nothing.
  entity->SetValue("Nope", Variant("x"));
  entity->SetValue("qty", Variant(1));
  EXPECT_EQ(entity->Values()->Count(), 6);
  EXPECT_EQ(entity->Values()->Strings(4), "");

  // A copy has the texts but no markers; both free what they hold.
  TTabuloEntity* copy = store->Records()->Add();
  // Assign copies the value texts only; the copy starts with no change markers.
  copy->Assign(entity);
  EXPECT_EQ(copy->Values()->Strings(5), "1,5");
  EXPECT_EQ(copy->Values()->Objects(5), nullptr);
}

// Properties are listed in declaration order: the base item's seven come first, then the Tabulo
// settings. FieldName is published even though Assign does not copy it.
TEST(TabuloColumns, PublishedProperties) {
  std::vector<std::string> names;
  for (const TPropInfo* p : FindClass("CloudCustomTabulo.TTabuloMetaDataItem")->Properties())
    names.push_back(p->Name());
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "Namespace",   "Kind",        "PropertyName", "DataType",       "ReadOnly",
                "Data",        "Size",        "FieldName",    "LabelText",      "DefaultValue",
                "Width",       "Order",       "Mask",         "Minimum",        "Maximum",
                "MinimumDate", "MaximumDate", "Visible",      "Enabled",        "Required",
                "Description", "LookupTable", "LookupField",  "LookupKeyField", "TypedField"}));
}

}  // namespace
}  // namespace nephora::tabulo
