#include "storage/hidrive/CloudHiDrive.h"

namespace nephora::hidrive {

TWexHiDrive::TWexHiDrive(TComponent* AOwner) : TWexCustomHiDrive(AOwner) {}

TWexHiDrive::~TWexHiDrive() = default;

void TWexHiDrive::DoAuth() {
  TOAuth2LoopbackSetup setup;
  // No inherited DoAuth: the stored tokens stay until a new sign-in replaces them.
  setup.State = &FAuthState;
  setup.ConsentURL = [this] { return GetAuthURL(); };
  setup.ExternalBrowser = ExternalBrowser;
  setup.AnswerEveryBrowser = true;
  setup.ExchangeOn = etMainThread;
  setup.Exchange = [this] { GetAuthToken(); };
  FSignIn.Start(setup);
}

}  // namespace nephora::hidrive
