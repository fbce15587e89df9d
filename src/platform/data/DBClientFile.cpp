// The client data set's file: writing its stored records as XML and reading them back
// (the form is described in platform/data/DBClient.h).

#include <charconv>
#include <cmath>
#include <iterator>

#include "platform/net/Crypto.h"
#include "platform/data/DBClient.h"
#include "platform/data/DBTable_p.h"
#include "platform/data/DB_p.h"
#include "platform/markup/Xml.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace {

// WriteFile writes these and the reader requires them exactly. Another root is refused as no data
// set file, while a wrong version is reported as damage.
constexpr const char* kDataSetRoot = "NephoraDataSet";
constexpr const char* kDataSetVersion = "1";

struct TFieldTypeName {
  TFieldType Type;
  const char* Name;
};

// Both directions use this one table. A type not listed is written as "ftUnknown", a name that
// FieldTypeOfName does not know, so the reader refuses it.
constexpr TFieldTypeName kFieldTypeNames[] = {
    {ftString, "ftString"},     {ftSmallint, "ftSmallint"}, {ftInteger, "ftInteger"},
    {ftWord, "ftWord"},         {ftBoolean, "ftBoolean"},   {ftFloat, "ftFloat"},
    {ftDate, "ftDate"},         {ftTime, "ftTime"},         {ftDateTime, "ftDateTime"},
    {ftBlob, "ftBlob"},         {ftMemo, "ftMemo"},         {ftWideString, "ftWideString"},
    {ftLargeint, "ftLargeint"}, {ftWideMemo, "ftWideMemo"},
};

const char* FieldTypeName(TFieldType Type) {
  for (const TFieldTypeName& t : kFieldTypeNames)
    if (t.Type == Type) return t.Name;
  return "ftUnknown";
}

// Names match exactly, with case kept, and Type is set only on a match.
bool FieldTypeOfName(std::string_view Name, TFieldType& Type) {
  for (const TFieldTypeName& t : kFieldTypeNames)
    if (Name == t.Name) {
      Type = t.Type;
      return true;
    }
  return false;
}

// Whether the document gives Text back unchanged: valid UTF-8 of characters XML holds, and
// not only blanks (text between elements that is only blanks is dropped when read).
bool XmlKeepsText(std::string_view Text) {
  // Validity is checked first, so the loop then decodes one code point at a time over valid
  // sequences only.
  if (!IsValidUTF8(Text)) return false;
  bool blanksOnly = true;
  for (std::size_t pos = 0; pos < Text.size();) {
    const char32_t c = DecodeUTF8Char(Text, pos);
    if (!XmlAllowsChar(c)) return false;
    blanksOnly = blanksOnly && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
  }
  // The empty text is kept: "" stays plain. "  " is blanks only, gives false and is written as
  // base64, while "a " stays plain.
  return Text.empty() || !blanksOnly;
}

bool IsBase64Text(std::string_view Text) {
  // The length must be whole groups of four. For example, "QQ==" passes with its padding in the
  // last two places, "Q=Q=" fails because its first "=" stands before them, and "QQ=" fails on
  // length.
  if (Text.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/';
    // "=" only as padding: the last one or two characters.
    if (!letter &&
        !(c == '=' && i + 2 >= Text.size() && (i + 1 == Text.size() || Text[i + 1] == '=')))
      return false;
  }
  return true;
}

// Shortest text that reads back to the same double.
std::string DoubleText(double Value) {
  // std::to_chars without a format gives the shortest form that reads back to the same double,
  // independent of the locale, so the point is always "."; 64 characters are enough for any double
  // in that form.
  char buffer[64];
  const auto result = std::to_chars(std::begin(buffer), std::end(buffer), Value);
  return std::string(buffer, result.ptr);
}

template <class T>
bool ParseWhole(std::string_view Text, T& Value) {
  // It succeeds only when from_chars reads the whole text and the text is not empty. "12" gives
  // 12, while " 12" and "12 " fail, since from_chars skips no blanks and a trailing blank stays
  // unread.
  const char* end = Text.data() + Text.size();
  const auto result = std::from_chars(Text.data(), end, Value);
  return result.ec == std::errc() && result.ptr == end && !Text.empty();
}

