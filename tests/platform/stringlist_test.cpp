/*
 * Exercises TStringList through table-driven cases: name=value lookup and update, comma and
 * delimited text in both directions, line-break splitting, sorting and the sorted-list rules,
 * ownership of attached objects, Assign, change events, index errors and loading from streams and
 * files. Two helpers, Fill and LinesOf, move a list's content to and from a plain vector of
 * strings, so each case compares whole contents with one EXPECT_EQ. Most cases build a fresh list,
 * so settings such as StrictDelimiter do not carry into the next case. The sorted-list and
 * owned-object tests instead run one list through steps whose expectations depend on the earlier
 * steps.
 */
#include "platform/objects/StringList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/objects/Exceptions.h"
#include "platform/objects/Streams.h"

namespace nephora {
namespace {

using Lines = std::vector<std::string>;

// Reads through Count and Strings, so it sees the list only through its public indexed view.
Lines LinesOf(const TStrings& List) {
  Lines r;
  for (int i = 0; i < List.Count(); ++i) r.push_back(List.Strings(i));
  return r;
}

void Fill(TStrings& List, const Lines& Values) {
  // Clearing first makes the list hold exactly Values. On a sorted list Add reorders lines and may
  // drop duplicates, so Fill reproduces Values in order only on an unsorted list.
  List.Clear();
  for (const std::string& s : Values) List.Add(s);
}

TEST(StringList, ValuesLookUpReplaceAppendAndRemove) {
  struct Case {
    const char* name;
    const char* setName;
    const char* setValue;
    Lines expected;
  } const cases[] = {
      {"replace in place, other case", "KEY", "9", {"a=1", "KEY=9", "c=3", "plain"}},
      {"append new name", "new", "x", {"a=1", "key=2", "c=3", "plain", "new=x"}},
      {"empty value removes", "Key", "", {"a=1", "c=3", "plain"}},
      {"empty value, absent name", "zz", "", {"a=1", "key=2", "c=3", "plain"}},
      {"value with separator", "a", "b=c", {"a=b=c", "key=2", "c=3", "plain"}},
      {"line without separator is no name",
       "plain",
       "p",
       {"a=1", "key=2", "c=3", "plain", "plain=p"}},
  };
  // Each case starts from the same four lines. "key" is lower case, so the first case shows that
  // the match ignores case and that the replaced line takes the spelling passed in. "plain" has no
  // separator, so it is no name, and SetValues appends "plain=p" instead of replacing that line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    Fill(list, {"a=1", "key=2", "c=3", "plain"});
    list.SetValues(c.setName, c.setValue);
    EXPECT_EQ(LinesOf(list), c.expected);
  }

