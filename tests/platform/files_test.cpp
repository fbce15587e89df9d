/*
 * Tests the file-name helpers, the current-folder query and the file routines. These cover
 * existence, size, renaming, folder creation, atomic writes, part files that replace a target only
 * when kept, temporary files, reading as bytes or as text, and user folders taken from environment
 * variables. FilesTest gives each test its own fresh folder under the system temporary folder and
 * removes it afterwards, and EntryCount on that folder catches leftover temporary or part files.
 * Errors are checked by exception class and, where the message matters, by its full text including
 * the system's error description.
 */
#include "platform/system/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/objects/Exceptions.h"
#include "support/TempFolder.h"

namespace nephora {
namespace {

// ExtractFileExt takes the last dot after the last delimiter of either kind. A dot in a folder
// name therefore gives no extension, and a name starting with a dot is all extension.
// ExtractFileDir drops the trailing delimiter except at the root, which stays "/".
TEST(FileNameSplitting, AcceptsBothDelimiters) {
  struct Case {
    const char* name;
    const char* path;
    const char *fileName, *filePath, *fileDir, *ext, *bare;
  } const cases[] = {
      {"slashes", "/home/u/a.txt", "a.txt", "/home/u/", "/home/u", ".txt", "a"},
      {"backslashes", "C:\\dir\\b.tar.gz", "b.tar.gz", "C:\\dir\\", "C:\\dir", ".gz", "b.tar"},
      {"mixed", "dir\\sub/c.jpg", "c.jpg", "dir\\sub/", "dir\\sub", ".jpg", "c"},
      {"no folder", "name.ext", "name.ext", "", "", ".ext", "name"},
      {"dot in folder only", "/a.d/file", "file", "/a.d/", "/a.d", "", "file"},
      {"dot in backslash folder", "a.d\\file", "file", "a.d\\", "a.d", "", "file"},
      {"hidden file", "/h/.bashrc", ".bashrc", "/h/", "/h", ".bashrc", ""},
      {"trailing dot", "x.", "x.", "", "", ".", "x"},
      {"root file", "/f.txt", "f.txt", "/", "/", ".txt", "f"},
      {"folder only", "/a/b/", "", "/a/b/", "/a/b", "", ""},
      {"empty", "", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtractFileName(c.path), c.fileName);
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
    EXPECT_EQ(ExtractFileDir(c.path), c.fileDir);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    EXPECT_EQ(ExtractFileNameWithoutExt(c.path), c.bare);
  }
  // ChangeFileExt replaces only the last extension, and an empty one removes it: a.tar.gz becomes
  // a.tar.
  EXPECT_EQ(ChangeFileExt("/a.d/file", ".LOG"), "/a.d/file.LOG");
  EXPECT_EQ(ChangeFileExt("C:\\x\\TWexDropBox.exe", ".LOG"), "C:\\x\\TWexDropBox.LOG");
  EXPECT_EQ(ChangeFileExt("a.tar.gz", ""), "a.tar");
}

TEST(PathDelimiters, IncludeAndExclude) {
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("c:\\a\\"), "c:\\a\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");  // never turns a name into a root path
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a\\"), "a");
  // A lone root delimiter is kept, so the root does not turn into an empty path.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a"), "/a");
}

TEST(CurrentDir, NamesTheProcesssFolderAndNothingOnceItIsGone) {
  std::string expected;
  {
    test::TempFolder dir("nephora-cwd");
    // The path is compared in canonical form, so a temporary path that passes through a symbolic
    // link still matches what GetCurrentDir reports.
    expected = std::filesystem::canonical(dir.Path()).string();
    test::ScopedCurrentDir here(dir.Path());
    EXPECT_EQ(GetCurrentDir(), expected);
    // Removing the folder the process stands in makes GetCurrentDir answer an empty string rather
    // than a stale path.
    std::filesystem::remove(dir.Path());
    EXPECT_EQ(GetCurrentDir(), "");
  }
  // Leaving the scope moves the process back to a folder that still exists.
  EXPECT_NE(GetCurrentDir(), expected);
  EXPECT_FALSE(GetCurrentDir().empty());
  test::ScopedCurrentDir root("/");
  EXPECT_EQ(GetCurrentDir(), "/");
}

using test::ScopedEnv;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so after the call the string holds the real
    // folder name.
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/nephora-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    FDir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  std::string Path(const std::string& name) const { return FDir + "/" + name; }
  // Only the permission bits are kept; the file-type bits are masked away. If stat fails, the
  // zeroed struct gives 0.
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
  // Names in the folder, to catch leftover temporary files.
  std::size_t EntryCount() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(FDir)) ++n;
    return n;
  }
  std::string FDir;
};