// Node is the <v> of one value. Type is needed only to send every blob, even one of readable text,
// to base64.
void WriteValue(TXmlNode Node, const TFieldValue& Value, TFieldType Type) {
  switch (Value.Kind()) {
    case fvNull:
      Node.SetAttribute("null", "true");
      return;
    case fvString:
      if (Type == ftBlob || !XmlKeepsText(Value.Text())) {
        Node.SetAttribute("encoding", "base64");
        Node.SetText(Base64EncodeBytes(Value.Text()));
      } else {
        Node.SetText(Value.Text());
      }
      return;
    case fvInteger:
      Node.SetText(IntToStr(Value.Integer()));
      return;
    case fvBoolean:
      Node.SetText(Value.Boolean() ? "true" : "false");
      return;
    case fvFloat:
    case fvDateTime:
      // Date-times use the float form: their count of days is written as a double. For example,
      // 1.5, noon on 31 December 1899, is written "1.5".
      Node.SetText(DoubleText(Value.Float()));
      return;
  }
}

/// Reads one file into field definitions and rows, refusing any part out of the form.
class TDataSetFileReader {
 public:
  TDataSetFileReader(const std::string& FileName, const TComponent* DataSet)
      : FFileName(FileName), FDataSet(DataSet) {}

  // Read fills these: Columns in file order, all of them data fields, and Rows each with one value
  // per column, in that order.
  std::vector<internal::TDataSetTable::TColumn> Columns;
  std::vector<std::vector<TFieldValue>> Rows;

  // The steps run in order and the first fault raises, so a file is reported by its first problem.
  void Read(TDataSet& Probe) {
    TXmlDocument doc;
    try {
      doc.LoadFromXML(ReadFileBytes(FFileName));
    } catch (const EXmlParseError& e) {
      Damaged(e.Message());
    }
    const TXmlNode root = doc.DocumentElement();
    if (root.IsNull()) Damaged("it holds no XML document");
    // A foreign root gets its own message, not a damage report, and is refused before the version
    // is looked at.
    if (root.NodeName() != kDataSetRoot)
      DatabaseError("File \"" + FFileName + "\" is not a data set file", FDataSet);
    // Only the exact text "1" passes, so "1.0" or " 1" is reported as unsupported.
    if (root.GetAttribute("version") != kDataSetVersion)
      Damaged("version \"" + root.GetAttribute("version") + "\" is not supported");
    const TXmlNodeList parts = OnlyElements(root, "the root");
    // Comments may stand between the two parts but text may not, and <fields> must come before
    // <rows>.
    if (parts.Count() != 2 || parts[0].NodeName() != "fields" || parts[1].NodeName() != "rows")
      Damaged("the root must hold <fields> and <rows>");
    ReadFields(parts[0]);
    ReadRows(parts[1], Probe);
  }

 private:
  // Being [[noreturn]], it lets ReadValue end without a return after it. Every message names the
  // file.
  [[noreturn]] void Damaged(const std::string& Why) const {
    DatabaseError("Data set file \"" + FFileName + "\" is damaged: " + Why, FDataSet);
  }

  // Any child that is not an element or a comment makes the node damaged, with What naming the
  // place. The elements alone are returned, in document order.
  TXmlNodeList OnlyElements(const TXmlNode& Node, const std::string& What) const {
    TXmlNodeList children = Node.ChildNodes();
    for (const TXmlNode& child : children)
      if (child.NodeType() != ntElement && child.NodeType() != ntComment)
        Damaged(What + " holds text");
    std::vector<TXmlNode> elements;
    for (const TXmlNode& child : children)
      if (child.NodeType() == ntElement) elements.push_back(child);
    return TXmlNodeList(std::move(elements));
  }

  // An absent attribute is false. A present one must be exactly "true" or "false", so "True" or
  // "1" is damage.
  bool Flag(const TXmlNode& Node, const char* Name) const {
    if (!Node.HasAttribute(Name)) return false;
    const std::string value = Node.GetAttribute(Name);
    if (value != "true" && value != "false")
      Damaged(std::string("attribute ") + Name + " is \"" + value + "\"");
    return value == "true";
  }

