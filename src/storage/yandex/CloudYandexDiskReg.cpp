#include "storage/yandex/CloudYandexDiskReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "storage/yandex/CloudYandexDisk.h"

namespace nephora::yandex {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexYandexDisk))});
}

}  // namespace nephora::yandex
