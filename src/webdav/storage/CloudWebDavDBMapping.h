#pragma once
// The field mappings of a database storage target: which columns of the application's
// category table and item table play which role.

#include <memory>
#include <string>

#include "platform/objects/Classes.h"

namespace nephora {
class TDataSource;
}

namespace nephora::webdav {

class TWebDavSyncStorageTarget;

namespace internal {
class TDataSourceWatch;
}

/// The data-source reference both mappings share: not owned, cleared when the data source
/// is freed (free notification), so a mapping never points at a freed component.
class TWebDavDBDataSourceRef {
 public:
  TWebDavDBDataSourceRef();
  ~TWebDavDBDataSourceRef();
  TWebDavDBDataSourceRef(const TWebDavDBDataSourceRef&) = delete;
  TWebDavDBDataSourceRef& operator=(const TWebDavDBDataSourceRef&) = delete;

  TDataSource* Get() const noexcept;
  void Set(TDataSource* Value);

 private:
  std::unique_ptr<internal::TDataSourceWatch> FWatch;
};

/// The item table's mapping. Owned by its TWebDavStorageDBFieldMapping.
class TWebDavSyncItemFMapping : public TPersistent {
 public:
  explicit TWebDavSyncItemFMapping(TWebDavSyncStorageTarget* ATarget = nullptr)
      : FTarget(ATarget) {}
  std::string ClassName() const override { return "TWebDavSyncItemFMapping"; }
  /// Copies the field names, the flag and the data source.
  void Assign(const TPersistent* Source) override;

  // Published properties.
  std::string ItemStateField;
  /// Whether queries restrict the item table to the current category's rows. Clearing is
  /// restricted to the category whatever this says.
  bool ApplyFilterForQueryItems = true;
  /// "<item table's foreign-key column>=<category table's key column>".
  std::string ForeignKeyFieldAlias;
  std::string ContentTypeField;
  std::string PathField;
  std::string DataField;
  std::string ETagField;
  std::string CreationDateField;
  std::string ModifiedDateField;
  /// The item table's data source (not owned; only the reference is stored).
  /// Out of line: the design-time plug-in binds to these by name.
  TDataSource* GetDataSource() const noexcept;
  void SetDataSource(TDataSource* Value);

  TWebDavSyncStorageTarget* Target() const noexcept { return FTarget; }

 private:
  TWebDavSyncStorageTarget* FTarget;
  TWebDavDBDataSourceRef FDataSource;
};

/// The category table's mapping (the name's spelling is the published one). Owned by its
/// TWebDavStorageDBFieldMapping.
class TWebDavSynceCategoryFMapping : public TPersistent {
 public:
  explicit TWebDavSynceCategoryFMapping(TWebDavSyncStorageTarget* ATarget = nullptr)
      : FTarget(ATarget) {}
  std::string ClassName() const override { return "TWebDavSynceCategoryFMapping"; }
  void Assign(const TPersistent* Source) override;

  // Published properties.
  std::string ListTypeField;
  std::string DataField;
  std::string SyncTokenField;
  std::string UsernameField;
  std::string ServiceField;
  /// The category table's data source (not owned; only the reference is stored).
  /// Out of line: the design-time plug-in binds to these by name.
  TDataSource* GetDataSource() const noexcept;
  void SetDataSource(TDataSource* Value);

  TWebDavSyncStorageTarget* Target() const noexcept { return FTarget; }

 private:
  TWebDavSyncStorageTarget* FTarget;
  TWebDavDBDataSourceRef FDataSource;
};

/// How a database target maps its two tables; created and owned by the target, and owning
/// both mappings.
class TWebDavStorageDBFieldMapping : public TPersistent {
 public:
  explicit TWebDavStorageDBFieldMapping(TWebDavSyncStorageTarget* ATarget = nullptr);
  ~TWebDavStorageDBFieldMapping() override;
  std::string ClassName() const override { return "TWebDavStorageDBFieldMapping"; }
  void Assign(const TPersistent* Source) override;

  TWebDavSyncItemFMapping* ItemMapping() const noexcept { return FItemMapping.get(); }
  void SetItemMapping(TWebDavSyncItemFMapping* Value) { FItemMapping->Assign(Value); }
  TWebDavSynceCategoryFMapping* CategoryMapping() const noexcept { return FCategoryMapping.get(); }
  void SetCategoryMapping(TWebDavSynceCategoryFMapping* Value) { FCategoryMapping->Assign(Value); }

 private:
  std::unique_ptr<TWebDavSyncItemFMapping> FItemMapping;
  std::unique_ptr<TWebDavSynceCategoryFMapping> FCategoryMapping;
};

}  // namespace nephora::webdav
