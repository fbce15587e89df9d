/*
 * Scrambles a component's five tokens and its extra data reversibly, and keeps them in an INI
 * file, the registry or the current record of an open data set. Scramble XORs each byte with the
 * high byte of a rolling 16-bit key, then packs the result three bytes to four characters of
 * kAlphabet. Unscramble undoes both passes in reverse order, and both read the process-wide
 * settings once per call under a mutex. TokensAsString and SetTokensAsString carry the tokens as
 * one '&'-joined text under TextKey. SaveTokens and LoadTokens use StoreKey with six named values
 * and do nothing for a store that is not configured.
 */
#include "core/base/CloudTokens.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/base/CloudBase.h"
#include "platform/data/DB.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/IniFiles.h"
#include "platform/system/Registry.h"

namespace nephora {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::mutex gSettingsLock;
TokenScrambler::TSettings gSettings;

// Inverse of kAlphabet ('b' gives 27); any other character gives 0, which lets Unscramble accept
// any text.
unsigned AlphabetIndex(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 26;
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0') + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

// The key advances from the scrambled byte, which both directions hold, so Unscramble walks the
// same key sequence as Scramble. The arithmetic is done in 32 bits and cut to 16: with Multiplier
// 2 and Addend 1, key 0x0100 and byte 0x10 give 0x0221.
std::uint16_t NextKey(std::uint16_t key, unsigned char scrambled,
                      const TokenScrambler::TSettings& s) {
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(scrambled) + key) * s.Multiplier +
                                    s.Addend);
}

// The names under which the values are stored, in the order they are written.
constexpr const char* kAccessToken = "ACCESS_TOKEN";
constexpr const char* kAuthToken = "AUTH_TOKEN";
constexpr const char* kAccessTokenSecret = "ACCESS_TOKEN_SECRET";
constexpr const char* kAuthTokenSecret = "AUTH_TOKEN_SECRET";
constexpr const char* kRefreshToken = "REFRESH_TOKEN";
constexpr const char* kExtraData = "EXTRA_DATA";

bool IsConfigured(const TPersistTokens& store) {
  return store.Location == plDatabase || (!store.Key.empty() && !store.Section.empty());
}

// The data set of a database store when it is there and open; nullptr otherwise.
TDataSet* OpenDataSet(const TPersistTokens& store) {
  // dynamic_cast because the store's source need not be a TDataSource; any other kind counts as no
  // data set.
  auto source = dynamic_cast<TDataSource*>(store.DataSource());
  if (source == nullptr || source->DataSet() == nullptr || !source->DataSet()->Active())
    return nullptr;
  return source->DataSet();
}

std::string Unscrambled(const std::string& stored) {
  return SanitizeUTF8(TokenScrambler::Unscramble(stored, TokenScrambler::Settings().StoreKey));
}

}  // namespace

// A copy is taken under the lock, so a caller works with one consistent set even while SetSettings
// runs.
TokenScrambler::TSettings TokenScrambler::Settings() {
  std::lock_guard lock(gSettingsLock);
  return gSettings;
}

void TokenScrambler::SetSettings(const TSettings& Value) {
  std::lock_guard lock(gSettingsLock);
  gSettings = Value;
}

// Example with StartKey 0: "A" (0x41) is XORed with 0 and packs as one group 0x41, which gives
// characters 1 and 1, that is "BB".
std::string TokenScrambler::Scramble(std::string_view Bytes, std::uint16_t StartKey) {
  const TSettings s = Settings();
  std::string scrambled(Bytes.size(), '\0');
  std::uint16_t key = StartKey;
  for (std::size_t i = 0; i < Bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(static_cast<unsigned char>(Bytes[i]) ^ (key >> 8));
    scrambled[i] = static_cast<char>(c);
    key = NextKey(key, c, s);
  }
  std::string out;
  // This is exactly the packed length: 1, 2, 3 and 4 bytes give 2, 3, 4 and 6 characters.
  out.reserve((Bytes.size() * 4 + 2) / 3);
  for (std::size_t i = 0; i < scrambled.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, scrambled.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < n; ++k)
      group |= static_cast<std::uint32_t>(static_cast<unsigned char>(scrambled[i + k])) << (8 * k);
    for (std::size_t k = 0; k <= n; ++k) out += kAlphabet[(group >> (6 * k)) & 63];
  }
  return out;
}

std::string TokenScrambler::Unscramble(std::string_view Text, std::uint16_t StartKey) {
  std::string scrambled;
  scrambled.reserve(Text.size() * 3 / 4);
  for (std::size_t i = 0; i < Text.size(); i += 4) {
    const std::size_t n = std::min<std::size_t>(4, Text.size() - i);
    if (n < 2) break;  // a single leftover character carries no whole byte
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < n; ++k) group |= AlphabetIndex(Text[i + k]) << (6 * k);
    for (std::size_t k = 0; k + 1 < n; ++k)
      scrambled += static_cast<char>((group >> (8 * k)) & 0xFF);
  }
  const TSettings s = Settings();
  std::uint16_t key = StartKey;
  std::string out(scrambled.size(), '\0');
  // As in Scramble, the key advances from the scrambled input byte c, not from the output, so both
  // sides use the same keys.
  for (std::size_t i = 0; i < scrambled.size(); ++i) {
    const auto c = static_cast<unsigned char>(scrambled[i]);
    out[i] = static_cast<char>(c ^ (key >> 8));
    key = NextKey(key, c, s);
  }
  return out;
}

