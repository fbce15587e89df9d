// Field types, conversions under a comma-decimal format, blobs and field definitions.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "platform/objects/Streams.h"

namespace nephora {
namespace {

class FieldTest : public ::testing::Test {
 protected:
  // Definitions and format settings must be in place before CreateDataSet, and Append comes last,
  // so every test starts on a new record already in insert state and can set fields without
  // calling Append or Edit.
  void SetUp() override {
    FDataSet = MakeComponent<TClientDataSet>();
    struct Def {
      const char* name;
      TFieldType type;
      int size;
    } const defs[] = {
        {"S", ftString, 5}, {"W", ftWideString, 20}, {"Sm", ftSmallint, 0}, {"I", ftInteger, 0},
        {"Wd", ftWord, 0},  {"L", ftLargeint, 0},    {"B", ftBoolean, 0},   {"F", ftFloat, 0},
        {"D", ftDate, 0},   {"T", ftTime, 0},        {"DT", ftDateTime, 0}, {"Blob", ftBlob, 0},
        {"M", ftMemo, 0},   {"WM", ftWideMemo, 0},
    };
    // Size is 0 for the types that take none; S gets 5 so a case can show that text longer than
    // the size is still kept whole.
    for (const Def& d : defs) FDataSet->FieldDefs()->Add(d.name, d.type, d.size);
    // FormatSettings is taken by reference, so these edits change the data set's own settings,
    // which the fields use both to parse text and to write it.
    TFormatSettings& fs = FDataSet->FormatSettings;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    fs.DateSeparator = '.';
    // The format holds '/', yet the expected texts such as "24.12.2023" show each '/' written as
    // the DateSeparator '.'.
    fs.ShortDateFormat = "dd/MM/yyyy";
    fs.LongTimeFormat = "hh:nn:ss";
    FDataSet->CreateDataSet();
    FDataSet->Append();
  }
  // Looks the field up by name on every call instead of keeping a pointer.
  TField* Field(const char* name) { return FDataSet->FieldByName(name); }
  std::unique_ptr<TClientDataSet> FDataSet;
};

// Each case sets one kind of value through SetValue and compares the text AsString gives back
// under the comma format, e.g. 2.25 into F reads "2,25" and "24.12.2023" into D reads back
// unchanged.
TEST_F(FieldTest, ConversionsUnderACommaDecimalFormat) {
  // Whole seconds only, so the value survives the "hh:nn:ss" text exactly and the typed read of
  // the same text can be compared with EXPECT_DOUBLE_EQ.
  const TDateTime christmas = EncodeDateTime(2023, 12, 24, 13, 45, 10, 0);
  struct Case {
    const char* name;
    const char* field;
    TFieldValue value;
    const char* text;
  } const cases[] = {
      {"float from local text", "F", "1,5", "1,5"},
      {"float from a double", "F", 2.25, "2,25"},
      {"float from an integer", "F", 3, "3"},
      {"integer from text", "I", "-42", "-42"},
      {"integer from a whole double", "I", 7.0, "7"},
      {"smallint at its bounds", "Sm", -32768, "-32768"},
      {"word at its bounds", "Wd", 65535, "65535"},
      {"large integer", "L", "9000000000", "9000000000"},
      {"Boolean from text", "B", "true", "True"},
      {"Boolean from a number text", "B", "0", "False"},
      {"Boolean", "B", true, "True"},
      {"date from local text", "D", "24.12.2023", "24.12.2023"},
      {"date drops the time", "D", TFieldValue::FromDateTime(christmas), "24.12.2023"},
      {"time from text", "T", "13:45:10", "13:45:10"},
      {"time drops the date", "T", TFieldValue::FromDateTime(christmas), "13:45:10"},
      {"date-time", "DT", "24.12.2023 13:45:10", "24.12.2023 13:45:10"},
      {"date-time without a time", "DT", "24.12.2023", "24.12.2023"},
      {"date-time from a time alone", "DT", "1:05 PM", "30.12.1899 13:05:00"},
      {"text from an integer", "W", 12, "12"},
      {"text from a double", "W", 1.5, "1,5"},
      {"text from a Boolean", "W", false, "False"},
      {"text from a date-time", "W", TFieldValue::FromDateTime(christmas), "24.12.2023 13:45:10"},
      {"text longer than the size is kept", "S", "longer than five", "longer than five"},
      {"memo", "WM", "line 1\r\nline 2", "line 1\r\nline 2"},
      {"empty text clears a number", "I", "", ""},
      {"null", "F", nullptr, ""},
  };
  // All cases run on the one appended record, so a case overwrites whatever an earlier case left
  // in the same field.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Field(c.field)->SetValue(c.value);
    EXPECT_EQ(Field(c.field)->AsString(), c.text);
    EXPECT_EQ(Field(c.field)->IsNull(), std::string(c.text).empty());
  }

