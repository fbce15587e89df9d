#include "storage/hidrive/CloudHiDrive.h"

namespace nephora::hidrive {

TWexHiDrive::TWexHiDrive(TComponent* AOwner) : TWexCustomHiDrive(AOwner) {}

TWexHiDrive::~TWexHiDrive() = default;

void TWexHiDrive::DoAuth() {
  TOAuth2LoopbackSpec spec;
  // No inherited DoAuth: the stored tokens stay until a new sign-in replaces them.
  spec.State = &FAuthState;
  spec.ConsentURL = [this] { return GetAuthURL(); };
  spec.ExternalBrowser = ExternalBrowser;
  spec.AnswerEveryBrowser = true;
  spec.ExchangeOn = etMainThread;
  spec.Exchange = [this] { GetAuthToken(); };
  FSignIn.Start(spec);
}

}  // namespace nephora::hidrive
