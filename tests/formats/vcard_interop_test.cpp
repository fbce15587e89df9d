/*
 * Writes a fully filled contact in vCard 3.0 and 4.0, runs a Python script built on
 * python3-vobject over the file and compares the script's field dump with fixed text. The contact
 * starts from vcardtest::FillContact and then gets values with separators, a backslash, a long
 * title and non-ASCII text; the test is skipped when /usr/bin/python3 is absent.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "formats/CloudvCard.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
#include "support/PythonScript.h"
#include "vcard_fixtures.h"

namespace nephora {
namespace {

std::string RunIndependentParser(const std::string& file, int& status) {
  // The script's exit status comes back through status, so the caller can show its output when it
  // fails.
  return test::RunPythonScript("vcard/vcard_fields.py", file, status);
}

// python3-vobject reads what the writer produces for 3.0 and 4.0: names, e-mails, phones,
// addresses and texts outside ASCII come out unchanged.
TEST(vCardInterop, IndependentParserReadsTheOutput) {
  if (!FileExists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  std::string longTitle;
  // Each round adds 15 bytes, so thirty give 450 and Trim leaves 449: far more than one folded
  // line, so the parser must unfold across multi-byte text.
  for (int i = 0; i < 30; ++i) longTitle += "\xE6\x9D\xB1\xE4\xBA\xAC M\xC3\xBCller ";
  longTitle = Trim(longTitle);
  for (const TvCardVersion version : {vv30, vv40}) {
    SCOPED_TRACE(version);
    auto card = MakeComponent<TWexvCard>();
    TvContact* c = card->vContacts()->Add();
    vcardtest::FillContact(*c);
    c->vCardVersion = version;
    c->NameSuffix = "Jr.; M.D.";
    c->FullName = "Dr. J\xC3\xBCrgen M\xC3\xBCller, \xE6\x9D\xB1\xE4\xBA\xAC";
    c->JobTitle = longTitle;
    c->NickName = "Jo";
    c->Note()->Clear();
    c->Note()->Add("Zweite Zeile: \xC3\xA4\xC3\xB6\xC3\xBC; \\ ok");
    c->Addresses()->GetItem(0)->Street =
        "Hauptstra\xC3\x9F"
        "e 1; Hof, hinten";
    c->PhoneNumbers()->GetItem(1)->PhoneNumber = "+81 3-1234-5678";

    // The process id keeps runs in parallel from sharing one temporary file.
    const std::string path = GetTempFolder() + "/vcard-interop-test-" + IntToStr(getpid()) + ".vcf";
    card->SaveToFile(path);
    int status = 0;
    const std::string output = RunIndependentParser(path, status);
    // The file is deleted before the status is checked, so a failing run leaves no file behind.
    DeleteFile(path);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    // The note's backslash shows doubled and the value ends with an escaped line break, which the
    // writer adds after the last note line.
    const std::string expected =
        "0.n=[\"M\xC3\xBCller\", \"J\xC3\xBCrgen\", \"Karl\", \"Dr.\", \"Jr.; M.D.\"]\n"
        "0.fn=\"Dr. J\xC3\xBCrgen M\xC3\xBCller, \xE6\x9D\xB1\xE4\xBA\xAC\"\n"
        "0.title=\"" +
        longTitle +
        "\"\n"
        "0.nickname=\"Jo\"\n"
        "0.note=\"Zweite Zeile: \xC3\xA4\xC3\xB6\xC3\xBC; \\\\ ok\\n\"\n"
        "0.email=\"jm@example.org\"\n"
        "0.email=\"juergen@example.net\"\n"
        "0.tel=\"+49 30 1234567\"\n"
        "0.tel=\"+81 3-1234-5678\"\n"
        "0.adr=[\"PO 7\", \"Apt 2\", \"Hauptstra\xC3\x9F"
        "e 1; Hof, hinten\", "
        "\"\xE6\x9D\xB1\xE4\xBA\xAC\", \"Tokyo\", \"100-0001\", \"Japan\"]\n"
        "0.categories=[\"Friends\", \"Work Mates\"]\n";
    EXPECT_EQ(output, expected);
  }
}

}  // namespace
}  // namespace nephora
