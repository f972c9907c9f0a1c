/*
 * Finds a sound's format tag by walking the chunks of its image, turns the tag into a name, and
 * adds the playing time when the byte rate allows one.
 */
#include "sound_summary.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

std::uint32_t little_endian(std::span<const std::byte> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | std::to_integer<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The format tag of the image's "fmt " chunk (for an extensible format, its sub-format's),
// or 0 when there is none.
std::uint32_t format_tag(std::span<const std::byte> image) {
  // The first chunk follows the 12 bytes of RIFF id, size and form type; the condition keeps the
  // whole 8-byte chunk header inside the image.
  for (std::size_t at = 12; at + 8 <= image.size();) {
    const auto size = little_endian(image, at + 4, 4);
    if (little_endian(image, at, 4) == 0x20746d66 && at + 10 <= image.size()) { // "fmt "
      const auto tag = little_endian(image, at + 8, 2);
      // The sub-format's tag lies 24 bytes into the body, so 26 bytes must be present; a shorter
      // body yields 0xFFFE itself.
      return tag == 0xFFFE && at + 8 + 26 <= image.size() ? little_endian(image, at + 8 + 24, 2) : tag;
    }
    // Chunks are padded to an even length: a size of 3 advances by 8 + 3 + 1 = 12.
    at += 8 + std::size_t{size} + (size & 1);
  }
  return 0;
}

QString encoding_name(std::uint32_t tag) {
  switch (tag) {
  case 0x0001: return "PCM";
  case 0x0002: return "Microsoft ADPCM";
  case 0x0003: return "IEEE float";
  case 0x0006: return "A-law";
  case 0x0007: return QString::fromUtf8("\u00b5-law");
  case 0x0011: return "IMA ADPCM";
  case 0x0031: return "GSM 6.10";
  case 0x0050: return "MPEG";
  case 0x0055: return "MP3";
  default: return QString("tag 0x%1").arg(tag, 4, 16, QChar('0'));
  }
}

} // namespace

QString sound_summary(const TWave& wave) {
  if (!wave.HasWaveData())
    return "no sound";
  const QString encoding = encoding_name(format_tag(wave.Image()));
  // Without a positive byte rate there is nothing to divide by, so the length is left out.
  if (wave.AvgBytesPerSecond() <= 0)
    return encoding;
  const double seconds = static_cast<double>(wave.WaveSize()) / wave.AvgBytesPerSecond();
  return QString("%1, %2 s").arg(encoding).arg(seconds, 0, 'f', 2);
}