  // Typed reads, also of text that holds a value.
  Field("W")->SetAsString("2,5");
  // A wide string field parses its text with the data set's format when read as a number, so "2,5"
  // gives 2.5.
  EXPECT_DOUBLE_EQ(Field("W")->AsFloat(), 2.5);
  Field("W")->SetAsString("12");
  EXPECT_EQ(Field("W")->AsInteger(), 12);
  Field("W")->SetAsString("24.12.2023 13:45:10");
  EXPECT_DOUBLE_EQ(Field("W")->AsDateTime(), christmas);
  Field("W")->SetAsString("True");
  EXPECT_TRUE(Field("W")->AsBoolean());
  Field("F")->SetAsFloat(2.5);
  EXPECT_EQ(Field("F")->AsInteger(), 2);  // rounds half to even
  Field("DT")->SetAsDateTime(christmas);
  // A date-time field read as a float gives its serial day number unchanged.
  EXPECT_DOUBLE_EQ(Field("DT")->AsFloat(), christmas);
  Field("I")->SetAsInteger(5);
  EXPECT_DOUBLE_EQ(Field("I")->AsFloat(), 5);

  // Values survive the post, and the two-digit year lies near the current one.
  Field("DT")->SetAsString("02.01.03");
  // Post ends the insert begun in SetUp; the reads after it come from the stored record.
  FDataSet->Post();
  int year, month, day;
  // The text is read day first, so "02.01.03" gives day 2 and month 1.
  DecodeDate(Field("DT")->AsDateTime(), year, month, day);
  EXPECT_EQ(year, 2003);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 2);
  // Posting did not cut S to its size of 5 either.
  EXPECT_EQ(Field("S")->AsString(), "longer than five");
}

// Every bad value must raise with its exact message and store nothing; date and time text fails
// with EConvertError, the rest with EDatabaseError. The read cases then store values the field
// accepts and show that a typed getter that cannot convert them raises.
TEST_F(FieldTest, ConversionErrorsStoreNothing) {
  struct Case {
    const char* name;
    const char* field;
    TFieldValue value;
    bool convertError;  // EConvertError, else EDatabaseError
    const char* message;
  } const cases[] = {
      {"integer text", "I", "12a", false, "'12a' is not a valid integer value for field 'I'"},
      {"smallint range", "Sm", 40000, false,
       "40000 is not a valid value for field 'Sm'. The allowed range is -32768 to 32767"},
      {"word range", "Wd", -1, false,
       "-1 is not a valid value for field 'Wd'. The allowed range is 0 to 65535"},
      {"integer range", "I", 2147483648LL, false,
       "2147483648 is not a valid value for field 'I'. The allowed range is -2147483648 to "
       "2147483647"},
      {"fraction in an integer field", "I", 2.5, false,
       "'2,5' is not a valid integer value for field 'I'"},
      {"Boolean in an integer field", "I", true, false, "Cannot access field 'I' as type Boolean"},
      {"decimal point under a comma format", "F", "1.5", false,
       "'1.5' is not a valid floating point value for field 'F'"},
      {"Boolean text", "B", "yes", false, "'yes' is not a valid boolean value for field 'B'"},
      {"integer in a Boolean field", "B", 1, false, "Cannot access field 'B' as type Integer"},
      {"impossible date", "D", "31.02.2023", true, "'31.02.2023' is not a valid date"},
      {"date in the wrong order", "D", "2023.12.24", true, "'2023.12.24' is not a valid date"},
      {"hour out of range", "DT", "24.12.2023 25:00", true,
       "'24.12.2023 25:00' is not a valid date and time"},
      {"an hour alone", "T", "10", true, "'10' is not a valid time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TField* field = Field(c.field);
    // Clearing first makes the null check after the failed set prove that nothing was written, not
    // merely that an earlier value was kept.
    field->Clear();
    try {
      field->SetValue(c.value);
      // Reached only if SetValue returned without raising.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_TRUE(c.convertError);
      EXPECT_EQ(e.Message(), c.message);
    } catch (const EDatabaseError& e) {
      EXPECT_FALSE(c.convertError);
      EXPECT_EQ(e.Message(), c.message);
    }
    // A failed conversion leaves the field null.
    EXPECT_TRUE(field->IsNull());
  }

  struct Read {
    const char* name;
    const char* field;
    TFieldValue value;
    // The captureless lambdas in the table convert to this plain function pointer.
    void (*read)(const TField&);
    const char* message;
  } const reads[] = {
      {"integer of text", "W", "abc", [](const TField& f) { f.AsInteger(); },
       "'abc' is not a valid integer value"},
      {"float of text", "W", "1.5", [](const TField& f) { f.AsFloat(); },
       "'1.5' is not a valid floating point value"},
      {"Boolean of text", "W", "abc", [](const TField& f) { f.AsBoolean(); },
       "'abc' is not a valid boolean value"},
      {"date-time of text", "W", "abc", [](const TField& f) { f.AsDateTime(); },
       "'abc' is not a valid date and time"},
      {"32 bits of a large integer", "L", 5000000000LL, [](const TField& f) { f.AsInteger(); },
       "'5000000000' is not a valid integer value"},
      {"date-time of a Boolean", "B", true, [](const TField& f) { f.AsDateTime(); },
       "Cannot access field 'B' as type DateTime"},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.name);
    // This set succeeds; only the typed read is meant to fail, e.g. 5000000000 fits L but not the
    // 32-bit AsInteger.
    Field(r.field)->SetValue(r.value);
    try {
      r.read(*Field(r.field));
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), r.message);
    }
  }
}

