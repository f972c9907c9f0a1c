// Chunk walk and format chunk fields of a WAV image, read in place through byte_reader.
#include "winmm/format/wave_format.h"

#include <vcl/ByteReader.h>

#include <algorithm>
#include <cstdio>

namespace winmm {
namespace {

struct tag_name {
  std::uint16_t tag;
  const char* name;
};

constexpr tag_name tag_names[] = {
    {wave_tag::pcm, "PCM"},
    {wave_tag::ieee_float, "IEEE float"},
    {wave_tag::ima_adpcm, "IMA ADPCM"},
    {wave_tag::ms_adpcm, "Microsoft ADPCM"},
    {wave_tag::mulaw, "µ-law"},
    {wave_tag::alaw, "A-law"},
    {wave_tag::gsm610, "GSM 6.10"},
    {wave_tag::mpeg_layer3, "MPEG layer 3"},
    {wave_tag::mpeg, "MPEG layers 1/2"},
};

constexpr std::uint32_t gsm_samples_per_block = 320;

// Little-endian fields of a record already taken whole from the reader, spelt out so
// the compiler makes each one a single load.
std::uint16_t u16_at(std::span<const std::byte> r, std::size_t at) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(r[at]) | std::to_integer<unsigned>(r[at + 1]) << 8);
}
std::uint32_t u32_at(std::span<const std::byte> r, std::size_t at) {
  return std::to_integer<std::uint32_t>(r[at]) | std::to_integer<std::uint32_t>(r[at + 1]) << 8 |
         std::to_integer<std::uint32_t>(r[at + 2]) << 16 | std::to_integer<std::uint32_t>(r[at + 3]) << 24;
}

// Fills f from the chunk's body; the reason when it cannot.
const char* read_format(vcl::byte_reader fmt, wave_format_chunk& f) {
  if (fmt.remaining() < format_chunk_min_size)
    return "the format chunk is shorter than 16 bytes";
  const auto fixed = fmt.bytes(format_chunk_min_size);
  f.tag = u16_at(fixed, 0);
  f.channels = u16_at(fixed, 2);
  f.rate = u32_at(fixed, 4);
  f.avg_bytes_per_sec = u32_at(fixed, 8);
  f.block_align = u16_at(fixed, 12);
  f.bits = u16_at(fixed, 14);
  if (fmt.remaining() < 2) {
    if (f.tag == wave_tag::extensible)
      return "the extensible format chunk is too short";
    return nullptr;
  }
  const std::size_t cb_size = fmt.u16();
  std::size_t extra_size = std::min(cb_size, fmt.remaining());
  if (f.tag == wave_tag::extensible) {
    if (extra_size < extensible_extra_size)
      return "the extensible format chunk is too short";
    f.extensible = true;
    f.valid_bits = fmt.u16();
    f.channel_mask = fmt.u32();
    const auto sub_tag = fmt.u32();
    const auto tail = fmt.bytes(subformat_guid_tail.size());
    const bool standard = std::equal(tail.begin(), tail.end(), subformat_guid_tail.begin(),
                                     [](std::byte b, std::uint8_t c) { return static_cast<std::uint8_t>(b) == c; });
    if (standard && sub_tag <= 0xFFFF)
      f.tag = static_cast<std::uint16_t>(sub_tag);
    extra_size -= extensible_extra_size;
  }
  f.extra = fmt.bytes(extra_size);
  return nullptr;
}

std::optional<std::uint16_t> declared_samples_per_block(const wave_format_chunk& f) {
  if (f.extra.size() < 2)
    return std::nullopt;
  return vcl::byte_reader(f.extra).u16();
}

} // namespace

std::string encoding_name(std::uint16_t tag) {
  for (const auto& t : tag_names)
    if (t.tag == tag)
      return t.name;
  char text[32];
  std::snprintf(text, sizeof text, "unknown (tag 0x%04X)", static_cast<unsigned>(tag));
  return text;
}

const char* scan_wave_image_into(std::span<const std::byte> image, wave_layout& layout) {
  vcl::byte_reader file(image);
  if (file.remaining() < 12 || file.u32() != FOURCC_RIFF)
    return "not a RIFF file";
  const auto riff_size = file.u32();
  vcl::byte_reader riff = file.sub_reader(std::min<std::size_t>(riff_size, file.remaining()));
  if (riff.remaining() < 4 || riff.u32() != fourcc_wave)
    return "not a WAVE file";

  bool format = false, data = false;
  while (riff.remaining() >= 8 && !(format && data && layout.fact_samples)) {
    const auto header = riff.bytes(8);
    const auto id = u32_at(header, 0);
    const auto size = u32_at(header, 4);
    if (id == fourcc_data && !data) {
      layout.data = riff.bytes(std::min<std::size_t>(size, riff.remaining()));
      layout.declared_data_size = size;
      data = true;
    } else if (size > riff.remaining()) {
      break; // a chunk that runs past the end: nothing can follow it
    } else if (id == fourcc_fmt && !format) {
      if (const char* bad = read_format(riff.sub_reader(size), layout.format))
        return bad;
      format = true;
    } else if (id == fourcc_fact && !layout.fact_samples && size >= 4) {
      auto fact = riff.sub_reader(size);
      layout.fact_samples = fact.u32();
    } else {
      riff.skip(size);
    }
    if (size % 2 && riff.remaining() > 0)
      riff.skip(1);
  }
  if (!format)
    return "no format chunk";
  if (!data)
    return "no data chunk";
  return nullptr;
}

std::variant<wave_layout, scan_failure> scan_wave_image(std::span<const std::byte> image) {
  std::variant<wave_layout, scan_failure> result;
  if (const char* bad = scan_wave_image_into(image, std::get<wave_layout>(result)))
    result = scan_failure{bad};
  return result;
}