  void ReadFields(const TXmlNode& Fields) {
    for (const TXmlNode& field : OnlyElements(Fields, "<fields>")) {
      const std::string name = field.GetAttribute("name");
      TFieldType type = ftUnknown;
      // An element not named field is refused, and so is a name that Trim leaves empty.
      if (field.NodeName() != "field" || Trim(name).empty())
        Damaged("<fields> holds an element that is no named <field>");
      if (!FieldTypeOfName(field.GetAttribute("type"), type))
        Damaged("field '" + name + "' has the unknown type \"" + field.GetAttribute("type") + "\"");
      int size = 0;
      // The size is optional. When present it must be a whole, non-negative int: "40" passes,
      // while "-1", "4.0" and "" fail.
      if (field.HasAttribute("size") && (!ParseWhole(field.GetAttribute("size"), size) || size < 0))
        Damaged("field '" + name + "' has the size \"" + field.GetAttribute("size") + "\"");
      // Names are compared with SameText, so "Name" and "NAME" in one file are refused as the same
      // field defined twice.
      for (const auto& column : Columns)
        if (SameText(column.Name, name)) Damaged("field '" + name + "' is defined twice");
      TFieldAttributes attributes;
      if (Flag(field, "required")) attributes.Include(faRequired);
      if (Flag(field, "readonly")) attributes.Include(faReadonly);
      if (Flag(field, "hidden")) attributes.Include(faHiddenCol);
      // Every column read is a data field. Calculated definitions come from the data set, not from
      // the file.
      Columns.push_back({name, type, size, attributes, fkData});
    }
    // The file must define at least one field, even when <rows> is empty.
    if (Columns.empty()) Damaged("no field is defined");
  }

  void ReadRows(const TXmlNode& RowsNode, TDataSet& Probe) {
    // Fields of the file's definitions, through which integer ranges and date kinds are
    // checked as the data set checks what it is given.
    std::vector<std::unique_ptr<TField>> fields;
    // Each probe definition gets only the column's name and type, and each field gets its column
    // position; size and attributes are not passed on.
    for (std::size_t i = 0; i < Columns.size(); ++i) {
      TFieldDef def;
      def.Name = Columns[i].Name;
      def.DataType = Columns[i].DataType;
      fields.push_back(std::make_unique<TField>(&Probe, def, static_cast<int>(i)));
    }
    // Rows are counted from 1 for the messages.
    int number = 0;
    for (const TXmlNode& row : OnlyElements(RowsNode, "<rows>")) {
      ++number;
      const std::string where = "row " + IntToStr(number);
      if (row.NodeName() != "row") Damaged("<rows> holds a <" + row.NodeName() + ">");
      const TXmlNodeList values = OnlyElements(row, where);
      // A row must hold exactly one <v> per field: with 3 fields, rows of 2 or 4 values are
      // refused. A null must be written out, not left away.
      if (static_cast<std::size_t>(values.Count()) != Columns.size())
        Damaged(where + " holds " + IntToStr(values.Count()) + " values for " +
                IntToStr(static_cast<std::int64_t>(Columns.size())) + " fields");
      std::vector<TFieldValue> record;
      for (std::size_t i = 0; i < Columns.size(); ++i) {
        const TXmlNode& v = values[static_cast<int>(i)];
        if (v.NodeName() != "v") Damaged(where + " holds a <" + v.NodeName() + ">");
        // fields[i] belongs to Columns[i], so each value is checked against its own column's type.
        record.push_back(ReadValue(v, *fields[i], where));
      }
      Rows.push_back(std::move(record));
    }
  }

  // The value node may hold text children only, so an element or comment inside it is damage.
  TFieldValue ReadValue(const TXmlNode& Node, const TField& Field, const std::string& Where) const {
    const std::string what = Where + ", field '" + Field.FieldName() + "'";
    for (const TXmlNode& child : Node.ChildNodes())
      if (child.NodeType() != ntText) Damaged(what + " holds more than a text");
    // A value with null="true" must be empty. null="false" is read as an ordinary value.
    if (Flag(Node, "null")) {
      if (Node.HasChildNodes()) Damaged(what + " is null and holds a text");
      return {};
    }
    const std::string text = Node.Text();
    const TFieldValueKind kind = internal::NativeKind(Field.DataType());
    // The encoding attribute is accepted only as "base64", on a field of string kind, with
    // well-formed base64, so an integer written in base64 is refused.
    if (Node.HasAttribute("encoding")) {
      if (Node.GetAttribute("encoding") != "base64" || kind != fvString || !IsBase64Text(text))
        Damaged(what + " is not valid base64 text");
      return Base64DecodeBytes(text);
    }
    // A blob must always come as base64, as WriteValue writes it, so plain text under a blob field
    // is refused even when it reads.
    if (Field.DataType() == ftBlob) Damaged(what + " is a blob that is not base64");
    try {
      switch (kind) {
        case fvString:
          return text;
        case fvInteger: {
          std::int64_t n = 0;
          // The text is parsed as a 64-bit integer first, then Field.Convert fits it to the
          // field's type. Convert may raise, for example for a number too large for an ftSmallint
          // field.
          if (ParseWhole(text, n)) return Field.Convert(n);
          break;
        }
        case fvBoolean:
          // Only the lower-case words are accepted, as WriteValue writes them.
          if (text == "true" || text == "false") return text == "true";
          break;
        case fvFloat: {
          double d = 0;
          if (ParseWhole(text, d)) return d;
          break;
        }
        case fvDateTime: {
          double d = 0;
          // The days are made a date-time value and passed through Convert, so the field's date
          // kind is applied as it is to values given to the data set.
          if (ParseWhole(text, d)) return Field.Convert(TFieldValue::FromDateTime(d));
          break;
        }
        case fvNull:
          break;
      }
    } catch (const Exception& e) {
      Damaged(what + ": " + e.Message());
    }
    // This is reached when no case returned, for example "abc" for an integer field or "yes" for a
    // Boolean.
    Damaged(what + " holds \"" + text + "\"");
  }

