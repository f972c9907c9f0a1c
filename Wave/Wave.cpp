// TWave's published face, its state and its lifetime.
#include "Wave.h"

#include "WaveMessages.h"

#include <vcl/Memory.h>
#include <winmm/PlaySound.h>

#include <string>

namespace Wave {

namespace {

constexpr int volume_min = 0;
constexpr int volume_max = 100;

// Out of range: the reader adds where when it is its value, so a form read gets EReadError.
void check_volume(const TWave& wave, std::int64_t value) {
  if (value >= volume_min && value <= volume_max)
    return;
  auto message = std::string(wave_messages::volume_out_of_range) + std::to_string(value);
  if (wave.ComponentState().Contains(csReading))
    throw EReadError(message);
  throw EPropertyError(message);
}

// Takes the value as the form holds it, so that one beyond 32 bits is refused, not cut.
TPropInfo volume_property() {
  auto p = PublishedProperty<&TWave::Volume, &TWave::SetVolume>("Volume").WithDefault(100);
  p.SetOrd = [](TObject& o, std::int64_t v) {
    auto& wave = static_cast<TWave&>(o);
    check_volume(wave, v);
    wave.SetVolume(static_cast<int>(v));
  };
  return p;
}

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
    // Stored only when not 100, so forms made before it keep their bytes.
    volume_property(),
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

void TWave::SetVolume(int Value) {
  check_volume(*this, Value);
  FVolume = Value;
  if (sound_image_playing(FImage))
    set_sound_volume(FVolume / 100.0);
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
