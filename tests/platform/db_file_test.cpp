// The client data set's file: FileName, SaveToFile and the XML form they share.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

using test::TempFolder;

// One column of the every-type table: its name, type and size, 0 where the type takes none.
struct TDefinition {
  const char* name;
  TFieldType type;
  int size;
};

// Every field type the table holds, each with a value that is hard to carry through XML.
constexpr TDefinition kEveryType[] = {
    {"S", ftString, 10},  {"W", ftWideString, 40}, {"Sm", ftSmallint, 0}, {"I", ftInteger, 0},
    {"L", ftLargeint, 0}, {"Wd", ftWord, 0},       {"B", ftBoolean, 0},   {"F", ftFloat, 0},
    {"D", ftDate, 0},     {"T", ftTime, 0},        {"DT", ftDateTime, 0}, {"M", ftWideMemo, 0},
    {"Mm", ftMemo, 0},    {"Blob", ftBlob, 0},
};

// Three rows in kEveryType column order: one of edge values, one left all null by default-made
// values, and one of opposite extremes with empty and blank texts.
std::vector<std::vector<TFieldValue>> HardValues() {
  // Wraps a serial day number as a date-time value so the date and time columns receive that kind
  // and not a plain double.
  const auto dt = [](double d) { return TFieldValue::FromDateTime(d); };
  return {
      {"plain", "Zoë 😀 \"q\" <&> ]]>", -32768, 2147483647, std::numeric_limits<std::int64_t>::min(),
       65535, true, 0.1, dt(EncodeDate(2024, 2, 29)), dt(EncodeTime(13, 45, 30, 123)),
       dt(45412.123456789), "line\r\nnext\r", "\x01\x02 ctrl\ttab",
       std::string("\0\xff\x00"
                   "binary",
                   9)},
      std::vector<TFieldValue>(std::size(kEveryType)),
      {"", "   x", 0, -1, std::numeric_limits<std::int64_t>::max(), 0, false, -1e308,
       dt(EncodeDate(1601, 1, 1)), dt(0), dt(-700000.5), "   ", "\xff\xfe not UTF-8",
       std::string()},
  };
}

// Only defines the fields, hidden W and calculated Calc included; callers must call CreateDataSet
// themselves.
std::unique_ptr<TClientDataSet> EveryTypeDataSet() {
  auto ds = MakeComponent<TClientDataSet>();
  for (const TDefinition& d : kEveryType) ds->FieldDefs()->Add(d.name, d.type, d.size);
  ds->FieldDefs()->Items(1)->Attributes.Include(faHiddenCol);
  ds->FieldDefs()->Add("Calc", ftFloat)->FieldKind = fkCalculated;
  return ds;
}

// An open data set with one record: X = 1.
std::unique_ptr<TClientDataSet> OneRecord() {
  auto ds = MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("X", ftInteger);
  ds->CreateDataSet();
  ds->Append();
  ds->FieldByName("X")->SetAsInteger(1);
  ds->Post();
  return ds;
}

