#include "support/PythonScript.h"

#include <cstdio>

namespace nephora::test {
namespace {

// Quotes a word for the shell: the paths come from the tests, but quote them all the same.
std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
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
  command += " 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  status = ::pclose(pipe);
  return output;
}

}  // namespace nephora::test
