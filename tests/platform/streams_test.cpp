/*
 * Checks the stream classes: seeking, growing and shrinking memory streams, the exceptions from
 * ReadBuffer and WriteBuffer, CopyFrom, and UTF-8 string streams. File streams are checked through
 * their open modes, 64-bit sizes, error messages, creation rights and closing of descriptors.
 * Memory streams are also checked loading from and saving to files. File tests run in a fresh
 * folder per test, named after the process and the test.
 */
#include "platform/objects/Streams.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/objects/Exceptions.h"

namespace nephora {
namespace {

// WriteBuffer raises EWriteError on a short write, so a failing helper call shows up as an
// exception.
void WriteText(TStream& S, const std::string& Text) {
  S.WriteBuffer(Text.data(), static_cast<std::int64_t>(Text.size()));
}

TEST(MemoryStream, SeekOriginsAndPositions) {
  TMemoryStream s;
  WriteText(s, "0123456789");
  EXPECT_EQ(s.Position(), 10);
  EXPECT_EQ(s.Size(), 10);
  struct Case {
    const char* name;
    std::int64_t offset;
    TSeekOrigin origin;
    std::int64_t position;
    const char* rest;
  } const cases[] = {
      {"from beginning", 3, soFromBeginning, 3, "3456789"},
      {"from current", -2, soFromCurrent, 5, "56789"},
      {"from end", -4, soFromEnd, 6, "6789"},
      {"at end", 0, soEnd, 10, ""},
      {"beyond end", 5, soEnd, 15, ""},
  };
  s.SetPosition(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts at position 7: from current, -2 gives 5; from end, 10-4 gives 6; beyond the
    // end, 10+5 gives 15, where Read returns 0 bytes.
    s.SetPosition(7);
    EXPECT_EQ(s.Seek(c.offset, c.origin), c.position);
    EXPECT_EQ(s.Position(), c.position);
    char buf[16] = {};
    // The 16-byte buffer is larger than any remaining tail, so n is the full rest.
    const std::int64_t n = s.Read(buf, sizeof buf);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), c.rest);
  }
}

TEST(MemoryStream, WritingPastTheEndGrowsWithZeros) {
  TMemoryStream s;
  WriteText(s, "ab");
  // Position 4 lies past size 2, so writing fills bytes 2 and 3 with zeros and the size becomes 6.
  s.SetPosition(4);
  WriteText(s, "cd");
  EXPECT_EQ(s.Size(), 6);
  EXPECT_EQ(std::string(s.Memory(), 6), std::string("ab\0\0cd", 6));
  s.SetPosition(1);
  WriteText(s, "XY");  // overwrites in place
  EXPECT_EQ(std::string(s.Memory(), 6), std::string("aXY\0cd", 6));
  // Shrinking to 2 pulls position 6 back to 2; growing again to 4 leaves it at 2.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);  // clamped to the new end
  s.SetSize(4);
  EXPECT_EQ(s.Position(), 2);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, ReadBufferAndWriteBufferFailLoudly) {
  TMemoryStream s;
  WriteText(s, "abc");
  s.SetPosition(1);
  char buf[8];
  try {
    // Only 2 bytes remain after position 1, so asking for 3 raises EReadError where Read would
    // return a short count.
    s.ReadBuffer(buf, 3);
    ADD_FAILURE() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  // At a negative position Read returns 0, and WriteBuffer raises EWriteError.
  s.SetPosition(-1);
  EXPECT_EQ(s.Read(buf, 1), 0);
  try {
    s.WriteBuffer("x", 1);
    ADD_FAILURE() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error");
  }
}

TEST(Stream, CopyFrom) {
  struct Case {
    const char* name;
    std::int64_t sourcePosition;
    std::int64_t count;
    std::int64_t copied;
    const char* result;
  } const cases[] = {
      {"count 0 copies all from the start", 4, 0, 6, "pre:abcdef"},
      {"count from the position", 2, 3, 3, "pre:cde"},
      {"count to the end", 1, 5, 5, "pre:bcdef"},
  };
  // A count of 0 copies the whole source from its start whatever its position (6 bytes from
  // position 4); a nonzero count copies from the current position.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream source("abcdef");
    source.SetPosition(c.sourcePosition);
    TStringStream target("pre:");
    target.Seek(0, soEnd);
    EXPECT_EQ(target.CopyFrom(source, c.count), c.copied);
    EXPECT_EQ(target.DataString(), c.result);
    EXPECT_EQ(target.Position(), target.Size());
  }

  TStringStream source("abc");
  TMemoryStream target;
  // The source has only 3 bytes, so a count of 4 raises EReadError.
  EXPECT_THROW(target.CopyFrom(source, 4), EReadError);

  // Larger than one copy block.
  TMemoryStream big;
  big.SetSize(200000);
  // The byte pattern i*7 changes at every offset, so a block copied to the wrong place would not
  // compare equal.
  for (std::int64_t i = 0; i < big.Size(); ++i) big.Memory()[i] = static_cast<char>(i * 7);
  TMemoryStream copy;
  EXPECT_EQ(copy.CopyFrom(big, 0), 200000);
  EXPECT_EQ(std::string(copy.Memory(), 200000), std::string(big.Memory(), 200000));
}

