// Tabulo's tables, filters, sort orders, users, shares and lookup values, without requests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datastores/tabulo/CloudCustomTabulo.h"
#include "platform/markup/Json.h"
#include "platform/objects/Exceptions.h"
#include "platform/values/DateUtils.h"
#include "support/FormatScope.h"

namespace nephora::tabulo {
namespace {

// Only the capital letters C, R, U and D count, in any order, and every other character, lowercase
// included, is skipped; writing always gives the letters in CRUD order, so "DR" reads as {pRead,
// pDelete} and writes back as "RD", while "rd" reads as the empty set.
TEST(TabuloPermissions, TextBothWays) {
  struct Case {
    const char* text;
    TTabuloPermissions set;
    const char* written;
  } const cases[] = {
      {"RD", {pRead, pDelete}, "RD"},
      {"DR", {pRead, pDelete}, "RD"},
      {"rd", {}, ""},
      {"CRUD", {pCreate, pRead, pUpdate, pDelete}, "CRUD"},
      {"x-U,C?", {pCreate, pUpdate}, "CU"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StringToPermissions(c.text), c.set);
    EXPECT_EQ(PermissionsToString(c.set), c.written);
  }
}

// Each operator has a word sent to the service and a symbol for display. GetDisplayName joins
// field name, symbol and value text with nothing between them, so the word operators carry their
// own spaces, e.g. "Name starts with Ann".
TEST(TabuloFilters, OperatorWordsSymbolsAndDisplayNames) {
  struct Case {
    TComparisonOperator op;
    const char* wire;
    const char* symbol;
  } const cases[] = {
      {coEqual, "=", "="},
      {coNotEqual, "<>", "!="},
      {coLike, "LIKE", "~"},
      {coGreater, ">", ">"},
      {coGreaterOrEqual, ">=", ">="},
      {coLess, "<", "<"},
      {coLessOrEqual, "<=", "<="},
      {coStartsWith, "STARTSWITH", " starts with "},
      {coEndsWith, "ENDSWITH", " ends with "},
      {coNull, "ISNULL", " is null"},
      {coNotNull, "ISNOTNULL", " is not null"},
  };
  TTabuloFilters filters;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire);
    EXPECT_STREQ(ComparisonOperatorWire(c.op), c.wire);
    EXPECT_STREQ(ComparisonOperatorSymbol(c.op), c.symbol);
    // Every Add appends a new filter, so each case checks a fresh one built with that operator.
    EXPECT_EQ(filters.Add("Name", TValue("Ann"), c.op, loAnd)->GetDisplayName(),
              std::string("Name") + c.symbol + "Ann");
  }
  EXPECT_STREQ(LogicalOperatorWire(loAnd), "AND");
  EXPECT_STREQ(LogicalOperatorWire(loOr), "OR");
  EXPECT_STREQ(LogicalOperatorWire(loNone), "");
  EXPECT_STREQ(SortOrderWire(soAscending), "ASC");
  EXPECT_STREQ(SortOrderWire(soDescending), "DESC");

  // The logical operator takes no part in the display name: loOr still shows as "Price>=10".
  TTabuloFilter* price = filters.Add("Price", TValue(10), coGreaterOrEqual, loOr);
  EXPECT_EQ(price->GetDisplayName(), "Price>=10");
  // A double value is shown through the current format settings; under decimal-comma settings 2.5
  // is shown as "2,5", and the settings apply only inside the scope below.
  price->Value = TValue::FromDouble(2.5);
  {
    test::ScopedFormatSettings comma(test::DecimalCommaSettings());
    EXPECT_EQ(price->GetDisplayName(), "Price>=2,5");
  }
  // A filter added without arguments has no field name, so its display name falls back to the
  // class name; it defaults to coEqual, loAnd and an empty text value.
  TTabuloFilter* unnamed = filters.Add();
  EXPECT_EQ(unnamed->GetDisplayName(), "TTabuloFilter");
  EXPECT_EQ(unnamed->ComparisonOperator, coEqual);
  EXPECT_EQ(unnamed->LogicalOperator, loAnd);
  EXPECT_EQ(unnamed->Value.Kind(), vkString);
  EXPECT_EQ(unnamed->FieldValue(), "");

