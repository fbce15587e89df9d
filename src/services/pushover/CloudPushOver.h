#pragma once
// The push notification client: one form-encoded POST per message to the push service,
// answered by a small JSON status object. The application's token is App.Key; the recipient
// is a user key given with each message. No sign-in.

#include <cstdint>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"
#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora::pushover {

/// How urgently a message is delivered; each adds its pairs to the form.
enum TMessagePriority { mpNone, mpQuiet, mpHighPriority, mpConfirmation, mpLowestPriority };

/// The sound a device plays for a message; msDefault sends no sound pair.
enum TMessageSound {
  msDefault,
  msBike,
  msBugle,
  msCashRegister,
  msClassical,
  msCosmic,
  msFalling,
  msGamelan,
  msIncoming,
  msIntermission,
  msMagic,
  msMechanical,
  msPianoBar,
  msSiren,
  msSpaceAlarm,
  msTugBoat,
  msAlien,
  msClimb,
  msPersistent,
  msEcho,
  msUpDown,
  msNone
};

/// A message with every field the service takes.
class TPushOverMessage : public TPersistent {
 public:
  std::string ClassName() const override { return "TPushOverMessage"; }

  /// The recipient's user key.
  std::string User;
  std::string Title;
  /// One device of the user; empty sends to all of them.
  std::string Device;
  /// The text; one holding "</" within its first 500 characters is sent as HTML.
  std::string Message;
  /// A supplementary address, and its caption (sent only with the address).
  std::string URL;
  std::string URLTitle;
  TMessagePriority Priority = mpNone;
  /// The local time the message is dated with; 0 leaves it to the service.
  TDateTime TimeStamp = 0;
  TMessageSound Sound = msDefault;

  /// From another TPushOverMessage: all nine fields; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// The push notification component. Owns PushOverMessage, which the application fills and
/// passes to PushMessage. Every value of the form is percent-encoded; the message is cut to
/// its first 500 characters and the title to 50, counted in UTF-16 units as the platform
/// counts, never inside a character. Runs on the caller's thread.
class TWexPushOver : public TCloudBaseWin {
 public:
  explicit TWexPushOver(TComponent* AOwner);
  ~TWexPushOver() override;
  std::string ClassName() const override { return "TWexPushOver"; }

  /// The service's API root: scheme and host, no trailing "/".
  std::string APIBase = "https://api.pushover.net";

  TPushOverMessage* PushOverMessage() const noexcept { return FPushOverMessage.get(); }
  /// The service's error texts of the last refused message, joined by ","; a later success
  /// leaves them. Hides the core's numeric LastError (TCloudBase::LastError).
  const std::string& LastError() const noexcept { return FLastError; }

  // Each answers true when the service accepted the message ("status" 1). An empty user
  // raises "No valid user specified", then an empty App.Key "No valid application key
  // specified", before anything is sent. Transport failures raise.
  bool PushMessage(const std::string& AUser, const std::string& AMessage);
  bool PushMessage(const std::string& AUser, const std::string& ATitle,
                   const std::string& AMessage);
  bool PushMessage(const std::string& AUser, const std::string& ADevice, const std::string& ATitle,
                   const std::string& AMessage);
  /// The message form: also "html", the time stamp, the address, the priority and the sound.
  bool PushMessage(const TPushOverMessage* AMessage);

 protected:
  /// 1.0.2.0.
  std::uint32_t GetVersionNr() const override;

 private:
  bool Send(const std::string& User, const std::string& Form);

  std::unique_ptr<TPushOverMessage> FPushOverMessage;
  std::string FLastError;
};

}  // namespace nephora::pushover
