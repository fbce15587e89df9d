/*
 * Keeps an INI file in memory as raw lines: a preamble before the first header, then named
 * sections whose lines include comments and blanks, so rewriting preserves what it does not touch.
 * Names and keys are compared trimmed through SameText, values are taken verbatim after the first
 * "=", and UpdateFile renders every line with LF and replaces the file atomically with mode 0600.
 * TMemIniFile works on its loaded copy until UpdateFile is called. TIniFile reloads before every
 * call and writes after every change, so it sees edits made by others between calls.
 */
#include "platform/system/IniFiles.h"

#include <algorithm>

#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace {

// A bare name such as "settings.ini" goes into the configuration folder. Any "/" or "\" keeps the
// name as given, relative or not.
std::string ResolveFileName(const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos) return name;
  return IncludeTrailingPathDelimiter(GetConfigFolder()) + name;
}

bool HasLineBreak(const std::string& s) {
  return s.find_first_of("\r\n") != std::string::npos;
}

void CheckWritable(const std::string& section, const std::string& ident, const std::string& value) {
  if (section.empty() || HasLineBreak(section) || section.find(']') != std::string::npos)
    throw EIniFileException("Invalid INI section name \"" + section + "\"");
  // A line whose first non-blank character is "[", ";" or "#" reads back as a section
  // header or a comment, not as this value.
  const std::string lead = TrimLeft(ident);
  // An "=" in the name would move the split point that IsValueLine uses when the line is read
  // back.
  if (ident.empty() || HasLineBreak(ident) || ident.find('=') != std::string::npos ||
      (!lead.empty() && (lead.front() == '[' || lead.front() == ';' || lead.front() == '#')))
    throw EIniFileException("Invalid INI value name \"" + ident + "\"");
  if (HasLineBreak(value))
    throw EIniFileException("Invalid INI value for \"" + ident + "\": line breaks are not allowed");
}

// Section names are read back without the blanks around them, so they compare without them.
bool SameSection(const std::string& a, const std::string& b) {
  return SameText(Trim(a), Trim(b));
}

// Blank lines count as comments, so they never match a key.
bool IsComment(std::string_view line) {
  return line.empty() || line.front() == ';' || line.front() == '#';
}

// True when the line is "Ident=..." (blanks around the name ignored).
bool IsValueLine(const std::string& line, const std::string& ident, std::string* value = nullptr) {
  const std::string trimmed = TrimLeft(line);
  if (IsComment(trimmed)) return false;
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos || !SameText(Trim(std::string_view(line).substr(0, eq)), Trim(ident)))
    return false;
  if (value != nullptr) *value = line.substr(eq + 1);
  return true;
}

}  // namespace

TCustomIniFile::TCustomIniFile(const std::string& FileName)
    : FFileName(ResolveFileName(FileName)) {}

TMemIniFile::TMemIniFile(const std::string& FileName) : TCustomIniFile(FileName) {
  Reload();
}

// Everything is cleared first, so a missing file gives an empty model. Header lines are not
// stored; Render rebuilds them as "[Name]". Since the loop ends at the text's end, a final line
// break adds no empty line.
void TMemIniFile::Reload() {
  FPreamble.clear();
  FSections.clear();
  if (!FileExists(FileName())) return;
  const std::string text = ReadFileText(FileName());
  // CR LF, LF and a lone CR all end a line, so no line read holds a CR: a value read
  // survives a rewrite, which writes LF and refuses line breaks in values.
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Skips two characters after CR LF and one otherwise: in "a\r\nb", end is 1 and the next line
    // starts at 3.
    pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    const std::string trimmed = Trim(line);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      FSections.push_back({Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2)), {}});
      continue;
    }
    (FSections.empty() ? FPreamble : FSections.back().Lines).push_back(std::move(line));
  }
}

// Returns the first of any same-named sections, so reads and writes use only that one.
TMemIniFile::Section* TMemIniFile::FindSection(const std::string& Name) {
  for (Section& s : FSections)
    if (SameSection(s.Name, Name)) return &s;
  return nullptr;
}