  // This is a reference, not a copy: it is valid only while the caller's string lives, as in
  // LoadFile, where the reader ends with the call.
  const std::string& FFileName;
  const TComponent* FDataSet;
};

}  // namespace

// The whole document is built in memory before anything is written, so a failure while building it
// leaves the file untouched.
void TCustomClientDataSet::WriteFile(const std::string& AFileName) const {
  Table().ResolveAll();  // deferred values are saved as a read would see them
  const internal::TDataSetTable& table = Table();
  TXmlDocument doc;
  TXmlNode root = doc.AddChild(kDataSetRoot);
  root.SetAttribute("version", kDataSetVersion);
  TXmlNode fields = root.AddChild("fields");
  std::vector<std::size_t> stored;  // the data columns
  // Only data columns go into <fields>. Their positions are kept in stored, so every row writes
  // the same columns in the same order.
  for (std::size_t i = 0; i < table.Columns.size(); ++i) {
    const auto& column = table.Columns[i];
    if (column.FieldKind != fkData) continue;
    stored.push_back(i);
    TXmlNode field = fields.AddChild("field");
    field.SetAttribute("name", column.Name);
    field.SetAttribute("type", FieldTypeName(column.DataType));
    // A size of 0 is left out, and the reader takes a missing size as 0, so both give the same
    // column.
    if (column.Size != 0) field.SetAttribute("size", IntToStr(column.Size));
    if (column.Attributes.Contains(faRequired)) field.SetAttribute("required", "true");
    if (column.Attributes.Contains(faReadonly)) field.SetAttribute("readonly", "true");
    if (column.Attributes.Contains(faHiddenCol)) field.SetAttribute("hidden", "true");
  }
  TXmlNode rows = root.AddChild("rows");
  // Rows follow the table order from FirstRow, whatever index or filter is set.
  for (const internal::TDataSetRow* row = table.FirstRow(); row != nullptr;
       row = internal::TDataSetTable::NextRow(row)) {
    TXmlNode node = rows.AddChild("row");
    // A row holding fewer values than there are columns gets nulls for the missing ones, so every
    // <row> holds one <v> per field.
    for (const std::size_t i : stored)
      WriteValue(node.AddChild("v"), i < row->Values.size() ? row->Values[i] : TFieldValue(),
                 table.Columns[i].DataType);
  }
  // The records are the user's data: readable by the owner only, as the storage file is.
  WriteFileAtomic(AFileName, doc.XML(), 0600);
}

// The whole file is read and checked first. A refused file raises from Read while the field
// definitions and the table are still untouched.
void TCustomClientDataSet::LoadFile(const std::string& AFileName) {
  TDataSetFileReader reader(AFileName, this);
  reader.Read(*this);
  // Nothing is changed before the whole file has been read.
  std::vector<std::unique_ptr<TFieldDef>> calculated;
  // The calculated definitions are copied into definitions owned here before Clear removes every
  // definition.
  for (const TFieldDef* def : *FieldDefs())
    if (def->FieldKind != fkData) {
      calculated.push_back(std::make_unique<TFieldDef>());
      calculated.back()->Assign(def);
    }
  TFieldDefs& defs = *FieldDefs();
  defs.BeginUpdate();
  defs.Clear();
  // The file's data definitions come first, in file order, and the calculated ones after them, so
  // the file's values line up with the first definitions.
  for (const auto& column : reader.Columns) internal::AddFieldDef(defs, column);
  for (const auto& def : calculated) defs.Add()->Assign(def.get());
  defs.EndUpdate();
  CreateTable();
  internal::TDataSetTable& table = Table();
  for (auto& values : reader.Rows) {
    // Each row is padded to the count of all definitions, so calculated columns get trailing
    // nulls: with 2 file fields and 1 calculated field, a row of 2 values becomes 3.
    values.resize(static_cast<std::size_t>(defs.Count()));
    table.Insert(std::move(values), true, nullptr);
  }
}

}  // namespace nephora
