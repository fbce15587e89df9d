/*
 * Checks the registry store that every TRegistry object shares, kept as one JSON file under the
 * fixture's temporary folder. Keys are backslash paths whose names, like value names, compare
 * without regard to case. The file is created with mode 0600 in a 0700 folder. Reads of the wrong
 * type and writes through a read-only key raise ERegistryException. A store that fails to parse
 * reads as empty and is never rewritten. TRegIniFile treats each section as a subkey of its root
 * key.
 */
#include "platform/system/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/Files.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

// FDir is declared after FTemp, so it is initialized from a folder that is already constructed;
// swapping the two members would call Path() on an unbuilt object.
class RegistryTest : public ::testing::Test {
 protected:
  static unsigned Mode(const std::string& path) { return test::FileMode(path); }
  test::TempConfigFolder FTemp{"nephora-reg"};
  const std::string FDir = FTemp.Path();
};

TEST_F(RegistryTest, KeysAndValuesSharedByEveryObject) {
  EXPECT_EQ(RegistryStoreFileName(), FDir + "/config/nephora/registry.json");
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey("Software\\Quarn\\App", false));
  EXPECT_FALSE(FileExists(RegistryStoreFileName()));
  ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\App\\", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Quarn\\App");
  EXPECT_EQ(Mode(RegistryStoreFileName()), 0600u);
  EXPECT_EQ(Mode(FDir + "/config/nephora"), 0700u);
  reg.WriteString("Name", "caf\xC3\xA9 \"=\n");
  reg.WriteInteger("Count", -5);
  reg.WriteString("", "default value");

  TRegistry other;
  // A second object sees the first one's writes, and differently cased names still find the same
  // key.
  ASSERT_TRUE(other.OpenKeyReadOnly("software\\QUARN"));
  EXPECT_TRUE(other.KeyExists("App"));
  // The values were written to App, so its parent key has none of them.
  EXPECT_FALSE(other.ValueExists("Name"));
  ASSERT_TRUE(other.OpenKey("app", false));  // relative to the open key
  EXPECT_EQ(other.ReadString("NAME"), "caf\xC3\xA9 \"=\n");
  EXPECT_EQ(other.ReadInteger("count"), -5);
  EXPECT_EQ(other.ReadString(""), "default value");
  EXPECT_EQ(other.ReadString("absent"), "");

  reg.WriteString("name", "second");  // replaces, whatever the case
  EXPECT_EQ(other.ReadString("Name"), "second");
  EXPECT_TRUE(other.DeleteValue("Name"));
  EXPECT_FALSE(reg.ValueExists("name"));
  EXPECT_FALSE(reg.DeleteValue("name"));

  reg.CloseKey();
  EXPECT_EQ(reg.CurrentPath(), "");
  // CreateKey builds every missing level at once; DeleteKey removes the whole subtree and returns
  // false once it is gone.
  EXPECT_TRUE(reg.CreateKey("Software\\Quarn\\App\\Sub\\Deeper"));
  EXPECT_TRUE(reg.DeleteKey("Software\\Quarn"));
  EXPECT_FALSE(reg.KeyExists("Software\\Quarn\\App\\Sub"));
  EXPECT_FALSE(reg.DeleteKey("Software\\Quarn"));
}

TEST_F(RegistryTest, WrongKindsAndReadOnlyKeysRaise) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("K", true));
  reg.WriteString("s", "text");
  reg.WriteInteger("i", 7);
  struct Case {
    const char* name;
    void (*call)(TRegistry&);
    const char* message;
  } const cases[] = {
      {"string read as integer", [](TRegistry& r) { r.ReadInteger("s"); },
       "Invalid data type for 's'"},
      {"integer read as string", [](TRegistry& r) { r.ReadString("i"); },
       "Invalid data type for 'i'"},
      {"absent integer", [](TRegistry& r) { r.ReadInteger("none"); },
       "Failed to get data for 'none'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ADD_FAILURE is reached only when the call returns without throwing.
    try {
      c.call(reg);
      ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  TRegistry readOnly;
  ASSERT_TRUE(readOnly.OpenKeyReadOnly("K"));
  EXPECT_THROW(readOnly.WriteString("s", "x"), ERegistryException);
  EXPECT_EQ(readOnly.ReadString("s"), "text");
}

TEST_F(RegistryTest, DamagedStoreReadsEmptyAndIsNeverOverwritten) {
  ASSERT_TRUE(ForceDirectories(FDir + "/config/nephora"));
  WriteFileAtomic(RegistryStoreFileName(), "{\"K\": {\"a\": \"1\"");
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists("K"));
  EXPECT_THROW(reg.CreateKey("K"), ERegistryException);
  TRegIniFile ini("K");
  EXPECT_EQ(ini.ReadString("S", "a", "d"), "d");
  EXPECT_THROW(ini.WriteString("S", "a", "2"), ERegistryException);
  EXPECT_EQ(ReadFileBytes(RegistryStoreFileName()), "{\"K\": {\"a\": \"1\"");
}

TEST_F(RegistryTest, IniStyleSectionsAreSubKeys) {
  // Reading a missing section gives the default without creating the store file.
  TRegIniFile ini("Software\\Quarn\\Tokens");
  EXPECT_EQ(ini.ReadString("Dropbox", "ACCESS_TOKEN", "none"), "none");
  EXPECT_FALSE(FileExists(RegistryStoreFileName()));
  ini.WriteString("Dropbox", "ACCESS_TOKEN", "abc");
  ini.WriteString("Box", "ACCESS_TOKEN", "def");
  EXPECT_TRUE(ini.SectionExists("dropbox"));
  EXPECT_TRUE(ini.ValueExists("Box", "access_token"));

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Quarn\\Tokens\\Dropbox", false));
  EXPECT_EQ(reg.ReadString("ACCESS_TOKEN"), "abc");

  // Deleting the only value leaves the Box section in place, while EraseSection removes a
  // section's subkey together with its values.
  ini.DeleteKey("Box", "ACCESS_TOKEN");
  EXPECT_FALSE(ini.ValueExists("Box", "ACCESS_TOKEN"));
  ini.EraseSection("Dropbox");
  EXPECT_FALSE(ini.SectionExists("Dropbox"));
  EXPECT_FALSE(reg.ValueExists("ACCESS_TOKEN"));
}

}  // namespace
}  // namespace nephora
