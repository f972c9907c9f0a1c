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

// Runs `program args...` with no shell involved; standard input is `input`.
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input = {});

} // namespace test_support