  TStringList list;
  // "Key=2" and "key=3" differ only in case. While the list is case-insensitive, lookups stop at
  // the first of them, index 1. "e=" shows that an empty value still names a line: IndexOfName
  // finds it at 4.
  Fill(list, {"a=1", "Key=2", "key=3", "plain", "e="});
  EXPECT_EQ(list.Values("KEY"), "2");  // the first match
  EXPECT_EQ(list.IndexOfName("kEy"), 1);
  EXPECT_EQ(list.Values("plain"), "");
  EXPECT_EQ(list.Values("absent"), "");
  EXPECT_EQ(list.IndexOfName("e"), 4);
  list.SetCaseSensitive(true);
  // Once the list is case-sensitive, "KEY" matches nothing and "key" reaches only the line at
  // index 2.
  EXPECT_EQ(list.IndexOfName("KEY"), -1);
  EXPECT_EQ(list.Values("key"), "3");
}

TEST(StringList, NamesAndValueFromIndex) {
  struct Case {
    const char* line;
    const char* name;
    const char* value;
  } const cases[] = {
      {"a=1", "a", "1"}, {"k=v=w", "k", "v=w"}, {"noseparator", "", ""},     {"=v", "", "v"},
      {"k=", "k", ""},   {"", "", ""},          {" sp = x ", " sp ", " x "},
  };
  TStringList list;
  // Lines are added in case order, so index i of the list lines up with cases[i].
  for (const Case& c : cases) list.Add(c.line);
  // The name is the text before the first separator and the value is everything after it, with
  // blanks kept on both sides. A line with no separator has an empty name and an empty value.
  for (int i = 0; i < list.Count(); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(list.Names(i), cases[i].name);
    EXPECT_EQ(list.ValueFromIndex(i), cases[i].value);
  }
  // The separator is read at each lookup. With ':' the header line splits at the colon, the value
  // keeps its leading blank, and Values still ignores case.
  list.NameValueSeparator = ':';
  list.Clear();
  list.Add("Content-Type: text/plain");
  EXPECT_EQ(list.Names(0), "Content-Type");
  EXPECT_EQ(list.Values("content-type"), " text/plain");
}

TEST(StringList, WritesCommaAndDelimitedText) {
  struct Case {
    const char* name;
    Lines lines;
    bool strict;
    const char* comma;
  } const cases[] = {
      {"empty list", {}, false, ""},
      {"one empty line", {""}, false, "\"\""},
      {"plain", {"a", "b"}, false, "a,b"},
      {"blank inside", {"a b", "c"}, false, "\"a b\",c"},
      {"delimiter inside", {"a,b"}, false, "\"a,b\""},
      {"quote doubled", {"say \"hi\""}, false, "\"say \"\"hi\"\"\""},
      {"control character", {"t\tab"}, false, "\"t\tab\""},
      {"empty items", {"a", "", "b", ""}, false, "a,,b,"},
      {"two empty lines", {"", ""}, false, ","},
      {"non-ASCII needs no quotes", {"caf\xC3\xA9"}, false, "caf\xC3\xA9"},
      {"strict keeps blanks bare", {"a b", " c"}, true, "a b, c"},
      {"strict still quotes delimiter", {"a,b", "q\""}, true, "\"a,b\",\"q\"\"\""},
  };
  // An item is quoted when it holds the delimiter or the quote character, with inner quotes
  // doubled. Unless StrictDelimiter is set, blanks and control characters also force quotes, while
  // non-ASCII bytes do not. An empty item is quoted only when it is the sole line: "a,,b," keeps
  // empty items bare. Two empty lines give ",".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    Fill(list, c.lines);
    list.StrictDelimiter = c.strict;
    EXPECT_EQ(list.CommaText(), c.comma);
    EXPECT_EQ(list.DelimitedText(), c.comma);  // default Delimiter and QuoteChar
  }

  // DelimitedText uses ';' and '\'' here, so "a;b" and "it's" are quoted and "c d" is quoted for
  // its blank. CommaText keeps ',' and '"' whatever these fields hold: "a;b" and "it's" go bare,
  // and only "c d" gets double quotes.
  TStringList list;
  Fill(list, {"a;b", "it's", "c d"});
  list.Delimiter = ';';
  list.QuoteChar = '\'';
  EXPECT_EQ(list.DelimitedText(), "'a;b';'it''s';'c d'");
  EXPECT_EQ(list.CommaText(), "a;b,it's,\"c d\"");
}

TEST(StringList, ReadsCommaAndDelimitedText) {
  struct Case {
    const char* name;
    const char* text;
    bool strict;
    Lines expected;
  } const cases[] = {
      {"empty", "", false, {}},
      {"plain", "a,b", false, {"a", "b"}},
      {"blanks separate", "a b\tc", false, {"a", "b", "c"}},
      {"blanks around items", "  a , b  ", false, {"a", "b"}},
      {"quoted with blank", "\"a b\",c", false, {"a b", "c"}},
      {"doubled quote", "\"a\"\"b\"", false, {"a\"b"}},
      {"quoted delimiter", "\"x,y\",z", false, {"x,y", "z"}},
      {"empty quoted", "\"\"", false, {""}},
      {"empty middle item", "a,,b", false, {"a", "", "b"}},
      {"trailing delimiter adds an empty item", "a,", false, {"a", ""}},
      {"trailing delimiter then blank adds none", "a, ", false, {"a"}},
      {"lone delimiter", ",", false, {"", ""}},
      {"unterminated quote runs to the end", "\"open, end", false, {"open, end"}},
      {"text after closing quote is the next item", "\"a\"b,c", false, {"a", "b", "c"}},
      {"strict keeps blanks", " a , b", true, {" a ", " b"}},
      {"strict with quotes", "\"a,b\", c", true, {"a,b", " c"}},
      {"strict trailing delimiter", "a,", true, {"a", ""}},
      {"strict blanks after delimiter", "a, ", true, {"a", " "}},
  };
  // Each list starts with "old", so every case also shows that setting the text replaces the
  // content; "empty" leaves no lines. Without StrictDelimiter, blanks and tabs split items like
  // the delimiter, and blanks around items are dropped. A trailing delimiter adds an empty item
  // unless only blanks follow it. With StrictDelimiter only the delimiter splits, so "a, " gives "
  // ". An unterminated quote takes the rest of the text, and text right after a closing quote
  // starts a new item.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    list.Add("old");
    list.StrictDelimiter = c.strict;
    list.SetCommaText(c.text);
    EXPECT_EQ(LinesOf(list), c.expected);
    // With the default Delimiter and QuoteChar this must give the same lines, replacing those left
    // by SetCommaText.
    list.SetDelimitedText(c.text);
    EXPECT_EQ(LinesOf(list), c.expected);
  }

  // The custom delimiter and quote apply to reading as well. "c d" splits at its blank because
  // StrictDelimiter is off, and the doubled quote reads back as one.
  TStringList list;
  list.Delimiter = '|';
  list.QuoteChar = '\'';
  list.SetDelimitedText("'a|b'|c d|'it''s'");
  EXPECT_EQ(LinesOf(list), (Lines{"a|b", "c", "d", "it's"}));
}

