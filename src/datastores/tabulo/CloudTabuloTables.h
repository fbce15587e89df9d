#pragma once
// What Tabulo reads about an account beyond columns and records: its tables (each with its
// own columns, records, filters, sort order, shares and lookup values), the filters and sort
// orders of queries, the users of the account, the shares of a table, and the lookup values
// of columns that take their values from another table.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datastores/tabulo/CloudTabuloRecords.h"
#include "platform/objects/Events.h"
#include "platform/values/Variants.h"

namespace nephora::tabulo {

class TTabuloFilters;

enum TTabuloPermission { pCreate, pRead, pUpdate, pDelete };
using TTabuloPermissions = TSet<TTabuloPermission>;
enum TComparisonOperator {
  coEqual,
  coNotEqual,
  coLike,
  coGreater,
  coGreaterOrEqual,
  coLess,
  coLessOrEqual,
  coStartsWith,
  coEndsWith,
  coNull,
  coNotNull
};
enum TLogicalOperator { loAnd, loOr, loNone };
enum TSortOrder { soAscending, soDescending };
enum TTabuloUserStatus { stAdmin, stFree, stSubscription };
/// Field-name lists of TTabuloTable::Query.
using TStringArray = std::vector<std::string>;
/// The client's OnGetFilter: lets the owner substitute the filters of a query.
using TTabuloFiltersEvent = TEvent<TObject*, TTabuloFilters*&>;

/// The letters of the set in the order C, R, U, D ("CRUD" for all, empty for none).
std::string PermissionsToString(TTabuloPermissions Set);
/// Every member whose letter occurs in Text (upper case only; other characters ignored).
TTabuloPermissions StringToPermissions(std::string_view Text);
/// The word a query sends for the operator ("=", "<>", "LIKE", "STARTSWITH", ...).
const char* ComparisonOperatorWire(TComparisonOperator Operator) noexcept;
/// The symbol a filter's display name shows ("=", "!=", "~", " starts with ", ...).
const char* ComparisonOperatorSymbol(TComparisonOperator Operator) noexcept;
/// "AND", "OR" or empty.
const char* LogicalOperatorWire(TLogicalOperator Operator) noexcept;
/// "ASC" or "DESC".
const char* SortOrderWire(TSortOrder Order) noexcept;
/// "admin", "free" or "subscription".
const char* UserStatusWire(TTabuloUserStatus Status) noexcept;

/// One condition of a query, owned by its TTabuloFilters.
class TTabuloFilter : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TTabuloFilter"; }

  std::string FieldName;
  TComparisonOperator ComparisonOperator = coEqual;
  /// How this condition joins the others.
  TLogicalOperator LogicalOperator = loAnd;
  /// The value compared with, typed (integer, text, float, currency, date or time, Boolean).
  TValue Value = TValue("");

  /// Value as text.
  std::string FieldValue() const { return Value.ToString(); }
  /// Stores Value as a text value.
  void SetFieldValue(const std::string& AValue) { Value = TValue(AValue); }
  /// FieldName, the operator's symbol and the value's text run together ("Price>=10"); the
  /// class name when FieldName is empty.
  std::string GetDisplayName() const;
  /// Copies the four values from another TTabuloFilter; other sources: nothing.
  void Assign(const TPersistent* Source) override;
};

/// The filters of a table's (or a data set's) queries.
class TTabuloFilters : public TCollectionOf<TTabuloFilter> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTabuloFilters"; }

  using TCollectionOf::Add;
  TTabuloFilter* Add(const std::string& AFieldName, const TValue& AValue,
                     TComparisonOperator AComparisonOperator, TLogicalOperator ALogicalOperator);
};

/// One column of a query's sort order.
class TTabuloSortOrderItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TTabuloSortOrderItem"; }

  std::string FieldName;
  TSortOrder SortOrder = soAscending;

  /// Copies both values from another TTabuloSortOrderItem; other sources: nothing.
  void Assign(const TPersistent* Source) override;
};

/// The sort order of a table's queries.
class TTabuloSortOrderList : public TCollectionOf<TTabuloSortOrderItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTabuloSortOrderList"; }

  using TCollectionOf::Add;
  TTabuloSortOrderItem* Add(const std::string& AFieldName, TSortOrder ASortOrder);
};