std::optional<std::uint32_t> adpcm_samples_in(const wave_format_chunk& f, std::size_t bytes) {
  const std::size_t channels = f.channels;
  if (channels == 0)
    return std::nullopt;
  switch (f.tag) {
  case wave_tag::ima_adpcm:
    // A 4-byte header per channel holds the first sample; then each channel's words of
    // 4 bytes, 8 samples each, take turns, so a partial word holds nothing.
    if (bytes < 4 * channels)
      return std::nullopt;
    return static_cast<std::uint32_t>((bytes - 4 * channels) / (4 * channels) * 8 + 1);
  case wave_tag::ms_adpcm:
    // A 7-byte header per channel holds the first two samples; then two samples a byte.
    if (bytes < 7 * channels)
      return std::nullopt;
    return static_cast<std::uint32_t>((bytes - 7 * channels) * 2 / channels + 2);
  default:
    return std::nullopt;
  }
}

std::optional<std::uint32_t> adpcm_block_capacity(const wave_format_chunk& f) {
  return adpcm_samples_in(f, f.block_align);
}

std::uint32_t partial_block_samples(const wave_format_chunk& f, std::size_t bytes) {
  const auto per_block = samples_per_block(f);
  if (!per_block || (f.tag != wave_tag::ima_adpcm && f.tag != wave_tag::ms_adpcm))
    return 0;
  return std::min(*per_block, adpcm_samples_in(f, bytes).value_or(0));
}

std::optional<std::uint32_t> samples_per_block(const wave_format_chunk& f) {
  if (f.channels == 0)
    return std::nullopt;
  switch (f.tag) {
  case wave_tag::ima_adpcm:
  case wave_tag::ms_adpcm:
    if (auto declared = declared_samples_per_block(f))
      return *declared;
    return adpcm_block_capacity(f);
  case wave_tag::gsm610:
    return gsm_samples_per_block;
  default:
    return std::nullopt;
  }
}

namespace {

bool is_linear(std::uint16_t tag) { return tag == wave_tag::pcm || tag == wave_tag::ieee_float; }
bool is_known(std::uint16_t tag) {
  return std::any_of(std::begin(tag_names), std::end(tag_names), [&](const tag_name& t) { return t.tag == tag; });
}

std::variant<std::uint64_t, unknown_duration> held_or_reason(const wave_layout& layout) {
  const auto& f = layout.format;
  const unknown_duration no_block_align{"the block align is 0"};
  switch (f.tag) {
  case wave_tag::pcm:
  case wave_tag::ieee_float:
  case wave_tag::alaw:
  case wave_tag::mulaw:
    if (f.block_align == 0)
      return no_block_align;
    return std::uint64_t{layout.data.size() / f.block_align};
  case wave_tag::ima_adpcm:
  case wave_tag::ms_adpcm:
  case wave_tag::gsm610: {
    if (f.block_align == 0)
      return no_block_align;
    const auto per_block = samples_per_block(f);
    if (!per_block)
      return unknown_duration{f.channels == 0 ? "the channel count is 0"
                                              : "a block align of " + std::to_string(f.block_align) +
                                                    " is too small for the block headers, and there is no fact chunk"};
    return std::uint64_t{layout.data.size() / f.block_align} * *per_block +
           partial_block_samples(f, layout.data.size() % f.block_align);
  }
  case wave_tag::mpeg:
  case wave_tag::mpeg_layer3:
    return unknown_duration{"MPEG data says its length only in a fact chunk, and there is none"};
  default:
    return unknown_duration{"the encoding is not known"};
  }
}

} // namespace

std::optional<std::uint64_t> held_frames(const wave_layout& layout) {
  const auto held = held_or_reason(layout);
  if (const auto* frames = std::get_if<std::uint64_t>(&held))
    return *frames;
  return std::nullopt;
}

std::optional<std::uint64_t> fact_length(const wave_layout& layout) {
  if (!layout.fact_samples || is_linear(layout.format.tag))
    return std::nullopt;
  const auto fact = *layout.fact_samples;
  const auto held = held_frames(layout);
  if (!held || fact > *held || (fact == 0 && *held > 0))
    return std::nullopt;
  return fact;
}

std::optional<std::uint64_t> sound_frames(const wave_layout& layout) {
  if (auto fact = fact_length(layout))
    return fact;
  return held_frames(layout);
}

std::variant<double, unknown_duration> duration_or_reason(const wave_layout& layout) {
  const auto& f = layout.format;
  if (f.rate == 0)
    return unknown_duration{"the sample rate is 0"};
  if (!is_known(f.tag))
    return unknown_duration{"the encoding is not known"};
  if (auto fact = fact_length(layout))
    return static_cast<double>(*fact) / f.rate;
  const auto held = held_or_reason(layout);
  if (const auto* frames = std::get_if<std::uint64_t>(&held))
    return static_cast<double>(*frames) / f.rate;
  // MPEG says its length only there, or a block size the format cannot give.
  if (layout.fact_samples && *layout.fact_samples > 0)
    return static_cast<double>(*layout.fact_samples) / f.rate;
  return std::get<unknown_duration>(held);
}

std::optional<double> duration_seconds(const wave_layout& layout) {
  const auto found = duration_or_reason(layout);
  if (const auto* seconds = std::get_if<double>(&found))
    return *seconds;
  return std::nullopt;
}

std::string encoding_text(const wave_format_chunk& format) {
  return encoding_name(format.tag) + (format.extensible ? " (extensible)" : "");
}

std::string duration_text(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  std::string s(text);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.')
    s.pop_back();
  return s;
}

} // namespace winmm
