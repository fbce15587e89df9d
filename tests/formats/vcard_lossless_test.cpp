// Cards read and written again keep what they held: every property, parameter and group of
// the input reaches the output, in every version the writer supports, and values the
// application changed keep what the record cannot hold.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/CloudvCard.h"
#include "formats/internal/ContentLines.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "support/FixedClock.h"
#include "support/PythonScript.h"
#include "support/TempFolder.h"
#include "vcard_fixtures.h"

namespace nephora {
namespace {

using vcardtest::CardText;
using vcardtest::Load;

struct CorpusFile {
  std::string name;
  std::string text;
};

// The card files of the project's corpora and the fixtures, by name.
std::vector<CorpusFile> Corpus() {
  std::vector<CorpusFile> files;
  for (const char* folder : {"/vcard", "/icaljs"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(NEPHORA_TEST_DATA) + folder)) {
      if (entry.path().extension() != ".vcf") continue;
      files.push_back({entry.path().filename().string(), ReadFileBytes(entry.path().string())});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
  return files;
}

// The logical lines of a text: split at CR, LF or CR LF, then unfolded.
std::vector<std::string> LogicalLines(const std::string& text) {
  std::vector<std::string> physical;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line += text[i];
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    physical.push_back(line);
    line.clear();
  }
  if (!line.empty()) physical.push_back(line);
  return internal::UnfoldLines(physical);
}

// A property line reduced to what must survive whatever the version: group and name, and
// its parameters with each type word on its own (a bare 2.1 word is a type word, PREF=1 and
// TYPE=pref are both "pref"), without the transfer encoding and charset. PHOTO keeps no
// parameters (each version names the picture's type differently), N no SORT-AS and ADR no
// LABEL (4.0 parameters that are properties of their own in 2.1 and 3.0).
struct Property {
  std::string id;
  std::set<std::string> params;
  std::string line;
  bool continued = false;
};

std::vector<Property> Properties(const std::string& text) {
  std::vector<Property> out;
  for (const std::string& line : LogicalLines(text)) {
    internal::TContentLine cl;
    if (!internal::ParseContentLine(line, cl)) {
      // A line without a colon continues the value before it.
      if (!out.empty()) out.back().continued = true;
      continue;
    }
    const std::string name = UpperCase(cl.Name);
    if (name == "VERSION" || name == "REV" || name == "PRODID" ||
        ((name == "BEGIN" || name == "END") && SameText(Trim(cl.Value), "VCARD")))
      continue;
    Property p{LowerCase(cl.Group) + "." + name, {}, line};
    for (const auto& param : cl.Params) {
      const std::string pn = UpperCase(param.Name);
      if (name == "PHOTO" || pn == "ENCODING" || pn == "CHARSET" ||
          (name == "N" && pn == "SORT-AS") || (name == "ADR" && pn == "LABEL"))
        continue;
      if (pn == "PREF") {
        p.params.insert("pref");
      } else if (pn.empty() || pn == "TYPE") {
        for (const std::string& word : internal::SplitUnescaped(param.Value, ",")) {
          const std::string w = LowerCase(Trim(word));
          if (w == "pref")
            p.params.insert("pref");
          else if (!(pn.empty() && (w == "quoted-printable" || w == "base64")))
            p.params.insert("type=" + w);
        }
      } else {
        p.params.insert(pn + "=" + param.Value);
      }
    }
    out.push_back(std::move(p));
  }
  return out;
}

// Every published value of the contacts, one per line, but Updated (REV may change: the
// writer writes the time of writing for a contact without one).
std::string Values(const TWexvCard& card) {
  std::string s;
  auto lines = [](const TStrings& list) {
    std::string t;
    for (int i = 0; i < list.Count(); ++i) t += "[" + list.Strings(i) + "]";
    return t;
  };
  for (const TvContact* c : *card.vContacts()) {
    s += "ID " + c->ID + "\nN " + c->LastName + "|" + c->FirstName + "|" + c->MiddleName + "|" +
         c->NamePrefix + "|" + c->NameSuffix + "\nFN " + c->FullName + "\nNICKNAME " + c->NickName +
         "\nORG " + c->Company + "\nTITLE " + c->JobTitle + "\nBDAY " + FloatToStr(c->BirthDay) +
         "\nROLE " + c->Profession + "\nURL " + c->WebsiteURL + "\nCATEGORIES " +
         lines(*c->Categories()) + "\nGEO " + FloatToStr(c->GeoLocation()->Latitude) + "," +
         FloatToStr(c->GeoLocation()->Longitude) + "\nNOTE " + lines(*c->Note()) + "\nSOURCE " +
         c->Source + "\nPHOTO " + c->PhotoURL + "|" + IntToStr(int(c->PhotoEncoding)) + "|" +
         IntToStr(int(c->PhotoType)) + "|" +
         (c->Photo()->Graphic() ? c->Photo()->Graphic()->Bytes() : "-") + "\nSORT " +
         c->SortString + "\nTZ " + c->TimeZone + "\n";
    for (const TvEmail* e : *c->Emails())
      s += "EMAIL " + e->EmailAddress + "|" + IntToStr(int(e->EmailType)) + "|" +
           IntToStr(e->Preferred) + "\n";
    for (const TvPhone* p : *c->PhoneNumbers())
      s += "TEL " + p->PhoneNumber + "|" + IntToStr(PhoneTypesToBits(p->PhoneType)) + "|" +
           IntToStr(int(p->FieldType)) + "|" + IntToStr(p->Preferred) + "\n";
    for (const TvAddress* a : *c->Addresses())
      s += "ADR " + a->POBox + "|" + a->Number + "|" + a->Street + "|" + a->City + "|" + a->Region +
           "|" + a->PostCode + "|" + a->Country + "|" + IntToStr(int(a->AddressType)) + "|" +
           IntToStr(a->Preferred) + "|" + lines(*a->MailingLabel()) + "\n";
    for (const TvSocialItem* p : *c->SocialProfile())
      s += "SOCIAL " + p->URI + "|" + p->Service + "|" + p->User + "\n";
  }
  return s;
}

std::string Write(TWexvCard& card, TvCardVersion version) {
  for (TvContact* c : *card.vContacts()) c->vCardVersion = version;
  return card.SaveToString();
}

std::string Suffix(TvCardVersion v) {
  return v == vv21 ? ".v21.vcf" : v == vv30 ? ".v30.vcf" : ".v40.vcf";
}

TvCardVersion VersionOf(const TWexvCard& card) {
  return card.vContacts()->Count() ? card.vContacts()->Items(0)->vCardVersion : vv30;
}

// Read, write (in each version), read, write, read, write: the values read stay the same,
// every property, parameter and group of the input is in the output (the lines themselves,
// unchanged, when the version is the one read), and the second and third outputs are the
// same bytes. The outputs are left in `outputs` for the independent parser.
TEST(vCardLossless, CorpusRoundTrips) {
  test::ScopedTimeZone tz("Asia/Kolkata");
  test::FixedClock clock;
  test::TempFolder outputs("vcard-lossless");
  for (const CorpusFile& file : Corpus()) {
    for (const TvCardVersion version : {vv21, vv30, vv40}) {
      SCOPED_TRACE(file.name + Suffix(version));
      auto card = Load(file.text);
      ASSERT_GT(card->vContacts()->Count(), 0);
      const TvCardVersion read = VersionOf(*card);
      const std::string first = Write(*card, version);
      auto again = Load(first);
      EXPECT_EQ(Values(*again), Values(*card));
      for (int i = 0; i < card->vContacts()->Count(); ++i) {
        if (card->vContacts()->Items(i)->Updated != 0) {
          EXPECT_EQ(again->vContacts()->Items(i)->Updated, card->vContacts()->Items(i)->Updated);
        }
      }
      const std::string second = again->SaveToString();
      const std::string third = Load(second)->SaveToString();
      EXPECT_EQ(second, third);
      WriteFileAtomic(outputs.Path(file.name + Suffix(version)), first);

      const std::vector<Property> out = Properties(first);
      const bool labelParam = std::any_of(out.begin(), out.end(), [](const Property& p) {
        return p.line.find("LABEL=") != std::string::npos;
      });
      std::multiset<std::string> outLines;
      for (const Property& p : out) outLines.insert(p.line);
      for (const Property& in : Properties(file.text)) {
        // 4.0 holds the sort string and the labels of addresses in parameters.
        if (version == vv40 && (in.id == ".SORT-STRING" || (in.id == ".LABEL" && labelParam)))
          continue;
        const bool found = std::any_of(out.begin(), out.end(), [&](const Property& p) {
          return p.id == in.id && std::includes(p.params.begin(), p.params.end(), in.params.begin(),
                                                in.params.end());
        });
        EXPECT_TRUE(found) << in.line;
        if (version == read && IsValidUTF8(in.line) && !in.continued) {
          // In the version read, the line itself: taken once, so repeated lines count.
          const auto it = outLines.find(in.line);
          EXPECT_TRUE(it != outLines.end()) << in.line;
          if (it != outLines.end()) outLines.erase(it);
        }
      }
    }
  }

  // python3-vobject reads every output, with the values it reads from the input (all of
  // them in the version read; in another version those that keep their form).
  int status = 0;
  test::TempFolder inputs("vcard-lossless-in");
  for (const CorpusFile& file : Corpus()) WriteFileAtomic(inputs.Path(file.name), file.text);
  auto sections = [&status](const std::string& folder) {
    std::map<std::string, std::string> result;
    const std::string text = test::RunPythonScript("vcard/vcard_values.py", folder, status);
    std::string name;
    for (const std::string& line : LogicalLines(text)) {
      if (StartsStr("== ", line))
        name = line.substr(3);
      else
        result[name] += line + "\n";
    }
    return result;
  };
  const auto in = sections(inputs.Path());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto out = sections(outputs.Path());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(out.size(), in.size() * 3);
  for (const auto& [name, values] : out) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(StartsStr("error:", values)) << values;
    const std::string input = name.substr(0, name.size() - 8);
    const std::string& expected = in.at(input);
    // Files the independent parser cannot read (quoted-printable soft line breaks, 8-bit
    // text) are checked by the values above only.
    if (StartsStr("error:", expected)) continue;
    auto part = [](const std::string& s, bool neutral) {
      const std::size_t at = s.find("-- neutral\n");
      return neutral ? s.substr(at + 11) : s.substr(0, at);
    };
    // The writer adds the N and FN lines that 2.1 and 3.0 require.
    auto withoutAdded = [](const std::string& got, const std::string& want) {
      std::string kept;
      for (const std::string& line : LogicalLines(got)) {
        const bool added =
            (line.find("||N|") != std::string::npos || line.find("||FN|") != std::string::npos) &&
            want.find(line + "\n") == std::string::npos;
        if (!added) kept += line + "\n";
      }
      return kept;
    };
    const auto card = Load(ReadFileBytes(inputs.Path(input)));
    if (name.substr(name.size() - 8) == Suffix(VersionOf(*card))) {
      EXPECT_EQ(withoutAdded(part(values, false), part(expected, false)), part(expected, false));
    }
    EXPECT_EQ(withoutAdded(part(values, true), part(expected, true)), part(expected, true));
  }
}

}  // namespace
}  // namespace nephora