TEST(DataSetFile, RoundTripsEveryKindOfValueInTableOrder) {
  TempFolder dir;
  const std::string file = dir.Path("data.xml");
  auto ds = EveryTypeDataSet();
  ds->CreateDataSet();
  const auto rows = HardValues();
  for (const auto& row : rows) {
    ds->Append();
    for (std::size_t i = 0; i < row.size(); ++i)
      ds->Fields()->Fields(static_cast<int>(i))->SetValue(row[i]);
    ds->Post();
  }
  // A definition changed while open applies when the data set opens again.
  ds->FieldDefs()->Items(3)->SetRequired(true);
  ds->Close();
  ds->Open();
  // Rows are indexed by I, yet the file is still written in append order, so the loaded rows
  // compare with HardValues in order.
  ds->SetIndexFieldNames("I");  // the file keeps table order
  ds->FileName = file;
  // Closing with FileName set writes the file.
  ds->Close();

  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The file must be readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string written = ReadFileBytes(file);

  auto loaded = MakeComponent<TClientDataSet>();
  // Extra is calculated and stays after the file's fields; Gone is a data field, which the file's
  // data fields replace.
  loaded->FieldDefs()->Add("Extra", ftInteger)->FieldKind = fkCalculated;
  loaded->FieldDefs()->Add("Gone", ftString, 5);  // a data field the file replaces
  loaded->FileName = file;
  loaded->Open();
  // The 14 data fields of the file plus Extra: the source's calculated Calc was not written and
  // Gone was dropped.
  ASSERT_EQ(loaded->FieldDefs()->Count(), static_cast<int>(std::size(kEveryType)) + 1);
  for (std::size_t i = 0; i < std::size(kEveryType); ++i) {
    SCOPED_TRACE(kEveryType[i].name);
    const TFieldDef& def = *loaded->FieldDefs()->Items(static_cast<int>(i));
    EXPECT_EQ(def.Name, kEveryType[i].name);
    EXPECT_EQ(def.DataType, kEveryType[i].type);
    EXPECT_EQ(def.Size, kEveryType[i].size);
    EXPECT_EQ(def.FieldKind, fkData);
    EXPECT_EQ(def.Required(), i == 3);
    EXPECT_EQ(def.Attributes.Contains(faHiddenCol), i == 1);
  }
  // Extra follows the 14 file fields, at index 14.
  EXPECT_EQ(loaded->FieldDefs()->Items(14)->Name, "Extra");
  EXPECT_EQ(loaded->FieldDefs()->Items(14)->FieldKind, fkCalculated);

  ASSERT_EQ(loaded->RecordCount(), 3);
  loaded->First();
  for (const auto& row : rows) {
    SCOPED_TRACE(loaded->RecNo());
    for (std::size_t i = 0; i < row.size(); ++i) {
      SCOPED_TRACE(kEveryType[i].name);
      // Value comparison also covers the all-null middle row.
      EXPECT_EQ(loaded->Fields()->Fields(static_cast<int>(i))->Value(), row[i]);
    }
    loaded->Next();
  }
  // Saved again, the file is the same.
  loaded->Close();
  // Closing the loaded set writes the file again; equal bytes show the form is stable.
  EXPECT_EQ(ReadFileBytes(file), written);
}

// Calculated fields are left out, size, required and hidden appear only when set, markup
// characters are escaped, nulls are written as null="true", text with a control byte and blobs are
// base64, and the file ends in CR LF.
TEST(DataSetFile, WritesTheDocumentedForm) {
  TempFolder dir;
  auto ds = MakeComponent<TClientDataSet>();
  ds->FieldDefs()->Add("Name", ftWideString, 20, true);
  ds->FieldDefs()->Add("N", ftInteger);
  ds->FieldDefs()->Add("When", ftDateTime);
  ds->FieldDefs()->Add("Ok", ftBoolean);
  ds->FieldDefs()->Add("Data", ftBlob)->Attributes.Include(faHiddenCol);
  ds->FieldDefs()->Add("Calc", ftInteger)->FieldKind = fkCalculated;
  ds->CreateDataSet();
  ds->Append();
  ds->FieldByName("Name")->SetAsString("Zoë & <co>");
  ds->FieldByName("N")->SetAsInteger(7);
  ds->FieldByName("When")->SetAsDateTime(45412.5);
  ds->FieldByName("Ok")->SetAsBoolean(true);
  ds->FieldByName("Data")->SetValue(std::string("\0\x01\xff", 3));
  ds->Post();
  ds->Append();
  // The literal is split because a hex escape takes every hex digit after it and 'b' is one, so
  // "\x01b" would be a single character.
  ds->FieldByName("Name")->SetAsString(
      "a\x01"
      "b");
  ds->FieldByName("Ok")->SetAsBoolean(false);
  ds->Post();
  ds->SaveToFile(dir.Path("form.xml"));
  EXPECT_EQ(ReadFileBytes(dir.Path("form.xml")),
            "<NephoraDataSet version=\"1\"><fields>"
            "<field name=\"Name\" type=\"ftWideString\" size=\"20\" required=\"true\"/>"
            "<field name=\"N\" type=\"ftInteger\"/>"
            "<field name=\"When\" type=\"ftDateTime\"/>"
            "<field name=\"Ok\" type=\"ftBoolean\"/>"
            "<field name=\"Data\" type=\"ftBlob\" hidden=\"true\"/>"
            "</fields><rows>"
            "<row><v>Zoë &amp; &lt;co&gt;</v><v>7</v><v>45412.5</v><v>true</v>"
            "<v encoding=\"base64\">AAH/</v></row>"
            "<row><v encoding=\"base64\">YQFi</v><v null=\"true\"/><v null=\"true\"/>"
            "<v>false</v><v null=\"true\"/></row>"
            "</rows></NephoraDataSet>\r\n");
}