TEST(StringStream, HoldsUTF8Bytes) {
  TStringStream s("caf\xC3\xA9");
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(ReadAll(s), "caf\xC3\xA9");
  // 0xFF is not valid UTF-8 and is stored as the three replacement bytes EF BF BD, so the data
  // grows by 3, not 1.
  WriteText(s, "\xFF!");
  EXPECT_EQ(s.DataString(), "caf\xC3\xA9\xEF\xBF\xBD!");  // invalid byte as U+FFFD
  EXPECT_EQ(TStringStream().DataString(), "");
}

class FileStreamTest : public testing::Test {
 protected:
  // The process id and the test name keep parallel runs and tests apart; remove_all first clears
  // anything a crashed run left.
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() /
           ("nephora_streams_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  std::string Path(const std::string& Name) const { return (FDir / Name).string(); }

  std::filesystem::path FDir;
};

TEST_F(FileStreamTest, CreateOpenReadAndReadWrite) {
  const std::string file = Path("data.bin");
  {
    TFileStream s(file, fmCreate);
    WriteText(s, "hello world");
    EXPECT_EQ(s.Size(), 11);
    EXPECT_EQ(s.FileName(), file);
  }
  {
    TFileStream s(file, fmOpenRead | fmShareDenyWrite);
    s.Seek(6, soBeginning);
    EXPECT_EQ(ReadAll(s), "world");
    EXPECT_THROW(WriteText(s, "x"), EWriteError);  // opened read-only
  }
  {
    TFileStream s(file, fmOpenReadWrite);
    s.Seek(-5, soEnd);
    WriteText(s, "there");
    s.SetPosition(0);
    EXPECT_EQ(ReadAll(s), "hello there");
    // Shrinking the file to 5 bytes clamps the position from the end to 5.
    s.SetSize(5);
    EXPECT_EQ(s.Position(), 5);
    EXPECT_EQ(s.Size(), 5);
  }
  {
    TFileStream s(file, fmOpenWrite);
    WriteText(s, "J");
    char c;
    // A write-only stream reads 0 bytes rather than raising.
    EXPECT_EQ(s.Read(&c, 1), 0);  // opened write-only
  }
  {
    // fmCreate on an existing file truncates it to size 0.
    TFileStream s(file, fmCreate);  // replaces
    EXPECT_EQ(s.Size(), 0);
  }
}

TEST_F(FileStreamTest, SizeAndPositionAre64Bit) {
  TFileStream s(Path("sparse.bin"), fmCreate);
  // 5 << 30 is 5368709120 bytes, beyond the 32-bit range, so offsets that were truncated would
  // show here.
  const std::int64_t fiveGiB = std::int64_t{5} << 30;
  s.SetSize(fiveGiB);
  EXPECT_EQ(s.Size(), fiveGiB);
  EXPECT_EQ(s.Seek(0, soEnd), fiveGiB);
  WriteText(s, "z");
  EXPECT_EQ(s.Position(), fiveGiB + 1);
  s.Seek(-1, soCurrent);
  EXPECT_EQ(ReadAll(s), "z");
}

TEST_F(FileStreamTest, ErrorsNameTheFileAndTheSystemReason) {
  const std::string missing = Path("missing.txt");
  const std::string inMissingFolder = Path("no/such/dir.txt");
  struct Case {
    const char* name;
    std::string file;
    unsigned mode;
    bool create;
    std::string message;
  } const cases[] = {
      {"open missing", missing, fmOpenRead, false,
       "Cannot open file \"" + missing + "\". No such file or directory"},
      {"open missing read-write", missing, fmOpenReadWrite | fmShareExclusive, false,
       "Cannot open file \"" + missing + "\". No such file or directory"},
      {"open a folder", FDir.string(), fmOpenRead, false,
       "Cannot open file \"" + FDir.string() + "\". Is a directory"},
      {"create in a missing folder", inMissingFolder, fmCreate, true,
       "Cannot create file \"" + inMissingFolder + "\". No such file or directory"},
      {"create over a folder", FDir.string(), fmCreate, true,
       "Cannot create file \"" + FDir.string() + "\". Is a directory"},
  };
  // Each case states whether a create error is expected, checked in whichever handler catches; the
  // message is the quoted path followed by the system reason.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TFileStream s(c.file, c.mode);
      ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(c.create);
      EXPECT_EQ(e.Message(), c.message);
    } catch (const EFOpenError& e) {
      EXPECT_FALSE(c.create);
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // The failed read-write open did not create the missing file.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(FileStreamTest, CreatedWithTheRightsAsked) {
  const std::string file = Path("secret");
  { TFileStream s(file, fmCreate, 0600); }
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits and keeps only the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileStreamTest, DestructorClosesTheFile) {
  // Lists /proc/self/fd; the iterator holds its own descriptor during both counts, so the two
  // counts stay comparable.
  auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = openFiles();
  // Each stream is destroyed at the end of its loop step, so a descriptor that was not closed
  // would raise the count by 50.
  for (int i = 0; i < 50; ++i) TFileStream s(Path("f"), fmCreate);
  EXPECT_EQ(openFiles(), before);
}

TEST_F(FileStreamTest, MemoryStreamLoadsAndSavesFiles) {
  TMemoryStream m;
  WriteText(m, std::string("bin\0ary", 7));
  m.SaveToFile(Path("m.bin"));
  TMemoryStream loaded;
  WriteText(loaded, "previous content, longer");
  loaded.SetPosition(3);
  // Loading replaces the content but keeps position 3.
  loaded.LoadFromFile(Path("m.bin"));
  EXPECT_EQ(std::string(loaded.Memory(), static_cast<std::size_t>(loaded.Size())),
            std::string("bin\0ary", 7));
  EXPECT_EQ(loaded.Position(), 3);
  EXPECT_THROW(loaded.LoadFromFile(Path("absent")), EFOpenError);
  // The failed load raises before any change, so the 7 bytes loaded before remain.
  EXPECT_EQ(loaded.Size(), 7);  // unchanged by the failed load

  TStringStream into("x");
  into.Seek(0, soEnd);
  // m's position is 7 after writing, yet all 7 bytes are appended after "x", giving size 8.
  m.SaveToStream(into);  // the whole content, whatever m's position
  EXPECT_EQ(into.Size(), 8);
}

}  // namespace
}  // namespace nephora
