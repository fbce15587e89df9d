/*
 * Checks lookup of resources by name or by number in a test resource module and in the library's
 * own module. FindResource returns null for a missing name or number, an empty name, a null module
 * and a name from another module. TResourceStream starts at position zero and yields the
 * resource's bytes. It refuses writes and raises EResNotFound with the resource's name or number
 * when the lookup fails.
 */
#include "platform/objects/Resources.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"
#include "platform/system/Files.h"

namespace nephora::test {
// Being extern, this module's definition is linked in from another translation unit; its address
// is the HINST used by every test here.
extern const TResourceModule PlatformTestResources;
}

namespace nephora {
namespace {

const HINST kTestModule = &test::PlatformTestResources;

// Expected bytes come from the fixture files under NEPHORA_TEST_DATA/toolbox, so each resource is
// compared with its file's content.
std::string ToolboxFixture(const std::string& Name) {
  return ReadFileBytes(std::string(NEPHORA_TEST_DATA) + "/toolbox/" + Name);
}

TEST(Resources, NamedAndNumberedResourcesGiveTheirFilesBytes) {
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"Note", ToolboxFixture("note.txt")},
      {"NOTE", ToolboxFixture("note.txt")},  // names compare without regard to case
      {"note", ToolboxFixture("note.txt")},
      {"Empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An ASSERT failure returns from the whole test, so no stream is built for a resource that was
    // not found.
    ASSERT_NE(FindResource(kTestModule, c.name), nullptr);
    TResourceStream stream(kTestModule, c.name);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(ReadAll(stream), c.bytes);
  }
  // A numbered resource is opened through CreateFromID, which returns a pointer that is
  // dereferenced for reading.
  const auto seven = TResourceStream::CreateFromID(kTestModule, 7);
  EXPECT_EQ(ReadAll(*seven), ToolboxFixture("alpha.gif"));
  EXPECT_EQ(kTestModule->Module, "platform-tests");
}

TEST(Resources, MissingResourcesAreFoundOutOrRaise) {
  EXPECT_EQ(FindResource(kTestModule, "Nope"), nullptr);
  EXPECT_EQ(FindResource(kTestModule, ""), nullptr);
  EXPECT_EQ(FindResource(kTestModule, 8), nullptr);
  EXPECT_EQ(FindResource(kTestModule, 0), nullptr);
  EXPECT_EQ(FindResource(nullptr, "Note"), nullptr);
  // The name "7" does not match resource number 7, because names and numbers are looked up
  // separately.
  EXPECT_EQ(FindResource(kTestModule, "7"), nullptr);     // a number is no name
  EXPECT_EQ(FindResource(HInstance(), "Note"), nullptr);  // another module's
  try {
    TResourceStream stream(kTestModule, "Nope");
    ADD_FAILURE() << "found";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource Nope not found");
  }
  try {
    TResourceStream::CreateFromID(kTestModule, 99);
    ADD_FAILURE() << "found";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource 99 not found");
  }
  // Unlike FindResource, which returns null for a null module, the stream constructor raises.
  EXPECT_THROW(TResourceStream(nullptr, "Note"), EResNotFound);
}

TEST(Resources, AResourceStreamIsReadOnly) {
  TResourceStream stream(kTestModule, "Note");
  const char byte = 'x';
  EXPECT_THROW(stream.Write(&byte, 1), EStreamError);
  EXPECT_EQ(ReadAll(stream), ToolboxFixture("note.txt"));
}

TEST(Resources, TheLibrarysOwnModuleHasATable) {
  ASSERT_NE(HInstance(), nullptr);
  EXPECT_EQ(HInstance()->Module, "nephora");
  // Repeated calls return the same pointer.
  EXPECT_EQ(HInstance(), HInstance());
}

}  // namespace
}  // namespace nephora
