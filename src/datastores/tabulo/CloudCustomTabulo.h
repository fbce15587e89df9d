#pragma once
// The Tabulo client: a record store over the service's REST API that also manages the
// account's tables and their columns. It has no sign-in of its own; the sign-in component
// adds it. Every request carries the access token as a bearer token and is judged by one
// rule, IsTabuloError.

#include <cstdint>
#include <memory>
#include <string>

#include "datastores/CloudCustomDataStore.h"
#include "datastores/tabulo/CloudTabuloRecords.h"
#include "datastores/tabulo/CloudTabuloTables.h"

namespace nephora {
class TRpcClient;
class TStream;
struct TRpcReply;
struct TRpcRequest;
}  // namespace nephora

namespace nephora::tabulo {

/// The service's reply check: a reply is an error unless its status is 2xx and its text is
/// a JSON object without an "error" member (an array, an empty or unparsable text fail).
bool IsTabuloError(const TRpcReply& Reply);
/// The rule of a listing, whose reply is an array: an error when the status is not 2xx or
/// the text is a JSON object with an "error" member.
bool IsTabuloListError(const TRpcReply& Reply);

/// The API address a client starts with (BaseURL's default).
inline constexpr const char* kTabuloBaseURL = "https://api.tabulo.io";

/// The Tabulo client. Owns Tables, Users, User and the table-name list besides the store's
/// collections (MetaData is a TTabuloMetaData, Entities a TTabuloEntities). Main thread
/// only; every operation is synchronous.
class TWexCustomTabulo : public TCustomDataStore {
 public:
  explicit TWexCustomTabulo(TComponent* AOwner);
  ~TWexCustomTabulo() override;
  std::string ClassName() const override { return "TWexCustomTabulo"; }

  TTabuloMetaData* MetaData() const noexcept;
  TTabuloEntities* Entities() const noexcept;

  /// Scheme and host of the API (and of the sign-in pages).
  std::string BaseURL = kTabuloBaseURL;
  /// The current table's identifier; -1: looked up by Table. Setting it leaves Table alone.
  std::int64_t TableId = -1;
  TTabuloTables* Tables() const noexcept { return FTables.get(); }
  TTabuloUsers* Users() const noexcept { return FUsers.get(); }
  /// The signed-in account.
  TTabuloUser* User() const noexcept { return FUser.get(); }
  /// Page index and size sent with queries (-1: unset).
  int PageIndex = -1;
  int PageSize = -1;
  /// Lets the owner substitute the filters of a query.
  TTabuloFiltersEvent OnGetFilter;
  /// The login code sent for every user added.
  std::string NewUserLoginCode = "6093";

  /// BaseURL, "/" and the API version ("https://api.tabulo.io/v2").
  std::string GetAPIBase() const;
  /// The current table's identifier as text: TableId, or the identifier of the table named
  /// Table (which may load the table list and its columns); empty when there is none.
  std::string GetTableID();
  /// Stores the name, then points TableId at the table of that name (-1 when none).
  void SetTable(const std::string& Value) override;
  /// The first table named AName, letter case ignored (the list is loaded when empty); a
  /// table found without columns gets them loaded, which points TableId at it. nullptr when
  /// none.
  TTabuloTable* TableByName(const std::string& AName);
  /// The first table with identifier AId (the list is loaded when empty); nullptr when none.
  TTabuloTable* TableById(std::int64_t AId);
  /// The table TableId names; nullptr when TableId is negative or no table has it.
  TTabuloTable* ActiveTable();
  /// The names of the loaded tables, in order, in a list the client keeps; no request.
  TStrings* TableList();

  /// True when "/users/me" answers an array holding a user with a non-empty "id".
  bool TestTokens() override;

