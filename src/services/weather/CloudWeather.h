#pragma once
// The weather client and its location lookup provider: current conditions, text and daily
// forecasts and an hourly forecast of a city, read from the weather service's JSON API with
// an API key (App.Key), and place names from the service's location autocomplete.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/CloudBase.h"
#include "core/storage/CloudStorage.h"
#include "platform/objects/Classes.h"
#include "platform/values/DateUtils.h"

namespace nephora {
class TRpcClient;
class TStrings;
struct TRpcReply;
}  // namespace nephora

namespace nephora::weather {

/// The language of the forecasts; each sends its segment of WeatherLanguageSegment.
enum TWeatherLanguage {
  wlDutch,
  wlGerman,
  wlEnglish,
  wlFrench,
  wlPortuguese,
  wlSpanish,
  wlPolish,
  wlRussian,
  wlCzech,
  wlDanish,
  wlGreek,
  wlItalian,
  wlSwiss,
  wlSlovenian,
  wlSwedish,
  wlRomanian,
  wlTurkish,
  wlNorwegian,
  wlJapanese,
  wlFinnish
};

/// The service's own language segment ("lang:DL" for German, ...).
const char* WeatherLanguageSegment(TWeatherLanguage Language) noexcept;

/// The service's error rule: a reply is an error when it holds no JSON object (read with
/// TRpcReply::CutObject, from its first "{" to its last "}").
bool IsWeatherError(const TRpcReply& Reply);

namespace internal {
/// A number the service sends as text: only digits, "-" and "." (the decimal point, whatever
/// the format settings); an empty text, another character or a text that is no number gives 0.
double WeatherNumberText(const std::string& Text) noexcept;
}  // namespace internal

/// Where a place lies, as the service names it (coordinates and elevation as its text).
class TWeatherLocation : public TPersistent {
 public:
  std::string ClassName() const override { return "TWeatherLocation"; }
  std::string FullName, City, State, Country, ZIP, Longitude, Latitude, Elevation;
};

/// The current conditions at a place. Owns its Location.
class TWeatherCondition : public TPersistent {
 public:
  TWeatherCondition();
  ~TWeatherCondition() override;
  std::string ClassName() const override { return "TWeatherCondition"; }

  TWeatherLocation* Location() const noexcept { return FLocation.get(); }
  double TempC = 0, TempF = 0;
  std::string Weather, WindDir;
  std::int32_t WindDegrees = 0;
  double WindMph = 0, WindKph = 0, FeelsLikeC = 0, FeelsLikeF = 0, PressureMb = 0, PressureIn = 0,
         DewPointF = 0, DewPointC = 0, VisibilityMi = 0, VisibilityKm = 0;
  std::string UV, Icon, IconURL, Precip1hrMetric;

 private:
  std::unique_ptr<TWeatherLocation> FLocation;
};

/// One period of the text forecast.
class TTextWeatherForeCastItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TTextWeatherForeCastItem"; }
  std::string Icon, IconURL, Title, Text, TextMetric;
};

class TTextWeatherForeCast : public TCollectionOf<TTextWeatherForeCastItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TTextWeatherForeCast"; }
};

/// Snow of a forecast day.
class TWeatherSnow : public TPersistent {
 public:
  std::string ClassName() const override { return "TWeatherSnow"; }
  double Inch = 0, CM = 0;
  /// From another TWeatherSnow: both values; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// Quantitative precipitation of a forecast day.
class TWeatherQPF : public TPersistent {
 public:
  std::string ClassName() const override { return "TWeatherQPF"; }
  double Inch = 0, MM = 0;
  /// From another TWeatherQPF: both values; any other source is ignored.
  void Assign(const TPersistent* Source) override;
};

/// One day of the daily forecast. Owns its snow and precipitation objects.
class TWeatherForeCastItem : public TCollectionItem {
 public:
  TWeatherForeCastItem();
  ~TWeatherForeCastItem() override;
  std::string ClassName() const override { return "TWeatherForeCastItem"; }

  /// The day (0 when the reply named none, or none that exists).
  TDateTime Date = 0;
  double TempHighF = 0, TempHighC = 0, TempLowF = 0, TempLowC = 0;
  std::string Conditions, Icon, IconURL, SkyIcon;
  double MaxWindMph = 0, MaxWindKmh = 0;
  std::string MaxWindDir;
  std::int32_t MaxWindDegrees = 0;
  double AveWindMph = 0, AveWindKmh = 0;
  std::string AveWindDir;
  std::int32_t AveWindDegrees = 0, AveHumidity = 0, MaxHumidity = 0, MinHumidity = 0;

