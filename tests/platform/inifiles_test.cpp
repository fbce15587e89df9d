/*
 * Tests the INI-file classes against real files in a fresh temporary folder. TMemIniFile loads the
 * file once, keeps every change in memory and writes only on UpdateFile, while TIniFile goes to
 * the file on each call, so two instances on one path see each other's writes at once. The cases
 * cover how hand-written files are read: byte-order mark, blanks, case-insensitive names, comments
 * and every line-end style. They also check that a rewrite keeps untouched lines but writes LF
 * only, and that unsafe names and values are refused before anything reaches the disk. Further
 * cases check file and folder modes and that a failed write raises EFCreateError.
 */
#include "platform/system/IniFiles.h"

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

class IniFileTest : public ::testing::Test {
 protected:
  // Gives the permission bits of a path, compared below against the octal modes 0600 and 0700.
  static unsigned Mode(const std::string& path) { return test::FileMode(path); }
  // A TMemIniFile given a bare name resolves it under this folder's "config" subfolder; "app.ini"
  // becomes FDir + "/config/app.ini" in MemoryFileWritesOnlyOnUpdate.
  test::TempConfigFolder FTemp{"nephora-ini"};
  // Must stay declared after FTemp: members are initialised in declaration order, so moving it up
  // would call Path() on an unbuilt folder.
  const std::string FDir = FTemp.Path();
};

TEST_F(IniFileTest, ReadsWhatPeopleWriteAndKeepsItOnRewrite) {
  const std::string path = FDir + "/hand.ini";
  // One file mixes a byte-order mark, CR LF and LF line ends, blanks inside the section brackets
  // and blanks around a name, so the reads below show what is trimmed and what is kept.
  WriteFileAtomic(path,
                  "\xEF\xBB\xBF; settings\r\n"
                  "top=1\r\n"
                  "[ Main ]\r\n"
                  "  Name = Value with = sign \r\n"
                  "empty=\r\n"
                  "; a comment=not a value\r\n"
                  "\r\n"
                  "[Other]\n"
                  "x=1\n");
  TMemIniFile ini(path);
  struct Case {
    const char* section;
    const char* ident;
    const char* expected;
  } const cases[] = {
      {"main", "NAME", " Value with = sign "},
      {"Main", "empty", ""},
      {"Main", "; a comment", "<default>"},
      {"Main", "missing", "<default>"},
      {"other", "X", "1"},
      {"Absent", "x", "<default>"},
  };
  // "main"/"NAME" finds "  Name" under "[ Main ]": section and name are trimmed and compared
  // without case. The value keeps everything after the first "=", blanks included. The line
  // starting with ";" is a comment, so its left side never becomes a name.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.ident);
    EXPECT_EQ(ini.ReadString(c.section, c.ident, "<default>"), c.expected);
  }
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_TRUE(ini.ValueExists("main", "empty"));
  EXPECT_FALSE(ini.ValueExists("main", "missing"));

  // These changes show where a rewrite puts things. An existing key is changed in its own line, a
  // new key goes after the section's last line (here after the comment), and a new section is
  // added at the end after a blank line.
  ini.WriteString("Main", "empty", "now set");
  ini.WriteString("Main", "added", "a");
  ini.WriteString("New", "k", "v");
  ini.UpdateFile();
  // The byte-order mark is dropped, every CR LF becomes LF and "[ Main ]" is written as "[Main]";
  // the comment, the indented line and the blank line stay as they were.
  EXPECT_EQ(ReadFileBytes(path),
            "; settings\n"
            "top=1\n"
            "[Main]\n"
            "  Name = Value with = sign \n"
            "empty=now set\n"
            "; a comment=not a value\n"
            "added=a\n"
            "\n"
            "[Other]\n"
            "x=1\n"
            "\n"
            "[New]\n"
            "k=v\n");
}

