/*
 * Registers the weather client and its location lookup provider on the component palette, as one
 * group of classes.
 */
#include "services/weather/CloudWeatherReg.h"

#include <typeinfo>

#include "platform/objects/Registration.h"
#include "platform/objects/TypInfo.h"
#include "services/weather/CloudWeather.h"

namespace nephora::weather {

void Register() {
  // ClassOfType turns each C++ type into its registered class record, so both types need their
  // RegisterClass entries in place first.
  RegisterComponents(kPalettePage, {ClassOfType(typeid(TWexWeather)),
                                    ClassOfType(typeid(TWexWeatherLocationLookupProvider))});
}

}  // namespace nephora::weather
