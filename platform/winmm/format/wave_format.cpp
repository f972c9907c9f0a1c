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

namespace {

constexpr FOURCC fourcc_rf64 = mmioFOURCC('R', 'F', '6', '4');
constexpr FOURCC fourcc_bw64 = mmioFOURCC('B', 'W', '6', '4');
constexpr FOURCC fourcc_ds64 = mmioFOURCC('d', 's', '6', '4');
// What a 32-bit size of an RF64 file says when the real one is in ds64.
constexpr std::uint32_t size_in_ds64 = 0xFFFFFFFF;

// The 64-bit sizes of an RF64 or BW64 file.
struct ds64_sizes {
  std::uint64_t riff = 0, data = 0, samples = 0;
};

// Whether these bytes start with a chunk header that fits them: what follows a data chunk
// that truly holds nothing, rather than the sound of a writer that never came back to
// fill in its size.
bool starts_with_chunk(std::span<const std::byte> rest) {
  if (rest.size() < 8)
    return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (const auto c = std::to_integer<unsigned>(rest[i]); c < 0x20 || c > 0x7E)
      return false;
  return u32_at(rest, 4) <= rest.size() - 8;
}

// The chunks after the form type, as far as `riff` goes; the reason when there is no layout.
const char* walk_chunks(vcl::byte_reader riff, const std::optional<ds64_sizes>& ds64, wave_layout& layout) {
  bool format = false, data = false;
  while (riff.remaining() >= 8 && !(format && data && layout.fact_samples)) {
    const auto header = riff.bytes(8);
    const auto id = u32_at(header, 0);
    std::uint64_t size = u32_at(header, 4);
    if (id == fourcc_data && !data) {
      if (ds64 && size == size_in_ds64)
        size = ds64->data;
      std::size_t held = static_cast<std::size_t>(std::min<std::uint64_t>(size, riff.remaining()));
      if (size == 0 && riff.remaining() > 0 && !starts_with_chunk(riff.data().subspan(riff.offset()))) {
        held = riff.remaining();
        layout.data_size_zero = true;
      }
      layout.data = riff.bytes(held);
      layout.declared_data_size = size;
      data = true;
    } else if (size > riff.remaining()) {
      break; // a chunk that runs past the end: nothing can follow it
    } else if (id == fourcc_fmt && !format) {
      if (const char* bad = read_format(riff.sub_reader(static_cast<std::size_t>(size)), layout.format))
        return bad;
      format = true;
    } else if (id == fourcc_fact && !layout.fact_samples && size >= 4) {
      auto fact = riff.sub_reader(static_cast<std::size_t>(size));
      layout.fact_samples = fact.u32();
      if (ds64 && layout.fact_samples == size_in_ds64)
        layout.fact_samples = ds64->samples;
    } else {
      riff.skip(static_cast<std::size_t>(size));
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

// The ds64 chunk that an RF64 or BW64 file starts with, taken from the reader.
std::optional<ds64_sizes> read_ds64(vcl::byte_reader& file) {
  if (file.remaining() < 8 + 24 || u32_at(file.bytes(4), 0) != fourcc_ds64)
    return std::nullopt;
  const auto size = file.u32();
  if (size < 24 || size > file.remaining())
    return std::nullopt;
  auto body = file.sub_reader(size);
  ds64_sizes sizes;
  sizes.riff = body.u64();
  sizes.data = body.u64();
  sizes.samples = body.u64();
  if (size % 2 && file.remaining() > 0)
    file.skip(1);
  return sizes;
}

} // namespace

const char* scan_wave_image_into(std::span<const std::byte> image, wave_layout& layout) {
  vcl::byte_reader file(image);
  if (file.remaining() < 12)
    return "not a RIFF file";
  layout.container = file.u32();
  if (layout.container != FOURCC_RIFF && layout.container != fourcc_rf64 && layout.container != fourcc_bw64)
    return "not a RIFF file";
  std::uint64_t riff_size = file.u32();
  if (file.u32() != fourcc_wave)
    return "not a WAVE file";
  std::optional<ds64_sizes> ds64;
  if (layout.container != FOURCC_RIFF) {
    ds64 = read_ds64(file);
    if (!ds64)
      return "an RF64 file without its ds64 chunk";
    if (riff_size == size_in_ds64)
      riff_size = ds64->riff;
  }
  // The declared size counts the form type, and ds64 belongs to the chunks it bounds.
  const std::uint64_t declared_end = 8 + riff_size;
  const std::size_t riff_end = static_cast<std::size_t>(std::min<std::uint64_t>(declared_end, image.size()));
  const auto chunks = [&](std::size_t end) {
    return vcl::byte_reader(image.subspan(file.offset(), end - std::min(end, file.offset())));
  };
  const char* bad = walk_chunks(chunks(riff_end), ds64, layout);
  // Some writers leave the RIFF size at 0, or at the header's own size: when the chunks
  // run on past it, they are read to the end of the image.
  const bool cut_at_riff_end = bad || layout.data.data() + layout.data.size() == image.data() + riff_end;
  if (riff_end < image.size() && cut_at_riff_end) {
    wave_layout whole;
    if (!walk_chunks(chunks(image.size()), ds64, whole) && (bad || whole.data.size() > layout.data.size())) {
      whole.container = layout.container;
      whole.short_riff_size = riff_size;
      layout = whole;
      bad = nullptr;
    }
  }
  return bad;
}

std::string layout_warning(const wave_layout& layout) {
  std::string warning;
  const auto add = [&](const std::string& part) { warning += (warning.empty() ? "" : "; ") + part; };
  if (layout.short_riff_size)
    add("the RIFF header declares " + std::to_string(*layout.short_riff_size) +
        " bytes, fewer than its chunks hold; they were read to the end of the file");
  if (layout.data_size_zero)
    add("the data chunk declares 0 bytes, but " + std::to_string(layout.data.size()) +
        " follow it; they were taken as its data");
  return warning;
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