  // FieldValue is the text view of Value; writing it stores a text.
  unnamed->SetFieldValue("42");
  EXPECT_EQ(unnamed->Value.Kind(), vkString);
  EXPECT_EQ(unnamed->FieldValue(), "42");
  // Assign copies the field name, both operators and the value with its kind, so after copying
  // price the value is a double.
  unnamed->Assign(price);
  EXPECT_EQ(unnamed->FieldName, "Price");
  EXPECT_EQ(unnamed->ComparisonOperator, coGreaterOrEqual);
  EXPECT_EQ(unnamed->LogicalOperator, loOr);
  EXPECT_EQ(unnamed->Value.Kind(), vkDouble);

  TTabuloSortOrderList order;
  TTabuloSortOrderItem* byName = order.Add("Name", soDescending);
  // A sort item added without arguments is ascending until Assign copies both field name and
  // order.
  TTabuloSortOrderItem* copy = order.Add();
  EXPECT_EQ(copy->SortOrder, soAscending);
  copy->Assign(byName);
  EXPECT_EQ(copy->FieldName, "Name");
  EXPECT_EQ(copy->SortOrder, soDescending);
}

TEST(TabuloTables, DisplayNamesCopiesAndRecordLookup) {
  auto store = MakeComponent<TWexCustomTabulo>();
  TTabuloTables& tables = *store->Tables();
  TTabuloTable* named = tables.Add();
  named->Name = "Orders";
  TTabuloTable* unnamed = tables.Add();
  EXPECT_EQ(named->GetDisplayName(), "Orders");
  // A table without a name is shown by its position in the collection: the second table is "Item
  // 1".
  EXPECT_EQ(unnamed->GetDisplayName(), "Item 1");
  // With no identifier read, ID is -1, OwnerID is 0 and IsOwner is false.
  EXPECT_EQ(unnamed->ID(), -1);
  EXPECT_EQ(unnamed->OwnerID(), 0);
  EXPECT_FALSE(unnamed->IsOwner());
  unnamed->Assign(named);
  EXPECT_EQ(unnamed->Name, "Orders");

  // Entity identifiers are kept as text and EntityByID compares them as 64-bit numbers, so
  // 3000000000, beyond a 32-bit int, is found at index 2, while "" and "abc" match no number, not
  // even 0.
  for (const char* id : {"", "abc", "3000000000", "8"}) named->Entities()->Add()->ID = id;
  EXPECT_EQ(named->EntityByID(3000000000), named->Entities()->Items(2));
  EXPECT_EQ(named->EntityByID(8), named->Entities()->Items(3));
  EXPECT_EQ(named->EntityByID(9), nullptr);
  EXPECT_EQ(named->EntityByID(0), nullptr);

  // The shares are the store's to fill.
  try {
    // The shares collection refuses both Add and Insert with an exception, so it can only be
    // filled by the store, and its count stays 0.
    named->Shares()->Add();
    FAIL() << "Add did not raise";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot add new share to read-only collection. Use Share() method");
  }
  try {
    named->Shares()->Insert(0);
    FAIL() << "Insert did not raise";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot insert new share to read-only collection. Use Share() method");
  }
  EXPECT_EQ(named->Shares()->Count(), 0);
}

