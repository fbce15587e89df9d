#include "core/base/CloudCountries.h"

#include <array>
#include <cstddef>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "core/base/CloudBase.h"
#include "core/base/CloudCountries_p.h"
#include "platform/objects/SysUtils.h"

namespace nephora {

namespace {

constexpr std::array<const char*, icNone> kCountryCodes = {
    "AD",  // icAndorra
    "AE",  // icUnitedArabEmirates
    "AF",  // icAfghanistan
    "AL",  // icAlbania
    "AM",  // icArmenia
    "AO",  // icAngola
    "AQ",  // icAntarctica
    "AR",  // icArgentina
    "AT",  // icAustria
    "AW",  // icAruba
    "AZ",  // icAzerbaijan
    "BA",  // icBosniaAndHerzegovina
    "BB",  // icBarbados
    "BD",  // icBangladesh
    "BE",  // icBelgium
    "BF",  // icBurkinoFaso
    "BG",  // icBulgaria
    "BH",  // icBahrain
    "BI",  // icBurundi
    "BJ",  // icBenin
    "BM",  // icBermuda
    "BO",  // icBolivia
    "BR",  // icBrazil
    "BS",  // icBahamas
    "BW",  // icBotswana
    "BZ",  // icBelize
    "CA",  // icCanada
    "CD",  // icCongo
    "CH",  // icSwitzerland
    "CI",  // icCoteDIVoire
    "CL",  // icChile
    "CM",  // icCameroon
    "CN",  // icChina
    "CO",  // icColombia
    "CR",  // icCostaRica
    "CU",  // icCuba
    "CV",  // icCapeVerde
    "CW",  // icCuracao
    "CY",  // icCyprus
    "CZ",  // icCzechRepublic
    "DE",  // icGermany
    "DK",  // icDenmark
    "DO",  // icDominicanRepublic
    "DZ",  // icAlgeria
    "EC",  // icEcuador
    "EE",  // icEstonia
    "EG",  // icEgypt
    "ER",  // icEritrea
    "ES",  // icSpain
    "ET",  // icEthiopia
    "FI",  // icFinland
    "FJ",  // icFiji
    "FK",  // icFalklandIslands
    "FO",  // icFaroeIslands
    "FR",  // icFrance
    "GA",  // icGabon
    "GB",  // icUnitedKingdom
    "GD",  // icGrenada
    "GE",  // icGeorgia
    "GF",  // icFrenchGuiana
    "GH",  // icGhana
    "GI",  // icGibraltar
    "GL",  // icGreenland
    "GM",  // icGambia
    "GN",  // icGuinea
    "GP",  // icGuadeloupe
    "GR",  // icGreece
    "GT",  // icGuatemala
    "HK",  // icHongKong
    "HN",  // icHonduras
    "HR",  // icCroatia
    "HT",  // icHaiti
    "HU",  // icHungary
    "ID",  // icIndonesia
    "IE",  // icIreland
    "IL",  // icIsrael
    "IM",  // icIsleOfMan
    "IN",  // icIndia
    "IQ",  // icIraq
    "IR",  // icIran
    "IS",  // icIceland
    "IT",  // icItaly
    "JE",  // icJersey
    "JM",  // icJamaica
    "JO",  // icJordan
    "JP",  // icJapan
    "KE",  // icKenya
    "KG",  // icKyrgyzstan
    "KH",  // icCambodia
    "KP",  // icNorthKorea
    "KR",  // icSouthKorea
    "KW",  // icKuwait
    "KY",  // icCaymanIslands
    "KZ",  // icKazakhstan
    "LA",  // icLaos
    "LB",  // icLebanon
    "LI",  // icLiechtenstein
    "LK",  // icSriLanka
    "LR",  // icLiberia
    "LT",  // icLithuania
    "LU",  // icLuxembourg
    "LV",  // icLatvia
    "LY",  // icLibya
    "MA",  // icMorocco
    "MC",  // icMonaco
    "MD",  // icMoldova
    "ME",  // icMontenegro
    "MG",  // icMadagascar
    "MK",  // icMacedonia
    "ML",  // icMali
    "MM",  // icMyanmar
    "MN",  // icMongolia
    "MO",  // icMacao
    "MQ",  // icMartinique
    "MR",  // icMauritania
    "MS",  // icMontserrat
    "MT",  // icMalta
    "MU",  // icMauritius
    "MV",  // icMaldives
    "MW",  // icMalawi
    "MX",  // icMexico
    "MY",  // icMalaysia
    "MZ",  // icMozambique
    "NA",  // icNamibia
    "NE",  // icNiger
    "NG",  // icNigeria
    "NI",  // icNicaragua
    "NL",  // icNetherlands
    "NO",  // icNorway
    "NP",  // icNepal
    "NZ",  // icNewZealand
    "OM",  // icOman
    "PA",  // icPanama
    "PE",  // icPeru
    "PF",  // icFrenchPolynesia
    "PG",  // icPapuaNewGuinea
    "PH",  // icPhilippines
    "PK",  // icPakistan
    "PL",  // icPoland
    "PR",  // icPuertoRico
    "PS",  // icPalestina
    "PT",  // icPortugal
    "PY",  // icParaguay
    "QA",  // icQatar
    "RO",  // icRomania
    "RS",  // icSerbia
    "RU",  // icRussianFederation
    "RW",  // icRwanda
    "SA",  // icSaudiArabia
    "SC",  // icSeychelles
    "SD",  // icSudan
    "SE",  // icSweden
    "SG",  // icSingapore
    "SH",  // icSaintHelena
    "SI",  // icSlovenia
    "SK",  // icSlovakia
    "SL",  // icSierraLeone
    "SM",  // icSanMarino
    "SN",  // icSenegal
    "SO",  // icSomalia
    "SR",  // icSuriname
    "SS",  // icSouthSudan
    "SV",  // icElSalvador
    "SY",  // icSyria
    "SZ",  // icSwaziland
    "TD",  // icChad
    "TG",  // icTogo
    "TH",  // icThailand
    "TJ",  // icTajikistan
    "TL",  // icEastTimor
    "TM",  // icTurkmenistan
    "TN",  // icTunisia
    "TR",  // icTurkey
    "TT",  // icTrinidad
    "TV",  // icTuvalu
    "TW",  // icTaiwan
    "TZ",  // icTanzania
    "UA",  // icUkraine
    "UG",  // icUganda
    "US",  // icUnitedStates
    "UY",  // icUruguay
    "UZ",  // icUzbekistan
    "VA",  // icVatican
    "VE",  // icVenezuela
    "VN",  // icVietnam
    "WS",  // icSamoa
    "YE",  // icYemen
    "ZA",  // icSouthAfrica
    "ZM",  // icZambia
    "ZW",  // icZimbabwe
    "AU",  // icAustralia
};

constexpr const char* kOctetStream = "application/octet-stream";
constexpr const char* kSystemMimeTypes = "/etc/mime.types";

// Used for extensions the system file does not list, or when it is not installed.
struct TBuiltInType {
  const char* Ext;
  const char* Type;
};
constexpr TBuiltInType kBuiltInTypes[] = {
    {"txt", "text/plain"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"xml", "application/xml"},
    {"js", "application/javascript"},
    {"json", "application/json"},
    {"ics", "text/calendar"},
    {"vcf", "text/vcard"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"bmp", "image/bmp"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"svg", "image/svg+xml"},
    {"ico", "image/vnd.microsoft.icon"},
    {"pdf", "application/pdf"},
    {"zip", "application/zip"},
    {"gz", "application/gzip"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/x-wav"},
    {"mp4", "video/mp4"},
    {"avi", "video/x-msvideo"},
    {"doc", "application/msword"},
    {"xls", "application/vnd.ms-excel"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
};

using TMimeTable = std::map<std::string, std::string>;

// "type ext ext ..." per line, "#" starts a comment; the first line naming an extension wins.
TMimeTable ReadMimeTypes(const std::string& Path) {
  TMimeTable table;
  std::ifstream in(Path);
  std::string line;
  while (in && std::getline(in, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string type, ext;
    if (!(words >> type) || type.find('/') == std::string::npos) continue;
    while (words >> ext) table.emplace(LowerCase(ext), type);
  }
  return table;
}

const TMimeTable& MimeTableFor(const std::string& Path) {
  static std::mutex lock;
  static std::map<std::string, TMimeTable> tables;
  std::lock_guard<std::mutex> guard(lock);
  auto it = tables.find(Path);
  if (it == tables.end()) it = tables.emplace(Path, ReadMimeTypes(Path)).first;
  return it->second;  // map nodes stay put, so the reference outlives the lock
}

}  // namespace

std::string GetISO3166CountryID(TISO3166Country Country) {
  auto index = static_cast<std::size_t>(Country);
  if (index >= kCountryCodes.size()) return {};
  return kCountryCodes[index];
}

namespace internal {

std::string MimeTypeOf(std::string_view FileName, const std::string& MimeTypesPath) {
  auto slash = FileName.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? FileName : FileName.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return kOctetStream;
  std::string ext = LowerCase(name.substr(dot + 1));

  const TMimeTable& table = MimeTableFor(MimeTypesPath);
  if (auto it = table.find(ext); it != table.end()) return it->second;
  for (const auto& entry : kBuiltInTypes)
    if (ext == entry.Ext) return entry.Type;
  return kOctetStream;
}

}  // namespace internal

std::string TCloudBase::GetMimeType(const std::string& FileName) const {
  return internal::MimeTypeOf(FileName, kSystemMimeTypes);
}

}  // namespace nephora
