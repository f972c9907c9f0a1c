// The floor for wavetool's start-up: a C++ program that reads a file whole and prints
// its size, with nothing but the standard library.
#include <fstream>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: print_file_size FILE\n";
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<char> bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  if (in.bad() || !in.eof()) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }
  std::cout << bytes.size() << "\n";
  return 0;
}
