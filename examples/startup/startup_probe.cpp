// A program that uses one storage component and makes one request, linked with the main
// library alone (nephora::core): what an application that only talks to a storage pays at
// start-up. scripts/startup-cost.sh runs it beside curl.
//
//   nephora_startup_probe URL           GET of URL through the component; prints the size
//   nephora_startup_probe --check URL   the same, then fails when a library of the drawing
//                                        stack is in the process, and prints the count of
//                                        loaded libraries

#include <cstdio>
#include <exception>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "storage/dropbox/CloudDropBox.h"

namespace {

// The shared objects mapped into this process.
std::set<std::string> LoadedLibraries() {
  std::set<std::string> libs;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) libs.insert(path);
  }
  return libs;
}

// What a program that draws nothing must not load.
constexpr std::string_view kDrawingStack[] = {
    "libnephora_drawing", "libcairo", "libpango", "libglib-", "libgobject-", "libharfbuzz",
    "libfontconfig", "libfreetype", "libexiv2", "libtiff", "libgif", "libpng", "libjpeg",
    "libicuuc", "libicudata", "libX11", "libxcb"};

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s [--check] URL\n", argv[0]);
    return 2;
  }
  try {
    auto box = nephora::MakeComponent<nephora::dropbox::TWexDropBox>();
    const std::string body = box->HttpsGet(argv[argc - 1]);
    if (!check) {
      std::printf("%zu\n", body.size());
      return 0;
    }
    const std::set<std::string> libs = LoadedLibraries();
    int drawing = 0;
    for (const std::string& lib : libs)
      for (std::string_view name : kDrawingStack)
        if (lib.find(name) != std::string::npos) {
          std::printf("drawing stack loaded: %s\n", lib.c_str());
          ++drawing;
          break;
        }
    std::printf("%zu bytes, %zu libraries loaded\n", body.size(), libs.size());
    return drawing == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
