#pragma once
// The client data set of the data-set stand-in: an in-memory data set whose table is made
// from its field definitions with CreateDataSet, with indexes, aggregates, record
// constraints and a file of its own. The parts it names (index definitions, aggregates,
// constraints, parameters) are in platform/data/DBClientDefs.h.
//
// The file that FileName names and SaveToFile writes is XML of this library's own form:
// UTF-8, no declaration, written whole to a temporary file and renamed over the target.
//
//   <NephoraDataSet version="1">
//     <fields>
//       <field name="Name" type="ftWideString" size="40" required="true"/>
//       <field name="Born" type="ftDate"/>
//       <field name="Photo" type="ftBlob" readonly="true" hidden="true"/>
//     </fields>
//     <rows>
//       <row><v>Zoë</v><v>45412</v><v null="true"/></row>
//     </rows>
//   </NephoraDataSet>
//
// - <fields> holds one <field> per data field, in field order (calculated fields are not
//   stored): its name, its type as the TFieldType name, its size when not 0, and required,
//   readonly and hidden (the field attributes) as "true" when set.
// - <rows> holds one <row> per stored record in table order (the order of an index and the
//   filter do not apply), with one <v> per field in field order. A null is <v null="true"/>.
//   Integers are decimal; floats and date-times (days since 30 December 1899) have the
//   shortest decimal form that reads back to the same double, with "."; Booleans are "true"
//   or "false"; texts are written as they are. Blob bytes, and texts that XML would not give
//   back unchanged (invalid UTF-8, control characters, nothing but blanks), are base64 with
//   encoding="base64".
// - A file whose root is not NephoraDataSet, whose version is not 1, or with any part out of
//   this form (an unknown type, a missing or extra value, a value its type cannot hold) is
//   refused: the data set raises EDatabaseError and loads nothing.

#include <memory>
#include <string>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBClientDefs.h"

namespace nephora {

namespace internal {
class TAggregateObserver;
class TConstraintExpr;
class TRowOrder;
}  // namespace internal

/// An in-memory data set: define FieldDefs, CreateDataSet, then edit and navigate it as
/// any TDataSet. Descendants override the data set's virtual steps.
///
/// Indexes: IndexFieldNames (fields separated by ";", ascending) or IndexName (one of
/// IndexDefs) orders the records; setting either clears the other, re-orders at once and keeps
/// the current record. Equal keys keep their table order; a new record joins the end of the
/// table order and shows at its place in the index. Texts order by case-folded code points
/// (capitals first among equals, unless the index ignores case), nulls first.
///
/// Aggregates hold their values over the visible records while they and AggregatesActive
/// are set and the data set is open: posts and deletes update them at once (float sums with
/// compensated summation); a removed minimum or maximum, or an integer sum leaving the
/// 64-bit range, makes them count again when read.
///
/// Constraints are checked when a record is posted: a violated one raises its
/// ErrorMessage (or "Record constraint '<text>' failed") and stores nothing. An index,
/// aggregate or constraint that the data set cannot use raises when it is set while open,
/// or when the data set opens, which then stays closed.
///
/// With FileName set, opening loads the file when it exists (its field definitions replace
/// the data fields of FieldDefs; calculated definitions stay, after them), and closing saves
/// the stored records to it, a pending change posted first; a save that fails raises and
/// leaves the data set open. The destructor saves an open data set too, silently.
///
/// CommandText, Params, FetchOnDemand and the provider events keep their values and are
/// streamed; there is no data provider, so the events never fire.
class TCustomClientDataSet : public TDataSet {
 public:
  explicit TCustomClientDataSet(TComponent* AOwner);
  ~TCustomClientDataSet() override;

  std::string ClassName() const override { return "TCustomClientDataSet"; }

  /// Makes the empty table from FieldDefs and opens the data set. Raises "Cannot perform
  /// this operation on an open dataset" when open and "No fields defined. Cannot create
  /// dataset" without definitions.
  void CreateDataSet();
  /// Removes every record (a pending change is posted or dropped first) without delete
  /// events; raises the closed error when closed.
  void EmptyDataSet();