  /// Reloads Tables from the service; true when it answered with a table list. A reply
  /// refused, cut short or not a list (an array), or an element that is no object, answers
  /// false with Tables as they were and the failure in LastError and LastErrorText.
  bool GetTables();
  /// Creates ATable at the service and stores the identifier it got.
  bool AddTable(TTabuloTable* ATable);
  /// Adds a table named ATableName to Tables and creates it at the service; nullptr on
  /// failure (the item stays in Tables with identifier -1).
  TTabuloTable* CreateTable(const std::string& ATableName);
  /// Renames ATable at the service to its Name.
  bool UpdateTable(TTabuloTable* ATable);
  /// Deletes table AID at the service; false without a request for a negative identifier.
  bool DeleteTable(std::int64_t AID);
  /// Deletes ATable at the service and, on success, frees it (removing it from Tables).
  bool DeleteTable(TTabuloTable* ATable);

  /// Replaces MetaData with the current table's columns; true when the service answered
  /// with a column list. A reply refused, cut short or not a list, or an element that is no
  /// object, answers false with MetaData as it was and the failure in LastError and
  /// LastErrorText. False without a request, MetaData cleared, when there is no current table.
  bool GetMetaData() override;
  /// Adds column AMetaData to the current table.
  bool AddMetaData(const TTabuloMetaDataItem* AMetaData);
  /// Renames or retypes a column (ASize 0 or less: 255).
  bool UpdateMetaData(const std::string& AOldFieldName, const std::string& ANewFieldName,
                      TFieldType ADataType, int ASize);
  /// Changes a column (first, when its name, type or size changed since it was read) and
  /// then its display settings.
  bool UpdateMetaData(const TTabuloMetaDataItem* AMetaData);
  /// Deletes column APropertyName of the current table.
  bool DeleteMetaData(const std::string& APropertyName);

  // Records of the current table. Number texts are read in the local format and sent in
  // their canonical form; a text that is no number (or no date for a date column) raises
  // EConvertError before anything is sent.

  /// The data-store query: no field list, the filters OnGetFilter gives.
  bool Query() override;
  bool Query(const TStrings* AFields);
  bool Query(const TStrings* AFields, TTabuloFilters* AFilters);
  bool Query(const TStrings* AFields, TTabuloSortOrderList* ASortOrder);
  /// Fills Entities with the records of one page (PageSize, PageIndex) that pass AFilters
  /// (which OnGetFilter may replace), in ASortOrder, with the AFields columns (every column
  /// when nil or empty); true when the service answered with a list. A page refused, cut
  /// short or not a list, one with a record that is no object, or one past its TQueryLimits,
  /// answers false with Entities as they were and the failure in LastError, LastErrorText and
  /// QueryError. False without a request,
  /// Entities cleared, when there is no current table.
  bool Query(const TStrings* AFields, TTabuloFilters* AFilters, TTabuloSortOrderList* ASortOrder);
  /// Sends a record of one local text per column and adds the record the service answers
  /// to Entities; nullptr when the service refuses. A reply without "_ID" raises
  /// ECloudDataStoreError.
  TDataStoreEntity* Insert(const TStrings& AValues) override;
  /// Sends every value of AEntity for the record AEntity->ID. Raises Exception with the
  /// reply's text when the service refuses the update.
  bool Update(TDataStoreEntity* AEntity) override;
  /// Sets the name=value lines of AFieldValues in the records of AIDList (sent as "idlist"
  /// when the list has lines; raises EConvertError for a line that is no identifier).
  bool Update(const TStrings* AIDList, const TStrings* AFieldValues);
  /// Sets the name=value lines of AFieldValues in every record of the current table.
  bool UpdateAll(const TStrings* AFieldValues);
  bool Delete(const std::string& AID) override;
  /// Deletes the records of the non-empty lines of AIDList in one request.
  bool Delete(const TStrings* AIDList);
  bool DeleteAll();