TEST_F(FieldTest, BlobsHoldBytesWhole) {
  // Blob and memo fields are TBlobField objects, while a wide string field is not.
  auto* blob = dynamic_cast<TBlobField*>(Field("Blob"));
  ASSERT_NE(blob, nullptr);
  EXPECT_NE(dynamic_cast<TBlobField*>(Field("M")), nullptr);
  EXPECT_EQ(dynamic_cast<TBlobField*>(Field("W")), nullptr);

  // The length is given explicitly because the literal holds a NUL that would end a plain C-string
  // construction early.
  const std::string bytes("\x89PNG\0\r\n\x1a\xff", 9);
  TMemoryStream in;
  in.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));  // left at the end
  // Although the stream position is at its end, the whole buffer must be loaded, so LoadFromStream
  // reads from the start of the stream.
  blob->LoadFromStream(in);
  FDataSet->Post();

  TMemoryStream out;
  // The prefix checks that SaveToStream appends at the current position: the result must be "head"
  // followed by all nine bytes.
  out.WriteBuffer("head", 4);
  blob->SaveToStream(out);
  EXPECT_EQ(std::string(out.Memory(), static_cast<std::size_t>(out.Size())), "head" + bytes);
  EXPECT_EQ(blob->AsString(), bytes);

  // Edit reopens the posted record so the blob can be loaded again.
  FDataSet->Edit();
  TMemoryStream empty;
  // An empty stream gives an empty value, and saving that value writes zero bytes.
  blob->LoadFromStream(empty);
  EXPECT_EQ(blob->AsString(), "");
  TMemoryStream none;
  blob->SaveToStream(none);
  EXPECT_EQ(none.Size(), 0);
}

