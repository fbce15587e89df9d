/*
 * Tests for token storage: TokenScrambler turns arbitrary bytes into text over a 64-character
 * alphabet and back under a 16-bit key, with process-wide settings. TCloudBase joins its five
 * tokens into one scrambled text, and saves or loads them through its PersistTokens settings to an
 * INI file, a registry store or the current record of a data set. TTokenService exposes the
 * protected token fields and records each SetExtraData call, so tests can see whether a load
 * handed the extra value back. The store fixtures work inside a temporary configuration folder, so
 * files land under its "config" subfolder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/CloudBase.h"
#include "core/base/CloudTokens.h"
#include "platform/data/DB.h"
#include "platform/system/Files.h"
#include "platform/system/IniFiles.h"
#include "platform/system/Registry.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

// Every character Scramble may emit; the round-trip test checks outputs against it with
// find_first_not_of.
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

TEST(TokenScrambler, RoundTripsAnyBytesAtEveryLength) {
  const auto settings = TokenScrambler::Settings();
  // A fixed seed and a linear congruential step make the byte strings repeatable across runs while
  // still covering zero and high bytes.
  std::uint32_t seed = 12345;
  for (std::size_t length = 0; length <= 200; ++length) {
    std::string bytes(length, '\0');
    for (char& b : bytes) {
      seed = seed * 1103515245u + 12345u;
      b = static_cast<char>(seed >> 16);
    }
    // Key 0 is tried beside the two configured keys, so the round trip cannot depend on a nonzero
    // key.
    for (std::uint16_t key : {settings.StoreKey, settings.TextKey, std::uint16_t{0}}) {
      SCOPED_TRACE("length " + std::to_string(length) + " key " + std::to_string(key));
      const std::string text = TokenScrambler::Scramble(bytes, key);
      // The output has no padding: each full group of 3 bytes gives 4 characters, and a tail of 1
      // or 2 bytes gives 2 or 3, so 5 bytes give 4 + 3 = 7 characters.
      EXPECT_EQ(text.size(), length / 3 * 4 + (length % 3 == 0 ? 0 : length % 3 + 1));
      EXPECT_EQ(text.find_first_not_of(kAlphabet), std::string::npos);
      EXPECT_EQ(TokenScrambler::Unscramble(text, key), bytes);
    }
  }
}

TEST(TokenScrambler, FixedVectorsFreezeTheDefaultSettings) {
  // Asserting that the current settings equal a default-constructed TSettings ties every fixed
  // vector below to the defaults; any other test that changes the settings must restore them
  // first.
  EXPECT_EQ(TokenScrambler::Settings(), TokenScrambler::TSettings{});
  const auto s = TokenScrambler::Settings();
  struct Case {
    const char* plain;
    std::uint16_t key;
    const char* scrambled;
  } const cases[] = {
      {"", s.StoreKey, ""},
      {"a", s.StoreKey, "7A"},
      {"ab", s.StoreKey, "7kF"},
      {"abc", s.StoreKey, "7klC"},
      {"ya29.a0AfH6SMB-token", s.StoreKey, "jQjZu3Alx4GEkkXZrkW7D/L6RHN"},
      {"ya29.a0AfH6SMB-token", s.TextKey, "HtMiZtoUf8dNw0IMnTLymmGZBYA"},
      {"&&&&", s.TextKey, "Y0lqoD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(TokenScrambler::Scramble(c.plain, c.key), c.scrambled);
    EXPECT_EQ(TokenScrambler::Unscramble(c.scrambled, c.key), c.plain);
  }
}

TEST(TokenScrambler, AnyTextUnscramblesWithoutError) {
  const std::uint16_t key = TokenScrambler::Settings().StoreKey;
  struct Case {
    const char* text;
    std::size_t bytes;
  } const cases[] = {{"A", 0}, {"AB", 1}, {"ABCDE", 3}, {"!!!!", 3}, {"==", 1}, {"\xC3\xA9x", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TokenScrambler::Unscramble(c.text, key).size(), c.bytes);
  }
  // Outside the alphabet counts as "A".
  EXPECT_EQ(TokenScrambler::Unscramble("!!!", key), TokenScrambler::Unscramble("AAA", key));
}

TEST(TokenScrambler, SettingsChangeTheOutputAndAreRestored) {
  const auto defaults = TokenScrambler::Settings();
  const std::string before = TokenScrambler::Scramble("secret", defaults.StoreKey);
  // The settings are global and take effect at once, so the same key yields different text; the
  // test then restores the defaults for the tests that follow.
  TokenScrambler::SetSettings({12345, 777, 1, 2});
  const std::string after = TokenScrambler::Scramble("secret", defaults.StoreKey);
  EXPECT_NE(after, before);
  EXPECT_EQ(TokenScrambler::Unscramble(after, defaults.StoreKey), "secret");
  TokenScrambler::SetSettings(defaults);
  EXPECT_EQ(TokenScrambler::Scramble("secret", defaults.StoreKey), before);
}

// A service with one extra stored value; counts SetExtraData calls.
class TTokenService : public TCloudBase {
 public:
  using TCloudBase::TCloudBase;
  std::string ClassName() const override { return "TTokenService"; }

  std::string Extra;
  std::vector<std::string> ExtraSet;

  void SetTokens(const std::string& access, const std::string& auth,
                 const std::string& accessSecret, const std::string& authSecret,
                 const std::string& refresh) {
    FToken_Access = access;
    FToken_Auth = auth;
    FToken_Access_Secret = accessSecret;
    FToken_Auth_Secret = authSecret;
    FToken_Refresh = refresh;
  }
  // Returns the tokens in the order SetTokens takes them, which is also the order in which they
  // are joined in TokensAsString.
  std::vector<std::string> Tokens() const {
    return {FToken_Access, FToken_Auth, FToken_Access_Secret, FToken_Auth_Secret, FToken_Refresh};
  }

 protected:
  std::string GetExtraData() const override { return Extra; }
  // Records the value instead of storing it, so tests can tell whether a load called this at all
  // and with what.
  void SetExtraData(const std::string& Value) override { ExtraSet.push_back(Value); }
};

using Tokens = std::vector<std::string>;

TEST(TokensAsString, RoundTripsAndFollowsTheSplitRule) {
  auto service = MakeComponent<TTokenService>();
  EXPECT_EQ(service->TokensAsString(), "Y0lqoD");  // five empty tokens: "&&&&"
  service->SetTokens("acc", "au\xC3\xA9th", "as", "aus", "ref");
  const std::string text = service->TokensAsString();
  auto other = MakeComponent<TTokenService>();
  // Reading the text back into a fresh service must restore all five tokens, including the
  // multi-byte UTF-8 one.
  other->SetTokensAsString(text);
  EXPECT_EQ(other->Tokens(), service->Tokens());

  const std::uint16_t key = TokenScrambler::Settings().TextKey;
  struct Case {
    const char* plain;
    Tokens expected;
  } const cases[] = {
      {"", {"", "", "", "", ""}},
      {"a&b&c&d&e", {"a", "b", "c", "d", "e"}},
      {"a&b&c&d&e&f", {"a", "b", "c", "d", "e&f"}},
      {"a&b", {"a", "", "", "", "b"}},
      {"a&&c", {"a", "", "", "", "c"}},
      {"only", {"", "", "", "", "only"}},
      {"a&b&c&d&", {"a", "b", "c", "d", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    // Filling every token with "x" first shows that each case overwrites all five fields, empty
    // ones included.
    other->SetTokens("x", "x", "x", "x", "x");
    other->SetTokensAsString(TokenScrambler::Scramble(c.plain, key));
    EXPECT_EQ(other->Tokens(), c.expected);
  }
}

// A private configuration folder for the INI files and the registry store.
class TokenStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FService = MakeComponent<TTokenService>();
    FService->App()->SetKey("key");
  }
  // Returns the file's permission bits, which the round-trip test compares against 0600 for files
  // and 0700 for folders.
  static unsigned Mode(const std::string& path) { return test::FileMode(path); }
  void Configure(TTokenService& s, TPersistLocation location, const std::string& key,
                 const std::string& section = "Tokens") {
    s.PersistTokens()->Location = location;
    s.PersistTokens()->Key = key;
    s.PersistTokens()->Section = section;
  }

  test::TempConfigFolder FTemp{"nephora-tokens"};
  // Declared after FTemp because members initialize in declaration order and this reads FTemp's
  // path.
  const std::string FDir = FTemp.Path();
  std::unique_ptr<TTokenService> FService;
};

TEST_F(TokenStoreTest, AnUnconfiguredStoreIsLeftAlone) {
  FService->SetTokens("a", "b", "c", "d", "e");
  struct Case {
    const char* name;
    TPersistLocation location;
    const char* key;
    const char* section;
  } const cases[] = {
      {"defaults", plIniFile, "", ""},
      {"INI file without section", plIniFile, "tokens.ini", ""},
      {"registry without key", plRegistry, "", "Tokens"},
      {"database without data source", plDatabase, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case lacks a part its location needs (key, section or data source), so save and load
    // must both do nothing.
    Configure(*FService, c.location, c.key, c.section);
    FService->SaveTokens();
    FService->LoadTokens();
    // Only ClearTokens acts here, emptying the in-memory tokens; the check that no config folder
    // appeared shows nothing was written to disk.
    FService->ClearTokens();
    EXPECT_EQ(FService->Tokens(), (Tokens{"", "", "", "", ""}));
    FService->SetTokens("a", "b", "c", "d", "e");
    EXPECT_FALSE(DirectoryExists(FDir + "/config"));
    EXPECT_TRUE(FService->ExtraSet.empty());
  }
}

TEST_F(TokenStoreTest, IniAndRegistryStoresRoundTrip) {
  struct Case {
    const char* name;
    TPersistLocation location;
    std::string key;
    std::string file;  // where the values land
    std::string folder;
  } const cases[] = {
      {"INI file in the configuration folder", plIniFile, "app.ini", FDir + "/config/app.ini",
       FDir + "/config"},
      {"INI file with a path", plIniFile, FDir + "/new/app.ini", FDir + "/new/app.ini",
       FDir + "/new"},
      {"registry", plRegistry, "Software\\Quarn\\App", FDir + "/config/nephora/registry.json",
       FDir + "/config/nephora"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Configure(*FService, c.location, c.key);
    FService->SetTokens("ya29.access", "", "as&1", "aus", "1//refresh");
    FService->Extra = "extra";
    FService->SaveTokens();
    // The token file is readable only by its owner and its folder is closed to others, whether the
    // folder existed before or was created by the save.
    EXPECT_EQ(Mode(c.file), 0600u);
    EXPECT_EQ(Mode(c.folder), 0700u);
    const std::string stored = ReadFileBytes(c.file);
    // Token values are stored scrambled with StoreKey, so their plain text never appears in the
    // file, while value names such as ACCESS_TOKEN_SECRET stay readable.
    EXPECT_EQ(stored.find("ya29.access"), std::string::npos);
    EXPECT_EQ(stored.find("refresh"), std::string::npos);
    EXPECT_NE(stored.find("ACCESS_TOKEN_SECRET"), std::string::npos);

    auto loaded = MakeComponent<TTokenService>();
    Configure(*loaded, c.location, c.key);
    // Placeholder tokens show that the load overwrites every field rather than only filling empty
    // ones.
    loaded->SetTokens("old", "old", "old", "old", "old");
    loaded->LoadTokens();
    EXPECT_EQ(loaded->Tokens(), FService->Tokens());
    EXPECT_EQ(loaded->ExtraSet, (std::vector<std::string>{"extra"}));

    // An empty extra value is not handed back; cleared tokens are stored as empty texts.
    FService->Extra.clear();
    // ClearTokens also writes to the store: the next load yields five empty tokens.
    FService->ClearTokens();
    loaded->ExtraSet.clear();
    loaded->LoadTokens();
    EXPECT_EQ(loaded->Tokens(), (Tokens{"", "", "", "", ""}));
    EXPECT_TRUE(loaded->ExtraSet.empty());
  }
  // A relative file name resolves to the configuration folder, as in the first case. After
  // ClearTokens the names remain with empty values instead of being removed.
  TMemIniFile ini("app.ini");
  EXPECT_TRUE(ini.ValueExists("Tokens", "EXTRA_DATA"));
  EXPECT_EQ(ini.ReadString("Tokens", "ACCESS_TOKEN", "absent"), "");
  TRegIniFile registry("Software\\Quarn\\App");
  EXPECT_TRUE(registry.ValueExists("Tokens", "REFRESH_TOKEN"));
}

TEST_F(TokenStoreTest, AbsentValuesReadAsEmpty) {
  Configure(*FService, plIniFile, "app.ini");
  {
    TIniFile ini("app.ini");
    ini.WriteString("Tokens", "ACCESS_TOKEN",
                    TokenScrambler::Scramble("only", TokenScrambler::Settings().StoreKey));
  }
  FService->SetTokens("a", "b", "c", "d", "e");
  FService->LoadTokens();
  // Values absent from the section load as empty, and since EXTRA_DATA is absent, SetExtraData is
  // not called.
  EXPECT_EQ(FService->Tokens(), (Tokens{"only", "", "", "", ""}));
  EXPECT_TRUE(FService->ExtraSet.empty());
}

class DataSetTokenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FService = MakeComponent<TTokenService>();
    FDataSet = MakeComponent<TDataSet>();
    FSource = MakeComponent<TDataSource>();
    FSource->SetDataSet(FDataSet.get());
    // The data set carries the six token-store fields plus an ID field that the store neither
    // reads nor writes.
    for (const char* name : {"ID", "ACCESS_TOKEN", "AUTH_TOKEN", "ACCESS_TOKEN_SECRET",
                             "AUTH_TOKEN_SECRET", "REFRESH_TOKEN", "EXTRA_DATA"})
      FDataSet->FieldDefs()->Add(name, ftString, 200);
    FService->PersistTokens()->Location = plDatabase;
    FService->PersistTokens()->SetDataSource(FSource.get());
  }
  std::unique_ptr<TTokenService> FService;
  std::unique_ptr<TDataSet> FDataSet;
  std::unique_ptr<TDataSource> FSource;
};

TEST_F(DataSetTokenTest, ClosedDataSetIsLeftAlone) {
  FService->SetTokens("a", "b", "c", "d", "e");
  FService->SaveTokens();
  FService->LoadTokens();
  // A data source whose data set is closed is skipped by both calls: the tokens stay as set, and
  // opening the set afterwards shows no record was added.
  EXPECT_EQ(FService->Tokens(), (Tokens{"a", "b", "c", "d", "e"}));
  EXPECT_TRUE(FService->ExtraSet.empty());
  FDataSet->Open();
  EXPECT_EQ(FDataSet->RecordCount(), 0);
}

TEST_F(DataSetTokenTest, CurrentRecordRoundTrip) {
  FDataSet->Open();
  FService->SetTokens("acc", "", "as", "aus", "ref");
  // When the set has no records, the save appends one and posts it, leaving the set in browse
  // state.
  FService->SaveTokens();  // an empty data set gets its first record
  ASSERT_EQ(FDataSet->RecordCount(), 1);
  EXPECT_EQ(FDataSet->State(), dsBrowse);
  EXPECT_EQ(FDataSet->FieldByName("ACCESS_TOKEN")->AsString(),
            TokenScrambler::Scramble("acc", TokenScrambler::Settings().StoreKey));
  EXPECT_EQ(FDataSet->FieldByName("AUTH_TOKEN")->AsString(), "");

  auto loaded = MakeComponent<TTokenService>();
  // Both services share one PersistTokens object, so the second one reads the very record the
  // first wrote.
  loaded->SetPersistTokens(FService->PersistTokens());
  loaded->LoadTokens();
  EXPECT_EQ(loaded->Tokens(), FService->Tokens());
  // A data set hands the extra value back even when it is empty.
  EXPECT_EQ(loaded->ExtraSet, (std::vector<std::string>{""}));

  // Saving again edits the current record rather than adding one.
  FService->SetTokens("new", "", "", "", "");
  FService->SaveTokens();
  EXPECT_EQ(FDataSet->RecordCount(), 1);
  loaded->LoadTokens();
  EXPECT_EQ(loaded->Tokens()[0], "new");
}

TEST_F(DataSetTokenTest, MissingFieldRaisesAndLeavesTheRecordUnposted) {
  auto narrow = MakeComponent<TDataSet>();
  for (const char* name : {"ACCESS_TOKEN", "AUTH_TOKEN"}) narrow->FieldDefs()->Add(name, ftString);
  narrow->Open();
  FSource->SetDataSet(narrow.get());
  FService->SetTokens("a", "b", "c", "d", "e");
  try {
    FService->SaveTokens();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    // The save fills fields in a fixed order and raises at the first one missing, after the insert
    // has begun, so the record stays unposted until the caller cancels it.
    EXPECT_EQ(e.Message(), "Field 'ACCESS_TOKEN_SECRET' not found");
  }
  EXPECT_EQ(narrow->State(), dsInsert);
  narrow->Cancel();
  EXPECT_EQ(narrow->RecordCount(), 0);
  // Loading raises the same error class, since it also reads fields by name.
  EXPECT_THROW(FService->LoadTokens(), EDatabaseError);
}

TEST_F(DataSetTokenTest, FreedDataSourceStopsTheStore) {
  FDataSet->Open();
  FSource.reset();
  // Freeing the data source clears the store's reference to it, so the save below neither raises
  // nor touches the open data set.
  EXPECT_EQ(FService->PersistTokens()->DataSource(), nullptr);
  FService->SetTokens("a", "b", "c", "d", "e");
  EXPECT_NO_THROW(FService->SaveTokens());
  EXPECT_EQ(FDataSet->RecordCount(), 0);
}

}  // namespace
}  // namespace nephora