  TWeatherSnow* SnowAllDay() const noexcept { return FSnowAllDay.get(); }
  TWeatherSnow* SnowDay() const noexcept { return FSnowDay.get(); }
  TWeatherSnow* SnowNight() const noexcept { return FSnowNight.get(); }
  TWeatherQPF* QPFAllDay() const noexcept { return FQPFAllDay.get(); }
  TWeatherQPF* QPFDay() const noexcept { return FQPFDay.get(); }
  TWeatherQPF* QPFNight() const noexcept { return FQPFNight.get(); }

 private:
  std::unique_ptr<TWeatherSnow> FSnowAllDay, FSnowDay, FSnowNight;
  std::unique_ptr<TWeatherQPF> FQPFAllDay, FQPFDay, FQPFNight;
};

class TWeatherForeCast : public TCollectionOf<TWeatherForeCastItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TWeatherForeCast"; }
};

/// One hour of the hourly forecast.
class TWeatherForeCastHourlyItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TWeatherForeCastHourlyItem"; }
  std::string Hour, IconURL, Icon, Condition, Humidity, WindDir;
  double UVI = 0;
};

class TWeatherForeCastHourly : public TCollectionOf<TWeatherForeCastHourlyItem> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "TWeatherForeCastHourly"; }
};

/// The weather client. Owns Condition and the three forecast collections, which its calls
/// refill. Every call is one GET on APIBase whose path carries the key (App.Key), the feature,
/// the language segment where the call has one, the country and the city, each an encoded
/// path segment; the log shows the key segment as "***". Runs on the caller's thread.
class TWexWeather : public TCloudBase {
 public:
  explicit TWexWeather(TComponent* AOwner);
  ~TWexWeather() override;
  std::string ClassName() const override { return "TWexWeather"; }

  /// The service's API root: scheme and host, no trailing "/".
  std::string APIBase = "https://api.wunderground.com";
  TWeatherLanguage Language = wlEnglish;

  TWeatherCondition* Condition() const noexcept { return FCondition.get(); }
  TTextWeatherForeCast* TextForeCast() const noexcept { return FTextForeCast.get(); }
  TWeatherForeCast* ForeCast() const noexcept { return FForeCast.get(); }
  TWeatherForeCastHourly* ForeCastHourly() const noexcept { return FForeCastHourly.get(); }

  /// Fills Condition from "current_observation"; a reply without that object leaves it as it
  /// was.
  void GetConditions(const std::string& ACountry, const std::string& ACity);
  /// Refills TextForeCast and ForeCast from the three-day forecast; both are emptied whenever
  /// the reply parses, an error reply included.
  void GetForecast(const std::string& ACountry, const std::string& ACity);
  /// As GetForecast, from the ten-day forecast.
  void GetForecast10Day(const std::string& ACountry, const std::string& ACity);
  /// Refills ForeCastHourly; emptied whenever the reply parses.
  void GetForecastHourly(const std::string& ACountry, const std::string& ACity);

 protected:
  /// 1.0.2.0.
  std::uint32_t GetVersionNr() const override;

 private:
  /// The reply of Feature (with the language segment when WithLanguage) for the place.
  TRpcReply Query(const std::string& Feature, bool WithLanguage, const std::string& ACountry,
                  const std::string& ACity);
  void ReadForecast(const std::string& Feature, const std::string& ACountry,
                    const std::string& ACity);

  std::unique_ptr<TWeatherCondition> FCondition;
  std::unique_ptr<TTextWeatherForeCast> FTextForeCast;
  std::unique_ptr<TWeatherForeCast> FForeCast;
  std::unique_ptr<TWeatherForeCastHourly> FForeCastHourly;
};

/// A lookup provider of place names from the weather service's location autocomplete.
class TWexWeatherLocationLookupProvider : public TCloudLookupProvider {
 public:
  using TCloudLookupProvider::TCloudLookupProvider;
  std::string ClassName() const override { return "TWexWeatherLocationLookupProvider"; }

  /// The autocomplete service's root: scheme and host, no trailing "/".
  std::string AutocompleteBase = "https://autocomplete.wunderground.com";

  /// Adds the "name" of each element of the reply's "RESULTS" to Values, in order (the lookup
  /// control has cleared them); nothing for a reply without that array. Without Values
  /// nothing is sent.
  void Lookup(const std::string& AText, TStrings* Values) override;
};

}  // namespace nephora::weather
