// Runs a program of ours as a child process, the way a user would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace relief::test {

struct ChildResult {
  int exit_code;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Standard input is /dev/null; standard output and error are captured.
ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& working_dir);

}  // namespace relief::test