// Each text is read, written back unchanged and read again, so the three values must match both
// from memory and from the rewritten file. In the mixed case "b=\r\r\n" gives b an empty value,
// because the lone CR ends its line.
TEST_F(IniFileTest, EveryLineEndReadsAlikeAndSurvivesARewrite) {
  struct Case {
    const char* name;
    const char* text;
  } const cases[] = {
      {"CR LF", "[S]\r\na=1\r\nb=\r\n[T]\r\nc=3\r\n"},
      {"LF", "[S]\na=1\nb=\n[T]\nc=3\n"},
      {"lone CR", "[S]\ra=1\rb=\r[T]\rc=3\r"},
      {"mixed, a value of a lone CR", "[S]\na=1\rb=\r\r\n[T]\n\rc=3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses one path; WriteFileAtomic replaces the file left by the case before.
    const std::string path = FDir + "/ends.ini";
    WriteFileAtomic(path, c.text);
    TMemIniFile ini(path);
    ini.UpdateFile();
    TMemIniFile reread(path);
    for (TMemIniFile* file : {&ini, &reread}) {
      EXPECT_EQ(file->ReadString("S", "a", "?"), "1");
      EXPECT_EQ(file->ReadString("S", "b", "?"), "");
      EXPECT_EQ(file->ReadString("T", "c", "?"), "3");
    }
    // After a rewrite no CR is left anywhere, whichever line ends the file had.
    EXPECT_EQ(ReadFileBytes(path).find('\r'), std::string::npos);
  }
}

TEST_F(IniFileTest, MemoryFileWritesOnlyOnUpdate) {
  TMemIniFile ini("app.ini");
  EXPECT_EQ(ini.FileName(), FDir + "/config/app.ini");
  ini.WriteString("S", "a", "1");
  ini.WriteString("S", "b", "2");
  // Writes stay in memory: the file does not exist until UpdateFile.
  EXPECT_FALSE(FileExists(ini.FileName()));
  ini.UpdateFile();
  EXPECT_EQ(Mode(ini.FileName()), 0600u);
  EXPECT_EQ(Mode(FDir + "/config"), 0700u);
  EXPECT_EQ(ReadFileBytes(ini.FileName()), "[S]\na=1\nb=2\n");

  // DeleteKey matches "s"/"A" to "S"/"a" without case, and erasing a section that does not exist
  // raises nothing.
  ini.DeleteKey("s", "A");
  ini.EraseSection("missing");
  EXPECT_FALSE(ini.ValueExists("S", "a"));
  // A second instance reads the disk, which still holds a=1 because the delete has not been
  // written yet.
  EXPECT_EQ(TMemIniFile(ini.FileName()).ReadString("S", "a", ""), "1");
  ini.EraseSection("s");
  ini.UpdateFile();
  EXPECT_EQ(ReadFileBytes(ini.FileName()), "");
}

TEST_F(IniFileTest, SystemStyleFileSeesEveryChangeAtOnce) {
  const std::string path = FDir + "/shared.ini";
  // Two TIniFile objects on one path; each write reads the current file first, so the second write
  // keeps "a" from the first.
  TIniFile first(path);
  TIniFile second(path);
  first.WriteString("S", "a", "1");
  second.WriteString("S", "b", "2");  // must not lose "a"
  EXPECT_EQ(first.ReadString("S", "b", ""), "2");
  EXPECT_EQ(second.ReadString("S", "a", ""), "1");
  EXPECT_EQ(Mode(path), 0600u);
  second.DeleteKey("S", "a");
  EXPECT_FALSE(first.ValueExists("S", "a"));
  first.EraseSection("S");
  EXPECT_FALSE(second.SectionExists("S"));
  // Reading never creates the file.
  TIniFile absent(FDir + "/absent.ini");
  EXPECT_EQ(absent.ReadString("S", "a", "d"), "d");
  absent.EraseSection("S");
  absent.DeleteKey("S", "a");
  EXPECT_FALSE(FileExists(absent.FileName()));
}

/// One value to write: where, under which name, and what.
struct IniCase {
  const char* name;
  const char* section;
  const char* ident;
  const char* value;
};

// Each case would change the file's structure if written. A line break in a value starts a new
// line, and "=" in a name moves the split. A name whose first non-blank character is ";", "#" or
// "[" would read back as a comment or section.
TEST_F(IniFileTest, RejectsWhatWouldBreakTheFile) {
  TIniFile ini(FDir + "/x.ini");
  const IniCase cases[] = {
      {"line break in a value", "S", "k", "a\n[Other]\nk=v"},
      {"carriage return in a value", "S", "k", "a\rb"},
      {"\"=\" in a name", "S", "a=b", "v"},
      {"name that reads as a section", "S", "[T]", "v"},
      {"name that reads as a comment", "S", ";k", "v"},
      {"name that reads as a hash comment", "S", "#k", "v"},
      {"blanks, then a comment", "S", " ;k", "v"},
      {"blanks, then a section", "S", " [k", "]"},
      {"tab, then a section", "S", "\t[k", "v"},
      {"empty name", "S", "", "v"},
      {"\"]\" in a section", "S]x", "k", "v"},
      {"empty section", "", "k", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(ini.WriteString(c.section, c.ident, c.value), EIniFileException);
  }
  // The file was never created, so every check happens before anything is written.
  EXPECT_FALSE(FileExists(ini.FileName()));
}

// Each pair goes through both classes; both files are then read again from disk, so each case must
// survive write, rewrite and reread. Blanks around a name or section are allowed because reading
// trims them the same way on both sides.
TEST_F(IniFileTest, EveryAcceptedNameReadsBack) {
  const IniCase cases[] = {
      {"plain", "S", "k", "v"},
      {"blanks around the section", " W ", "k", "v"},
      {"tab before the section", "\tT", "k", "v"},
      {"section that starts with a bracket", "[U", "k", "v"},
      {"comment marks inside the section", ";V#", "k", "v"},
      {"comment marks inside the name", "S", "a;b#c", "v"},
      {"bracket inside the name", "S", "a[b]", "]"},
      {"blanks around the name", "S", " m ", " v "},
      {"value with equals and brackets", "S", "n", "=[x]=;"},
      {"empty value", "S", "e", ""},
      {"non-ASCII", "S\xC3\xA9", "\xE2\x82\xAC", "\xC3\xA9"},
  };
  TIniFile ini(FDir + "/roundtrip.ini");
  TMemIniFile mem(FDir + "/roundtrip-mem.ini");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ini.WriteString(c.section, c.ident, c.value);
    mem.WriteString(c.section, c.ident, c.value);
  }
  mem.UpdateFile();
  TMemIniFile reread(ini.FileName()), rereadMem(mem.FileName());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The casts give the braced list one element type; all four objects answer through the
    // TCustomIniFile base.
    for (TCustomIniFile* f :
         {static_cast<TCustomIniFile*>(&ini), static_cast<TCustomIniFile*>(&mem),
          static_cast<TCustomIniFile*>(&reread), static_cast<TCustomIniFile*>(&rereadMem)}) {
      SCOPED_TRACE(f->FileName());
      EXPECT_EQ(f->ReadString(c.section, c.ident, "<default>"), c.value);
      EXPECT_TRUE(f->SectionExists(c.section));
      EXPECT_TRUE(f->ValueExists(c.section, c.ident));
    }
  }
  // A section written with blanks is the one section of that name.
  reread.DeleteKey("S", " m ");
  // " S" and "m" trim to "S" and the name written as " m ", so the delete above removed this
  // value.
  EXPECT_FALSE(reread.ValueExists(" S", "m"));
  reread.EraseSection("T");
  // "\tT" trims to "T", which EraseSection removed.
  EXPECT_FALSE(reread.SectionExists("\tT"));
}

TEST_F(IniFileTest, FailedWriteRaises) {
  // A file where the folder should be: neither the folder nor the file can be made.
  WriteFileAtomic(FDir + "/notafolder", "x");
  TMemIniFile ini(FDir + "/notafolder/app.ini");
  ini.WriteString("S", "k", "v");
  // Both classes report the blocked folder as EFCreateError, TMemIniFile on UpdateFile and
  // TIniFile on its first write, and the file in the way keeps its content.
  EXPECT_THROW(ini.UpdateFile(), EFCreateError);
  EXPECT_THROW(TIniFile(ini.FileName()).WriteString("S", "k", "v"), EFCreateError);
  EXPECT_EQ(ReadFileBytes(FDir + "/notafolder"), "x");
}

}  // namespace
}  // namespace nephora
