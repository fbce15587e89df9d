#pragma once
// Settings objects every service component carries: the application registration (TCloudApp)
// and where its tokens are kept (TPersistTokens).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/objects/Classes.h"

namespace nephora {

/// The registration data a service issued to the application: key, secret, name, callback
/// address and port, plus the service's display name and developer page. Owned by the
/// component (its App); a service may derive from it and create the subclass in
/// CreateCloudApp, overriding Assign to copy its own fields after the inherited ones.
class TCloudApp : public TPersistent {
 public:
  std::string ClassName() const override { return "TCloudApp"; }

  const std::string& Secret() const noexcept { return FSecret; }
  /// Stores the value without leading and trailing characters of code 32 or below.
  void SetSecret(std::string_view Value);
  const std::string& Key() const noexcept { return FKey; }
  /// Stores the value without leading and trailing characters of code 32 or below.
  void SetKey(std::string_view Value);

  /// An application or account name some services send with their requests.
  std::string Name;
  /// The service's developer registration page (set by each service).
  std::string DevURL;
  /// The service's display name (set by each service).
  std::string Service;

  const std::string& CallBackURL() const noexcept { return FCallBackURL; }
  /// Stores the value unchanged.
  void SetCallBackURL(std::string_view Value);

  /// Port of the local sign-in listener.
  std::int32_t CallBackPort = 0;

  /// From another TCloudApp copies Key, Secret, Name, CallBackURL and CallBackPort (not
  /// DevURL and Service); any other source, nil included, is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  std::string FSecret;
  std::string FKey;
  std::string FCallBackURL;
};

enum TPersistLocation { plIniFile, plRegistry, plDatabase };

/// Where a component keeps its tokens between runs: an INI file (Key is the file name,
/// Section its section), a key of the per-user settings store, or the current record of a
/// data set reached through DataSource. Nothing is stored until Key and Section are set
/// (or Location is plDatabase with an open data set).
///
/// DataSource is not owned. When the tokens object belongs to a component (the component
/// passed at construction), setting a data source asks for its free notification, so the
/// component clears the reference when the data source is destroyed.
class TPersistTokens : public TPersistent {
 public:
  explicit TPersistTokens(TComponent* AOwner = nullptr) : FOwner(AOwner) {}

  std::string ClassName() const override { return "TPersistTokens"; }
  TPersistent* GetOwner() const override { return FOwner; }

  TPersistLocation Location = plIniFile;
  /// INI section or settings sub-key; ignored for plDatabase.
  std::string Section;
  /// INI file name or settings key path; ignored for plDatabase.
  std::string Key;

  /// The data source whose data set holds the token fields (plDatabase); nullptr for none.
  TComponent* DataSource() const noexcept { return FDataSource; }
  void SetDataSource(TComponent* Value);

  /// From another TPersistTokens copies Location, Section, Key and the DataSource
  /// reference (not taking ownership); any other source, nil included, is ignored.
  void Assign(const TPersistent* Source) override;

 private:
  TComponent* FOwner;
  TComponent* FDataSource = nullptr;
};

}  // namespace nephora
