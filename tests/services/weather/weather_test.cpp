#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/rpc/CloudRpc.h"
#include "platform/objects/Classes.h"
#include "platform/objects/StringList.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "platform/values/DateUtils.h"
#include "services/weather/CloudWeather.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/FormatScope.h"
#include "support/TempFolder.h"

namespace nephora::weather {
namespace {

using test::FakeReply;
using test::WeatherPreset;

FakeReply WeatherFixture(const std::string& Name) {
  return FakeReply::Json(200, ReadFileText(WeatherPreset::Data(Name)));
}

class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override { weather_->App()->SetKey("K3Y/x"); }

  test::FakeService fake_{WeatherPreset::Options()};
  std::unique_ptr<TWexWeather> weather_ = MakeComponent<TWexWeather>();
};

// Each call's address: the key, the country and the city as encoded path segments, the
// language segment in the forecasts only.
TEST_F(WeatherTest, EachCallsAddress) {
  struct Case {
    const char* name;
    TWeatherLanguage language;
    void (TWexWeather::*call)(const std::string&, const std::string&);
    std::string country, city, target;
  } const cases[] = {
      {"conditions", wlGerman, &TWexWeather::GetConditions, "CH", "Zürich",
       "/api/K3Y%2Fx/conditions/q/CH/Z%C3%BCrich.json"},
      {"forecast", wlGerman, &TWexWeather::GetForecast, "BR", "São Paulo",
       "/api/K3Y%2Fx/forecast/lang:DL/q/BR/S%C3%A3o%20Paulo.json"},
      {"ten days", wlJapanese, &TWexWeather::GetForecast10Day, "US", "a/b?c#d",
       "/api/K3Y%2Fx/forecast10day/lang:JP/q/US/a%2Fb%3Fc%23d.json"},
      {"hourly", wlGerman, &TWexWeather::GetForecastHourly, "DE", "Köln",
       "/api/K3Y%2Fx/hourly/lang:DL/q/DE/K%C3%B6ln.json"},
      {"hourly in Spanish", wlSpanish, &TWexWeather::GetForecastHourly, "ES", "Madrid",
       "/api/K3Y%2Fx/hourly/lang:SP/q/ES/Madrid.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.On("GET", c.target).Reply(WeatherFixture("error.json"));
    weather_->Language = c.language;
    (weather_.get()->*c.call)(c.country, c.city);
    EXPECT_EQ(fake_.Requests().back().Target, c.target);
  }
}

// The conditions fill Condition, names beyond ASCII intact and number texts read whatever
// the format settings; a reply without "current_observation" leaves every field as it was.
TEST_F(WeatherTest, ConditionsAndAnErrorReply) {
  const test::ScopedFormatSettings comma(test::CurrentWithDecimal(','));
  fake_.On("GET", "/api/K3Y%2Fx/conditions/q/CH/Zurich.json")
      .Reply(WeatherFixture("conditions.json"))
      .Reply(WeatherFixture("error.json"))
      .Reply(FakeReply::Text(200, "not json"));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    weather_->GetConditions("CH", "Zurich");
    const TWeatherCondition& c = *weather_->Condition();
    EXPECT_EQ(c.Location()->FullName, "Zürich, Switzerland");
    EXPECT_EQ(c.Location()->City, "Zürich");
    EXPECT_EQ(c.Location()->Latitude, "47.37");
    EXPECT_EQ(c.Location()->Elevation, "408.0");
    EXPECT_EQ(c.Weather, "Light Rain");
    EXPECT_DOUBLE_EQ(c.TempC, 7.4);
    EXPECT_EQ(c.WindDegrees, 247);
    EXPECT_DOUBLE_EQ(c.WindMph, 3.1);
    EXPECT_DOUBLE_EQ(c.WindKph, 5.0);
    EXPECT_DOUBLE_EQ(c.FeelsLikeC, -6.6);
    EXPECT_DOUBLE_EQ(c.PressureIn, 29.89);
    EXPECT_DOUBLE_EQ(c.DewPointF, 41);
    EXPECT_EQ(c.Precip1hrMetric, "0.02 in ( 1 mm)");
    EXPECT_EQ(c.UV, "1");
    EXPECT_EQ(c.IconURL, "http://icons.example/i/c/k/rain.gif");
  }
}

// Number texts: digits, "-" and "." only, the point whatever the format settings.
TEST(WeatherNumbers, NumberTexts) {
  struct Case {
    const char* text;
    double value;
  } const cases[] = {
      {"12", 12}, {"1.5", 1.5}, {"-6.6", -6.6}, {"", 0},    {"1,5", 0},
      {"12a", 0}, {"n/a", 0},   {" 3", 0},      {"--1", 0}, {"1.2.3", 0},
  };
  for (const char separator : {'.', ','}) {
    const test::ScopedFormatSettings scope(test::CurrentWithDecimal(separator));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(1, separator) + " " + c.text);
      EXPECT_DOUBLE_EQ(internal::WeatherNumberText(c.text), c.value);
    }
  }
}