TEST_F(FilesTest, ExistenceSizeDeleteRename) {
  const std::string f = Path("a.bin");
  EXPECT_FALSE(FileExists(f));
  EXPECT_EQ(FileSize(f), -1);
  WriteFileAtomic(f, "");
  EXPECT_TRUE(FileExists(f));
  EXPECT_EQ(FileSize(f), 0);
  WriteFileAtomic(f, std::string(70000, 'x'));
  EXPECT_EQ(FileSize(f), 70000);
  EXPECT_FALSE(FileExists(FDir));  // a folder is not a file
  EXPECT_TRUE(DirectoryExists(FDir));
  EXPECT_FALSE(DirectoryExists(f));
  EXPECT_EQ(FileSize(FDir), -1);

  const std::string g = Path("b.bin");
  WriteFileAtomic(g, "keep");
  EXPECT_FALSE(RenameFile(f, g));  // never replaces
  EXPECT_EQ(ReadFileBytes(g), "keep");
  EXPECT_TRUE(DeleteFile(g));
  // Deleting a file that is already gone answers false.
  EXPECT_FALSE(DeleteFile(g));
  EXPECT_TRUE(RenameFile(f, g));
  EXPECT_FALSE(FileExists(f));
  EXPECT_EQ(FileSize(g), 70000);
}

