#pragma once
// The error-reporting client: posts log messages and exceptions of an application to a
// project of the service and reads back the account's projects, stacks and events. Its
// requests carry a bearer credential: the token of a login with Username and Password, or
// the project API key App.Key.

#include <cstdint>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"
#include "platform/objects/Classes.h"

namespace nephora {
struct TRpcReply;
}  // namespace nephora

namespace nephora::exceptionless {

/// The level of a log event; its text is GetLevelDescription's.
enum TExceptionlessLogLevel { ellTrace, ellDebug, ellInfo, ellWarning, ellError, ellUnknown };

/// Which credential the requests carry: the login's token or App.Key.
enum TWexCustomExceptionLessAuthenticationMode { amToken, amAPIKey };

class TWexCustomExceptionless;

/// A project of the account. Logs through the component that owns its collection.
class TExceptionlessProject : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TExceptionlessProject"; }

  const std::string& ID() const noexcept { return FID; }
  const std::string& Name() const noexcept { return FName; }
  /// Copies ID only.
  void Assign(const TPersistent* Source) override;

  /// Post to this project through the owning component; nothing without one.
  virtual void LogMessage(const std::string& AMessage, const std::string& ASource,
                          TExceptionlessLogLevel ALevel);
  virtual void LogException(const std::string& AMessage, const std::string& AType,
                            const std::string& AStackTrace);

 private:
  friend class TWexCustomExceptionless;
  std::string FID, FName;
};

/// A stack: events grouped by the service.
class TExceptionlessStack : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TExceptionlessStack"; }

  const std::string& ID() const noexcept { return FID; }
  const std::string& Title() const noexcept { return FTitle; }
  /// Copies ID only.
  void Assign(const TPersistent* Source) override;

 private:
  friend class TWexCustomExceptionless;
  std::string FID, FTitle;
};

/// An event posted to the service.
class TExceptionlessEvent : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TExceptionlessEvent"; }

  const std::string& ID() const noexcept { return FID; }
  TExceptionlessLogLevel Level() const noexcept { return FLevel; }
  const std::string& Source() const noexcept { return FSource; }
  const std::string& Message() const noexcept { return FMessage; }
  /// Copies ID only.
  void Assign(const TPersistent* Source) override;

  /// The level named by Text in any letter case ("warn": ellWarning); ellUnknown for any
  /// other text.
  virtual TExceptionlessLogLevel GetLevel(const std::string& Text) const;

 private:
  friend class TWexCustomExceptionless;
  std::string FID, FSource, FMessage;
  TExceptionlessLogLevel FLevel = ellTrace;
};

/// The collections the component owns; their owner is the component.
class TExceptionlessProjects : public TCollectionOf<TExceptionlessProject> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TExceptionlessProjects"; }
};
class TExceptionlessStacks : public TCollectionOf<TExceptionlessStack> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TExceptionlessStacks"; }
};
class TExceptionlessEvents : public TCollectionOf<TExceptionlessEvent> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TExceptionlessEvents"; }
};

/// The error-reporting client. Owns Projects and the stack and event collections, refilled
/// by each listing. Runs on the caller's thread; transport failures raise, refusals of the
/// service are silent. Password is a secret: form files and log lines never hold it.
class TWexCustomExceptionless : public TCloudBaseWin {
 public:
  explicit TWexCustomExceptionless(TComponent* AOwner);
  ~TWexCustomExceptionless() override;
  std::string ClassName() const override { return "TWexCustomExceptionless"; }

  /// The service's API root (scheme and host, no trailing "/").
  std::string APIBase = "https://api.exceptionless.io";
  /// The account's e-mail address and password for the login.
  std::string Username;
  std::string Password;
  TWexCustomExceptionLessAuthenticationMode AuthenticationMode = amToken;

  TExceptionlessProjects* Projects() const noexcept { return FProjects.get(); }
  /// Copies Value's items into Projects.
  void SetProjects(const TExceptionlessProjects* Value);

  /// The login: the reply's "token" becomes the access token, and OnReceivedAccessToken
  /// and OnConnected fire; a refused login fires nothing.
  void DoAuth() override;
  /// False without an access token; otherwise whether the service names the signed-in user.
  bool TestTokens() override;

  /// The first project whose ID (or Name) equals the text exactly, case included; nullptr
  /// when none does. The item stays owned by Projects.
  virtual TExceptionlessProject* GetProjectByID(const std::string& AID) const;
  virtual TExceptionlessProject* GetProjectByName(const std::string& AName) const;
  /// Refills Projects; nothing without an access token, and a reply that is no JSON leaves it.
  virtual void GetProjects();
  /// Post a log event or an error event to a project (nothing for no project). The reply
  /// is not read.
  virtual void LogMessage(const std::string& AMessage, const std::string& ASource,
                          const std::string& AProjectID, TExceptionlessLogLevel ALevel);
  virtual void LogMessage(const std::string& AMessage, const std::string& ASource,
                          const TExceptionlessProject* AProject, TExceptionlessLogLevel ALevel);
  virtual void LogException(const std::string& AMessage, const std::string& AType,
                            const std::string& AStackTrace, const std::string& AProjectID);
  virtual void LogException(const std::string& AMessage, const std::string& AType,
                            const std::string& AStackTrace, const TExceptionlessProject* AProject);

 protected:
  void AfterConstruction() override;

  /// "Trace", "Debug", "Info", "Warn", "Error"; empty for ellUnknown.
  virtual std::string GetLevelDescription(TExceptionlessLogLevel ALevel) const;
  /// Refill the events and stacks as GetProjects refills Projects.
  virtual void GetEvents();
  virtual void GetStacks();
  virtual void InternalLogEvent(const std::string& AMessage, const std::string& ASource,
                                const std::string& AProjectID, TExceptionlessLogLevel ALevel);
  virtual void InternalLogException(const std::string& AMessage, const std::string& AType,
                                    const std::string& AStackTrace,
                                    const std::string& AProjectID);

  TExceptionlessEvents* Events() const noexcept { return FEvents.get(); }
  TExceptionlessStacks* Stacks() const noexcept { return FStacks.get(); }

 private:
  /// The reply to the listing of Path in Reply; false without an access token (nothing
  /// sent).
  bool ReadListing(const char* Path, TRpcReply& Reply);
  void PostEvent(const std::string& AProjectID, const std::string& Body);

  std::unique_ptr<TExceptionlessProjects> FProjects;
  std::unique_ptr<TExceptionlessStacks> FStacks;
  std::unique_ptr<TExceptionlessEvents> FEvents;
};

}  // namespace nephora::exceptionless