// A forecast fills both lists in reply order; a day the calendar lacks keeps Date 0 and the
// days after it are still read; missing objects leave their fields at 0. A reply without
// "simpleforecast" (an error reply) empties both lists.
TEST_F(WeatherTest, ForecastListsAndAnErrorReply) {
  const std::string target = "/api/K3Y%2Fx/forecast/lang:EN/q/CH/Zurich.json";
  fake_.On("GET", target)
      .Reply(WeatherFixture("forecast.json"))
      .Reply(WeatherFixture("error.json"));
  weather_->GetForecast("CH", "Zurich");
  const TTextWeatherForeCast& text = *weather_->TextForeCast();
  ASSERT_EQ(text.Count(), 2);
  EXPECT_EQ(text.Items(0)->Title, "Montag");
  EXPECT_EQ(text.Items(1)->TextMetric, "Schnee (5 cm).");
  EXPECT_EQ(text.Items(1)->IconURL, "http://icons.example/snow.gif");
  const TWeatherForeCast& days = *weather_->ForeCast();
  ASSERT_EQ(days.Count(), 3);
  const TWeatherForeCastItem& first = *days.Items(0);
  EXPECT_DOUBLE_EQ(first.Date, EncodeDate(2026, 12, 14));
  EXPECT_DOUBLE_EQ(first.TempHighC, 8);
  EXPECT_DOUBLE_EQ(first.TempLowF, -4);
  EXPECT_DOUBLE_EQ(first.TempLowC, -20.5);
  EXPECT_DOUBLE_EQ(first.SnowNight()->CM, 3.8);
  EXPECT_DOUBLE_EQ(first.QPFAllDay()->MM, 8);
  EXPECT_DOUBLE_EQ(first.QPFDay()->Inch, 0.2);
  EXPECT_EQ(first.MaxWindDir, "W");
  EXPECT_EQ(first.MaxWindDegrees, 270);
  EXPECT_DOUBLE_EQ(first.AveWindKmh, 11);
  EXPECT_EQ(first.MinHumidity, 70);
  const TWeatherForeCastItem& second = *days.Items(1);
  EXPECT_EQ(second.Date, 0);
  EXPECT_EQ(second.TempHighF, 0);  // "n/a"
  EXPECT_EQ(second.Conditions, "Schnee");
  EXPECT_EQ(second.AveHumidity, 60);
  EXPECT_EQ(second.SnowDay()->Inch, 0);
  EXPECT_DOUBLE_EQ(days.Items(2)->Date, EncodeDate(2026, 12, 16));

  // The service's error reply is no forecast: both lists keep what they held.
  weather_->GetForecast("CH", "Zurich");
  EXPECT_EQ(weather_->LastError(), kInvalidServerResponse);
  EXPECT_EQ(weather_->TextForeCast()->Count(), 2);
  EXPECT_EQ(weather_->ForeCast()->Count(), 3);
}

// Each forecast listing, its reply refused, cut short, not a forecast, an empty object, an
// array where its items belong or an element that is no object: the failure is in LastError
// (a reply cut short raises the transport's error) and the lists keep what they held. A
// forecast without its simple part is one: that list becomes empty.
TEST_F(WeatherTest, AForecastThatFailsKeepsTheListsItHeld) {
  const std::string forecast = "/api/K3Y%2Fx/forecast/lang:EN/q/CH/Zurich.json";
  const std::string hourly = "/api/K3Y%2Fx/hourly/lang:EN/q/CH/Zurich.json";
  fake_.On("GET", forecast).Reply(WeatherFixture("forecast.json"));
  fake_.On("GET", hourly).Reply(WeatherFixture("hourly.json"));
  weather_->GetForecast("CH", "Zurich");
  weather_->GetForecastHourly("CH", "Zurich");
  const auto held = [this] {
    return std::vector<int>{weather_->TextForeCast()->Count(), weather_->ForeCast()->Count(),
                            weather_->ForeCastHourly()->Count()};
  };
  ASSERT_EQ(held(), (std::vector<int>{2, 3, 3}));
  FakeReply cut = WeatherFixture("forecast.json");
  cut.CloseAfter = 30;
  const struct {
    const char* Name;
    FakeReply Reply;
    int Error;  // 0: raises
  } failures[] = {
      {"Refused", FakeReply::Json(500, R"({"response": {"error": {"type": "down"}}})"), 500},
      {"Cut", cut, 0},
      {"NotAForecast", WeatherFixture("error.json"), kInvalidServerResponse},
      {"EmptyObject", FakeReply::Json(200, "{}"), kInvalidServerResponse},
      {"ItemsOfAnotherKind",
       FakeReply::Json(200, R"({"forecast": {"txt_forecast": {"forecastday": {"a": 1}}},)"
                            R"( "hourly_forecast": "none"})"),
       kInvalidServerResponse},
      {"AnElementIsNoObject",
       FakeReply::Json(200, R"({"forecast": {"simpleforecast": {"forecastday": [{}, 5]}},)"
                            R"( "hourly_forecast": [{}, 5]})"),
       kInvalidServerResponse},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.Name);
    for (const bool daily : {true, false}) {
      fake_.On("GET", daily ? forecast : hourly).Reply(f.Reply);
      const auto get = [&] {
        if (daily)
          weather_->GetForecast("CH", "Zurich");
        else
          weather_->GetForecastHourly("CH", "Zurich");
      };
      if (f.Error == 0) {
        EXPECT_THROW(get(), Exception);
      } else {
        EXPECT_NO_THROW(get());
        EXPECT_EQ(weather_->LastError(), f.Error);
      }
      EXPECT_EQ(held(), (std::vector<int>{2, 3, 3}));
    }
  }
  EXPECT_NE(weather_->LastErrorText().find("holds an element that is no object: 5"),
            std::string::npos)
      << weather_->LastErrorText();
  fake_.On("GET", forecast)
      .Reply(FakeReply::Json(200, R"({"forecast": {"txt_forecast": {"forecastday": [{}]}}})"));
  weather_->GetForecast("CH", "Zurich");
  EXPECT_EQ(held(), (std::vector<int>{1, 0, 3}));
}

