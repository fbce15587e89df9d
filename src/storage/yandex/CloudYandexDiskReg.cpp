/*
 * Registers TWexYandexDisk's runtime class on the component palette page kPalettePage through
 * RegisterComponents.
 */
#include "storage/yandex/CloudYandexDiskReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "storage/yandex/CloudYandexDisk.h"

namespace nephora::yandex {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexYandexDisk))});
}

}  // namespace nephora::yandex
