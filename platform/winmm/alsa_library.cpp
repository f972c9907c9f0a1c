#include "alsa_library.h"

#include "dynamic_library.h"

namespace winmm {
namespace {

// An empty handler rather than a null one, because null makes ALSA go back to its default handler,
// which prints to standard error.
void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

struct loaded_alsa {
  alsa_library api{};
  std::string error;
  bool ok = false;

  loaded_alsa() {
    dynamic_library lib("libasound.so.2");
#define WINMM_BIND(name) lib.bind(api.name, #name)
    WINMM_BIND(snd_lib_error_set_handler);
    WINMM_BIND(snd_strerror);
    WINMM_BIND(snd_pcm_format_name);
    WINMM_BIND(snd_pcm_open);
    WINMM_BIND(snd_pcm_close);
    WINMM_BIND(snd_pcm_hw_params_malloc);
    WINMM_BIND(snd_pcm_hw_params_free);
    WINMM_BIND(snd_pcm_hw_params_any);
    WINMM_BIND(snd_pcm_hw_params_set_access);
    WINMM_BIND(snd_pcm_hw_params_set_format);
    WINMM_BIND(snd_pcm_hw_params_set_channels);
    WINMM_BIND(snd_pcm_hw_params_set_rate);
    WINMM_BIND(snd_pcm_hw_params_set_buffer_time_near);
    WINMM_BIND(snd_pcm_hw_params_set_period_time_near);
    WINMM_BIND(snd_pcm_hw_params);
    WINMM_BIND(snd_pcm_hw_params_get_period_size);
    WINMM_BIND(snd_pcm_get_chmap);
    WINMM_BIND(snd_pcm_writei);
    WINMM_BIND(snd_pcm_wait);
    WINMM_BIND(snd_pcm_prepare);
    WINMM_BIND(snd_pcm_resume);
    WINMM_BIND(snd_pcm_drain);
    WINMM_BIND(snd_pcm_state);
#undef WINMM_BIND
    ok = lib.loaded();
    if (!ok) {
      error = lib.error();
      return;
    }
    api.snd_lib_error_set_handler(ignore_alsa_message);
  }
};

} // namespace

const alsa_library* alsa_library::get(std::string& error) {
  static const loaded_alsa alsa;
  if (!alsa.ok) {
    error = alsa.error;
    return nullptr;
  }
  return &alsa.api;
}

} // namespace winmm