std::string TMemIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) {
  if (auto s = FindSection(Section)) {
    std::string value;
    for (const std::string& line : s->Lines)
      if (IsValueLine(line, Ident, &value)) return value;
  }
  return Default;
}

// A new section goes at the end of the file. An existing key's whole line is replaced with the new
// spelling of the name. The pointer is taken after push_back, so reallocation cannot leave it
// dangling.
void TMemIniFile::WriteString(const std::string& Section, const std::string& Ident,
                              const std::string& Value) {
  CheckWritable(Section, Ident, Value);
  TMemIniFile::Section* s = FindSection(Section);
  if (s == nullptr) {
    // A blank line between the previous section and the new one, as people write them.
    std::vector<std::string>& last = FSections.empty() ? FPreamble : FSections.back().Lines;
    if (!last.empty() && !Trim(last.back()).empty()) last.emplace_back();
    FSections.push_back({Section, {}});
    s = &FSections.back();
  }
  for (std::string& line : s->Lines) {
    if (IsValueLine(line, Ident)) {
      line = Ident + "=" + Value;
      return;
    }
  }
  // After the section's last value, before the blank lines that close it.
  auto at = s->Lines.end();
  while (at != s->Lines.begin() && Trim(*(at - 1)).empty()) --at;
  s->Lines.insert(at, Ident + "=" + Value);
}

// Removes every section with that name, not only the first one found.
void TMemIniFile::EraseSection(const std::string& Section) {
  std::erase_if(FSections,
                [&](const TMemIniFile::Section& s) { return SameSection(s.Name, Section); });
}

void TMemIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  // Every same-named section loses all its matching lines, including repeated keys.
  for (TMemIniFile::Section& s : FSections)
    if (SameSection(s.Name, Section))
      std::erase_if(s.Lines, [&](const std::string& line) { return IsValueLine(line, Ident); });
}

bool TMemIniFile::SectionExists(const std::string& Section) {
  return FindSection(Section) != nullptr;
}

bool TMemIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  if (auto s = FindSection(Section))
    return std::any_of(s->Lines.begin(), s->Lines.end(),
                       [&](const std::string& line) { return IsValueLine(line, Ident); });
  return false;
}

std::string TMemIniFile::Render() const {
  std::string out;
  for (const std::string& line : FPreamble) out += line + '\n';
  for (const Section& s : FSections) {
    out += '[' + s.Name + "]\n";
    for (const std::string& line : s.Lines) out += line + '\n';
  }
  return out;
}

// A missing folder is created as 0700, matching the file's own 0600.
void TMemIniFile::UpdateFile() {
  const std::string dir = ExtractFileDir(FileName());
  if (!dir.empty() && !DirectoryExists(dir)) ForceDirectories(dir, 0700);
  WriteFileAtomic(FileName(), Render(), 0600);
}

TIniFile::TIniFile(const std::string& FileName) : TMemIniFile(FileName) {}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
  Reload();
  return TMemIniFile::ReadString(Section, Ident, Default);
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
  // Checked before Reload, so invalid input throws without touching the model or the file.
  CheckWritable(Section, Ident, Value);
  Reload();
  TMemIniFile::WriteString(Section, Ident, Value);
  UpdateFile();
}

void TIniFile::EraseSection(const std::string& Section) {
  Reload();
  // Nothing is written when there is nothing to remove, so a missing file is not created just to
  // stay empty.
  if (!TMemIniFile::SectionExists(Section)) return;
  TMemIniFile::EraseSection(Section);
  UpdateFile();
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  Reload();
  if (!TMemIniFile::ValueExists(Section, Ident)) return;
  TMemIniFile::DeleteKey(Section, Ident);
  UpdateFile();
}

bool TIniFile::SectionExists(const std::string& Section) {
  Reload();
  return TMemIniFile::SectionExists(Section);
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  Reload();
  return TMemIniFile::ValueExists(Section, Ident);
}

}  // namespace nephora