  /// Uploads the local file into column AFieldName of record AEntityId; true only when the
  /// service confirms it.
  bool Upload(std::int64_t ATableID, std::int64_t AEntityId, const std::string& AFieldName,
              const std::string& FileName);
  /// The same with the stream's content (from its position; nil: an empty file), named as
  /// the column.
  bool Upload(std::int64_t ATableID, std::int64_t AEntityId, const std::string& AFieldName,
              TStream* AStream);
  /// Downloads the file of a record's column into TargetFile, which only a whole 2xx reply
  /// replaces; false without a request for a negative identifier or an empty column name.
  bool Download(std::int64_t ATableID, std::int64_t AEntityId, const std::string& AFieldName,
                const std::string& TargetFile);
  /// The same appended to AStream, which receives nothing unless the whole reply was 2xx.
  bool Download(std::int64_t ATableID, std::int64_t AEntityId, const std::string& AFieldName,
                TStream* AStream);
  /// Replaces ATable's lookup values with those of every lookup column (its columns loaded
  /// first when it has none), one request per column; true when it has a lookup column and
  /// every lookup table answered with a list. A reply refused, cut short or not a list, or an
  /// element that is no object, answers false with the lookup values as they were and the
  /// failure in LastError and LastErrorText.
  bool GetLookupData(TTabuloTable* ATable);

  // Users and sharing. Each reports by its result; a refused or unreadable reply leaves the
  // collections as they were (a listing's failure in LastError and LastErrorText).

  /// Reads the signed-in account into User.
  bool GetUser();
  /// Replaces Users with the accounts the service lists; false when the reply is refused, cut
  /// short or not a list, or an element is no object or holds a date out of range.
  bool GetUsers();
  /// Creates an account with AUser's names and e-mail address, every permission, level 0 and
  /// NewUserLoginCode, and adds it to Users as the service answers it (with its identifier).
  /// AUser itself is not changed.
  bool AddUser(const TTabuloUser* AUser);
  /// Deletes account AID; false without a request for a negative identifier. Users is not
  /// changed.
  bool DeleteUser(std::int64_t AID);
  /// Shares ATable with the account of AEmail with the permission letters APermissions
  /// ("CR", say; empty withdraws the share). False without a request for no table or an
  /// empty address.
  bool ShareTable(const TTabuloTable* ATable, const std::string& AEmail,
                  const std::string& APermissions);
  /// Replaces ATable's shares with those the service lists; false as GetUsers.
  bool GetTableShares(TTabuloTable* ATable);

 protected:
  void AfterConstruction() override;
  std::unique_ptr<TDataStoreEntities> CreateDataStoreEntities() override;
  std::unique_ptr<TDataStoreMetaData> CreateDataStoreMetaData() override;
  /// Version 1.2.0.6.
  std::uint32_t GetVersionNr() const override;
  /// Fires OnGetFilter (Sender: this component) when it is assigned.
  virtual void DoGetFilters(TTabuloFilters*& AFilters);

  /// The client every request goes through: the API base, the bearer token and, for a JSON
  /// body, "Content-Type: application/json"; Rule judges its replies.
  TRpcClient Rpc(bool JsonBody, bool (*Rule)(const TRpcReply&) = IsTabuloError);

 private:
  friend class TTabuloEntity;
  /// The single update: every value, or only the marked ones.
  bool UpdateRecord(const TDataStoreEntity& AEntity, bool MarkedOnly);
  /// Sends Request for a listing whose reply is a JSON array (JsonBody as Rpc) and answers the
  /// reply; raises as a refused listing (SendListingItem), or as not a listing when the reply
  /// is no array.
  TRpcReply SendList(TRpcRequest Request, bool JsonBody);
  /// The updates of a list of records and of all records, to Path.
  bool UpdateFields(const std::string& Path, const TStrings* AIDList, const TStrings* AFieldValues);

  std::string FAPIVersion = "v2";
  std::unique_ptr<TTabuloTables> FTables;
  std::unique_ptr<TTabuloUsers> FUsers;
  std::unique_ptr<TTabuloUser> FUser;
  std::unique_ptr<TStringList> FTableList;
};

}  // namespace nephora::tabulo