  TIndexDefs* IndexDefs() const noexcept { return FIndexDefs.get(); }
  void SetIndexDefs(TIndexDefs* Value);
  const std::string& IndexFieldNames() const noexcept { return FIndexFieldNames; }
  /// Raises "Field '<name>' not found" for an unknown field, changing nothing.
  void SetIndexFieldNames(const std::string& Value) { SetIndex(Value, {}); }
  const std::string& IndexName() const noexcept { return FIndexName; }
  /// Raises "Index '<name>' not found" for a name IndexDefs does not hold, changing nothing.
  void SetIndexName(const std::string& Value) { SetIndex({}, Value); }

  TAggregates* Aggregates() const noexcept { return FAggregates.get(); }
  void SetAggregates(TAggregates* Value);
  bool AggregatesActive() const noexcept { return FAggregatesActive; }
  void SetAggregatesActive(bool Value);

  TCheckConstraints* Constraints() const noexcept { return FConstraints.get(); }
  void SetConstraints(TCheckConstraints* Value);

  /// Unless set, trailing blanks are cut from the texts stored in string fields (not memos).
  bool DisableStringTrim = false;
  /// Kept and streamed; the table has no nested fields to show.
  bool ObjectView = true;

  std::string FileName;
  /// Writes the stored records to AFileName, else to FileName (the form above), after
  /// posting a pending change. Raises the closed error when closed, "Missing file name"
  /// without a name, and EFCreateError or EInOutError when the file cannot be written (an
  /// existing file then keeps its content).
  void SaveToFile(const std::string& AFileName = {});

  std::string CommandText;
  bool FetchOnDemand = true;
  TParams* Params() const noexcept { return FParams.get(); }
  void SetParams(TParams* Value);
  TReconcileErrorEvent OnReconcileError;
  TRemoteEvent BeforeApplyUpdates, AfterApplyUpdates, BeforeGetRecords, AfterGetRecords;
  TRemoteEvent BeforeRowRequest, AfterRowRequest, BeforeExecute, AfterExecute;
  TRemoteEvent BeforeGetParams, AfterGetParams;

 protected:
  void SetFieldData(TField* Field, const TFieldValue& Value) override;
  /// Checks the constraints, then stores the record.
  void InternalPost() override;
  /// Loads the file, opens, then applies the index, the constraints and the aggregates.
  void OpenCursor() override;
  void CloseCursor() override;
  /// Saves to FileName after the event, before the data set closes.
  void DoBeforeClose() override;

 private:
  friend class TAggregate;
  friend class internal::TAggregateObserver;

  /// Sets the index by its fields or by its name (the other one empty).
  void SetIndex(const std::string& FieldNames, const std::string& Name);
  /// The order of an index over the open fields; nullptr for none.
  std::unique_ptr<internal::TRowOrder> MakeOrder(const std::string& FieldNames,
                                                 const std::string& Name) const;
  void ParseConstraints();
  void CheckConstraints();
  /// Puts the aggregates that are Active in use (or out of use without Use); when one cannot
  /// be used, raises and changes nothing.
  void PrepareAggregates(bool Use);
  std::unique_ptr<internal::TAggregateState> MakeAggregateState(
      const std::string& Expression) const;
  void CountAggregate(internal::TAggregateState& State) const;
  /// Replaces the data field definitions and the records with those of the file; raises and
  /// changes nothing when the file is not a data set file of this library's form.
  void LoadFile(const std::string& AFileName);
  /// Writes the stored records, without events.
  void WriteFile(const std::string& AFileName) const;

  std::unique_ptr<TIndexDefs> FIndexDefs;
  std::unique_ptr<TAggregates> FAggregates;
  std::unique_ptr<TCheckConstraints> FConstraints;
  std::unique_ptr<TParams> FParams;
  std::unique_ptr<internal::TAggregateObserver> FAggregateObserver;
  // The constraints as last parsed, with the texts they were parsed from.
  std::vector<std::pair<std::string, std::unique_ptr<internal::TConstraintExpr>>>
      FParsedConstraints;
  std::string FIndexFieldNames;
  std::string FIndexName;
  bool FAggregatesActive = false;
};

/// The client data set that applications place; it publishes the client data set's
/// properties and events (platform/data/DBRtti.h).
class TClientDataSet : public TCustomClientDataSet {
 public:
  using TCustomClientDataSet::TCustomClientDataSet;

  std::string ClassName() const override { return "TClientDataSet"; }
};

}  // namespace nephora
