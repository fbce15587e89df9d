#pragma once
// Runs one of the tests' Python scripts with the system interpreter (/usr/bin/python3, which has
// the Debian packages the scripts import), or another checker program, bounded to 60 seconds.

#include <string>
#include <vector>

namespace nephora::test {

/// Runs `/usr/bin/python3 <script> <argument>` and answers what it printed (standard output and
/// standard error). `status` receives the exit status as pclose gives it (-1 when the process
/// could not be started). The script path is relative to the tests' data folder.
std::string RunPythonScript(const std::string& script, const std::string& argument, int& status);

/// Runs a program with the given words (the program first, each word quoted for the shell),
/// bounded to 60 seconds, and answers what it printed (standard output and standard error).
/// `status` as for RunPythonScript. For the independent checkers other than Python ones
/// (xmllint).
std::string RunBounded(const std::vector<std::string>& words, int& status);

/// What StrictJsonBodies prints for a body that passes.
enum class JsonEcho {
  Compact,  // the body again: compact, members in their order, non-ASCII escaped
  Strings,  // the UTF-8 bytes of every string value, in hex, in document order, blank-separated
};

/// Each body as Python's json module reads it, strictly (tests/data/json/strict_bodies.py): an
/// object at the top, no NaN or Infinity, no control character inside a string, no member
/// twice. One line per body, "invalid" for a body it refuses. A script failure fails the test.
std::vector<std::string> StrictJsonBodies(const std::vector<std::string>& bodies,
                                          JsonEcho echo = JsonEcho::Compact);

}  // namespace nephora::test