/// An account of the service: one of the store's Users, or the store's signed-in User.
class TTabuloUser : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TTabuloUser"; }

  /// "id"; -1 when not read or not a number.
  std::int64_t ID() const noexcept { return FID; }
  std::string FirstName;
  /// The family name ("name").
  std::string LastName;
  std::string Email;
  std::string Company;
  TTabuloUserStatus Status = stFree;
  TTabuloPermissions Permissions;
  TDateTime Created = 0;
  TDateTime SubscrStart = 0;
  TDateTime SubscrEnd = 0;

  /// Reads the ten members of one user object; a date that is absent or empty reads as 0,
  /// an unknown status leaves Status as it was.
  void FromJSON(const TJSONObject* jo);
  /// FirstName, or "Item " and the index when it is empty.
  std::string GetDisplayName() const;
  /// Copies the ten values from another TTabuloUser; other sources: nothing.
  void Assign(const TPersistent* Source) override;

 private:
  std::int64_t FID = -1;
};

/// The users of the account, owned by the store.
class TTabuloUsers : public TCollectionOf<TTabuloUser> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTabuloUsers"; }
};

/// One account a table is shared with; filled by the store.
class TTabuloShare : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TTabuloShare"; }

  const std::string& Email() const noexcept { return FEmail; }
  TTabuloPermissions Permissions() const noexcept { return FPermissions; }

  /// Copies both values from another TTabuloShare; other sources: nothing.
  void Assign(const TPersistent* Source) override;
  /// Reads nothing: the store fills shares itself.
  void FromJSON(const TJSONObject* /*jo*/) {}

 private:
  friend class TWexCustomTabulo;
  std::string FEmail;
  TTabuloPermissions FPermissions;
};

/// The shares of a table, read-only to applications: Add and Insert raise (use the
/// client's Share); the store adds through AddShare.
class TTabuloShares : public TCollectionOf<TTabuloShare> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTabuloShares"; }

  /// Raises Exception "Cannot add new share to read-only collection. Use Share() method".
  TTabuloShare* Add();
  /// Raises Exception "Cannot insert new share to read-only collection. Use Share() method".
  TTabuloShare* Insert(int Index);

 private:
  friend class TWexCustomTabulo;
  TTabuloShare* AddShare() { return TCollectionOf::Add(); }
};

/// One lookup value of a column: the key stored and the text shown. Filled by the store.
class TTabuloLookupFieldValue : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TTabuloLookupFieldValue"; }

  Variant KeyValue = Variant("");
  Variant LookupValue = Variant("");
  int Tag = -1;

  /// Copies the three values from another TTabuloLookupFieldValue; other sources: nothing.
  void Assign(const TPersistent* Source) override;
};

/// The lookup values of one column, owned by its TTabuloLookupField.
class TTabuloLookupFieldValues : public TCollectionOf<TTabuloLookupFieldValue> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTabuloLookupFieldValues"; }

  /// The LookupValue of the first value whose KeyValue equals AKey (variant equality); an
  /// empty text when none does.
  Variant GetLookupValues(const Variant& AKey) const;
};

/// The lookup values loaded for one column of a table.
class TTabuloLookupField : public TCollectionItem {
 public:
  TTabuloLookupField();
  ~TTabuloLookupField() override;
  std::string ClassName() const override { return "TTabuloLookupField"; }

  /// The table the values come from.
  std::int64_t TableID = -1;
  /// The name of the column of the owning table.
  std::string LookupField;
  TTabuloLookupFieldValues* LookupFieldValues() const noexcept { return FValues.get(); }

  /// Copies TableID and LookupField from another TTabuloLookupField; other sources: nothing.
  void Assign(const TPersistent* Source) override;

 private:
  std::unique_ptr<TTabuloLookupFieldValues> FValues;
};

/// The lookup values a table loaded (TTabuloTable::GetLookupData), one item per column.
class TTabuloLookupFieldList : public TCollectionOf<TTabuloLookupField> {
 public:
  explicit TTabuloLookupFieldList(TPersistent* AOwner = nullptr);
  ~TTabuloLookupFieldList() override;
  std::string ClassName() const override { return "TTabuloLookupFieldList"; }

  /// The values of the first lookup field whose LookupField equals AFieldName exactly;
  /// nullptr when none.
  TTabuloLookupFieldValues* GetField(const std::string& AFieldName) const;
  /// The list this collection keeps, refilled with one line per value of the first lookup
  /// field named AFieldName (LookupValue as text, the value item as the line's object);
  /// empty when no field has that name. Every call reuses the same list.
  TStrings* GetList(const std::string& AFieldName);