// Update calls the overridden InitFieldDefs once; later Adds go after the ID it made, lookups
// ignore case, and CreateDataSet turns each definition into a field of the matching class in
// definition order.
TEST(FieldDefs, DefinitionsMakeTheFields) {
  struct TDefinedOnDemand : TClientDataSet {
    using TClientDataSet::TClientDataSet;
    int Calls = 0;
    void InitFieldDefs() override {
      ++Calls;
      // Clearing before the Add keeps repeated calls from defining ID twice.
      FieldDefs()->Clear();
      FieldDefs()->Add("ID", ftWideString, 255);
    }
  };
  auto ds = MakeComponent<TDefinedOnDemand>();
  ds->FieldDefs()->Update();
  EXPECT_EQ(ds->Calls, 1);
  // The fourth argument marks Count required, which the field then shows as Required.
  ds->FieldDefs()->Add("Count", ftInteger, 0, true);
  ds->FieldDefs()->Add("Stamp", ftDateTime);
  // Items(2) is Stamp by order of addition; faReadonly becomes ReadOnly on its field.
  ds->FieldDefs()->Items(2)->Attributes.Include(faReadonly);
  // IndexOf gives -1 for an unknown name, while Find raises EDatabaseError for one.
  EXPECT_EQ(ds->FieldDefs()->IndexOf("count"), 1);
  EXPECT_EQ(ds->FieldDefs()->IndexOf("nope"), -1);
  EXPECT_EQ(ds->FieldDefs()->Find("STAMP")->DataType, ftDateTime);
  EXPECT_THROW(ds->FieldDefs()->Find("nope"), EDatabaseError);
  ds->CreateDataSet();

  struct Case {
    const char* name;
    const char* className;
    TFieldType type;
    int size;
    bool required;
    bool readOnly;
  } const cases[] = {
      {"ID", "TWideStringField", ftWideString, 255, false, false},
      {"Count", "TIntegerField", ftInteger, 0, true, false},
      {"Stamp", "TDateTimeField", ftDateTime, 0, false, true},
  };
  ASSERT_EQ(ds->FieldCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const TField* f = ds->Fields()->Fields(i);
    EXPECT_EQ(f->FieldName(), c.name);
    EXPECT_EQ(f->ClassName(), c.className);
    EXPECT_EQ(f->DataType(), c.type);
    EXPECT_EQ(f->Size(), c.size);
    EXPECT_EQ(f->Required, c.required);
    EXPECT_EQ(f->ReadOnly, c.readOnly);
    EXPECT_EQ(f->Index(), i);
    EXPECT_TRUE(f->Visible());
  }
  // These checks fail if the numeric values of these TFieldType members change.
  EXPECT_EQ(static_cast<int>(ftWideMemo), 39);
  EXPECT_EQ(static_cast<int>(ftLargeint), 25);
  EXPECT_EQ(static_cast<int>(ftDateTime), 11);
}

TEST(ClientDataSet, TablesAreMadeEmptiedAndKeptAcrossOpening) {
  auto ds = MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("A", ftString, 10);
  ds->FieldDefs()->Add("B", ftInteger);
  ds->CreateDataSet();
  for (int i = 1; i <= 3; ++i) {
    ds->Append();
    ds->FieldByName("A")->SetAsString("a" + std::to_string(i));
    ds->FieldByName("B")->SetAsInteger(i);
    ds->Post();
  }
  int deletes = 0;
  // Counted to show that EmptyDataSet removes records without firing BeforeDelete.
  ds->BeforeDelete = [&](TDataSet*) { ++deletes; };

  // Changed definitions keep the values of the columns that keep their names.
  ds->Close();
  // A changes type, the second column is renamed C and a new B is added: A keeps its text, C
  // starts null and the new B gets the old B values, because values are matched by column name.
  ds->FieldDefs()->Items(0)->DataType = ftWideString;
  ds->FieldDefs()->Items(1)->Name = "C";
  ds->FieldDefs()->Add("B", ftInteger);
  ds->Open();
  ASSERT_EQ(ds->RecordCount(), 3);
  EXPECT_EQ(ds->FieldByName("A")->AsString(), "a1");
  EXPECT_TRUE(ds->FieldByName("C")->IsNull());
  EXPECT_EQ(ds->FieldByName("B")->AsInteger(), 1);

  // Without definitions they are taken from the table.
  ds->Close();
  ds->FieldDefs()->Clear();
  // With no definitions, Open takes them from the stored table: the three columns A, C and B.
  ds->Open();
  EXPECT_EQ(ds->FieldDefs()->Count(), 3);
  EXPECT_EQ(ds->FieldByName("A")->AsString(), "a1");

  ds->EmptyDataSet();
  EXPECT_EQ(ds->RecordCount(), 0);
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_EQ(deletes, 0);
  ds->Close();
  // Emptying a closed data set raises.
  EXPECT_THROW(ds->EmptyDataSet(), EDatabaseError);
}

}  // namespace
}  // namespace nephora
