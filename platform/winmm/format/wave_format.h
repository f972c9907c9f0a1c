// The RIFF WAVE layout shared by the component's parser, the player and wavetool: chunk
// ids, format tags, encoding names, and a bounded scan of an image's chunks.
#pragma once

#include <WaveExport.h>
#include <winmm/MMSystem.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace winmm {

inline constexpr FOURCC fourcc_wave = mmioFOURCC('W', 'A', 'V', 'E');
inline constexpr FOURCC fourcc_fmt = mmioFOURCC('f', 'm', 't', ' ');
inline constexpr FOURCC fourcc_data = mmioFOURCC('d', 'a', 't', 'a');
inline constexpr FOURCC fourcc_fact = mmioFOURCC('f', 'a', 'c', 't');

namespace wave_tag {
inline constexpr std::uint16_t pcm = 0x0001;
inline constexpr std::uint16_t ms_adpcm = 0x0002;
inline constexpr std::uint16_t ieee_float = 0x0003;
inline constexpr std::uint16_t alaw = 0x0006;
inline constexpr std::uint16_t mulaw = 0x0007;
inline constexpr std::uint16_t ima_adpcm = 0x0011;
inline constexpr std::uint16_t gsm610 = 0x0031;
inline constexpr std::uint16_t mpeg = 0x0050;
inline constexpr std::uint16_t mpeg_layer3 = 0x0055;
inline constexpr std::uint16_t extensible = 0xFFFE;
} // namespace wave_tag

// The fixed fields every format chunk has: tag, channels, rate, byte rate, block align, bits.
inline constexpr std::size_t format_chunk_min_size = 16;
// What an extensible format's cbSize announces: valid bits, channel mask, sub-format GUID.
inline constexpr std::size_t extensible_extra_size = 22;
// A sub-format GUID holds the format tag in its first 32 bits, then this fixed tail
// (0000-0010-8000-00AA00389B71, as stored little-endian).
inline constexpr std::array<std::uint8_t, 12> subformat_guid_tail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                                     0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// "PCM", "IMA ADPCM", ... for the tags above; "unknown (tag 0x1234)" otherwise.
std::string encoding_name(std::uint16_t tag);

struct wave_format_chunk {
  // The encoding: for an extensible format, the tag its sub-format names. An extensible
  // format whose sub-format is not of the standard GUID family keeps wave_tag::extensible.
  std::uint16_t tag = 0;
  bool extensible = false;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint32_t avg_bytes_per_sec = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits = 0;
  // From the extensible part; 0 when the format is not extensible.
  std::uint16_t valid_bits = 0;
  std::uint32_t channel_mask = 0;
  // The codec's own bytes after cbSize (after the extensible part, when there is one),
  // cut to the chunk; a view into the image.
  std::span<const std::byte> extra;
};

struct wave_layout {
  wave_format_chunk format;
  // The data chunk's body as far as the image holds it.
  std::span<const std::byte> data;
  // What the data chunk's header claims (for RF64, its ds64 chunk); more than data.size()
  // when the file is cut.
  std::uint64_t declared_data_size = 0;
  // The `fact` chunk's sample count per channel (for RF64, from ds64), when there is one.
  std::optional<std::uint64_t> fact_samples;
  // "RIFF", or "RF64" and "BW64" with their sizes in a ds64 chunk.
  FOURCC container = 0;
  // The data chunk declared 0 bytes while bytes follow that are no chunk: a writer that
  // never came back to fill in the size. They are the data, to the end of the RIFF chunk.
  bool data_size_zero = false;
  // The RIFF size, when it is smaller than the chunks need: they were read to the end of
  // the image instead.
  std::optional<std::uint64_t> short_riff_size;
};

// Why an image has no usable layout, in words for the user.
struct scan_failure {
  std::string reason;
};

// Walks the chunks of a WAV image in place, never outside it: RIFF, RF64 or BW64. Chunks
// past the end are believed only as far as the image goes. Throws only std::bad_alloc.
WAVE_EXPORT std::variant<wave_layout, scan_failure> scan_wave_image(std::span<const std::byte> image);
// What of the layout's reading deserves a warning (a RIFF size too small, a data size of
// 0 over data), in words for the user; empty when nothing does.
std::string layout_warning(const wave_layout& layout);
// The same walk into a default-made layout that the caller keeps, for a record that holds
// one: filled in place, never copied. Returns the reason when there is no layout, else null.
const char* scan_wave_image_into(std::span<const std::byte> image, wave_layout& layout);

// The most samples per channel one block of IMA or Microsoft ADPCM holds: the block's
// headers, then whole 4-byte words per channel for IMA, whole bytes for Microsoft.
// Nothing for other encodings or for a block too small for its headers.
std::optional<std::uint32_t> adpcm_block_capacity(const wave_format_chunk& format);
// The same for the first `bytes` of a block; reads no extra bytes of the format.
std::optional<std::uint32_t> adpcm_samples_in(const wave_format_chunk& format, std::size_t bytes);

// Samples per channel that a last block cut to `bytes` (less than a block) holds, as sox
// and ffmpeg decode it: for IMA and Microsoft ADPCM what its whole headers and words
// hold, up to the samples of a block; 0 for other encodings.
std::uint32_t partial_block_samples(const wave_format_chunk& format, std::size_t bytes);

// Samples per channel in one block of a block-based encoding (IMA and Microsoft ADPCM from
// the format chunk, else as many as the block holds; GSM 6.10 fixed); nothing for other
// encodings or when the format does not say.
std::optional<std::uint32_t> samples_per_block(const wave_format_chunk& format);

// Samples per channel that the data holds: whole frames of PCM, float and G.711, the
// blocks of the block-based encodings, a cut last one included; nothing for MPEG or where
// the format does not say.
std::optional<std::uint64_t> held_frames(const wave_layout& layout);

// Where a compressed sound ends before its data does: the `fact` count, when it is no more
// than the data holds. Not for MPEG, whose data cannot say: there the count leaves out the
// encoder's delay at the start, so a sound cut at it would lose its own end. A fact of 0
// over data that holds sound is a writer's placeholder and is not believed.
std::optional<std::uint64_t> fact_length(const wave_layout& layout);

// The sound's length in samples per channel: fact_length, or else held_frames.
std::optional<std::uint64_t> sound_frames(const wave_layout& layout);

// The playing time where it can be known: sound_frames over the rate; for MPEG, or
// blocks of no known size, the fact count.
std::optional<double> duration_seconds(const wave_layout& layout);

// Why duration_seconds has no answer, in words for the user ("the sample rate is 0").
struct unknown_duration {
  std::string reason;
};
std::variant<double, unknown_duration> duration_or_reason(const wave_layout& layout);
// How the tools show a format: its encoding's name, "(extensible)" after it for an
// extensible format.
std::string encoding_text(const wave_format_chunk& format);
// Seconds to the microsecond at most, without trailing zeros: 0.00125, 0.6, 2.
std::string duration_text(double seconds);

} // namespace winmm
