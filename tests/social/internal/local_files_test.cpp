// The local names the social services give files a service names: one name per file of a
// download into a folder, and a service-sent name that never leaves the folder.

#include <gtest/gtest.h>

#include <string>

#include "social/internal/LocalFiles.h"

namespace nephora::internal {
namespace {

TEST(ServiceFileName, KeepsOnlyAPlainNameOfTheLastComponent) {
  const struct {
    const char* sent;
    std::string local;
  } cases[] = {
      {"IMG_1.jpg", "IMG_1.jpg"},
      {"../../x.jpg", "x.jpg"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\me\\a.png", "a.png"},
      {"..", "__"},
      {".", "_"},
      {"a/..", "__"},
      {"..hidden..jpg", "..hidden..jpg"},
      {"", ""},
      {"folder/", ""},
      {"tab\there\nnul", "tab_here_nul"},
      {"caf\xC3\xA9.jpg", "caf\xC3\xA9.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    EXPECT_EQ(ServiceFileName(c.sent), c.local);
  }
  EXPECT_EQ(ServiceFileName(std::string("a\0b.jpg", 7)), "a_b.jpg");
}

TEST(FolderDownloadNames, EveryFileGetsANameNoOtherTook) {
  const struct {
    const char* name;
    int index;
    const char* given;
  } files[] = {
      {"a.jpg", 0, "a.jpg"},
      {"A.JPG", 1, "A(1).JPG"},
      {"a.jpg", 2, "a(2).jpg"},
      {"a(2).jpg", 3, "a(2)(3).jpg"},  // its own name was made for another file
      {"A.jpg", 2, "A(3).jpg"},        // "(2)" is taken: the count goes on
      {"a.jpg.bak.jpg", 5, "a.jpg.bak.jpg"},
      {"a.jpg.bak.jpg", 6, "a.jpg.bak(6).jpg"},
      {"noext", 7, "noext"},
      {"NOEXT", 8, "NOEXT(8)"},
      {"", 9, ""},
  };
  TFolderDownloadNames names;
  for (const auto& f : files) {
    SCOPED_TRACE(f.given);
    EXPECT_EQ(names.Take(f.name, f.index), f.given);
  }
}

}  // namespace
}  // namespace nephora::internal
