// Uses the installed library as an application would: makes a component and prints its
// class name and version.
#include <iostream>
#include <string>

#include "storage/dropbox/CloudDropBox.h"

int main() {
  auto box = nephora::MakeComponent<nephora::dropbox::TWexDropBox>();
  const std::string name = box->ClassName();
  const std::string version = box->Version();
  std::cout << name << ' ' << version << '\n';
  return name == "TWexDropBox" && !version.empty() ? 0 : 1;
}
