/*
 * Setters and Assign for the two settings objects a component owns. TCloudApp trims key and secret
 * as they are set. TPersistTokens ties its unowned data source to its owner's free notification.
 */
#include "core/base/CloudApp.h"

#include "platform/objects/SysUtils.h"

namespace nephora {

void TCloudApp::SetSecret(std::string_view Value) {
  FSecret = Trim(Value);
}

void TCloudApp::SetKey(std::string_view Value) {
  FKey = Trim(Value);
}

void TCloudApp::SetCallBackURL(std::string_view Value) {
  FCallBackURL = std::string(Value);
}

void TCloudApp::Assign(const TPersistent* Source) {
  auto app = dynamic_cast<const TCloudApp*>(Source);
  if (app == nullptr || app == this) return;
  // The stored values are copied as they are; they were trimmed when set.
  FKey = app->FKey;
  FSecret = app->FSecret;
  Name = app->Name;
  FCallBackURL = app->FCallBackURL;
  CallBackPort = app->CallBackPort;
}

void TPersistTokens::SetDataSource(TComponent* Value) {
  FDataSource = Value;
  // No notification is requested when there is no owner, when the data source is the owner itself,
  // or when the value is nullptr.
  if (Value != nullptr && FOwner != nullptr && Value != FOwner) FOwner->FreeNotification(Value);
}

void TPersistTokens::Assign(const TPersistent* Source) {
  auto tokens = dynamic_cast<const TPersistTokens*>(Source);
  if (tokens == nullptr || tokens == this) return;
  Location = tokens->Location;
  Section = tokens->Section;
  Key = tokens->Key;
  // Goes through the setter, so this object's owner also requests the new data source's free
  // notification.
  SetDataSource(tokens->FDataSource);
}

}  // namespace nephora
