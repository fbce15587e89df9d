// The Tabulo client's user and sharing operations, and the sharing operations of a table.

#include <memory>
#include <vector>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "datastores/tabulo/CloudCustomTabulo.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora::tabulo {

bool TWexCustomTabulo::GetUser() {
  const std::unique_ptr<TJSONObject> reply = Rpc(false).Call(TRpcRequest("GET", "/user"));
  if (reply == nullptr) return false;
  // Reading into a temporary first means a null reply returns early and leaves FUser as it was.
  TTabuloUser read;
  read.FromJSON(reply.get());
  FUser->Assign(&read);
  return true;
}

bool TWexCustomTabulo::GetUsers() {
  return FilledWhole(*FUsers, [&] {
    const TRpcReply reply = SendList(TRpcRequest("GET", "/users"), false);
    for (const TJSONObject* user : ListingObjects(*this, reply.Array(), "The user list"))
      FUsers->Add()->FromJSON(user);
  });
}

bool TWexCustomTabulo::AddUser(const TTabuloUser* AUser) {
  if (AUser == nullptr) return false;
  // Every account is added with all permissions, level 0 and the login code of the client,
  // whatever the user's own settings: the service's contract.
  TRpcRequest request("POST", "/users");
  // The user's Status, Company and Permissions are not sent.
  request.Body = TJSONBody()
                     .Add("firstname", AUser->FirstName)
                     .Add("name", AUser->LastName)
                     .Add("email", AUser->Email)
                     .Add("permissions", "CRUD")
                     .Add("login", NewUserLoginCode)
                     .Add("level", "0")
                     .Text();
  const std::unique_ptr<TJSONObject> reply = Rpc(true).Call(std::move(request));
  if (reply == nullptr) return false;
  TTabuloUser added;
  added.FromJSON(reply.get());
  // The new item is filled from the service's reply rather than from AUser, so it carries the id
  // the service gave.
  FUsers->Add()->Assign(&added);
  return true;
}

bool TWexCustomTabulo::DeleteUser(std::int64_t AID) {
  // A negative id, such as the -1 of a user never read, returns false without any request.
  if (AID < 0) return false;
  return Rpc(false).Call(TRpcRequest("DELETE", "/users?userid=" + IntToStr(AID))) != nullptr;
}

bool TWexCustomTabulo::ShareTable(const TTabuloTable* ATable, const std::string& AEmail,
                                  const std::string& APermissions) {
  // APermissions may be empty. That is how RemoveShare withdraws a share.
  if (ATable == nullptr || AEmail.empty()) return false;
  TRpcRequest request("POST", "/schema/share/table");
  request.Body = TJSONBody()
                     .Add("email", AEmail)
                     .Add("permissions", APermissions)
                     .Add("tableid", IntToStr(ATable->ID()))
                     .Text();
  return Rpc(true).Call(std::move(request)) != nullptr;
}

bool TWexCustomTabulo::GetTableShares(TTabuloTable* ATable) {
  if (ATable == nullptr) return false;
  TTabuloShares& shares = *ATable->Shares();
  return FilledWhole(shares, [&] {
    const TRpcReply reply = SendList(
        TRpcRequest("GET", "/schema/share/table?tableid=" + IntToStr(ATable->ID())), false);
    for (const TJSONObject* jo : ListingObjects(*this, reply.Array(), "The share list")) {
      // Add raises on this collection, so shares go through the private AddShare. Friendship gives
      // access to the private fields.
      TTabuloShare* share = shares.AddShare();
      share->FEmail = GetJSONText(jo, "email");
      share->FPermissions = StringToPermissions(GetJSONText(jo, "permissions"));
    }
  });
}

// ---------------------------------------------------------------------------------------------
// A table's sharing

bool TTabuloTable::Share(const std::string& Email, TTabuloPermissions Permissions) {
  if (FStore == nullptr) return false;
  // Permissions are sent as letters, for example {pRead, pUpdate} as "RU".
  return FStore->ShareTable(this, Email, PermissionsToString(Permissions));
}

bool TTabuloTable::RemoveShare(const std::string& Email) {
  // An empty set turns into an empty permissions text at the service.
  return Share(Email, TTabuloPermissions());
}

TTabuloShares* TTabuloTable::GetShares() {
  // The result of the reload is dropped, so without a store or after a failure the caller gets the
  // earlier shares.
  if (FStore != nullptr) FStore->GetTableShares(this);
  return FShares.get();
}

}  // namespace nephora::tabulo
