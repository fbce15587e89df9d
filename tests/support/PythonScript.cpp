/*
 * Runs external checker programs through the shell under a 60-second limit and captures their
 * combined output. StrictJsonBodies writes the bodies to a temporary file and has a Python script
 * judge them, reading back one output line per body.
 */
#include "support/PythonScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/TempFolder.h"

namespace nephora::test {
namespace {

// Quotes a word for the shell: the paths come from the tests, but quote them all the same.
std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    // A single quote ends the quoted run, is escaped, and reopens the run, so it's becomes
    // 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace

std::string RunPythonScript(const std::string& script, const std::string& argument, int& status) {
  return RunBounded({"/usr/bin/python3", std::string(NEPHORA_TEST_DATA) + "/" + script, argument},
                    status);
}

std::string RunBounded(const std::vector<std::string>& words, int& status) {
  std::string command = "timeout 60";
  for (const std::string& word : words) command += " " + ShellQuote(word);
  // Merging standard error means a script's traceback lands in the returned text, which callers
  // print when a check fails.
  command += " 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose waits for the process and gives the raw wait status, so 0 means a normal exit with code
  // 0.
  status = ::pclose(pipe);
  return output;
}

std::vector<std::string> StrictJsonBodies(const std::vector<std::string>& bodies, JsonEcho echo) {
  const TempFolder folder("nephora-json-bodies");
  const std::string file = folder.Path("bodies");
  {
    // The stream closes at the end of this block, so every byte is written before the script reads
    // the file.
    std::ofstream out(file, std::ios::binary);
    // Bodies are joined by a separator line between them, with none before the first body or after
    // the last.
    for (std::size_t i = 0; i < bodies.size(); ++i) out << (i > 0 ? "\n\x1e\n" : "") << bodies[i];
  }
  int status = -1;
  const std::string printed =
      RunBounded({"/usr/bin/python3", std::string(NEPHORA_TEST_DATA) + "/json/strict_bodies.py",
                  file, echo == JsonEcho::Strings ? "strings" : "compact"},
                 status);
  EXPECT_EQ(status, 0) << printed;
  std::vector<std::string> lines;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace nephora::test
