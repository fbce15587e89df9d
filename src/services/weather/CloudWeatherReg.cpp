#include "services/weather/CloudWeatherReg.h"

#include <typeinfo>

#include "platform/Registration.h"
#include "platform/TypInfo.h"
#include "services/weather/CloudWeather.h"

namespace nephora::weather {

void Register() {
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexWeather)),
                                    ClassOfType(typeid(TWexWeatherLocationLookupProvider))});
}

}  // namespace nephora::weather
