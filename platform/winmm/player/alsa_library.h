// libasound's functions as the player uses them, loaded on first use.
#pragma once

#include <alsa/asoundlib.h>

#include <string>

namespace winmm {

// Each pointer takes its type by decltype from the declaration in asoundlib.h, so calls are
// checked like direct ones, yet the program need not link against libasound. Device listing and
// alsa_output both call through this table.
struct alsa_library {
  decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler;
  decltype(&::snd_strerror) snd_strerror;
  decltype(&::snd_pcm_format_name) snd_pcm_format_name;
  decltype(&::snd_pcm_open) snd_pcm_open;
  decltype(&::snd_pcm_close) snd_pcm_close;
  decltype(&::snd_pcm_hw_params_malloc) snd_pcm_hw_params_malloc;
  decltype(&::snd_pcm_hw_params_free) snd_pcm_hw_params_free;
  decltype(&::snd_pcm_hw_params_any) snd_pcm_hw_params_any;
  decltype(&::snd_pcm_hw_params_set_access) snd_pcm_hw_params_set_access;
  decltype(&::snd_pcm_hw_params_set_format) snd_pcm_hw_params_set_format;
  decltype(&::snd_pcm_hw_params_set_channels) snd_pcm_hw_params_set_channels;
  decltype(&::snd_pcm_hw_params_set_rate) snd_pcm_hw_params_set_rate;
  decltype(&::snd_pcm_hw_params_set_buffer_time_near) snd_pcm_hw_params_set_buffer_time_near;
  decltype(&::snd_pcm_hw_params_set_period_time_near) snd_pcm_hw_params_set_period_time_near;
  decltype(&::snd_pcm_hw_params) snd_pcm_hw_params;
  decltype(&::snd_pcm_hw_params_get_period_size) snd_pcm_hw_params_get_period_size;
  // Returns a malloc'ed map, or null when there is none; the caller frees it with free.
  decltype(&::snd_pcm_get_chmap) snd_pcm_get_chmap;
  decltype(&::snd_pcm_set_chmap) snd_pcm_set_chmap;
  // May take fewer frames than offered. On a non-blocking PCM, -EAGAIN means the buffer is full;
  // -EPIPE reports an underrun and -ESTRPIPE a suspend.
  decltype(&::snd_pcm_writei) snd_pcm_writei;
  decltype(&::snd_pcm_wait) snd_pcm_wait;
  decltype(&::snd_pcm_prepare) snd_pcm_prepare;
  decltype(&::snd_pcm_resume) snd_pcm_resume;
  decltype(&::snd_pcm_drain) snd_pcm_drain;
  decltype(&::snd_pcm_drop) snd_pcm_drop;
  // With snd_pcm_rewind, lets fade_out take back unplayed frames and write them again fading to
  // silence.
  decltype(&::snd_pcm_rewindable) snd_pcm_rewindable;
  decltype(&::snd_pcm_rewind) snd_pcm_rewind;
  decltype(&::snd_pcm_state) snd_pcm_state;
  decltype(&::snd_pcm_avail) snd_pcm_avail;
  decltype(&::snd_pcm_delay) snd_pcm_delay;
  decltype(&::snd_pcm_start) snd_pcm_start;
  decltype(&::snd_pcm_hw_params_get_buffer_size) snd_pcm_hw_params_get_buffer_size;
  // The reference taken here goes back through snd_config_unref, and a definition found by the
  // search is freed with snd_config_delete.
  decltype(&::snd_config_update_ref) snd_config_update_ref;
  decltype(&::snd_config_unref) snd_config_unref;
  decltype(&::snd_config_search_definition) snd_config_search_definition;
  decltype(&::snd_config_delete) snd_config_delete;
  // The array goes back through snd_device_name_free_hint, while strings read from its entries are
  // freed one by one.
  decltype(&::snd_device_name_hint) snd_device_name_hint;
  decltype(&::snd_device_name_get_hint) snd_device_name_get_hint;
  decltype(&::snd_device_name_free_hint) snd_device_name_free_hint;

  // Loads libasound the first time and quiets its diagnostics, which the player reports
  // through its state instead. Null, with the reason in error, when it cannot be had.
  static const alsa_library* get(std::string& error);
};

} // namespace winmm
