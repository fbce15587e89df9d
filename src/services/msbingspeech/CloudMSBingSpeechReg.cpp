/*
 * Puts the text-to-speech component on the palette page kPalettePage, naming it by the class found
 * through its type information.
 */
#include "services/msbingspeech/CloudMSBingSpeechReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/msbingspeech/CloudMSBingSpeech.h"

namespace nephora::msbingspeech {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexMSBingSpeech))});
}

}  // namespace nephora::msbingspeech
