// What the player's loop calls to turn a data chunk into PCM for ALSA, one period at a
// time. Each encoding family lives in a file of its own and registers itself here, so
// the loop never names an encoding.
#pragma once

#include <winmm/format/wave_format.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace winmm {

// The most channels a sound may have to be played.
inline constexpr std::size_t max_channels = 8;

// The PCM layouts ALSA is handed, little-endian.
enum class sample_encoding { U8, S16, S24Packed, S32, Float32, Float64 };

// The bytes one sample of the encoding takes.
constexpr std::size_t sample_bytes(sample_encoding e) noexcept {
  switch (e) {
  case sample_encoding::U8:
    return 1;
  case sample_encoding::S16:
    return 2;
  case sample_encoding::S24Packed:
    return 3;
  case sample_encoding::S32:
  case sample_encoding::Float32:
    return 4;
  case sample_encoding::Float64:
    return 8;
  }
  return 1;
}

struct sound_format {
  sample_encoding encoding = sample_encoding::U8;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::size_t frame_bytes = 0;
  friend bool operator==(const sound_format&, const sound_format&) = default;
};

// Why an image cannot be played, in words for the user.
struct unplayable {
  std::string reason;
};

// The most of the data one decode call reads, so that a call through junk (MPEG above
// all, or blocks that cannot be decoded) ends soon and the caller may stop in between.
inline constexpr std::size_t max_input_per_decode = 256 * 1024;

struct decode_result {
  // Whole output frames written at the start of the buffer. None without the end means
  // that input was used and nothing came out of it yet: call again.
  std::size_t frames = 0;
  // No frames follow these: the data is used up, or damage ended the sound.
  bool end = false;
  // With the end: what of the data was damaged, skipped or repaired on the way, in words
  // for the user; empty when nothing was. With no frames at all, why nothing decodes.
  std::string damage;
};

class WAVE_EXPORT sound_decoder {
public:
  virtual ~sound_decoder() = default;
  // Decodes the next frames of `data` (the whole data chunk, passed anew on every call so
  // that no decoder holds on to an image that may be released) into `out`, which holds at
  // least one output frame, reading about max_input_per_decode of it at most. Never reads
  // outside `data`; throws only std::bad_alloc.
  decode_result decode(std::span<const std::byte> data, std::span<std::byte> out);
  // Back to the start of the data, as freshly made; a length set stays.
  void reset() noexcept;
  // Ends the sound after this many frames of frame_bytes each: what the data holds beyond
  // is the encoder's padding.
  void end_after(std::uint64_t frames, std::size_t frame_bytes) noexcept;
  // Told before the damage when the sound ends: what was odd about the file itself.
  void warn(std::string warning);

protected:
  // decode() and reset() without the length.
  virtual decode_result decode_next(std::span<const std::byte> data, std::span<std::byte> out) = 0;
  virtual void restart() noexcept = 0;
  // What decode_next would report of the damage met so far, for a sound that its length
  // ends before the data does.
  virtual std::string damage_so_far() const { return {}; }

private:
  std::optional<std::uint64_t> m_length;
  std::size_t m_frame_bytes = 0;
  std::uint64_t m_frames = 0; // handed out since the start
  std::string m_warning;
};

struct decoder_family {
  // Whether this family is the one for the format's (effective) tag.
  bool (*takes)(const wave_format_chunk& format) noexcept;
  // On the caller's thread: the PCM this family makes of the format, or why it cannot.
  // Cheap, touches no library and keeps no pointer into the format's extra bytes.
  std::variant<sound_format, unplayable> (*check)(const wave_format_chunk& format);
  // On the player's thread, for a format check() accepted: the decoder, or null with the
  // reason in `error`. Copies what it needs out of the format.
  std::unique_ptr<sound_decoder> (*make)(const wave_format_chunk& format, std::string& error);
  // On the player's thread, outside its lock, before make(): opens the library the family
  // decodes through, so that no caller waits for that; false with the reason. Null when
  // the family needs none.
  bool (*open_library)(std::string& error) = nullptr;
  // Whether the format's block alignment is the byte size of the data's smallest whole
  // part, so that less data than that holds no sound. Not for MPEG, where writers put a
  // count of samples there.
  bool block_align_is_bytes = true;
};

// A static one of these in a family's file adds the family to the player.
class decoder_registration {
public:
  explicit decoder_registration(const decoder_family& family) noexcept;
  decoder_registration(const decoder_registration&) = delete;
  decoder_registration& operator=(const decoder_registration&) = delete;

private:
  friend const decoder_family* find_decoder_family(const wave_format_chunk& format) noexcept;
  decoder_family m_family;
  const decoder_registration* m_next;
};

// The family that takes this format, or null when none does.
WAVE_EXPORT const decoder_family* find_decoder_family(const wave_format_chunk& format) noexcept;

} // namespace winmm
