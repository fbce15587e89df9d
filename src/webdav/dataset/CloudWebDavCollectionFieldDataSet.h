#pragma once
// The collection-field data set: a detail table over one XML memo column of a WebDAV data
// set's current record (a contact's phones, addresses or e-mail addresses, an event's time
// zone). It shows the column's items as rows, and writes edited rows back into the column as
// XML when the master posts its record or moves.

#include <memory>
#include <string>

#include "platform/data/DBClient.h"

namespace nephora::webdav {

class TCustomWebDavDataSet;

/// Which column of the master, and which XML form, the data set shows.
enum TWDDataSetCollectionField { wdcfPhone, wdcfAddress, wdcfEmailAddress, wdcfTimeZone };

/// A detail data set over an XML column of a WebDAV data set's record. The master is not
/// owned: the data set connects itself to it (the master tells it of moves, fills, posts and
/// column changes through Notify) and forgets it when the master is freed; a master freed
/// first also frees its connected data sets that belong to an owner. Main thread only.
class TCustomWebDavCollectionFieldDataSet : public TCustomClientDataSet {
 public:
  /// Defines the fields and opens the empty table; kind wdcfPhone, no master.
  explicit TCustomWebDavCollectionFieldDataSet(TComponent* AOwner);
  /// Disconnects from the master.
  ~TCustomWebDavCollectionFieldDataSet() override;

  std::string ClassName() const override { return "TCustomWebDavCollectionFieldDataSet"; }

  TCustomWebDavDataSet* WebDavDataSet() const noexcept { return FWebDavDataSet; }
  /// Disconnects from the old master, connects to the new one and refreshes (nothing when
  /// Value is the current master).
  void SetWebDavDataSet(TCustomWebDavDataSet* Value);
  TWDDataSetCollectionField CollectionField() const noexcept { return FCollectionField; }
  /// Stores the value and refreshes, also when it is unchanged.
  void SetCollectionField(TWDDataSetCollectionField Value);

  /// Writes the rows back into the master's column as XML: only when rows were posted or
  /// deleted since the last refresh and the master is editing or inserting, and only when
  /// the text differs from the one the last refresh read.
  virtual void SaveToParent();
  /// Defines the one field list that every kind shares.
  virtual void ResetFields();
  /// Rebuilds the rows from the master's current record (pending changes are dropped) and
  /// shows the fields of the kind. While a stored form is read, only shows the fields.
  void Refresh() override;
  /// The master column of the kind ("VCard_Phone", ...).
  virtual std::string GetFieldName() const;
  /// The element that holds the items ("phones", ...); "" for the time zone, whose item
  /// stands directly under the root.
  virtual std::string CollectionNodeName() const;
  /// The element of one item ("phone", ...).
  virtual std::string ItemNodeName() const;
  /// Told by the master: "##MODIFIED" before a post or a move writes back; "" (a fill, a
  /// move, a parse) and the kind's column name rebuild the rows; other names do nothing.
  virtual void Notify(const std::string& AFieldname);

  /// The inherited step; while a stored form is read, also shows the fields of the kind.
  void SetActive(bool Value) override;

 protected:
  /// The last write-back (SaveToParent) before the data set is freed.
  void BeforeDestruction() override;
  /// Data events reach the data sources only while the data set is not loading.
  void DataEvent(TDataEvent Event, const TDataEventInfo& Info) override;
  /// Marks the rows changed and puts an open master into edit mode (not while loading).
  void InternalPost() override;
  /// Marks the rows changed; the master stays in its mode.
  void InternalDelete() override;

  /// Sets the loading flag; ending it runs the data set's after-load step. (Hides the
  /// component's stream-loading flag setter, which the streaming layer reaches through
  /// TComponent.)
  void SetLoading(bool Value);

  /// Rows were posted or deleted since the last refresh or write-back.
  bool FChanged = false;
  /// The master column's text as the last refresh found it.
  std::string FXml;
  /// Set while the data set fills itself or writes back.
  bool FLoading = false;

 private:
  /// Watches the master's destruction. The master unlinks its connected data sets from
  /// its own free notifications as it goes, so the link is held by a helper of our own.
  class TMasterWatch;

  /// Shows the fields of the kind and hides the others (only while open).
  void ApplyVisibility();
  void ReadRows(const std::string& Text);
  std::string WriteRows();

  TWDDataSetCollectionField FCollectionField = wdcfPhone;
  TCustomWebDavDataSet* FWebDavDataSet = nullptr;
  std::unique_ptr<TMasterWatch> FMasterWatch;
};

/// The palette's collection-field data set: publishes WebDavDataSet, CollectionField and the
/// client data set's properties and events.
class TWexWebDavCollectionFieldDataSet : public TCustomWebDavCollectionFieldDataSet {
 public:
  using TCustomWebDavCollectionFieldDataSet::TCustomWebDavCollectionFieldDataSet;

  std::string ClassName() const override { return "TWexWebDavCollectionFieldDataSet"; }
};

}  // namespace nephora::webdav
