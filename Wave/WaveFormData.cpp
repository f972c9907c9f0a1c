// The image inside the form file: the "WaveData" binary property.
#include "Wave.h"
#include "WaveMessages.h"

#include <vcl/ByteReader.h>
#include <vcl/ByteWriter.h>
#include <vcl/Filer.h>
#include <vcl/Memory.h>
#include <vcl/Streams.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Wave {

namespace {
constexpr std::int32_t count_size = 4;

struct block_freer {
  void operator()(std::byte* p) const noexcept { FreeMem(p); }
};
} // namespace

void TWave::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  // Written for every TWave, an empty one too, so a form always says what it holds.
  Filer.DefineBinaryProperty(
      "WaveData", [this](TStream& s) { ReadWave(s); }, [this](TStream& s) { WriteWave(s); }, true);
}

void TWave::WriteWave(TStream& Stream) {
  vcl::byte_writer count;
  count.i32(FImageSize);
  Stream.WriteBuffer(count.data().data(), count_size);
  if (FImageSize > 0)
    Stream.WriteBuffer(FImage, FImageSize);
}

void TWave::ReadWave(TStream& Stream) {
  CleanUp();
  std::byte count_bytes[count_size];
  if (Stream.Read(count_bytes, count_size) != count_size)
    throw EReadError(std::string(wave_messages::wave_data_without_count));
  const auto count = vcl::byte_reader(count_bytes).i32();
  if (count <= 0) {
    // Kept as read, so that writing the form again gives back the same value.
    FImageSize = count;
    return;
  }
  // The value's own length bounds what is read, so a lying count costs nothing; and every
  // byte the value holds is kept, whichever of the two is wrong, so that a damaged form
  // saved again loses none of them. The block is kept only once it is full.
  const auto present = static_cast<std::int32_t>(std::min<std::int64_t>(Stream.Size() - Stream.Position(), INT32_MAX));
  if (present > 0) {
    std::unique_ptr<std::byte, block_freer> block(static_cast<std::byte*>(GetMem(static_cast<std::size_t>(present))));
    if (Stream.Read(block.get(), present) != present)
      throw EReadError(std::string(wave_messages::wave_data_short) + " (" + std::to_string(count) + ")");
    FImage = block.release();
    FImageSize = present;
  }
  if (present < count) {
    if (present > 0) {
      try {
        ProcessWaveFileData();
      } catch (const EWave&) {
        // The shortfall is what is reported; the bytes stay held as an unparsed image.
      }
    }
    throw EReadError(std::string(wave_messages::wave_data_short) + " (" + std::to_string(count) + "; the " +
                     std::to_string(present) + " there are kept)");
  }
  ProcessWaveFileData();
}

} // namespace Wave