 private:
  std::unique_ptr<TStringList> FList;
};

/// One table of the account, owned by the store's Tables. Its collections belong to it;
/// the columns and records name the store as theirs.
class TTabuloTable : public TCollectionItem {
 public:
  explicit TTabuloTable(TWexCustomTabulo* AStore = nullptr);
  ~TTabuloTable() override;
  std::string ClassName() const override { return "TTabuloTable"; }

  /// The identifier at the service; -1 for a table not created there yet.
  std::int64_t ID() const noexcept { return FID; }
  std::string Name;
  TTabuloPermissions Permissions() const noexcept { return FPermissions; }
  std::int64_t OwnerID() const noexcept { return FOwnerID; }
  bool IsOwner() const noexcept { return FIsOwner; }

  TTabuloMetaData* MetaData() const noexcept { return FMetaData.get(); }
  TTabuloEntities* Entities() const noexcept { return FEntities.get(); }
  TTabuloFilters* Filters() const noexcept { return FFilters.get(); }
  TTabuloSortOrderList* SortOrder() const noexcept { return FSortOrder.get(); }
  TTabuloLookupFieldList* LookupFieldList() const noexcept { return FLookupFieldList.get(); }
  TTabuloShares* Shares() const noexcept { return FShares.get(); }
  /// The store that owns the table's collection.
  TWexCustomTabulo* DataStore() const noexcept { return FStore; }

  /// The first record of Entities whose identifier is ID; nullptr when none.
  TTabuloEntity* EntityByID(std::int64_t ID) const;
  /// Name, or "Item " and the index when it is empty.
  std::string GetDisplayName() const;
  /// Copies ID and Name from another TTabuloTable; other sources: nothing.
  void Assign(const TPersistent* Source) override;

  /// Points the store at this table, loads its columns and copies them into MetaData; the
  /// store's result (a failure leaves MetaData as it was). False without a store.
  bool GetMetaData();
  /// Adds every column of MetaData to the table at the service, going on after a failure;
  /// true only when every one was added.
  bool SetMetaData();
  /// Deletes the table at the service; on success the table is removed from the store's
  /// Tables and freed (do not touch it after a true result).
  bool Delete();

  /// Loads the lookup values of the table's lookup columns into LookupFieldList.
  bool GetLookupData();
  /// Points the store at this table with these page settings (which stay on the store),
  /// queries it with the table's Filters and SortOrder and copies the records into
  /// Entities; a failed query leaves Entities as they were.
  bool Query(int APageSize, int APageIdx);
  /// The same with the listed columns only (every column for an empty list).
  bool Query(const TStringArray& Fields, int APageSize, int APageIdx);
  /// The same with the listed columns, but without the table's Filters and SortOrder.
  bool Query(const TStrings& AFields, int APageSize, int APageIdx);

  /// Shares the table with the account of Email (ShareTable of the store); the store's
  /// result, false without a store.
  bool Share(const std::string& Email, TTabuloPermissions Permissions);
  /// Withdraws the share of Email: Share with no permission.
  bool RemoveShare(const std::string& Email);
  /// Reloads Shares from the service (GetTableShares of the store; a failure leaves them as
  /// they were) and returns it.
  TTabuloShares* GetShares();

 private:
  friend class TWexCustomTabulo;
  bool QueryWith(const TStrings* AFields, bool WithSettings, int APageSize, int APageIdx);
  TWexCustomTabulo* FStore;
  std::int64_t FID = -1;
  TTabuloPermissions FPermissions;
  std::int64_t FOwnerID = 0;
  bool FIsOwner = false;
  std::unique_ptr<TTabuloMetaData> FMetaData;
  std::unique_ptr<TTabuloEntities> FEntities;
  std::unique_ptr<TTabuloFilters> FFilters;
  std::unique_ptr<TTabuloSortOrderList> FSortOrder;
  std::unique_ptr<TTabuloLookupFieldList> FLookupFieldList;
  std::unique_ptr<TTabuloShares> FShares;
};

/// The account's tables, owned by the store.
class TTabuloTables : public TCollectionOf<TTabuloTable> {
 public:
  explicit TTabuloTables(TWexCustomTabulo* AStore = nullptr);
  std::string ClassName() const override { return "TTabuloTables"; }

  TWexCustomTabulo* DataStore() const noexcept { return FStore; }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override;

 private:
  TWexCustomTabulo* FStore;
};

}  // namespace nephora::tabulo
