// Links the main library alone (nephora::core, nephora-core.pc), as a program that only talks
// to a storage would: making a component loads nothing of the drawing stack; decoding a
// picture loads the drawing library from the installed tree, and with it the classes it
// registers.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/drawing/Images.h"
#include "platform/objects/TypInfo.h"
#include "storage/dropbox/CloudDropBox.h"

namespace {

// The first mapped library whose path holds one of the names; empty when none.
std::string Loaded(std::initializer_list<std::string_view> Names) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    for (std::string_view name : Names)
      if (line.find(name) != std::string::npos) return line.substr(line.find('/'));
  return {};
}

// A PNG of 2 x 1 pixels (red, blue).
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x01, 0x07, 0x00, 0x01, 0xff, 0xe2, 0x23,
    0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

int main() {
  auto box = nephora::MakeComponent<nephora::dropbox::TWexDropBox>();
  if (box->ClassName() != "TWexDropBox") return 1;
  const std::string heavy = Loaded({"libnephora_drawing", "libcairo", "libpango", "libglib-",
                                    "libfontconfig", "libexiv2", "libtiff", "libgif",
                                    "libicuuc"});
  if (!heavy.empty()) {
    std::cout << "drawing stack loaded by a storage component: " << heavy << '\n';
    return 1;
  }
  nephora::TPngImage png;
  png.SetBytes(std::string_view(reinterpret_cast<const char*>(kPng), sizeof kPng));
  if (png.Width() != 2 || png.Height() != 1) {
    std::cout << "picture decoded as " << png.Width() << 'x' << png.Height() << '\n';
    return 1;
  }
  const std::string drawing = Loaded({"libnephora_drawing"});
  if (drawing.empty() || nephora::GetClass("TWexCloudImage") == nullptr) {
    std::cout << "the drawing library was not loaded on demand\n";
    return 1;
  }
  std::cout << "light " << drawing << '\n';
  return 0;
}
