/*
 * Signs the text-to-speech component in by fetching its access token.
 */
#include "services/msbingspeech/CloudMSBingSpeech.h"

namespace nephora::msbingspeech {

void TWexMSBingSpeech::DoAuth() {
  GetToken();
}

}  // namespace nephora::msbingspeech