TEST(TabuloUsers, ReaderAndCopies) {
  auto value = ParseJSONValue(R"({"id": "42", "firstname": "Ann", "name": "Lee \u00dc",
      "email": "ann@example.com", "company": "ACME", "status": "subscription",
      "permissions": "xRrD", "date": "2017-03-05T14:30:15Z", "startDate": "2017-04-01T00:00:00",
      "endDate": ""})");
  TTabuloUsers users;
  TTabuloUser* ann = users.Add();
  ann->FromJSON(&value->As<TJSONObject>());
  EXPECT_EQ(ann->ID(), 42);
  EXPECT_EQ(ann->FirstName, "Ann");
  EXPECT_EQ(ann->LastName, "Lee \xC3\x9C");
  EXPECT_EQ(ann->Email, "ann@example.com");
  EXPECT_EQ(ann->Company, "ACME");
  EXPECT_EQ(ann->Status, stSubscription);
  EXPECT_EQ(ann->Permissions, (TTabuloPermissions{pRead, pDelete}));
  EXPECT_DOUBLE_EQ(ann->Created, EncodeDateTime(2017, 3, 5, 14, 30, 15, 0));
  EXPECT_DOUBLE_EQ(ann->SubscrStart, EncodeDate(2017, 4, 1));
  EXPECT_EQ(ann->SubscrEnd, 0);
  // A user is shown by first name.
  EXPECT_EQ(ann->GetDisplayName(), "Ann");

  // An unknown status leaves the one held; an identifier that is no number gives -1.
  auto odd = ParseJSONValue(R"({"id": "x", "status": "gold"})");
  TTabuloUser* other = users.Add();
  other->Status = stAdmin;
  // Without a first name the display falls back to the position in the collection, here "Item 1".
  other->FromJSON(&odd->As<TJSONObject>());
  EXPECT_EQ(other->ID(), -1);
  EXPECT_EQ(other->Status, stAdmin);
  EXPECT_EQ(other->GetDisplayName(), "Item 1");
  EXPECT_EQ(other->GetOwner(), &users);

  // Assign copies the identifier along with names, status, permissions and creation date.
  other->Assign(ann);
  EXPECT_EQ(other->ID(), 42);
  EXPECT_EQ(other->LastName, ann->LastName);
  EXPECT_EQ(other->Status, stSubscription);
  EXPECT_EQ(other->Permissions, ann->Permissions);
  EXPECT_EQ(other->Created, ann->Created);
}

TEST(TabuloLookups, ValuesAndTheReusedList) {
  TTabuloLookupFieldList list;
  TTabuloLookupField* status = list.Add();
  status->LookupField = "Status";
  // TableID holds values beyond 32 bits.
  status->TableID = 3000000000;
  for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
           {"1", "Open"}, {"2", "Closed"}, {"02", "Twice"}}) {
    TTabuloLookupFieldValue* value = status->LookupFieldValues()->Add();
    value->KeyValue = Variant(key);
    value->LookupValue = Variant(text);
  }
  // Field names are matched case-sensitively, so "status" finds nothing.
  TTabuloLookupFieldValues* values = list.GetField("Status");
  ASSERT_EQ(values, status->LookupFieldValues());
  EXPECT_EQ(list.GetField("status"), nullptr);
  // A number key matches the first key equal to it, "2" before "02", while the text "02" finds
  // only its own entry.
  EXPECT_EQ(VarToStr(values->GetLookupValues(Variant(2))), "Closed");  // first equal key
  EXPECT_EQ(VarToStr(values->GetLookupValues(Variant("02"))), "Twice");
  // No match gives an empty string variant, and a null key gives the same empty text.
  const Variant none = values->GetLookupValues(Variant("3"));
  EXPECT_EQ(none.VarType(), varString);
  EXPECT_EQ(VarToStr(none), "");
  EXPECT_EQ(VarToStr(values->GetLookupValues(Variant())), "");

  // GetList fills one list owned by the field list with each lookup text and its value object;
  // later calls reuse that same list, so a call for an unknown field returns it emptied and every
  // pointer taken earlier sees it empty.
  TStrings* lines = list.GetList("Status");
  ASSERT_EQ(lines->Count(), 3);
  EXPECT_EQ(lines->Strings(1), "Closed");
  EXPECT_EQ(lines->Objects(1), values->Items(1));
  EXPECT_EQ(list.GetList("Unknown"), lines);  // the same list, emptied
  EXPECT_EQ(lines->Count(), 0);

  TTabuloLookupField copy;
  // Assign copies TableID and LookupField but not the values, which stay at count 0.
  copy.Assign(status);
  EXPECT_EQ(copy.TableID, 3000000000);
  EXPECT_EQ(copy.LookupField, "Status");
  EXPECT_EQ(copy.LookupFieldValues()->Count(), 0);
  TTabuloLookupFieldValue valueCopy;
  // A new value starts with Tag -1; Assign copies key and lookup text.
  EXPECT_EQ(valueCopy.Tag, -1);
  valueCopy.Assign(values->Items(0));
  EXPECT_EQ(VarToStr(valueCopy.KeyValue), "1");
  EXPECT_EQ(VarToStr(valueCopy.LookupValue), "Open");
}

}  // namespace
}  // namespace nephora::tabulo
