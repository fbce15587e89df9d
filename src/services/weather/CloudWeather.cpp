/*
 * Fetches weather data for one place per call and copies it from the service's JSON into the
 * client's own objects. Every TWexWeather call goes through Query, which builds the path that
 * carries the key and masks the key in the log. GetConditions copies "current_observation" into
 * Condition, while the forecast calls route the reply through WeatherPage and the listing helpers,
 * so a collection is refilled only from a reply read whole. Numbers sent as strings pass through
 * WeatherNumberText, and the lookup provider reads autocomplete names in the same guarded way.
 */
#include "services/weather/CloudWeather.h"

#include <memory>
#include <string>
#include <vector>

#include "core/base/CloudJSON.h"
#include "core/convert/CloudEncoders.h"
#include "core/rpc/CloudRpc.h"
#include "platform/markup/Json.h"
#include "platform/objects/SysUtils.h"

namespace nephora::weather {

namespace {

// Indexed by TWeatherLanguage, so the entries must follow the enum order exactly: wlGerman (1)
// gives "lang:DL" and wlEnglish (2) gives "lang:EN".
constexpr const char* kWeatherSegments[] = {"lang:NL", "lang:DL", "lang:EN", "lang:FR", "lang:BR",
                                            "lang:SP", "lang:PL", "lang:RU", "lang:CZ", "lang:DK",
                                            "lang:GR", "lang:IT", "lang:CH", "lang:SL", "lang:SW",
                                            "lang:RO", "lang:TR", "lang:NO", "lang:JP", "lang:FI"};

// Reads the field as text and parses it, so a non-numeric text such as "N/A" gives 0 instead of
// failing.
double WeatherNumber(const TJSONObject* O, std::string_view Name) {
  return internal::WeatherNumberText(GetJSONText(O, Name));
}

// As in ReadQPF below, a missing object leaves the values as they were, which for an item fresh
// from Add are its zero defaults.
void ReadSnow(const TJSONObject* O, TWeatherSnow& Snow) {
  if (O == nullptr) return;
  Snow.Inch = TCloudBase::GetJSONDouble(O, "in");
  Snow.CM = TCloudBase::GetJSONDouble(O, "cm");
}

void ReadQPF(const TJSONObject* O, TWeatherQPF& QPF) {
  if (O == nullptr) return;
  QPF.Inch = TCloudBase::GetJSONDouble(O, "in");
  QPF.MM = TCloudBase::GetJSONDouble(O, "mm");
}

void ReadTextDay(const TJSONObject* E, TTextWeatherForeCastItem& Item) {
  Item.IconURL = GetJSONText(E, "icon_url");
  Item.Icon = GetJSONText(E, "icon");
  Item.Title = GetJSONText(E, "title");
  Item.Text = GetJSONText(E, "fcttext");
  Item.TextMetric = GetJSONText(E, "fcttext_metric");
}

// The temperatures are read as text through WeatherNumber, while wind and humidity are read as
// JSON numbers. Changing which reader a field uses changes how a quoted or missing value comes
// out.
void ReadForecastDay(const TJSONObject* E, TWeatherForeCastItem& Item) {
  if (const TJSONObject* date = GetJSONObjectMember(E, "date")) {
    TDateTime day = 0;
    // A day the calendar does not have leaves Date at 0; the other days are still read.
    if (TryEncodeDate(TCloudBase::GetJSONInt(date, "year"), TCloudBase::GetJSONInt(date, "month"),
                      TCloudBase::GetJSONInt(date, "day"), day))
      Item.Date = day;
  }
  const TJSONObject* high = GetJSONObjectMember(E, "high");
  Item.TempHighF = WeatherNumber(high, "fahrenheit");
  Item.TempHighC = WeatherNumber(high, "celsius");
  const TJSONObject* low = GetJSONObjectMember(E, "low");
  Item.TempLowF = WeatherNumber(low, "fahrenheit");
  Item.TempLowC = WeatherNumber(low, "celsius");
  ReadSnow(GetJSONObjectMember(E, "snow_allday"), *Item.SnowAllDay());
  ReadSnow(GetJSONObjectMember(E, "snow_day"), *Item.SnowDay());
  ReadSnow(GetJSONObjectMember(E, "snow_night"), *Item.SnowNight());
  ReadQPF(GetJSONObjectMember(E, "qpf_allday"), *Item.QPFAllDay());
  ReadQPF(GetJSONObjectMember(E, "qpf_day"), *Item.QPFDay());
  ReadQPF(GetJSONObjectMember(E, "qpf_night"), *Item.QPFNight());
  Item.Icon = GetJSONText(E, "icon");
  Item.IconURL = GetJSONText(E, "icon_url");
  Item.SkyIcon = GetJSONText(E, "skyicon");
  Item.Conditions = GetJSONText(E, "conditions");
  const TJSONObject* maxwind = GetJSONObjectMember(E, "maxwind");
  Item.MaxWindMph = TCloudBase::GetJSONDouble(maxwind, "mph");
  Item.MaxWindKmh = TCloudBase::GetJSONDouble(maxwind, "kph");
  Item.MaxWindDir = GetJSONText(maxwind, "dir");
  Item.MaxWindDegrees = TCloudBase::GetJSONInt(maxwind, "degrees");
  const TJSONObject* avewind = GetJSONObjectMember(E, "avewind");
  Item.AveWindMph = TCloudBase::GetJSONDouble(avewind, "mph");
  Item.AveWindKmh = TCloudBase::GetJSONDouble(avewind, "kph");
  Item.AveWindDir = GetJSONText(avewind, "dir");
  Item.AveWindDegrees = TCloudBase::GetJSONInt(avewind, "degrees");
  Item.AveHumidity = TCloudBase::GetJSONInt(E, "avehumidity");
  Item.MaxHumidity = TCloudBase::GetJSONInt(E, "maxhumidity");
  Item.MinHumidity = TCloudBase::GetJSONInt(E, "minhumidity");
}

}  // namespace

// A value outside the table falls back to English, so a cast such as TWeatherLanguage(25) still
// sends "lang:EN".
const char* WeatherLanguageSegment(TWeatherLanguage Language) noexcept {
  const auto index = static_cast<std::size_t>(Language);
  return index < std::size(kWeatherSegments) ? kWeatherSegments[index]
                                             : kWeatherSegments[wlEnglish];
}

// Only the presence of an object counts here, not the status; listings add the status check in
// WeatherPage.
bool IsWeatherError(const TRpcReply& Reply) {
  return Reply.Object() == nullptr;
}

// The character filter runs before parsing, so "12,5" gives 0 whatever the locale. The invariant
// settings make "." the decimal point, so "-3.5" gives -3.5. A text that passes the filter but is
// no number, such as "1-2", falls to StrToFloatDef's default of 0.
double internal::WeatherNumberText(const std::string& Text) noexcept {
  if (Text.empty()) return 0;
  for (const char c : Text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) return 0;
  return StrToFloatDef(Text, 0, InvariantFormatSettings());
}

// The self check skips copying onto itself, and a null or foreign source changes nothing.
void TWeatherSnow::Assign(const TPersistent* Source) {
  const auto* snow = dynamic_cast<const TWeatherSnow*>(Source);
  if (snow == nullptr || snow == this) return;
  Inch = snow->Inch;
  CM = snow->CM;
}

void TWeatherQPF::Assign(const TPersistent* Source) {
  const auto* qpf = dynamic_cast<const TWeatherQPF*>(Source);
  if (qpf == nullptr || qpf == this) return;
  Inch = qpf->Inch;
  MM = qpf->MM;
}

TWeatherCondition::TWeatherCondition() : FLocation(std::make_unique<TWeatherLocation>()) {}

TWeatherCondition::~TWeatherCondition() = default;

TWeatherForeCastItem::TWeatherForeCastItem()
    : FSnowAllDay(std::make_unique<TWeatherSnow>()),
      FSnowDay(std::make_unique<TWeatherSnow>()),
      FSnowNight(std::make_unique<TWeatherSnow>()),
      FQPFAllDay(std::make_unique<TWeatherQPF>()),
      FQPFDay(std::make_unique<TWeatherQPF>()),
      FQPFNight(std::make_unique<TWeatherQPF>()) {}

TWeatherForeCastItem::~TWeatherForeCastItem() = default;

// The three collections get this client as their owner, while Condition is held only through
// FCondition.
TWexWeather::TWexWeather(TComponent* AOwner)
    : TCloudBase(AOwner),
      FCondition(std::make_unique<TWeatherCondition>()),
      FTextForeCast(std::make_unique<TTextWeatherForeCast>(this)),
      FForeCast(std::make_unique<TWeatherForeCast>(this)),
      FForeCastHourly(std::make_unique<TWeatherForeCastHourly>(this)) {}

TWexWeather::~TWexWeather() = default;

std::uint32_t TWexWeather::GetVersionNr() const {
  return MakeLong(MakeWord(0, 2), MakeWord(0, 1));
}

TRpcReply TWexWeather::Query(const std::string& Feature, bool WithLanguage,
                             const std::string& ACountry, const std::string& ACity) {
  std::string path = "/" + Feature + "/";
  if (WithLanguage) path += std::string(WeatherLanguageSegment(Language)) + "/";
  path += "q/" + URLEncode(ACountry) + "/" + URLEncode(ACity) + ".json";
  TRpcRequest request("GET", "/api/" + URLEncode(App()->Key()) + path);
  // The key is a path segment, which the log's masking of query pairs cannot see.
  request.LoggedUrl = "/api/***" + path;
  return TRpcClient(*this, IsWeatherError).Base(APIBase).Send(std::move(request));
}

// Each call overwrites every field read from the observation, but it updates Location only when
// "display_location" is present; otherwise Location keeps the previous place. CutObject takes the
// object even when the reply has text around it.
void TWexWeather::GetConditions(const std::string& ACountry, const std::string& ACity) {
  TRpcReply reply = Query("conditions", false, ACountry, ACity);
  const TJSONObject* o = GetJSONObjectMember(reply.CutObject(), "current_observation");
  if (o == nullptr) return;
  TWeatherCondition& c = *FCondition;
  if (const TJSONObject* place = GetJSONObjectMember(o, "display_location")) {
    TWeatherLocation& l = *c.Location();
    l.FullName = GetJSONText(place, "full");
    l.City = GetJSONText(place, "city");
    l.State = GetJSONText(place, "state");
    l.Country = GetJSONText(place, "country");
    l.ZIP = GetJSONText(place, "zip");
    l.Longitude = GetJSONText(place, "longitude");
    l.Latitude = GetJSONText(place, "latitude");
    l.Elevation = GetJSONText(place, "elevation");
  }
  c.TempF = GetJSONDouble(o, "temp_f");
  c.TempC = GetJSONDouble(o, "temp_c");
  c.DewPointF = GetJSONDouble(o, "dewpoint_f");
  c.DewPointC = GetJSONDouble(o, "dewpoint_c");
  c.WindKph = GetJSONDouble(o, "wind_kph");
  c.WindDegrees = GetJSONInt(o, "wind_degrees");
  // These fields are read as text and parsed, so a non-numeric value gives 0.
  c.FeelsLikeC = WeatherNumber(o, "feelslike_c");
  c.FeelsLikeF = WeatherNumber(o, "feelslike_f");
  c.VisibilityMi = WeatherNumber(o, "visibility_mi");
  c.VisibilityKm = WeatherNumber(o, "visibility_km");
  c.PressureMb = WeatherNumber(o, "pressure_mb");
  c.PressureIn = WeatherNumber(o, "pressure_in");
  c.WindMph = WeatherNumber(o, "wind_mph");
  c.Precip1hrMetric = GetJSONText(o, "precip_1hr_string");
  c.WindDir = GetJSONText(o, "wind_dir");
  c.UV = GetJSONText(o, "UV");
  c.Icon = GetJSONText(o, "icon");
  c.IconURL = GetJSONText(o, "icon_url");
  c.Weather = GetJSONText(o, "weather");
}

namespace {

// The object of a listing's reply, the service's text around it cut off; a reply refused or
// without one fails the listing.
const TJSONObject* WeatherPage(TRpcReply& Reply) {
  // Unlike IsWeatherError, this also rejects an object that comes with a failing status.
  const TJSONObject* page = Reply.CutObject();
  if (!Reply.Success() || page == nullptr) RaiseListingRefused(Reply);
  return page;
}

}  // namespace

void TWexWeather::ReadForecast(const std::string& Feature, const std::string& ACountry,
                               const std::string& ACity) {
  TRpcReply reply = Query(Feature, true, ACountry, ACity);
  // Both lists change only when the reply is a forecast read whole; a failure is left in
  // LastError.
  FilledWhole(*FTextForeCast, [&] {
    FillWhole(*this, *FForeCast, [&] {
      const TJSONObject* forecast = GetJSONObjectMember(WeatherPage(reply), "forecast");
      const TJSONObject* text = GetJSONObjectMember(forecast, "txt_forecast");
      const TJSONObject* simple = GetJSONObjectMember(forecast, "simpleforecast");
      // A reply with only one of the two sections is accepted, and only that section's list gets
      // items; with neither section the reply is no forecast.
      if (text == nullptr && simple == nullptr) RaiseNotAListing(reply);
      if (text != nullptr)
        for (const TJSONObject* e : ListingObjects(
                 *this, ListingItems(reply, text, "forecastday", laNoItems), "Text forecast"))
          ReadTextDay(e, *FTextForeCast->Add());
      if (simple != nullptr)
        for (const TJSONObject* e : ListingObjects(
                 *this, ListingItems(reply, simple, "forecastday", laNoItems), "Forecast"))
          ReadForecastDay(e, *FForeCast->Add());
    });
  });
}

// The two daily calls differ only in the feature name, and both carry the language segment.
void TWexWeather::GetForecast(const std::string& ACountry, const std::string& ACity) {
  ReadForecast("forecast", ACountry, ACity);
}

void TWexWeather::GetForecast10Day(const std::string& ACountry, const std::string& ACity) {
  ReadForecast("forecast10day", ACountry, ACity);
}

// Only ForeCastHourly is involved. The wind direction and the hour come from nested objects, and
// UVI is the one number parsed from text.
void TWexWeather::GetForecastHourly(const std::string& ACountry, const std::string& ACity) {
  TRpcReply reply = Query("hourly", true, ACountry, ACity);
  FilledWhole(*FForeCastHourly, [&] {
    const TJSONArray* hours = ListingItems(reply, WeatherPage(reply), "hourly_forecast");
    for (const TJSONObject* e : ListingObjects(*this, hours, "Hourly forecast")) {
      TWeatherForeCastHourlyItem& item = *FForeCastHourly->Add();
      item.Condition = GetJSONText(e, "condition");
      item.IconURL = GetJSONText(e, "icon_url");
      item.Icon = GetJSONText(e, "icon");
      item.Humidity = GetJSONText(e, "humidity");
      item.UVI = WeatherNumber(e, "uvi");
      item.WindDir = GetJSONText(GetJSONObjectMember(e, "wdir"), "dir");
      item.Hour = GetJSONText(GetJSONObjectMember(e, "FCTTIME"), "hour");
    }
  });
}

// The names are gathered in a local vector and added only when ListedWhole reports the reply read
// whole, so a failure midway adds none of them.
void TWexWeatherLocationLookupProvider::Lookup(const std::string& AText, TStrings* Values) {
  if (Values == nullptr) return;
  TRpcReply reply = TRpcClient(*this, IsWeatherError)
                        .Base(AutocompleteBase)
                        .Send("GET", "/aq?query=" + URLEncode(AText));
  // Read aside: Values gets the names of a reply read whole only; a failure is left in
  // LastError, as the lookup adds nothing then.
  std::vector<std::string> names;
  if (!ListedWhole([&] {
        const TJSONArray* results = ListingItems(reply, WeatherPage(reply), "RESULTS");
        for (const TJSONObject* e : ListingObjects(*this, results, "Location lookup"))
          names.push_back(GetJSONText(e, "name"));
      }))
    return;
  for (const std::string& name : names) Values->Add(name);
}

}  // namespace nephora::weather