TEST(DataSetFile, DamagedOrForeignFilesLoadNothing) {
  TempFolder dir;
  const std::string file = dir.Path("bad.xml");
  // The pieces build small documents; tail.substr(7) drops the seven characters of "</rows>" for
  // the cases that close an empty <rows/>.
  const std::string head = "<NephoraDataSet version=\"1\"><fields>";
  const std::string oneInteger = head + "<field name=\"A\" type=\"ftInteger\"/></fields><rows>";
  const std::string tail = "</rows></NephoraDataSet>";
  std::string valid;
  {
    auto source = EveryTypeDataSet();
    source->CreateDataSet();
    source->Append();
    const auto row = HardValues()[0];
    for (std::size_t i = 0; i < row.size(); ++i)
      source->Fields()->Fields(static_cast<int>(i))->SetValue(row[i]);
    source->Post();
    source->SaveToFile(file);
    valid = ReadFileBytes(file);
  }
  struct Case {
    const char* name;
    std::string content;
    std::string why;  // part of the message
  } const cases[] = {
      {"empty file", "", "is damaged"},
      {"comma-separated text", "a,b\n1,2\n", "is damaged"},
      {"cut short", valid.substr(0, valid.size() / 2), "is damaged"},
      {"another document", "<dataset><row/></dataset>", "is not a data set file"},
      {"another version", "<NephoraDataSet version=\"2\"/>", "version \"2\" is not supported"},
      {"no rows", head + "<field name=\"A\" type=\"ftInteger\"/></fields></NephoraDataSet>",
       "the root must hold <fields> and <rows>"},
      {"no fields", head + "</fields><rows/></NephoraDataSet>", "no field is defined"},
      {"unknown type",
       head + "<field name=\"A\" type=\"ftGraphic\"/></fields><rows/>" + tail.substr(7),
       "field 'A' has the unknown type \"ftGraphic\""},
      {"negative size",
       head + "<field name=\"A\" type=\"ftString\" size=\"-1\"/></fields><rows/>" + tail.substr(7),
       "field 'A' has the size \"-1\""},
      {"field twice",
       head + "<field name=\"A\" type=\"ftInteger\"/><field name=\"a\" type=\"ftString\"/>" +
           "</fields><rows/>" + tail.substr(7),
       "field 'a' is defined twice"},
      {"odd flag",
       head + "<field name=\"A\" type=\"ftInteger\" required=\"yes\"/></fields><rows/>" +
           tail.substr(7),
       "attribute required is \"yes\""},
      {"value missing", oneInteger + "<row></row>" + tail, "row 1 holds 0 values for 1 fields"},
      {"value too many", oneInteger + "<row><v>1</v><v>2</v></row>" + tail,
       "row 1 holds 2 values for 1 fields"},
      {"not a number", oneInteger + "<row><v>1</v></row><row><v>12x</v></row>" + tail,
       "row 2, field 'A' holds \"12x\""},
      {"out of range",
       head + "<field name=\"A\" type=\"ftSmallint\"/></fields><rows><row><v>70000</v></row>" +
           tail,
       "row 1, field 'A': 70000 is not a valid value for field 'A'"},
      {"not a flag",
       head + "<field name=\"A\" type=\"ftBoolean\"/></fields><rows><row><v>yes</v></row>" + tail,
       "row 1, field 'A' holds \"yes\""},
      {"not a date",
       head + "<field name=\"A\" type=\"ftDate\"/></fields><rows><row><v>nan</v></row>" + tail,
       "row 1, field 'A': 'NAN' is not a valid date"},
      {"bad base64",
       head + "<field name=\"A\" type=\"ftString\"/></fields><rows><row>" +
           "<v encoding=\"base64\">@@@@</v></row>" + tail,
       "row 1, field 'A' is not valid base64 text"},
      {"base64 number", oneInteger + "<row><v encoding=\"base64\">MQ==</v></row>" + tail,
       "row 1, field 'A' is not valid base64 text"},
      {"plain blob",
       head + "<field name=\"A\" type=\"ftBlob\"/></fields><rows><row><v>abc</v></row>" + tail,
       "row 1, field 'A' is a blob that is not base64"},
      {"null with a value", oneInteger + "<row><v null=\"true\">1</v></row>" + tail,
       "row 1, field 'A' is null and holds a text"},
      {"markup in a value", oneInteger + "<row><v><b>1</b></v></row>" + tail,
       "row 1, field 'A' holds more than a text"},
      {"text between rows", oneInteger + "junk<row><v>1</v></row>" + tail, "<rows> holds text"},
      {"another element", oneInteger + "<record><v>1</v></record>" + tail,
       "<rows> holds a <record>"},
  };

  // Closed with one record still held, so a failed load can be checked against it.
  auto ds = OneRecord();
  ds->Close();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the file's content whole.
    WriteFileAtomic(file, c.content);
    ds->FileName = file;
    try {
      ds->Open();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find(c.why), std::string::npos) << e.Message();
      // Every message also names the file in double quotes.
      EXPECT_NE(e.Message().find("\"" + file + "\""), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(ds->Active());
    // A failed open keeps the definitions the data set had.
    ASSERT_EQ(ds->FieldDefs()->Count(), 1);
    EXPECT_EQ(ds->FieldDefs()->Items(0)->Name, "X");
    // Nothing was loaded: the records are those of before.
    ds->FileName.clear();
    // Without a file name, Open uses the records held in memory.
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("X")->AsInteger(), 1);
    ds->Close();
  }
}

