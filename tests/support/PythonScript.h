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

}  // namespace nephora::test
