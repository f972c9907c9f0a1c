// TWave's published face, its state and its lifetime.
#include "Wave.h"

#include <vcl/Memory.h>
#include <winmm/PlaySound.h>

namespace Wave {

namespace {
const TPropInfo wave_props[] = {
    PublishedProperty<&TWave::AvgBytesPerSecond, &TWave::SetAvgBytesPerSecond>("AvgBytesPerSecond"),
    PublishedProperty<&TWave::BitsPerSample, &TWave::SetBitsPerSample>("BitsPerSample"),
    PublishedProperty<&TWave::BlockAlign, &TWave::SetBlockAlign>("BlockAlign"),
    PublishedProperty<&TWave::Channels, &TWave::SetChannels>("Channels"),
    PublishedProperty<&TWave::GetHasWaveData, &TWave::SetHasWaveData>("HasWaveData", /*Stored=*/false),
    PublishedProperty<&TWave::SamplesPerSecond, &TWave::SetSamplesPerSecond>("SamplesPerSecond"),
    PublishedProperty<&TWave::WaveSize, &TWave::SetWaveSize>("WaveSize"),
    PublishedProperty<&TWave::WaveLoadFile, &TWave::SetWaveFile>("WaveLoadFile", /*Stored=*/false),
    // Stored only when True, so forms that never loop keep their bytes.
    PublishedProperty<&TWave::Loop, &TWave::SetLoop>("Loop").WithDefault(false),
};
} // namespace

const TClassInfo TWave::StaticClass{"TWave", &TComponent::StaticClass, wave_props, &CreateComponent<TWave>};

TWave::~TWave() { CleanUp(); }

void TWave::CleanUp() noexcept {
  // The player may still be reading the image; this sound, and only this one, stops first.
  release_sound_image(FImage);
  FreeMem(FImage);
  FByteRate = 0;
  FSampleBits = 0;
  FFrameAlign = 0;
  FChannelCount = 0;
  FSampleRate = 0;
  FImageSize = 0;
  FDataSize = 0;
  FImage = nullptr;
  FSampleStart = nullptr;
}

void TWave::SetHasWaveData(bool Value) {
  if (Value != GetHasWaveData() && !Value)
    CleanUp();
}

WAVEFORMATEX TWave::GetWaveFormatEx() const noexcept {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = FChannelCount;
  f.nSamplesPerSec = static_cast<DWORD>(FSampleRate);
  f.nAvgBytesPerSec = static_cast<DWORD>(FByteRate);
  f.nBlockAlign = FFrameAlign;
  f.wBitsPerSample = FSampleBits;
  f.cbSize = 0;
  return f;
}

std::span<const std::byte> TWave::Image() const noexcept {
  if (!FImage)
    return {};
  return {FImage, static_cast<std::size_t>(FImageSize)};
}

std::span<const std::byte> TWave::SampleData() const noexcept {
  if (!FSampleStart)
    return {};
  // The declared size may claim more than the image holds (or read negative).
  auto offset = static_cast<std::size_t>(FSampleStart - FImage);
  auto left = static_cast<std::size_t>(FImageSize) - offset;
  auto declared = static_cast<std::size_t>(static_cast<std::uint32_t>(FDataSize));
  return {FSampleStart, declared < left ? declared : left};
}

} // namespace Wave