// Two hourly forecasts of the same place leave one set; missing objects give empty texts.
TEST_F(WeatherTest, HourlyTwiceLeavesOneSet) {
  fake_.On("GET", "/api/K3Y%2Fx/hourly/lang:EN/q/CH/Zurich.json")
      .Reply(WeatherFixture("hourly.json"))
      .Repeat();
  weather_->GetForecastHourly("CH", "Zurich");
  weather_->GetForecastHourly("CH", "Zurich");
  const TWeatherForeCastHourly& hours = *weather_->ForeCastHourly();
  ASSERT_EQ(hours.Count(), 3);
  EXPECT_EQ(hours.Items(0)->Hour, "14");
  EXPECT_EQ(hours.Items(0)->WindDir, "WSW");
  EXPECT_DOUBLE_EQ(hours.Items(0)->UVI, 1.5);
  EXPECT_EQ(hours.Items(1)->Condition, "Bewölkt");
  EXPECT_EQ(hours.Items(1)->WindDir, "");
  EXPECT_EQ(hours.Items(2)->Hour, "");
  EXPECT_EQ(hours.Items(2)->Condition, "Klar");
}

// The key travels in the path, and the log shows that segment masked, at every level.
TEST_F(WeatherTest, TheKeyReachesNoLogLine) {
  test::TempFolder folder("nephora-weather-log");
  weather_->App()->SetKey("S3CRETKEY");
  weather_->Logging = true;
  weather_->LogLevel = llDetail;
  weather_->LogFileName = folder.Path("weather.log");
  fake_.On("GET", "/api/S3CRETKEY/conditions/q/CH/Zurich.json").Reply(WeatherFixture("error.json"));
  fake_.On("GET", "/api/S3CRETKEY/hourly/lang:EN/q/CH/Zurich.json")
      .Reply(WeatherFixture("error.json"));
  weather_->GetConditions("CH", "Zurich");
  weather_->GetForecastHourly("CH", "Zurich");
  const std::string log = ReadFileText(weather_->LogFileName);
  EXPECT_NE(log.find("api.wunderground.com/api/***/conditions/q/CH/Zurich.json"), std::string::npos)
      << log;
  EXPECT_NE(log.find("/api/***/hourly/"), std::string::npos) << log;
  EXPECT_EQ(log.find("S3CRETKEY"), std::string::npos) << log;
}

// The location lookup adds the place names in order (non-ASCII intact) with the text
// encoded in the query; a reply without "RESULTS" adds nothing.
TEST(WeatherLookup, PlaceNames) {
  test::FakeService fake(WeatherPreset::Options());
  fake.On("GET", "/aq?query=Z%C3%BCrich%20%26%20more")
      .Reply(WeatherFixture("autocomplete.json"))
      .Reply(WeatherFixture("error.json"));
  auto provider = MakeComponent<TWexWeatherLocationLookupProvider>();
  TStringList values;
  provider->Lookup("Zürich & more", &values);
  ASSERT_EQ(values.Count(), 3);
  EXPECT_EQ(values.Strings(0), "Zürich, Switzerland");
  EXPECT_EQ(values.Strings(1), "Zürichberg, Switzerland");
  EXPECT_EQ(values.Strings(2), "");
  // Nothing is added from the error reply; the failure is in LastError.
  values.Clear();
  provider->Lookup("Zürich & more", &values);
  EXPECT_EQ(values.Count(), 0);
  EXPECT_EQ(provider->LastError(), kInvalidServerResponse);
}

TEST(WeatherComponent, DefaultsAndVersion) {
  auto weather = MakeComponent<TWexWeather>();
  EXPECT_EQ(weather->Language, wlEnglish);
  EXPECT_EQ(weather->Version(), "1.0.2.0");
  EXPECT_TRUE(StartsText("https://", weather->APIBase));
}

}  // namespace
}  // namespace nephora::weather
