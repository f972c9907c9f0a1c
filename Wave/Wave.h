// The unit Wave: TWave, a non-visual component that holds one whole WAV file in
// memory, publishes its format, carries it inside its form's file and plays it.
#pragma once

#include <vcl/Component.h>
#include <vcl/Exceptions.h>
#include <winmm/MMSystem.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <WaveExport.h>

namespace vcl {
class TFiler;
class TStream;
} // namespace vcl

namespace Wave {

// Raised only by the wave parser, always with one of its fixed messages.
class WAVE_EXPORT EWave : public vcl::Exception {
public:
  using vcl::Exception::Exception;
};

class WAVE_EXPORT TWave : public vcl::TComponent {
public:
  using vcl::TComponent::TComponent;
  ~TWave() override;

  static const vcl::TClassInfo StaticClass;
  vcl::TClass ClassType() const noexcept override { return &StaticClass; }

  // Published, read-only in effect: a write lands in a sink that nothing reads.
  std::int32_t AvgBytesPerSecond() const noexcept { return FByteRate; }
  void SetAvgBytesPerSecond(std::int32_t Value) noexcept { FDiscardRate = Value; }
  std::uint16_t BitsPerSample() const noexcept { return FSampleBits; }
  void SetBitsPerSample(std::uint16_t Value) noexcept { FDiscardWord = Value; }
  std::uint16_t BlockAlign() const noexcept { return FFrameAlign; }
  void SetBlockAlign(std::uint16_t Value) noexcept { FDiscardWord = Value; }
  std::uint16_t Channels() const noexcept { return FChannelCount; }
  void SetChannels(std::uint16_t Value) noexcept { FDiscardWord = Value; }
  bool HasWaveData() const noexcept { return GetHasWaveData(); }
  std::int32_t SamplesPerSecond() const noexcept { return FSampleRate; }
  void SetSamplesPerSecond(std::int32_t Value) noexcept { FDiscardRate = Value; }
  std::int32_t WaveSize() const noexcept { return FDataSize; }
  void SetWaveSize(std::int32_t Value) noexcept { FDiscardSize = Value; }
  // Always empty: the name a file was loaded from is not kept.
  const std::string& WaveLoadFile() const noexcept { return FLoadFileName; }
  // Published, False by default and stored only when True: whether Play repeats the
  // sound until Stop, another sound or the image's release ends it.
  bool Loop() const noexcept { return FLoop; }
  void SetLoop(bool Value) noexcept { FLoop = Value; }
  // Published, 100 by default and stored only when not 100: the loudness Play gives the
  // sound, in percent of the recording, 0 to 100. A value outside raises EPropertyError
  // (EReadError while a form is read) and changes nothing. A change while this
  // component's sound plays reaches it at once, gliding over a few milliseconds.
  int Volume() const noexcept { return FVolume; }
  void SetVolume(int Value);

  bool GetHasWaveData() const noexcept { return FSampleStart != nullptr; }
  // False clears a parsed sound; true never loads anything.
  void SetHasWaveData(bool Value);
  // Loads the named file (nothing for an empty name); in the designer, says so.
  void SetWaveFile(const std::string& Value);

  // Drops the image and every value taken from it.
  void CleanUp() noexcept;
  // Replaces what the component holds with the whole file and parses it. Raises
  // EFOpenError, EReadError, EOutOfMemory or EWave; on EWave the bytes stay held.
  void LoadFromFile(const std::string& FileName);
  // The same, from the stream's position to its end.
  void LoadFromStream(vcl::TStream& Stream);
  // The format as the platform's record; the tag is always PCM.
  winmm::WAVEFORMATEX GetWaveFormatEx() const noexcept;

  // Plays the held image asynchronously, straight from memory: once, or with Loop over
  // and over. Returns at once; the sound goes on after Play has returned.
  virtual void Play();
  // Stops this component's sound; another component's sound goes on.
  void Stop() noexcept;
  // Whether this component's sound is still to be heard. An application that must not
  // end before the sound has (a short program, say) waits while this is true.
  bool Playing() const noexcept;

  // The held image (empty when there is none) and the body of its data chunk,
  // cut to what the image really holds (empty unless parsed).
  std::span<const std::byte> Image() const noexcept;
  std::span<const std::byte> SampleData() const noexcept;

protected:
  // Adds "WaveData": the image's byte count, then the image.
  void DefineProperties(vcl::TFiler& Filer) override;

private:
  void LoadImage(vcl::TStream& Stream, const std::string& Source);
  void ProcessWaveFileData();
  void ReadWave(vcl::TStream& Stream);
  void WriteWave(vcl::TStream& Stream);

  winmm::HMMIO FMemFile = nullptr;
  std::int32_t FDiscardSize = 0;
  std::int32_t FDiscardRate = 0;
  std::uint16_t FDiscardWord = 0;
  std::string FLoadFileName;
  std::byte* FImage = nullptr;
  std::int32_t FImageSize = 0;
  std::byte* FSampleStart = nullptr;
  std::int32_t FDataSize = 0;
  std::int32_t FByteRate = 0;
  std::uint16_t FSampleBits = 0;
  std::uint16_t FFrameAlign = 0;
  std::uint16_t FChannelCount = 0;
  std::int32_t FSampleRate = 0;
  bool FLoop = false;
  int FVolume = 100;
};

} // namespace Wave

#ifndef WAVE_NO_GLOBAL_NAMES
using Wave::EWave;
using Wave::TWave;
#endif
