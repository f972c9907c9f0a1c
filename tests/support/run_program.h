// Runs a program of ours as a separate process and captures what it says.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct program_result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

struct run_options {
  std::string input;       // standard input
  std::string stdout_file; // when set, stdout goes to this file (/dev/full, say) instead of out
  std::string working_dir; // when set, the child starts there
};

// Runs `program args...` with no shell involved; standard input is `input`.
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input = {});
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const run_options& options);

} // namespace test_support
