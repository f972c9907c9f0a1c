/*
 * Fills one process-wide table of libasound entry points and hands it to callers through get().
 * The first call gives library_functions the soname, a function that binds the pointers and a step
 * that silences libasound; later calls reuse the same object.
 */
#include "winmm/player/alsa_library.h"

#include "winmm/player/dynamic_library.h"

namespace winmm {
namespace {

// libasound's default handler prints to stderr; this one drops the message. The variadic signature
// has to match the library's handler type.
void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// A pointer added to alsa_library needs its line here too, since nothing else in the file fills
// it.
void bind_alsa(dynamic_library& lib, alsa_library& f) {
  WINMM_BIND(lib, f, snd_lib_error_set_handler);
  WINMM_BIND(lib, f, snd_strerror);
  WINMM_BIND(lib, f, snd_pcm_format_name);
  WINMM_BIND(lib, f, snd_pcm_open);
  WINMM_BIND(lib, f, snd_pcm_close);
  WINMM_BIND(lib, f, snd_pcm_hw_params_malloc);
  WINMM_BIND(lib, f, snd_pcm_hw_params_free);
  WINMM_BIND(lib, f, snd_pcm_hw_params_any);
  WINMM_BIND(lib, f, snd_pcm_hw_params_set_access);
  WINMM_BIND(lib, f, snd_pcm_hw_params_set_format);
  WINMM_BIND(lib, f, snd_pcm_hw_params_set_channels);
  WINMM_BIND(lib, f, snd_pcm_hw_params_set_rate);
  WINMM_BIND(lib, f, snd_pcm_hw_params_set_buffer_time_near);
  WINMM_BIND(lib, f, snd_pcm_hw_params_set_period_time_near);
  WINMM_BIND(lib, f, snd_pcm_hw_params);
  WINMM_BIND(lib, f, snd_pcm_hw_params_get_period_size);
  WINMM_BIND(lib, f, snd_pcm_get_chmap);
  WINMM_BIND(lib, f, snd_pcm_set_chmap);
  WINMM_BIND(lib, f, snd_pcm_writei);
  WINMM_BIND(lib, f, snd_pcm_wait);
  WINMM_BIND(lib, f, snd_pcm_prepare);
  WINMM_BIND(lib, f, snd_pcm_resume);
  WINMM_BIND(lib, f, snd_pcm_drain);
  WINMM_BIND(lib, f, snd_pcm_drop);
  WINMM_BIND(lib, f, snd_pcm_rewindable);
  WINMM_BIND(lib, f, snd_pcm_rewind);
  WINMM_BIND(lib, f, snd_pcm_state);
  WINMM_BIND(lib, f, snd_pcm_avail);
  WINMM_BIND(lib, f, snd_pcm_delay);
  WINMM_BIND(lib, f, snd_pcm_start);
  WINMM_BIND(lib, f, snd_pcm_hw_params_get_buffer_size);
  WINMM_BIND(lib, f, snd_config_update_ref);
  WINMM_BIND(lib, f, snd_config_unref);
  WINMM_BIND(lib, f, snd_config_search_definition);
  WINMM_BIND(lib, f, snd_config_delete);
  WINMM_BIND(lib, f, snd_device_name_hint);
  WINMM_BIND(lib, f, snd_device_name_get_hint);
  WINMM_BIND(lib, f, snd_device_name_free_hint);
}

} // namespace

const alsa_library* alsa_library::get(std::string& error) {
  // Never destroyed: the player's thread may still call through it while the process exits.
  static const auto* alsa = new library_functions<alsa_library>("libasound.so.2", bind_alsa, [](alsa_library& f) {
    // Calls through the table, so the pointers must be bound first. The handler is global to
    // libasound, so other users of the library in this process are quieted as well.
    f.snd_lib_error_set_handler(ignore_alsa_message);
  });
  // The static above is initialised once even if threads race here.
  return alsa->get(error);
}

} // namespace winmm
