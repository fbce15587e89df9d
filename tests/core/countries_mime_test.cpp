/*
 * Checks two lookups: the two-letter codes that GetISO3166CountryID gives for the country
 * enumeration, and the mime type that internal::MimeTypeOf and TCloudBase::GetMimeType choose for
 * a file name. The mime fixture writes its own types file into a temporary folder before each
 * test, so look-ups read known lines. One test points at a file that is never created, which
 * leaves only the built-in table. The component test uses whatever table the component reads. Each
 * table-driven loop labels its row with SCOPED_TRACE, so a failing expectation names the case that
 * broke.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "core/base/CloudBase.h"
#include "core/base/CloudCountries_p.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

// True only for exactly two characters, each in 'A'..'Z'. Lower-case letters, digits and codes of
// any other length fail.
bool IsTwoUpperLetters(const std::string& s) {
  return s.size() == 2 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'A' && s[1] <= 'Z';
}

TEST(CountryCodes, EveryCountryHasItsOwnTwoLetterCodeInCodeOrder) {
  std::set<std::string> seen;
  std::string previous;
  // Steps through every enumerator from icAndorra up to, but not including, icNone, so the loop
  // relies on the enumeration being contiguous with icNone last. The set catches a code given to
  // two countries.
  for (int i = icAndorra; i < icNone; ++i) {
    SCOPED_TRACE(i);
    std::string code = GetISO3166CountryID(static_cast<TISO3166Country>(i));
    EXPECT_TRUE(IsTwoUpperLetters(code)) << code;
    EXPECT_TRUE(seen.insert(code).second) << "duplicate " << code;
    // Andorra to Zimbabwe are listed in the order of their codes; Australia comes after.
    if (i <= icZimbabwe) {
      // std::string compares lexicographically, so "AD" < "AE". previous starts empty, and an
      // empty string is less than any code, so the first country always passes.
      EXPECT_LT(previous, code);
    }
    previous = code;
  }
  // The count of enumerators from icAndorra to just before icNone, each with a distinct code.
  // Adding or removing a country changes this number.
  EXPECT_EQ(seen.size(), 191u);
}

TEST(CountryCodes, NamedValues) {
  struct Case {
    TISO3166Country country;
    const char* code;
  } const cases[] = {
      {icAndorra, "AD"},     {icArgentina, "AR"}, {icAntarctica, "AQ"},  {icChina, "CN"},
      {icSwitzerland, "CH"}, {icCongo, "CD"},     {icCoteDIVoire, "CI"}, {icCuracao, "CW"},
      {icPalestina, "PS"},   {icEastTimor, "TL"}, {icTrinidad, "TT"},    {icSamoa, "WS"},
      {icZimbabwe, "ZW"},    {icAustralia, "AU"}, {icNone, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(GetISO3166CountryID(c.country), c.code);
  }
  // A value past icNone gives an empty string, as icNone itself does, rather than a code.
  EXPECT_EQ(GetISO3166CountryID(static_cast<TISO3166Country>(icNone + 1)), "");
}

// A mime.types file of our own, so the look-ups do not depend on the machine's file.
class MimeTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs after the members are built, so FTypesFile already names a path inside FFolder.
    std::ofstream out(FTypesFile);
    // Each line serves one case below: a '#' line that is no entry, tabs and runs of blanks
    // between fields, "dup" listed under two types, an upper-case "PNG" followed by a trailing
    // comment, a type with no extensions, and a last line whose first field has no slash.
    out << "# comment line naming text/bogus bog\n"
           "text/plain\t\t\t\ttxt asc text\n"
           "application/x-first\tdup\n"
           "application/x-second\tdup\n"
           "image/x-own\t\tPNG   # trailing comment\n"
           "application/x-empty\n"
           "notatype ext1\n";
  }

  // Declared before FTypesFile so it is constructed first, because FTypesFile's initializer calls
  // FFolder.Path.
  test::TempFolder FFolder{"nephora-mime"};
  std::string FTypesFile = FFolder.Path("mime.types");
};

TEST_F(MimeTypeTest, LooksUpExtensionsWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* file;
    const char* type;
  } const cases[] = {
      {"listed", "notes.txt", "text/plain"},
      {"upper-case extension", "NOTES.TXT", "text/plain"},
      {"upper-case entry in the file", "photo.png", "image/x-own"},
      {"second extension on a line", "readme.asc", "text/plain"},
      {"first line of a repeated extension wins", "a.dup", "application/x-first"},
      {"path with folders", "/home/u/My.Dir/report.txt", "text/plain"},
      {"backslash path", "C:\\docs\\report.TXT", "text/plain"},
      {"only the last extension counts", "archive.txt.zip", "application/zip"},
      {"built-in table fills gaps", "doc.PDF", "application/pdf"},
      {"no extension", "Makefile", "application/octet-stream"},
      {"dot only in a folder name", "my.folder/README", "application/octet-stream"},
      {"trailing dot", "file.", "application/octet-stream"},
      {"unknown extension", "data.qqqzzz", "application/octet-stream"},
      {"comment is no entry", "x.bog", "application/octet-stream"},
      {"line without a type", "x.ext1", "application/octet-stream"},
      {"empty name", "", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Extensions the file lacks, such as pdf and zip, come from the built-in table. Anything still
    // unmatched, including an empty name or one without a dot in its last path part, falls back to
    // application/octet-stream.
    EXPECT_EQ(internal::MimeTypeOf(c.file, FTypesFile), c.type);
  }
}

TEST(MimeType, BuiltInTableWhenTheFileIsMissing) {
  test::TempFolder folder("nephora-mime");
  // The folder exists but the file is never created, so MimeTypeOf must answer without a readable
  // types file.
  const std::string missing = folder.Path("absent.types");
  struct Case {
    const char* file;
    const char* type;
  } const cases[] = {
      {"a.txt", "text/plain"},
      {"a.JPG", "image/jpeg"},
      {"a.json", "application/json"},
      {"a.unknownext", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(internal::MimeTypeOf(c.file, missing), c.type);
  }
}

TEST(MimeType, ComponentUsesTheSystemTable) {
  // No fixture file is involved, so these expectations hold only for types that whatever table the
  // component reads maps this way.
  auto base = MakeComponent<TCloudBase>();
  EXPECT_EQ(base->GetMimeType("letter.TXT"), "text/plain");
  EXPECT_EQ(base->GetMimeType("image.png"), "image/png");
  EXPECT_EQ(base->GetMimeType("noext"), "application/octet-stream");
  EXPECT_EQ(base->GetMimeType("x.qqqzzz"), "application/octet-stream");
}

}  // namespace
}  // namespace nephora
