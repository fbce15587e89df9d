// Class registrations and published properties of the weather records and components.

#include "platform/objects/Rtti.h"
#include "services/weather/CloudWeather.h"

namespace nephora::weather {
namespace {

// Registers TWeatherSnow under its base TPersistent and publishes Inch and CM. The constant is
// kept only so that the registration runs while the namespace-scope variables are initialized;
// [[maybe_unused]] stops warnings about it never being read.
[[maybe_unused]] const TClass* const WeatherSnowClass =
    RegisterClass<TWeatherSnow, TPersistent>("TWeatherSnow")
        .Property("Inch", &TWeatherSnow::Inch)
        .Property("CM", &TWeatherSnow::CM);

// TWeatherQPF is registered the same way, publishing Inch and MM.
[[maybe_unused]] const TClass* const WeatherQPFClass =
    RegisterClass<TWeatherQPF, TPersistent>("TWeatherQPF")
        .Property("Inch", &TWeatherQPF::Inch)
        .Property("MM", &TWeatherQPF::MM);

// Registers the classes that publish no properties of their own. Each collection item class is
// paired with its TCollection list, and the two components are registered under their cloud bases.
// The array only keeps the results.
[[maybe_unused]] const TClass* const WeatherOtherClasses[] = {
    RegisterClass<TWeatherLocation, TPersistent>("TWeatherLocation"),
    RegisterClass<TWeatherCondition, TPersistent>("TWeatherCondition"),
    RegisterClass<TTextWeatherForeCastItem, TCollectionItem>("TTextWeatherForeCastItem"),
    RegisterClass<TTextWeatherForeCast, TCollection>("TTextWeatherForeCast"),
    RegisterClass<TWeatherForeCastItem, TCollectionItem>("TWeatherForeCastItem"),
    RegisterClass<TWeatherForeCast, TCollection>("TWeatherForeCast"),
    RegisterClass<TWeatherForeCastHourlyItem, TCollectionItem>("TWeatherForeCastHourlyItem"),
    RegisterClass<TWeatherForeCastHourly, TCollection>("TWeatherForeCastHourly"),
    RegisterClass<TWexWeather, TCloudBase>("TWexWeather"),
    RegisterClass<TWexWeatherLocationLookupProvider, TCloudLookupProvider>(
        "TWexWeatherLocationLookupProvider"),
};

}  // namespace
}  // namespace nephora::weather
