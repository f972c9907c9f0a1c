// Loads the file named on the command line and prints its channel count.
#include <Wave.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2)
    return 64;
  TWave wave(nullptr);
  wave.LoadFromFile(argv[1]);
  std::printf("Channels = %d\n", wave.Channels());
  return wave.HasWaveData() ? 0 : 1;
}