TEST_F(FilesTest, ForceDirectoriesCreatesEveryLevelWithTheMode) {
  const std::string deep = Path("x/y/z/");
  EXPECT_TRUE(ForceDirectories(deep, 0700));
  EXPECT_TRUE(DirectoryExists(Path("x/y/z")));
  EXPECT_EQ(Mode(Path("x")), 0700u);
  EXPECT_EQ(Mode(Path("x/y/z")), 0700u);
  EXPECT_TRUE(ForceDirectories(deep));  // already there
  WriteFileAtomic(Path("file"), "x");
  // A path that runs through a regular file cannot be created, and an empty path is refused.
  EXPECT_FALSE(ForceDirectories(Path("file/sub")));
  EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(FilesTest, WriteFileAtomicReplacesAndSetsTheMode) {
  const std::string f = Path("tokens.ini");
  WriteFileAtomic(f, "old", 0600);
  EXPECT_EQ(Mode(f), 0600u);
  WriteFileAtomic(f, "new\r\ncontent", 0640);
  EXPECT_EQ(ReadFileBytes(f), "new\r\ncontent");
  EXPECT_EQ(Mode(f), 0640u);
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FilesTest, WriteFileAtomicKeepsTheOldFileWhenWritingFails) {
  const std::string f = Path("tokens.ini");
  WriteFileAtomic(f, "old content", 0600);
  // A file size limit makes the write of the new content fail part-way.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ is ignored so that passing the limit makes the write fail with an error instead of
  // ending the process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // A 16-byte cap is far below the 4096 bytes the next write needs.
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool raised = false;
  try {
    WriteFileAtomic(f, std::string(4096, 'n'), 0600);
  } catch (const EInOutError& e) {
    raised = true;
    // The error message names the file that could not be written.
    EXPECT_NE(e.Message().find("tokens.ini"), std::string::npos) << e.Message();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  // The limit and the handler are restored before the checks, so reading the file back and the
  // later tests run without the cap.
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadFileBytes(f), "old content");
  EXPECT_EQ(EntryCount(), 1u);  // no temporary file left behind
}

TEST_F(FilesTest, WriteFileAtomicErrors) {
  const std::string missing = Path("no/such/dir/f");
  try {
    WriteFileAtomic(missing, "x");
    ADD_FAILURE() << "no exception";
  } catch (const EFCreateError& e) {
    // The message is the fixed text with the quoted path, followed by the system's error
    // description.
    EXPECT_EQ(e.Message(), "Cannot create file \"" + missing + "\". No such file or directory");
  }
  // The target is a folder: the rename fails, the folder and its parent stay as they were.
  ASSERT_TRUE(ForceDirectories(Path("target")));
  EXPECT_THROW(WriteFileAtomic(Path("target"), "x"), EInOutError);
  EXPECT_TRUE(DirectoryExists(Path("target")));
  // The only entry is the target folder itself; no temporary file stays beside it.
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FilesTest, PartFileReplacesTheTargetOnlyWhenKept) {
  const std::string f = Path("download.bin");
  WriteFileAtomic(f, "old", 0600);
  // Pieces smaller than the write buffer, together larger than it, arrive in order.
  std::string expected;
  {
    TPartFile part(f);
    // Pieces of 1025 bytes are written until at least 700 KiB (716800 bytes) are reached, which
    // takes 700 pieces, or 717500 bytes. The part grows as a second file beside the target, and
    // Keep puts it in the target's place.
    for (int i = 0; expected.size() < 700 * 1024; ++i) {
      const std::string piece(1025, static_cast<char>('a' + i % 26));
      part.Write(piece.data(), piece.size());
      expected += piece;
    }
    EXPECT_EQ(ReadFileBytes(f), "old") << "the target is untouched while the part grows";
    // The two entries are the untouched target and the growing part file.
    EXPECT_EQ(EntryCount(), 2u);
    part.Keep();
  }
  EXPECT_EQ(ReadFileBytes(f), expected);
  {
    TPartFile abandoned(f);
    abandoned.Write("new", 3);
  }
  EXPECT_EQ(ReadFileBytes(f), expected);
  EXPECT_EQ(EntryCount(), 1u) << "an abandoned part file is removed";
}

// Files that hold data on its way are readable by their owner only: temporary files all their
// life, part files until they take the target's place with its permissions (or those of a
// new file, or the mode asked for).
TEST_F(FilesTest, TemporaryAndPartFilesArePrivate) {
  {
    const test::ScopedEnv tmpdir("TMPDIR", FDir.c_str());
    // TTempFile creates an empty, owner-only file in TMPDIR whose name starts with the given
    // prefix, and deletes it when destroyed.
    const TTempFile temp("nephora-x-");
    EXPECT_EQ(ExtractFilePath(temp.Name()), FDir + "/");
    EXPECT_TRUE(ExtractFileName(temp.Name()).starts_with("nephora-x-"));
    EXPECT_EQ(Mode(temp.Name()), 0600u);
    EXPECT_EQ(FileSize(temp.Name()), 0);
    const TTempFile other("nephora-x-");
    EXPECT_NE(other.Name(), temp.Name());
  }
  EXPECT_EQ(EntryCount(), 0u) << "removed with the object";

  // With umask 022, a newly created target gets 0644 (0666 minus the group and other write bits).
  // The old mask is restored after the cases.
  const mode_t mask = ::umask(022);
  struct Case {
    const char* name;
    std::optional<mode_t> existing;  // the target's mode before
    std::optional<mode_t> asked;     // the mode given to the part file
    mode_t kept;
  } const cases[] = {
      {"new target", std::nullopt, std::nullopt, 0644},
      {"existing private target", 0600, std::nullopt, 0600},
      {"existing shared target", 0664, std::nullopt, 0664},
      {"mode asked", 0600, 0640, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = Path("target");
    ::unlink(target.c_str());
    // The unlink just before this removes the previous case's target, so only cases with an
    // existing mode start with one.
    if (c.existing) WriteFileAtomic(target, "old", *c.existing);
    std::optional<TPartFile> part;
    if (c.asked)
      part.emplace(target, *c.asked);
    else
      part.emplace(target);
    part->Write("new", 3);
    EXPECT_EQ(Mode(part->Name()), 0600u) << "while it is written";
    part->Keep();
    EXPECT_EQ(Mode(target), c.kept);
    EXPECT_EQ(ReadFileBytes(target), "new");
  }
  ::umask(mask);
  EXPECT_EQ(EntryCount(), 1u);

  // When the TMPDIR folder is missing, creation fails, and the message shows the name template
  // with XXXXXX still in it.
  const test::ScopedEnv missing("TMPDIR", Path("missing").c_str());
  try {
    TTempFile temp("nephora-x-");
    ADD_FAILURE() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + Path("missing") +
                               "/nephora-x-XXXXXX\". No such file or directory");
  }
}

TEST_F(FilesTest, ReadFile) {
  const std::string missing = Path("missing.txt");
  try {
    ReadFileBytes(missing);
    ADD_FAILURE() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
  }
  // A folder cannot be opened and read as a file.
  EXPECT_THROW(ReadFileText(FDir), EFOpenError);
  const std::string f = Path("t.txt");
  // The ten bytes are a UTF-8 byte-order mark, "café", the invalid byte 0xFF, a NUL and "z". As
  // text, the mark is dropped and 0xFF becomes the three-byte replacement character, giving 10 − 3
  // − 1 + 3 = 9 bytes, and the NUL is kept. ReadFileBytes returns all ten unchanged.
  WriteFileAtomic(f, std::string("\xEF\xBB\xBF"
                                 "caf\xC3\xA9\xFF\0z",
                                 10));
  EXPECT_EQ(ReadFileText(f), std::string("caf\xC3\xA9\xEF\xBF\xBD\0z", 9));
  EXPECT_EQ(ReadFileBytes(f).size(), 10u);
}

TEST_F(FilesTest, UserFolders) {
  {
    // ScopedEnv sets a variable, or unsets it when given nullptr, and restores it at the end of
    // its scope. A trailing delimiter is dropped from the variable's value.
    ScopedEnv docs("XDG_DOCUMENTS_DIR", "/srv/docs/");
    EXPECT_EQ(GetDocumentsFolder(), "/srv/docs");
  }
  {
    ScopedEnv docs("XDG_DOCUMENTS_DIR", nullptr);
    ScopedEnv home("HOME", FDir.c_str());
    EXPECT_EQ(GetDocumentsFolder(), FDir);  // no Documents folder: the home folder
    ASSERT_TRUE(ForceDirectories(Path("Documents")));
    // Once HOME/Documents exists, it is chosen over HOME itself.
    EXPECT_EQ(GetDocumentsFolder(), Path("Documents"));

    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(GetConfigFolder(), Path(".config"));
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/cfg");
    // A relative XDG_CONFIG_HOME is ignored just like an unset one; only an absolute path is used.
    EXPECT_EQ(GetConfigFolder(), Path(".config"));
    ScopedEnv absolute("XDG_CONFIG_HOME", "/etc/xdg-test");
    EXPECT_EQ(GetConfigFolder(), "/etc/xdg-test");
  }
  {
    ScopedEnv tmp("TMPDIR", "/var/tmp/");
    EXPECT_EQ(GetTempFolder(), "/var/tmp");
    ScopedEnv none("TMPDIR", nullptr);
    // Without TMPDIR, the folder is /tmp.
    EXPECT_EQ(GetTempFolder(), "/tmp");
  }
}

}  // namespace
}  // namespace nephora
