// play_form_sound FORM NAME: reads a form file made in the designer and plays its TWave
// NAME once, to the end.
#include <Wave.h>
#include <vcl/FormFiles.h>
#include <winmm/PlaySound.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::puts("Usage: play_form_sound FORM NAME\nPlays the TWave NAME of the form file FORM once, to its end.");
    return 0;
  }
  if (argc != 3) {
    std::fputs("Usage: play_form_sound FORM NAME (see --help)\n", stderr);
    return 64;
  }
  try {
    // The form owns its components; reading it creates them, sounds included.
    const auto form = ReadFormFile(argv[1]);
    auto* wave = dynamic_cast<TWave*>(form->FindComponent(argv[2]));
    if (!wave) {
      std::fprintf(stderr, "play_form_sound: %s has no TWave named %s\n", argv[1], argv[2]);
      return 1;
    }
    std::printf("Playing %s: %d channels, %d Hz, %d bytes\n", argv[2], wave->Channels(), wave->SamplesPerSecond(),
                wave->WaveSize());
    std::fflush(stdout);
    wave->SetLoop(false); // to its end, even when the form stores Loop = True
    wave->Play();         // returns at once: the sound plays on the player's thread
    while (wave->Playing())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto status = last_sound_status();
    if (!status.error.empty()) {
      std::fprintf(stderr, "play_form_sound: %s\n", status.error.c_str());
      return 3;
    }
    std::puts("Done");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "play_form_sound: %s\n", e.what());
    return 2;
  }
}