TEST(StringList, DelimitedTextRoundTrips) {
  const Lines samples[] = {
      {"a", "b c", "", "d,e", "\"q\"", "tab\there", " lead", "trail "},
      {""},
      {"", "x"},
      {"multi\r\nline", "caf\xC3\xA9"},
  };
  // Text from CommaText, read back with the same StrictDelimiter, must give the same lines in both
  // modes. This covers empty lines, edge blanks, quotes, tabs, CR LF inside an item and non-ASCII
  // text. {""} relies on a sole empty line being written as a quoted empty item, and {"", "x"}
  // relies on ",x" reading back as two items.
  for (bool strict : {false, true}) {
    for (const Lines& sample : samples) {
      SCOPED_TRACE(testing::Message()
                   << "strict " << strict << ", first line '" << sample[0] << "'");
      TStringList source;
      Fill(source, sample);
      source.StrictDelimiter = strict;
      TStringList copy;
      copy.StrictDelimiter = strict;
      copy.SetCommaText(source.CommaText());
      EXPECT_EQ(LinesOf(copy), sample);
    }
  }
}

TEST(StringList, TextUsesCrLfAndSplitsAtAnyLineBreak) {
  struct Case {
    const char* name;
    const char* text;
    Lines expected;
  } const cases[] = {
      {"empty", "", {}},
      {"CR LF with final break", "a\r\nb\r\n", {"a", "b"}},
      {"no final break", "a\r\nb", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"empty line kept", "a\r\n\r\nb", {"a", "", "b"}},
      {"only a break", "\r\n", {""}},
      {"LF CR is two breaks", "\n\r", {"", ""}},
      {"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
  };
  // SetText splits at CR LF, LF or CR, and a final break adds no empty line. Only CR followed by
  // LF forms one break, so "\n\r" is two breaks and gives two empty lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    list.Add("old");
    list.SetText(c.text);
    EXPECT_EQ(LinesOf(list), c.expected);
  }
  // Text ends every line with CR LF, the last one included, so three lines give three breaks; an
  // empty list gives "".
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  Fill(list, {"a", "", "b"});
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

TEST(StringList, SortIsOrdinalAndStable) {
  struct Case {
    const char* name;
    bool caseSensitive;
    Lines lines;
    Lines expected;
  } const cases[] = {
      {"case-insensitive keeps equal lines in order",
       false,
       {"b", "B", "a", "A", "b"},
       {"a", "A", "b", "B", "b"}},
      {"case-sensitive", true, {"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
      {"ordinal, upper-case folding", false, {"_x", "a", "Z"}, {"a", "Z", "_x"}},
      {"prefix first", false, {"ab", "a", ""}, {"", "a", "ab"}},
      {"non-ASCII after ASCII", false, {"\xC3\xA9", "z"}, {"z", "\xC3\xA9"}},
  };
  // The case setting is applied before Fill so that Sort compares under it. Case-insensitive
  // sorting folds ASCII letters to upper case and then compares bytes, which puts "_" after "Z".
  // Bytes compare unsigned, so non-ASCII text sorts after "z". Equal lines keep their input order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    list.SetCaseSensitive(c.caseSensitive);
    Fill(list, c.lines);
    list.Sort();
    EXPECT_EQ(LinesOf(list), c.expected);
  }
}

TEST(StringList, SortedListKeepsOrderAndHandlesDuplicates) {
  TStringList list;
  // The list is sorted before any line is added, so each Add inserts at its ordered place and
  // returns that index. The default Duplicates setting ignores an equal line and returns the index
  // of the line already there.
  list.SetSorted(true);
  for (const char* s : {"m", "c", "x", "a"}) list.Add(s);
  EXPECT_EQ(LinesOf(list), (Lines{"a", "c", "m", "x"}));
  EXPECT_EQ(list.IndexOf("M"), 2);
  int index = -1;
  // On a miss, Find returns false and sets index to the place the line would take: "d" falls
  // between "c" and "m", index 2.
  EXPECT_FALSE(list.Find("d", index));
  EXPECT_EQ(index, 2);

  EXPECT_EQ(list.Add("C"), 1);  // dupIgnore: the existing line's index
  EXPECT_EQ(list.Count(), 4);

  // With dupAccept the new line goes after the equal lines already present, so "C" lands after
  // "c".
  list.Duplicates = dupAccept;
  EXPECT_EQ(list.Add("C"), 2);  // after the equal line already there
  EXPECT_EQ(LinesOf(list), (Lines{"a", "c", "C", "m", "x"}));

  list.Duplicates = dupError;
  try {
    list.Add("x");
    ADD_FAILURE() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  // Insert and SetStrings at a given position could break the order, so both throw on a sorted
  // list. The unary + turns each capture-free lambda into a function pointer, which gives the
  // braced list one element type.
  for (auto call :
       {+[](TStringList& l) { l.Insert(0, "b"); }, +[](TStringList& l) { l.SetStrings(0, "b"); }}) {
    try {
      call(list);
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
    }
  }

  // Turning on case sensitivity re-sorts by raw bytes, so upper-case "C" moves ahead of every
  // lower-case line.
  list.SetCaseSensitive(true);  // re-sorts
  EXPECT_EQ(LinesOf(list), (Lines{"C", "a", "c", "m", "x"}));
}

// Counts live instances through a shared int, so the tests can see exactly when the list deletes
// the objects attached to its lines.
class TCountedLine : public TObject {
 public:
  explicit TCountedLine(int* Alive) : FAlive(Alive) { ++*FAlive; }
  ~TCountedLine() override { --*FAlive; }

 private:
  int* FAlive;
};

TEST(StringList, OwnedObjectsAreFreedWithTheirLines) {
  int alive = 0;
  {
    // Passing true makes the list own its objects. Delete and Clear free the object of each
    // removed line, and destroying the list frees the object still attached to "e".
    TStringList list(true);
    list.AddObject("a", new TCountedLine(&alive));
    list.AddObject("b", new TCountedLine(&alive));
    list.AddObject("c", new TCountedLine(&alive));
    list.AddObject("d", new TCountedLine(&alive));
    list.Delete(0);
    EXPECT_EQ(alive, 3);
    list.Clear();
    EXPECT_EQ(alive, 0);
    list.AddObject("e", new TCountedLine(&alive));
  }
  EXPECT_EQ(alive, 0);

  // kept is a stack object. The non-owning list must not delete it, so alive stays at 1 after
  // Clear and after the list is destroyed.
  TCountedLine kept(&alive);
  {
    TStringList list;  // not owning
    list.AddObject("k", &kept);
    EXPECT_EQ(list.Objects(0), &kept);
    EXPECT_EQ(list.IndexOfObject(&kept), 0);
    list.Clear();
  }
  EXPECT_EQ(alive, 1);
}

TEST(StringList, AssignCopiesLinesObjectsAndSettings) {
  TObject tag;
  TStringList source;
  source.NameValueSeparator = ':';
  source.Delimiter = ';';
  source.StrictDelimiter = true;
  source.SetCaseSensitive(true);
  // Assign replaces "old" with the source lines. It copies the object pointers themselves, so
  // Objects(0) is the same address, along with NameValueSeparator, Delimiter, StrictDelimiter and
  // CaseSensitive.
  source.AddObject("b: 1", &tag);
  source.Add("a: 2");
  TStringList target;
  target.Add("old");
  target.Assign(&source);
  EXPECT_EQ(LinesOf(target), (Lines{"b: 1", "a: 2"}));
  EXPECT_EQ(target.Objects(0), &tag);
  EXPECT_EQ(target.NameValueSeparator, ':');
  EXPECT_EQ(target.Delimiter, ';');
  EXPECT_TRUE(target.StrictDelimiter);
  EXPECT_TRUE(target.CaseSensitive());
  EXPECT_TRUE(target.Equals(source));
  target.SetStrings(1, "A: 2");
  EXPECT_FALSE(target.Equals(source));  // Equals compares case-sensitively

  // Adding a list to itself ends with 4 lines, so only the 2 lines present at the call are copied.
  target.AddStrings(target);  // doubles itself
  EXPECT_EQ(target.Count(), 4);

  TCollection notStrings;
  // Assign from a source that is not a string list throws EConvertError, and the message names
  // both class names.
  try {
    target.Assign(&notStrings);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TCollection to a TStringList");
  }
}

TEST(StringList, OnChangeFiresOncePerUpdate) {
  TStringList list;
  int changes = 0;
  // The handler receives the list as sender. Each Add fires once, and SetText fires once for all
  // three lines. Between BeginUpdate and EndUpdate nothing fires, and EndUpdate then fires a
  // single event.
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  };
  list.Add("a");
  list.Add("b");
  EXPECT_EQ(changes, 2);
  changes = 0;
  list.SetText("x\ny\nz");
  EXPECT_EQ(changes, 1);
  changes = 0;
  list.BeginUpdate();
  list.Delete(0);
  list.SetCommaText("p,q");
  EXPECT_EQ(changes, 0);
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
}

TEST(StringList, IndexErrors) {
  TStringList list;
  Fill(list, {"a", "b"});
  struct Case {
    const char* name;
    void (*call)(TStringList&);
    const char* message;
  } const cases[] = {
      {"read", [](TStringList& l) { l.Strings(2); }, "List index out of bounds (2)"},
      {"negative", [](TStringList& l) { l.Strings(-1); }, "List index out of bounds (-1)"},
      {"delete", [](TStringList& l) { l.Delete(7); }, "List index out of bounds (7)"},
      {"insert past end", [](TStringList& l) { l.Insert(3, "x"); }, "List index out of bounds (3)"},
      {"object", [](TStringList& l) { l.Objects(2); }, "List index out of bounds (2)"},
      {"name", [](TStringList& l) { l.Names(2); }, "List index out of bounds (2)"},
  };
  // Every indexed call, reads included, throws EListError carrying the bad index. Insert accepts
  // Count as an index but not Count + 1. The final Count check shows no failed call changed the
  // list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call(list);
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(list.Count(), 2);
}

TEST(StringList, LoadsAndSavesUTF8) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  } const cases[] = {
      {"UTF-8 without BOM", "a\r\ncaf\xC3\xA9\n", {"a", "caf\xC3\xA9"}},
      {"UTF-8 BOM skipped", "\xEF\xBB\xBFx\r\ny", {"x", "y"}},
      {"invalid byte replaced",
       "a\xFF"
       "b",
       {"a\xEF\xBF\xBD"
        "b"}},
      {"UTF-16 LE BOM", std::string("\xFF\xFEh\0i\0\n\0\xE9\0", 10), {"hi", "\xC3\xA9"}},
      {"UTF-16 BE BOM", std::string("\xFE\xFF\0o\0k", 6), {"ok"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Four junk bytes come first and the position is moved past them, so the encoding check and
    // the decoding start at the current position, not at the stream's start. A UTF-8 BOM is
    // skipped, UTF-16 text marked by either BOM is converted to UTF-8, and an invalid byte becomes
    // U+FFFD.
    TStringStream stream("skip" + c.bytes);
    stream.SetPosition(4);  // loading starts at the stream's position
    TStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(LinesOf(list), c.expected);
  }

  // Saving writes UTF-8 without a BOM and with CR LF after every line, the same layout that Text
  // produces.
  TStringList list;
  Fill(list, {"caf\xC3\xA9", "", "z"});
  TStringStream out;
  list.SaveToStream(out);
  EXPECT_EQ(out.DataString(), "caf\xC3\xA9\r\n\r\nz\r\n");

  // The process id in the name keeps concurrent runs of the test binary from sharing one file.
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("nephora_sl_" + std::to_string(::getpid()) + ".txt"))
                               .string();
  list.SaveToFile(file);
  TStringList loaded;
  loaded.LoadFromFile(file);
  EXPECT_TRUE(loaded.Equals(list));
  std::filesystem::remove(file);
  // Loading a file that no longer exists throws EFOpenError before the list is touched.
  EXPECT_THROW(loaded.LoadFromFile(file), EFOpenError);
  EXPECT_TRUE(loaded.Equals(list));  // a failed load leaves the lines alone
}

}  // namespace
}  // namespace nephora
