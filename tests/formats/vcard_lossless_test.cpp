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

#include "core/convert/CloudEncoders.h"
#include "formats/CloudvCard.h"
#include "formats/internal/ContentLines.h"
#include "golden.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"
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
std::vector<CorpusFile> LosslessCorpus() {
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

// Every card of the corpus written in each version gives exactly the bytes kept in the
// golden file: a change of how the writer builds its text must not change what it writes.
TEST(vCardLossless, CorpusIsWrittenByteForByteAsBefore) {
  test::ScopedTimeZone tz("Asia/Kolkata");
  test::FixedClock clock;
  std::string written;
  for (const CorpusFile& file : LosslessCorpus()) {
    auto card = Load(file.text);
    for (const TvCardVersion version : {vv21, vv30, vv40}) {
      for (TvContact* c : *card->vContacts()) c->vCardVersion = version;
      TStringStream stream;
      card->SaveToStream(stream);
      written += "=== " + file.name + Suffix(version) + "\n" + stream.DataString();
    }
  }
  formatstest::ExpectGolden("vcard/written_corpus.golden", written);
}

// Read, write (in each version), read, write, read, write: the values read stay the same,
// every property, parameter and group of the input is in the output (the lines themselves,
// unchanged, when the version is the one read), and the second and third outputs are the
// same bytes. The outputs are left in `outputs` for the independent parser.
TEST(vCardLossless, CorpusRoundTrips) {
  test::ScopedTimeZone tz("Asia/Kolkata");
  test::FixedClock clock;
  test::TempFolder outputs("vcard-lossless");
  for (const CorpusFile& file : LosslessCorpus()) {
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
  for (const CorpusFile& file : LosslessCorpus())
    WriteFileAtomic(inputs.Path(file.name), file.text);
  auto sections = [&status](const std::string& folder) {
    std::map<std::string, std::string> result;
    const std::string text = test::RunPythonScript("vcard/vcard_values.py", folder, status);
    std::string name;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = text.substr(start, end - start);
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
      std::size_t start = 0;
      for (std::size_t end; (end = got.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = got.substr(start, end - start);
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

// A value the application changed is written in the writer's form, but keeps the group,
// the parameters and type words the record cannot hold, the value type, and the list
// structure of the parts it did not change.
TEST(vCardLossless, ChangedValuesKeepWhatTheRecordCannotHold) {
  struct Case {
    const char* name;
    const char* version;
    std::vector<std::string> lines;
    std::function<void(TvContact&)> change;
    std::vector<std::string> present;  // logical lines of the output
    std::vector<std::string> absent;   // texts no output line holds
  } const cases[] = {
      {"additional names stay a list when the first name changes",
       "3.0",
       {"N:Doe;John;Richter,James;Mr.;Sr."},
       [](TvContact& c) { c.FirstName = "Jon"; },
       {"N:Doe;Jon;Richter,James;Mr.;Sr."},
       {}},
      {"an address part stays a list when the city changes",
       "3.0",
       {"ADR;TYPE=dom,postal,parcel,work:;Suite 1,Floor 2;2 Elm;Shelby;;;"},
       [](TvContact& c) { c.Addresses()->GetItem(0)->City = "Town"; },
       {"ADR;TYPE=dom,postal,parcel,work:;Suite 1,Floor 2;2 Elm;Town;;;"},
       {}},
      {"the UID text stays when another value changes",
       "4.0",
       {"UID:urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6", "FN:Ann"},
       [](TvContact& c) { c.FullName = "Anna"; },
       {"UID:urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6", "FN:Anna"},
       {}},
      {"a UID the application changed",
       "4.0",
       {"UID:urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6"},
       [](TvContact& c) { c.ID = "other-id"; },
       {"UID:other-id"},
       {"f81d4fae"}},
      {"a URL keeps its type",
       "3.0",
       {"URL;TYPE=home:http://a.example/"},
       [](TvContact& c) { c.WebsiteURL = "http://b.example/"; },
       {"URL;TYPE=home:http://b.example/"},
       {"WORK"}},
      {"a phone keeps its group and the type words the record cannot hold",
       "3.0",
       {"item2.TEL;TYPE=HOME,MSG,X-PAGER:+1 555 0101", "item2.X-ABLabel:pager"},
       [](TvContact& c) { c.PhoneNumbers()->GetItem(0)->PhoneNumber = "+1 555 0199"; },
       {"item2.TEL;TYPE=HOME,MSG,X-PAGER:+1 555 0199", "item2.X-ABLabel:pager"},
       {}},
      {"changed phone types keep the words the record cannot hold",
       "3.0",
       {"TEL;TYPE=HOME,MSG:+1 555 0101"},
       [](TvContact& c) { c.PhoneNumbers()->GetItem(0)->FieldType = ftWork; },
       {"TEL;TYPE=WORK;TYPE=MSG:+1 555 0101"},
       {"HOME"}},
      {"a 2.1 e-mail made preferred",
       "2.1",
       {"item1.EMAIL;INTERNET;X400:c=de;a=x"},
       [](TvContact& c) { c.Emails()->GetEmail(0)->Preferred = true; },
       {"item1.EMAIL;INTERNET;PREF;X400:c=de;a=x"},
       {}},
      {"a changed URI value stays a URI",
       "4.0",
       {"TEL;VALUE=uri;TYPE=work:tel:+1-418-656-9254;ext=102"},
       [](TvContact& c) {
         c.PhoneNumbers()->GetItem(0)->PhoneNumber = "tel:+1-418-656-9255;ext=102";
       },
       {"TEL;VALUE=uri;TYPE=work:tel:+1-418-656-9255;ext=102"},
       {}},
      {"a value that is no URI any more loses the URI type",
       "4.0",
       {"TEL;VALUE=uri;TYPE=work:tel:+1-418-656-9254"},
       [](TvContact& c) { c.PhoneNumbers()->GetItem(0)->PhoneNumber = "555 0100; ext 9"; },
       {"TEL;TYPE=work:555 0100\\; ext 9"},
       {"VALUE"}},
      {"a changed title keeps its language; the second title stays",
       "3.0",
       {"TITLE;LANGUAGE=en:Chief", "TITLE:Deputy"},
       [](TvContact& c) { c.JobTitle = "Boss"; },
       {"TITLE;LANGUAGE=en:Boss", "TITLE:Deputy"},
       {}},
      {"a changed note follows the writer's form",
       "3.0",
       {"NOTE;LANGUAGE=fr:un"},
       [](TvContact& c) { c.Note()->SetText("deux"); },
       {"NOTE;LANGUAGE=fr:deux\\n"},
       {}},
      {"an emptied value leaves no line",
       "3.0",
       {"NICKNAME:Jo", "SORT-STRING:Doe"},
       [](TvContact& c) {
         c.NickName.clear();
         c.SortString.clear();
       },
       {},
       {"NICKNAME", "SORT-STRING"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = Load(CardText(c.version, c.lines));
    c.change(*card->vContacts()->Items(0));
    const std::string text = card->SaveToString();
    const std::vector<std::string> lines = LogicalLines(text);
    for (const std::string& expected : c.present)
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n"
                                                                              << text;
    for (const std::string& unwanted : c.absent) EXPECT_EQ(text.find(unwanted), std::string::npos);
    // Read back, the changed card is written as it was.
    EXPECT_EQ(Load(text)->SaveToString(), text);
  }
}

// Written in another version than the one read, a card keeps what the new version cannot
// read as it was written, re-encodes the lines it keeps for that version, and adds no type
// word the input lacked.
TEST(vCardLossless, AnotherVersionKeepsValuesAndAddsNoTypes) {
  struct Case {
    const char* name;
    const char* version;
    std::vector<std::string> lines;
    TvCardVersion to;
    std::vector<std::string> present;  // logical lines of the output
    std::vector<std::string> absent;   // texts no output holds
  } const cases[] = {
      {"an unreadable 4.0 position",
       "4.0",
       {"GEO;TYPE=work:geo:46.772673"},
       vv30,
       {"GEO;TYPE=work:geo:46.772673"},
       {}},
      {"an unreadable 3.0 position", "3.0", {"GEO:north"}, vv40, {"GEO:north"}, {}},
      {"a phone without a type", "4.0", {"TEL:+1 555 0100"}, vv30, {"TEL:+1 555 0100"}, {"OTHER"}},
      {"2.1 phone types",
       "2.1",
       {"TEL;HOME;VOICE:+1 555 0101"},
       vv30,
       {"TEL;TYPE=HOME;TYPE=VOICE:+1 555 0101"},
       {"OTHER"}},
      {"a preferred 4.0 phone",
       "4.0",
       {"TEL;PREF=1;TYPE=cell:+1 555 0102"},
       vv30,
       {"TEL;TYPE=PREF;TYPE=cell:+1 555 0102"},
       {"PREF=1"}},
      {"an e-mail without a type",
       "4.0",
       {"EMAIL:ann@example.org"},
       vv21,
       {"EMAIL:ann@example.org"},
       {"INTERNET"}},
      {"a photo link of no known type",
       "4.0",
       {"PHOTO:https://p.example/ann"},
       vv30,
       {"PHOTO;VALUE=uri:https://p.example/ann"},
       {"JPEG"}},
      {"a kept quoted-printable line into 3.0",
       "2.1",
       {"X-MEMO;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen=0D=0Azwei"},
       vv30,
       {"X-MEMO:J\xC3\xBCrgen\\nzwei"},
       {"QUOTED-PRINTABLE", "=C3"}},
      {"a kept 8-bit line into 4.0",
       "2.1",
       {"X-MEMO;CHARSET=ISO-8859-1:M\xFCller"},
       vv40,
       {"X-MEMO:M\xC3\xBCller"},
       {"CHARSET"}},
      {"a kept line beyond ASCII into 2.1",
       "3.0",
       {"X-MEMO:J\xC3\xBCrgen"},
       vv21,
       {"X-MEMO;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen"},
       {}},
      {"kept base64 data into 3.0",
       "2.1",
       {"LOGO;ENCODING=BASE64;TYPE=GIF:R0lGODlhAQAB"},
       vv30,
       {"LOGO;TYPE=GIF;ENCODING=b:R0lGODlhAQAB"},
       {"BASE64"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = Load(CardText(c.version, c.lines));
    const std::string text = Write(*card, c.to);
    const std::vector<std::string> lines = LogicalLines(text);
    for (const std::string& expected : c.present)
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n"
                                                                              << text;
    for (const std::string& unwanted : c.absent)
      EXPECT_EQ(text.find(unwanted), std::string::npos) << unwanted << "\n" << text;
    // Read back, the card is written as it was.
    EXPECT_EQ(Load(text)->SaveToString(), text);
  }
}

// Lines without a colon that continue a social profile, a photo link or photo data are
// cleaned to UTF-8 as every other value: by the charset of the line they continue, else with
// U+FFFD for the bytes that are not UTF-8.
TEST(vCardLossless, ContinuationLinesAreCleaned) {
  auto card = Load(
      "BEGIN:VCARD\r\nVERSION:2.1\r\n"
      "X-SOCIALPROFILE;type=x;CHARSET=ISO-8859-1:https://x.example/j\r\nm\xFCller\r\n"
      "X-SOCIALPROFILE;type=y:https://y.example/j\r\nm\xFCller\r\n"
      "PHOTO;VALUE=URL:https://p.example/a\r\n\xFC.gif\r\n"
      "END:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;ENCODING=BASE64;TYPE=GIF:\r\nR0lG\r\n\xFF\xFE\r\n\r\n"
      "END:VCARD\r\n");
  ASSERT_EQ(card->vContacts()->Count(), 2);
  const TvContact& c = *card->vContacts()->Items(0);
  EXPECT_EQ(c.SocialProfile()->GetItem(0)->URI, "https://x.example/jm\xC3\xBCller");
  EXPECT_EQ(c.SocialProfile()->GetItem(1)->URI, "https://y.example/jm\xEF\xBF\xBDller");
  EXPECT_EQ(c.PhotoURL, "https://p.example/a\xEF\xBF\xBD.gif");
  EXPECT_TRUE(IsValidUTF8(vcardtest::PhotoText(*card->vContacts()->Items(1))));
  for (const TvCardVersion version : {vv21, vv30, vv40}) {
    SCOPED_TRACE(version);
    const std::string text = Write(*card, version);
    EXPECT_TRUE(IsValidUTF8(text));
    auto back = Load(text);
    EXPECT_EQ(back->vContacts()->Items(0)->SocialProfile()->GetItem(0)->URI,
              "https://x.example/jm\xC3\xBCller");
    EXPECT_EQ(back->vContacts()->Items(0)->PhotoURL, "https://p.example/a\xEF\xBF\xBD.gif");
  }
}

// Odd input is written so that reading it back gives the same: as many contacts, and each
// later cycle writes the same bytes as the first.
TEST(vCardLossless, OddInputSettles) {
  using namespace std::string_literals;
  const std::string picture = "AAAB" + std::string(55, 'A');  // an icon's first 44 bytes
  struct Case {
    const char* name;
    std::string text;
    std::string kept;                // a line every output holds
    TvCardVersion version = vvNone;  // the version written first (none: the one read)
  } const cases[] = {
      {"a quoted-printable value ending in = at the end of the text",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:a\r\nX-A;ENCODING=QUOTED-PRINTABLE:abc=", "X-A;"},
      {"a block of another kind inside a card",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nBEGIN:X-INNER\r\nX-B:1\r\nEND:X-INNER\r\nFN:a\r\n"
       "END:VCARD\r\n",
       "BEGIN:X-INNER"},
      {"8-bit text with its charset",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nX-C;CHARSET=ISO-8859-1:M\xFCller\r\nEND:VCARD\r\n",
       "X-C;CHARSET=UTF-8:M\xC3\xBCller"},
      {"a second photo with base64 lines of its own",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;VALUE=URL:https://a.example/p.gif\r\n"
       "PHOTO;ENCODING=BASE64;TYPE=GIF:\r\nR0lGODlh\r\nAAAA\r\n\r\nEND:VCARD\r\n",
       "\nPHOTO;ENCODING=BASE64;TYPE=GIF:R0lGODlhAAAA\n"},
      {"a LABEL line without an address",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nLABEL:lost\r\nADR:;;1 Main St;;;;\r\nEND:VCARD\r\n",
       "LABEL:lost"},
      {"a 4.0 photo link (no encoding) in a card that says 2.1 after it",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nPHOTO:R0lGODlhAB\r\nVERSION:2.1\r\nEND:VCARD\r\n",
       "\nPHOTO;VALUE=URL:R0lGODlhAB\n"},
      {"a data URI without base64, read as base64 text",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO:data:,\r\nEND:VCARD\r\n", "\nPHOTO:\r\n data:,\r\n"},
      {"a kept line whose charset decodes to a line break before BEGIN:VCARD",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\n"
       "X-A;CHARSET=UTF-7:\xFF+AAoAAAAAAAEAQgBFAEcASQBOADoAVgBDAEEAUgBE-\r\nEND:VCARD\r\n",
       "\nX-A;CHARSET=UTF-8:\xEF\xBF\xBD\\n\0\0\x01"
       "BEGIN:VCARD\n"s},
      {"a kept line whose charset decodes to a line break keeps its separators",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\nX-B;CHARSET=UTF-7:\xFF,b;c+AAo-d\r\nEND:VCARD\r\n",
       "\nX-B;CHARSET=UTF-8:\xEF\xBF\xBD,b;c\\nd\n"},
      {"a 2.1 base64 photo whose data URI header ends on a line of its own",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;ENCODING=BASE64:data:\r\n;base64," + picture +
           "\r\n\r\nEND:VCARD\r\n",
       "\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n " + picture},
      {"a 2.1 base64 photo with a blank in its data URI header",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;ENCODING=BASE64:data:image/gif;base64 ," + picture +
           "\r\n\r\nEND:VCARD\r\n",
       "\nPHOTO;ENCODING=BASE64:data:image/gif;base64,\r\n " + picture},
      {"an empty photo continued by control characters, then a second photo",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b:\r\n\x01\r\nPHOTO;ENCODING=b:AAAA\r\n"
       "END:VCARD\r\n",
       "\nPHOTO;ENCODING=b:\nPHOTO;ENCODING=b:AAAA\nEND:VCARD"},
      {"a kept line whose group is control bytes before BEGIN:VCARD, after a card in a value",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\nADR:;;\x0f"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:b\r\n\0\0.\0\0\x03"
       "BEGIN:VCARD\r\nX-A:1\r\nEND:VCARD\r\n"s,
       "\n\0\0.\0\0\x03"
       "BEGIN:VCARD\nX-A:1\n"s,
       vv21},
      {"a kept line whose group is control bytes before END:VCARD, written as 4.0",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\n\0.\x03"
       "END:VCARD\r\nX-A:1\r\nEND:VCARD\r\n"s,
       "\n\0.\x03"
       "END:VCARD\nX-A:1\n"s,
       vv40},
      {"a second SORT-STRING among kept lines, written as 4.0",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\nSORT-STRING:s\r\nX-A:1\r\nSORT-STRING:t\r\n"
       "END:VCARD\r\n",
       "\nSORT-STRING:s\nX-A:1\nSORT-STRING:t\n", vv40},
      {"a second base64 photo among kept lines after an empty one, written as 2.1",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\nPHOTO;ENCODING=b:\r\nX-A:1\r\n"
       "PHOTO;ENCODING=b;TYPE=GIF:R0lGODlh\r\nEND:VCARD\r\n",
       "\nPHOTO;ENCODING=BASE64:\nX-A:1\nPHOTO;GIF;ENCODING=BASE64:R0lGODlh\n", vv21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto card = Load(c.text);
    if (c.version != vvNone)
      for (TvContact* contact : *card->vContacts()) contact->vCardVersion = c.version;
    const std::string first = card->SaveToString();
    const auto again = Load(first);
    EXPECT_EQ(again->vContacts()->Count(), card->vContacts()->Count());
    EXPECT_EQ(again->SaveToString(), first);
    EXPECT_NE(first.find(c.kept), std::string::npos) << first;
  }
  // The kept LABEL does not become the label of the address after it.
  const auto card = Load(Load(cases[4].text)->SaveToString());
  EXPECT_EQ(card->vContacts()->Items(0)->Addresses()->GetItem(0)->MailingLabel()->Count(), 0);
}

// A property the application cleared, on a card that keeps a later line of its name: the
// kept line does not take its place on the next reading (the value stays cleared, and the
// card is written the same way again).
TEST(vCardLossless, AClearedPropertyStaysClearedBeforeAKeptLineOfItsName) {
  test::FixedClock clock;
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::function<void(TvContact&)> clear;
    std::function<bool(TvContact&)> cleared;
  } const cases[] = {
      {"note",
       {"FN:a", "NOTE:first", "X-A:1", "NOTE:second"},
       [](TvContact& c) { c.Note()->Clear(); },
       [](TvContact& c) { return c.Note()->Text().empty(); }},
      {"title",
       {"FN:a", "TITLE:first", "X-A:1", "TITLE:second"},
       [](TvContact& c) { c.JobTitle.clear(); },
       [](TvContact& c) { return c.JobTitle.empty(); }},
      {"photo",
       {"FN:a", "PHOTO;ENCODING=b:AAAA", "X-A:1", "PHOTO;ENCODING=b:QUJD"},
       [](TvContact& c) { vcardtest::PhotoText(c).clear(); },
       [](TvContact& c) { return vcardtest::PhotoText(c).empty(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = Load(CardText("3.0", c.lines));
    c.clear(*card->vContacts()->Items(0));
    const std::string first = card->SaveToString();
    auto again = Load(first);
    EXPECT_TRUE(c.cleared(*again->vContacts()->Items(0))) << first;
    EXPECT_EQ(again->SaveToString(), first);
  }
}

// Copies of a contact that was read write what it held, kept lines included.
TEST(vCardLossless, CopiesKeepTheKeptLines) {
  auto card = Load(CardText("3.0", {"FN:Ann", "item1.X-ABLabel:x", "IMPP:xmpp:ann@example.org",
                                    "item1.EMAIL;TYPE=INTERNET:ann@example.org"}));
  auto copy = MakeComponent<TWexvCard>();
  copy->SetvContacts(card->vContacts());
  auto single = MakeComponent<TWexvCard>();
  single->vContacts()->Add()->Assign(card->vContacts()->Items(0));
  for (TWexvCard* target : {copy.get(), single.get()}) {
    const std::string text = target->SaveToString();
    EXPECT_NE(text.find("\nitem1.X-ABLabel:x\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIMPP:xmpp:ann@example.org\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nitem1.EMAIL;TYPE=INTERNET:ann@example.org\n"), std::string::npos);
  }
}

// A card holding properties on many lines among other lines (CATEGORIES lines, addresses
// each with a LABEL line after another line): each gives its own lines in the order read,
// asked for or not, and the card is written as before.
TEST(vCardLossless, PropertiesOnManyLinesKeepTheirOwnLines) {
  test::FixedClock clock;
  constexpr int kTimes = 300;
  std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\n";
  std::string categories, addresses, emails, listed;
  for (int i = 0; i < kTimes; ++i) {
    const std::string n = std::to_string(i);
    const std::string category = "CATEGORIES:c" + n + ",d";
    const std::string address = "ADR;TYPE=HOME:;;" + n + " Main St;Town;;;";
    const std::string email = "EMAIL;TYPE=INTERNET:a" + n + "@example.org";
    const std::string label = "LABEL;TYPE=HOME:" + n + " Main St\\nTown";
    text += category + "\r\n" + address + "\r\n" + email + "\r\n" + label + "\r\n";
    categories += category + "\n";
    addresses += address + "\n" + label + "\n";
    emails += email + "\n";
    listed += (i ? ",c" : "c") + n + ",d";
  }
  text += "END:VCARD\r\n";
  const std::string expected =
      "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:Ann\nREV:2015-06-01T09:30:05Z\n" + categories +
      addresses + emails + "END:VCARD\n";
  for (const bool ask : {false, true}) {
    SCOPED_TRACE(ask ? "asked for" : "not asked for");
    auto card = Load(text);
    const TvContact* c = card->vContacts()->Items(0);
    if (ask) {
      EXPECT_EQ(c->Categories()->CommaText(), listed);
      ASSERT_EQ(c->Addresses()->Count(), kTimes);
      for (int i = 0; i < kTimes; ++i)
        EXPECT_EQ(c->Addresses()->GetItem(i)->MailingLabel()->Text(),
                  std::to_string(i) + " Main St\r\nTown\r\n");
    }
    EXPECT_EQ(card->SaveToString(), expected);
  }
}

// A photo the picture cannot hold (a format not decoded, or too short to tell) lives in the
// photo text alone: copies, one by one or the whole list, write it as the card read it, and a
// copy onto a contact with a photo of its own replaces that one.
TEST(vCardLossless, CopiesWriteAPhotoThePictureDoesNotHold) {
  test::FixedClock clock;
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"unknown format", std::string(60, '\x05')},
      {"too short to tell", vcardtest::PngBytes().substr(0, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = Encode64(c.bytes);
    auto card = Load(CardText("3.0", {"FN:Ann", "PHOTO;ENCODING=b;TYPE=PNG:" + data}));
    TvContact* read = card->vContacts()->Items(0);
    ASSERT_EQ(read->Photo()->Graphic(), nullptr);
    const std::string expected = card->SaveToString();
    ASSERT_NE(expected.find("PHOTO;ENCODING=b;TYPE=PNG:"), std::string::npos) << expected;

    auto list = MakeComponent<TWexvCard>();
    list->SetvContacts(card->vContacts());
    auto single = MakeComponent<TWexvCard>();
    TvContact* target = single->vContacts()->Add();
    vcardtest::PhotoText(*target) = Encode64(vcardtest::PngBytes());
    target->DecodePhoto();
    target->Assign(read);
    for (TWexvCard* copy : {list.get(), single.get()}) {
      EXPECT_EQ(copy->SaveToString(), expected);
      EXPECT_EQ(vcardtest::PhotoText(*Load(copy->SaveToString())->vContacts()->Items(0)), data);
    }
  }
}

// What a contact and its records read of their card lives as long as any copy of them:
// copies written after the component they were read into is gone give the same lines
// (several CATEGORIES lines, an address with its LABEL line after another line, a kept
// line continued on lines without a colon).
TEST(vCardLossless, CopiesOutliveTheComponentTheyWereReadFrom) {
  test::FixedClock clock;
  const std::string text =
      CardText("3.0", {"item2.FN:Ann", "CATEGORIES:a,b", "item1.ADR;TYPE=HOME:;;1 Main St;Town;;;",
                       "TEL;TYPE=CELL:123", "item1.LABEL:1 Main St\\nTown", "CATEGORIES:c",
                       "EMAIL;TYPE=INTERNET:ann@example.org"}) +
      CardText("2.1", {"FN:Bob", "X-DATA;ENCODING=BASE64:QUJD", "REVG", "TEL;CELL:456"});
  auto card = Load(text);
  ASSERT_EQ(card->vContacts()->Count(), 2);
  const std::string expected = card->SaveToString();
  auto copy = MakeComponent<TWexvCard>();
  copy->SetvContacts(card->vContacts());
  // Records copied into a contact the application made keep their lines too.
  auto made = MakeComponent<TWexvCard>();
  TvContact* ann = made->vContacts()->Add();
  ann->FullName = "Ann";
  ann->SetAddresses(card->vContacts()->Items(0)->Addresses());
  ann->SetEmails(card->vContacts()->Items(0)->Emails());
  card.reset();

  EXPECT_EQ(copy->SaveToString(), expected);
  const std::string written = made->SaveToString();
  EXPECT_NE(written.find("\nitem1.ADR;TYPE=HOME:;;1 Main St;Town;;;\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("\nitem1.LABEL:1 Main St\\nTown\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\nEMAIL;TYPE=INTERNET:ann@example.org\n"), std::string::npos)
      << written;
  for (const char* line : {"\nitem2.FN:Ann\n", "\nCATEGORIES:a,b\n", "\nCATEGORIES:c\n",
                           "\nX-DATA;ENCODING=BASE64:QUJDREVG\n"})
    EXPECT_NE(expected.find(line), std::string::npos) << line << expected;
}

}  // namespace
}  // namespace nephora

namespace nephora {
namespace {

// A contact read from text makes its e-mail, phone and address records, its categories and
// its note from the stored lines only when they are asked for. Written before or after they were made, in the
// version read or another, a card gives the same text, and the records are the same.
TEST(vCardLossless, DetailsMadeOnFirstUseWriteAsMadeOnes) {
  test::ScopedTimeZone tz("Asia/Kolkata");
  test::FixedClock clock;
  std::vector<CorpusFile> files = LosslessCorpus();
  // Labels the corpus lacks: a label parameter and a LABEL line on one address, and a
  // LABEL line read before the card said it is 4.0.
  files.push_back({"label-twice", CardText("3.0", {"FN:A", "ADR;LABEL=\"1 Main St\":;;1 Main St;;;;",
                                                   "LABEL:Other", "TEL:1"})});
  files.push_back({"version-last", "BEGIN:VCARD\r\nFN:B\r\nADR:;;2 Elm;Town;;;\r\n"
                                   "LABEL:2 Elm\\nTown\r\nVERSION:4.0\r\nEND:VCARD\r\n"});
  for (const CorpusFile& file : files) {
    for (const TvCardVersion version : {vv21, vv30, vv40}) {
      SCOPED_TRACE(file.name + Suffix(version));
      auto unmade = Load(file.text);
      auto made = Load(file.text);
      for (TvContact* c : *made->vContacts()) {
        c->Emails();
        c->PhoneNumbers();
        c->Addresses();
        c->Categories();
        c->Note();
      }
      const TvCardVersion read = VersionOf(*unmade);
      // Once in the version read, then in the version of the row.
      for (const TvCardVersion written : {read, version}) {
        EXPECT_EQ(Write(*unmade, written), Write(*made, written));
        EXPECT_EQ(Values(*unmade), Values(*made));
      }
    }
  }
}

// Collections and lists the application sets before they were made replace what was read.
TEST(vCardLossless, DetailsSetBeforeTheyWereMadeReplaceTheRead) {
  test::FixedClock clock;
  const std::string text = CardText("3.0", {"FN:Ann", "EMAIL;TYPE=INTERNET:ann@example.org",
                                            "TEL;TYPE=CELL:123", "item1.ADR:;;1 Main St;Town;;;",
                                            "item1.LABEL:1 Main St\\nTown", "CATEGORIES:a,b",
                                            "CATEGORIES:c", "NOTE:read"});
  auto other = MakeComponent<TWexvCard>();
  TvContact* source = other->vContacts()->Add();
  source->PhoneNumbers()->Add()->PhoneNumber = "456";
  struct Case {
    const char* name;
    std::function<void(TvContact&)> set;
    std::function<int(const TvContact&)> count;
    std::vector<std::string> absent;
    std::vector<std::string> present;
  } const cases[] = {
      {"e-mails emptied",
       [](TvContact& c) { c.SetEmails(nullptr); },
       [](const TvContact& c) { return c.Emails()->Count(); },
       {"EMAIL"},
       {"\nTEL;TYPE=CELL:123\n", "\nitem1.LABEL:1 Main St\\nTown\n"}},
      {"phones set from an empty collection",
       [](TvContact& c) {
         const TvPhoneCollection empty;
         c.SetPhoneNumbers(&empty);
       },
       [](const TvContact& c) { return c.PhoneNumbers()->Count(); },
       {"TEL"},
       {"\nEMAIL;TYPE=INTERNET:ann@example.org\n"}},
      {"phones set from another contact's",
       [&](TvContact& c) { c.SetPhoneNumbers(source->PhoneNumbers()); },
       [](const TvContact& c) { return c.PhoneNumbers()->Count() == 1 ? 0 : 1; },
       {"123"},
       {"\nTEL;TYPE=HOME:456\n"}},
      {"addresses emptied with their label",
       [](TvContact& c) { c.SetAddresses(nullptr); },
       [](const TvContact& c) { return c.Addresses()->Count(); },
       {"ADR", "LABEL"},
       {"\nTEL;TYPE=CELL:123\n"}},
      {"categories emptied",
       [](TvContact& c) { c.SetCategories(nullptr); },
       [](const TvContact& c) { return c.Categories()->Count(); },
       {"CATEGORIES"},
       {"\nNOTE:read\n"}},
      {"note set",
       [](TvContact& c) {
         TStringList note;
         note.Add("set");
         c.SetNote(&note);
       },
       [](const TvContact& c) { return c.Note()->Count() == 1 && c.Note()->Strings(0) == "set" ? 0 : 1; },
       {"read"},
       {"\nNOTE:set\\n\n", "\nCATEGORIES:a,b\n", "\nCATEGORIES:c\n"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    auto card = Load(text);
    TvContact& c = *card->vContacts()->Items(0);
    row.set(c);
    const std::string written = card->SaveToString();
    EXPECT_EQ(row.count(c), 0);
    for (const std::string& s : row.absent) EXPECT_EQ(written.find(s), std::string::npos) << written;
    for (const std::string& s : row.present)
      EXPECT_NE(written.find(s), std::string::npos) << s << written;
  }
}

}  // namespace
}  // namespace nephora
