#pragma once
// A client data set whose rows come from a cloud source and whose edits go back to it. The
// data set knows nothing of any service: an adapter component walks the source's records,
// describes its fields, copies a record into the data set's fields and inserts, updates and
// deletes records at the source.

#include <cstdint>
#include <string>

#include "platform/data/DBClient.h"

namespace nephora {

/// What a cloud data set asks of its source. Every operation is abstract here: calling one
/// on the base raises EAbstractError. An operation that fails at the source raises; the
/// exception passes out of the data set operation that called it. Main thread only.
class TCustomCloudDataAdapter : public TComponent {
 public:
  explicit TCustomCloudDataAdapter(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TCustomCloudDataAdapter"; }

  /// Moves to the source's first record.
  virtual void First();
  /// Moves to the next record.
  virtual void Next();
  /// No current record (past the last one). (The name avoids the C library's EOF macro.)
  virtual bool Eof();
  /// Adds the definitions of the source's fields to FieldDefs (already cleared).
  virtual void GetFieldDefs(TFieldDefs* FieldDefs);
  /// Copies the current record into Fields (a record being appended).
  virtual void GetRecord(TFields* Fields);
  /// Sends the edited record in Fields to the source.
  virtual void UpdateRecord(TFields* Fields);
  /// Deletes at the source the record that Fields still show.
  virtual void DeleteRecord(TFields* Fields);
  /// Sends the new record in Fields to the source; may write the identifier the source
  /// assigned into Fields.
  virtual void InsertRecord(TFields* Fields);
  /// Reads the source again.
  virtual void Refresh();

  /// GetVersionNr as "a.b.c.d" ("1.0.1.0").
  std::string Version() const;

 protected:
  /// The version a.b.c.d packed as (d + 256 c) + 65536 (b + 256 a).
  virtual std::uint32_t GetVersionNr() const;
};

/// The client data set over an adapter. The adapter is not owned: the data set is told when
/// it is freed and forgets it, after which posts and deletes stay local and Refresh does
/// nothing.
///
/// Opening (SetActiveEx, the published Active) reads the field definitions from the adapter,
/// creates the table and loads the source's records once; the data-aware controls hear of
/// the load only when it has ended. Posting a new or edited record sends it to the source
/// first (the adapter may fill in the identifier of a new one) and stores it locally after;
/// a deleted record is deleted at the source and then locally. An adapter exception passes
/// out of Post or Delete, and the data set keeps what it showed: the record stays pending
/// or in place. Main thread only.
///
/// FormatSettings starts as the process's format record (FormatSettings()), so that field
/// texts and the stores' local texts agree.
class TCustomCloudDataSet : public TCustomClientDataSet {
 public:
  explicit TCustomCloudDataSet(TComponent* AOwner);
  ~TCustomCloudDataSet() override;
  std::string ClassName() const override { return "TCustomCloudDataSet"; }

  /// The data set's record of having been activated (the published Active).
  bool ActiveEx() const noexcept { return FActive; }
  /// Switching on while not marked active first reads the field definitions again from the
  /// adapter (SetAdapter), then opens; then marks the data set as Value says.
  virtual void SetActiveEx(bool Value);
  /// Opens or closes; opening loads the records when the data set is not marked active yet.
  void SetActive(bool Value) override;
  /// Nothing without an adapter. Otherwise a pending change is posted, then the adapter's
  /// Refresh, the records loaded again when marked active, and back to the current record
  /// (by its position, when it still exists), between BeforeRefresh and AfterRefresh.
  void Refresh() override;

  /// True while records are being copied in from the adapter.
  bool Loading() const noexcept { return FLoading; }
  /// GetVersionNr as "a.b.c.d" ("1.0.1.0").
  std::string Version() const;
  virtual std::uint32_t GetVersionNr() const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// A stored Active is applied once the whole form has been read (the adapter reference
  /// included).
  void Loaded() override;

  TCustomCloudDataAdapter* Adapter() const noexcept { return FAdapter; }
  /// Stores the reference (free notification asked). With an adapter: the field definitions
  /// are read again from it and, when there is at least one, the table is created and opened
  /// (which loads the records). An open data set is closed first.
  void SetAdapter(TCustomCloudDataAdapter* Value);
  /// Clears the field definitions and has the adapter add its own.
  void BuildFields();
  /// Replaces the rows by the adapter's records, in order, and moves to the first; nothing
  /// without an adapter.
  void LoadRecords();

  void DoAfterInsert() override;
  void DoBeforeDelete() override;
  void InternalEdit() override;
  void InternalInsert() override;
  /// While loading or without an adapter only the local post; otherwise the adapter first
  /// (InsertRecord or UpdateRecord), then the local post, so that a refused record stays
  /// pending.
  void InternalPost() override;
  /// The adapter's DeleteRecord while the fields show the record, then the local delete, so
  /// that a record the source refuses to delete stays.
  void InternalDelete() override;

 private:
  TCustomCloudDataAdapter* FAdapter = nullptr;
  bool FActive = false;
  bool FLoading = false;
  bool FStreamedActive = false;
  // Set once the source has deleted the record of the current Delete.
  bool FDeletedAtSource = false;
};

}  // namespace nephora
