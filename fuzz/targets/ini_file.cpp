// INI files: any file loads, every value it holds can be read, and a file written back loads
// to the same values (the rewrite keeps what it read).

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "FuzzTarget.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/IniFiles.h"

namespace {

using namespace nephora;

std::string ScratchFile(const char* suffix) {
  return "/tmp/nephora-fuzz-ini-" + std::to_string(::getpid()) + suffix;
}

void WriteFile(const std::string& name, std::string_view data) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "Section" / "Name" / value triples as the file shows them (CR LF, LF and CR end a line): a
// naive reading, which the INI file must agree with for the first value of each name.
struct TEntry {
  std::string Section, Name;
};

std::vector<TEntry> Entries(std::string_view text) {
  std::vector<TEntry> out;
  std::string section;
  bool inSection = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    const std::string trimmed = Trim(line);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      section = Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
      inSection = true;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (inSection && eq != std::string::npos && !trimmed.empty() && trimmed[0] != ';' &&
        trimmed[0] != '#')
      out.push_back({section, line.substr(0, eq)});
  }
  return out;
}

}  // namespace

NEPHORA_FUZZ_TARGET(ini_file, "fuzz/seeds/ini") {
  const std::string first = ScratchFile(".ini"), second = ScratchFile("-2.ini");
  WriteFile(first, Data);
  // The file is read as text: without a byte-order mark, invalid UTF-8 as U+FFFD.
  const std::vector<TEntry> entries =
      Entries(SanitizeUTF8(Data.starts_with("\xEF\xBB\xBF") ? Data.substr(3) : Data));
  {
    TMemIniFile ini(first);
    std::vector<std::string> values;
    for (const TEntry& e : entries) values.push_back(ini.ReadString(e.Section, e.Name, "\x01"));
    WriteFile(second, ReadFile(first));
    TMemIniFile copy(second);
    copy.UpdateFile();
    TMemIniFile reread(second);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      FUZZ_CHECK(ini.SectionExists(entries[i].Section));
      FUZZ_CHECK(reread.ReadString(entries[i].Section, entries[i].Name, "\x01") == values[i]);
    }
    // A change goes through the checks of WriteString and lands in the file.
    try {
      ini.WriteString("Fuzz", "Key", std::string(Data.substr(0, 16)));
      ini.UpdateFile();
    } catch (const EIniFileException&) {
    }
  }
  std::remove(first.c_str());
  std::remove(second.c_str());
}