TEST(DataSetFile, AFailedSaveKeepsTheDataSetOpen) {
  TempFolder dir;
  auto ds = OneRecord();
  try {
    // Saving with no FileName set raises EDatabaseError.
    ds->SaveToFile();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Missing file name");
  }

  // The folder does not exist, so the save done by Close fails, and the data set stays open with
  // its record.
  ds->FileName = dir.Path("missing/folder/data.xml");
  EXPECT_THROW(ds->Close(), Exception);
  EXPECT_TRUE(ds->Active());
  EXPECT_EQ(ds->RecordCount(), 1);

  // Saving posts the pending change first.
  ds->FileName = dir.Path("data.xml");
  ds->Append();
  ds->FieldByName("X")->SetAsInteger(2);
  ds->SaveToFile();
  // The unposted append was posted by SaveToFile, which leaves the data set browsing.
  EXPECT_EQ(ds->State(), dsBrowse);
  // A data set freed while open keeps its records in its file.
  ds->Append();
  ds->FieldByName("X")->SetAsInteger(3);
  ds->Post();
  ds.reset();
  auto loaded = MakeComponent<TClientDataSet>();
  loaded->FileName = dir.Path("data.xml");
  loaded->Open();
  // Records 1, 2 and 3: the first two saved by SaveToFile, the third written when the data set was
  // freed.
  EXPECT_EQ(loaded->RecordCount(), 3);
}

}  // namespace
}  // namespace nephora
