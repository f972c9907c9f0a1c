// What a sound preview draws: the lowest and highest sample of each channel over runs of
// frames, decoded through the player's own decoders, so every encoding that plays shows.
// Computed on a thread of its own from a copy of the component's stored bytes, so that
// neither a long decode nor a later change of the component reaches the front end's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vcl {
class TComponent;
} // namespace vcl

namespace designer {

// Samples scaled to -1..1.
struct sample_range {
  float min = 0;
  float max = 0;
  friend bool operator==(const sample_range&, const sample_range&) = default;
};

struct sound_preview {
  // Why there is no waveform: "no sound", "unknown encoding", "cancelled", or why the
  // player would refuse the image; empty when there is one.
  std::string problem;
  // Beside "unknown encoding" and a refusal: the details, in words for the user.
  std::string detail;
  // What the decoder skipped or repaired as damaged; the waveform shows what it kept.
  std::string warning;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  // Frames decoded.
  std::uint64_t frames = 0;

  // The ranges of each of width columns over the whole sound, channel after channel
  // within a column: [column * channels + channel]. Empty without a waveform.
  std::vector<sample_range> columns(int width) const;

  // Runs of frames_per_bucket frames (the last may be shorter), channel after channel.
  std::uint64_t frames_per_bucket = 1;
  std::vector<sample_range> buckets;
};

// The preview of the sound in a component's binary form bytes (its WaveData), as
// take_snapshot makes them. A stop request ends the decode early with "cancelled".
sound_preview compute_preview(std::span<const std::byte> component_bytes, std::stop_token stop = {});

// A preview computed on a thread of its own.
class preview_task {
public:
  // Copies the component's bytes now, on the caller's thread; `done` is called on the
  // task's thread once the result is there, unless the task was cancelled.
  preview_task(vcl::TComponent& component, std::function<void()> done);
  // Cancels and waits for the thread.
  ~preview_task();
  preview_task(const preview_task&) = delete;
  preview_task& operator=(const preview_task&) = delete;

  void cancel() noexcept;
  bool finished() const noexcept;
  // Once finished; else null.
  const sound_preview* result() const noexcept;

  struct state;

private:
  std::shared_ptr<state> m_state;
  std::jthread m_thread;
};

} // namespace designer