// Clearing saves at once, so a configured store then holds the scrambled empty tokens; the extra
// data is saved as GetExtraData answers it.
void TCloudBase::ClearTokens() {
  FToken_Access.clear();
  FToken_Auth.clear();
  FToken_Auth_Secret.clear();
  FToken_Access_Secret.clear();
  FToken_Refresh.clear();
  SaveTokens();
}

std::string TCloudBase::TokensAsString() const {
  // The order and the '&' separators must match SetTokensAsString, which reads the fields back in
  // this order.
  const std::string joined = FToken_Access + '&' + FToken_Auth + '&' + FToken_Access_Secret + '&' +
                             FToken_Auth_Secret + '&' + FToken_Refresh;
  return TokenScrambler::Scramble(joined, TokenScrambler::Settings().TextKey);
}

// Splits at '&' into the first four fields. At the first field with no '&' left, that field and
// the later ones of the four are cleared, and the whole rest goes to the refresh token. Example:
// "a&b" gives access "a", auth and both secrets cleared, and refresh "b".
void TCloudBase::SetTokensAsString(const std::string& Value) {
  const std::string text =
      SanitizeUTF8(TokenScrambler::Unscramble(Value, TokenScrambler::Settings().TextKey));
  std::string_view rest = text;
  bool missing = false;
  for (std::string* field :
       {&FToken_Access, &FToken_Auth, &FToken_Access_Secret, &FToken_Auth_Secret}) {
    const std::size_t amp = missing ? std::string_view::npos : rest.find('&');
    if (amp == std::string_view::npos) {
      missing = true;
      field->clear();
      continue;
    }
    field->assign(rest.substr(0, amp));
    rest.remove_prefix(amp + 1);
  }
  FToken_Refresh.assign(rest);
}

// FPersistTokens must point to a store. Every value is scrambled before the store is touched, and
// a database store without an open data set is left alone.
void TCloudBase::SaveTokens() {
  const TPersistTokens& store = *FPersistTokens;
  if (!IsConfigured(store)) return;
  const std::uint16_t key = TokenScrambler::Settings().StoreKey;
  const std::pair<const char*, std::string> values[] = {
      {kAccessToken, TokenScrambler::Scramble(FToken_Access, key)},
      {kAuthToken, TokenScrambler::Scramble(FToken_Auth, key)},
      {kAccessTokenSecret, TokenScrambler::Scramble(FToken_Access_Secret, key)},
      {kAuthTokenSecret, TokenScrambler::Scramble(FToken_Auth_Secret, key)},
      {kRefreshToken, TokenScrambler::Scramble(FToken_Refresh, key)},
      {kExtraData, TokenScrambler::Scramble(GetExtraData(), key)},
  };
  switch (store.Location) {
    case plIniFile: {
      // All six go to the file in one write, so a failure never leaves half a set.
      TMemIniFile ini(store.Key);
      for (const auto& [name, value] : values) ini.WriteString(store.Section, name, value);
      ini.UpdateFile();
      break;
    }
    case plRegistry: {
      TRegIniFile registry(store.Key);
      for (const auto& [name, value] : values) registry.WriteString(store.Section, name, value);
      break;
    }
    case plDatabase: {
      TDataSet* dataSet = OpenDataSet(store);
      if (dataSet == nullptr) return;
      // Writes into the current record, looking up each of the six names as a field.
      dataSet->Edit();
      for (const auto& [name, value] : values) dataSet->FieldByName(name)->SetAsString(value);
      dataSet->Post();
      break;
    }
  }
}

// The tokens are always replaced by what the store hands back; an absent INI or registry value
// reads as the default "". Extra data from a file or registry store is set only when non-empty, so
// an absent one keeps the current extra data.
void TCloudBase::LoadTokens() {
  const TPersistTokens& store = *FPersistTokens;
  if (!IsConfigured(store)) return;
  // Each branch passes its own reader. The answer is the raw extra value, still scrambled, so each
  // branch decides whether to apply it.
  auto readFrom = [&](auto&& read) {
    FToken_Access = Unscrambled(read(kAccessToken));
    FToken_Auth = Unscrambled(read(kAuthToken));
    FToken_Access_Secret = Unscrambled(read(kAccessTokenSecret));
    FToken_Auth_Secret = Unscrambled(read(kAuthTokenSecret));
    FToken_Refresh = Unscrambled(read(kRefreshToken));
    return read(kExtraData);
  };
  switch (store.Location) {
    case plIniFile: {
      TMemIniFile ini(store.Key);
      const std::string extra =
          readFrom([&](const char* name) { return ini.ReadString(store.Section, name, ""); });
      if (!extra.empty()) SetExtraData(Unscrambled(extra));
      break;
    }
    case plRegistry: {
      TRegIniFile registry(store.Key);
      const std::string extra =
          readFrom([&](const char* name) { return registry.ReadString(store.Section, name, ""); });
      if (!extra.empty()) SetExtraData(Unscrambled(extra));
      break;
    }
    case plDatabase: {
      TDataSet* dataSet = OpenDataSet(store);
      if (dataSet == nullptr) return;
      // A data set hands the extra value back even when it is empty.
      SetExtraData(Unscrambled(
          readFrom([&](const char* name) { return dataSet->FieldByName(name)->AsString(); })));
      break;
    }
  }
}

}  // namespace nephora
