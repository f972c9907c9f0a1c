// Sound previews: the component's WaveData found in its form bytes, decoded a block of
// frames at a time into per-channel ranges.
#include "preview_data.h"

#include <vcl/Component.h>
#include <vcl/Exceptions.h>
#include <vcl/Reader.h>
#include <vcl/Streams.h>
#include <winmm/format/sound_image.h>
#include <winmm/format/wave_format.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <variant>

namespace designer {

namespace {

// More runs than any screen has columns; past it neighbouring runs merge.
constexpr std::size_t max_buckets = std::size_t{1} << 15;
// Also sets how soon a cancel is noticed, since the stop token is looked at once per block. For
// 16-bit stereo a block is 16384 * 4 = 65536 bytes.
constexpr std::size_t frames_per_decode = 16384;

// Consumes exactly one value of whatever type, so that the reader stands at the next property name
// or the list's end. Lists recurse; an unexpected type raises, which compute_preview reports as
// "cannot be read".
void skip_value(TReader& r) {
  switch (r.NextValue()) {
  case TValueType::vaInt8:
  case TValueType::vaInt16:
  case TValueType::vaInt32:
  case TValueType::vaInt64:
    r.ReadInteger();
    return;
  case TValueType::vaString:
  case TValueType::vaLString:
  case TValueType::vaUTF8String:
    r.ReadString();
    return;
  case TValueType::vaIdent:
  case TValueType::vaFalse:
  case TValueType::vaTrue:
  case TValueType::vaNil:
  case TValueType::vaNull:
    r.ReadIdent();
    return;
  case TValueType::vaBinary:
    r.ReadBinary([](TStream&) {});
    return;
  case TValueType::vaList:
    r.ReadListBegin();
    while (!r.EndOfList())
      skip_value(r);
    r.ReadListEnd();
    return;
  case TValueType::vaSet:
    // ReadValue takes the set's type byte; the element names follow, closed by an empty string.
    r.ReadValue();
    while (!r.ReadStr().empty()) {
    }
    return;
  default:
    r.Error(std::string("a ") + std::string(ValueTypeName(static_cast<std::uint8_t>(r.NextValue()))) +
            " value, which a sound component does not store");
  }
}

std::uint32_t le32(const std::byte* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | std::to_integer<std::uint32_t>(p[i]);
  return v;
}

// The image WaveData holds ("count, then the image"), as a view into the bytes; nothing
// when the component stores no WaveData.
std::optional<std::span<const std::byte>> stored_image(std::span<const std::byte> bytes) {
  TCustomMemoryStream in(bytes);
  TReader r(in);
  r.ReadSignature();
  std::int32_t child_pos = 0;
  r.ReadPrefix(child_pos);
  r.ReadStr(); // class
  r.ReadStr(); // name
  while (!r.EndOfList()) {
    if (r.ReadStr() != "WaveData") {
      skip_value(r);
      continue;
    }
    // The reader has taken the property name, so at is the value's type byte. A 4-byte length
    // follows at at + 1, the 4-byte count at at + 5 and the image at at + 9, which is why at least
    // 9 bytes must remain.
    const auto at = static_cast<std::size_t>(r.Position());
    if (r.NextValue() != TValueType::vaBinary || bytes.size() - at < 9)
      r.Error("WaveData is not binary");
    const std::size_t length = le32(bytes.data() + at + 1);
    const std::size_t count = le32(bytes.data() + at + 5);
    // The length covers the count field and the image: 100 image bytes need a length of at least
    // 104. Testing length < 4 first keeps length - 4 from wrapping round, and the 9-byte test
    // above does the same for the size left.
    if (length < 4 || length > bytes.size() - at - 5 || count > length - 4)
      r.Error("WaveData holds fewer bytes than its count");
    return bytes.subspan(at + 9, count);
  }
  return std::nullopt;
}

// Integer samples are scaled to -1 up to just under 1: for U8, 0 gives -1, 128 gives 0 and 255
// gives about 0.992. Float samples pass through unclamped. p must have all the bytes of one
// sample; multi-byte samples are little-endian.
float sample_at(const std::byte* p, winmm::sample_encoding e) {
  using winmm::sample_encoding;
  const auto u = [p](int i) { return std::to_integer<std::uint32_t>(p[i]); };
  switch (e) {
  case sample_encoding::U8:
    return (static_cast<float>(u(0)) - 128.0f) / 128.0f;
  case sample_encoding::S16:
    return static_cast<float>(static_cast<std::int16_t>(u(0) | u(1) << 8)) / 32768.0f;
  case sample_encoding::S24Packed:
    // The three bytes go into the top of a 32-bit word, so that the shift back down extends the
    // sign: FF FF FF becomes FFFFFF00, then -1.
    return static_cast<float>(static_cast<std::int32_t>((u(0) << 8 | u(1) << 16 | u(2) << 24)) >> 8) / 8388608.0f;
  case sample_encoding::S32:
    return static_cast<float>(static_cast<std::int32_t>(le32(p))) / 2147483648.0f;
  case sample_encoding::Float32:
    return std::bit_cast<float>(le32(p));
  case sample_encoding::Float64: {
    const std::uint64_t v = le32(p) | std::uint64_t{le32(p + 4)} << 32;
    return static_cast<float>(std::bit_cast<double>(v));
  }
  }
  return 0;
}

// Gathers frames into runs, halving the number of runs whenever it reaches the cap.
class range_builder {
public:
  // The number of channels is fixed here, so p.channels must be set before the builder is made.
  explicit range_builder(sound_preview& p) : m_p(p), m_current(p.channels, empty()) {}

  void add_frame(const float* samples) {
    for (std::size_t c = 0; c < m_current.size(); ++c) {
      m_current[c].min = std::min(m_current[c].min, samples[c]);
      m_current[c].max = std::max(m_current[c].max, samples[c]);
    }
    if (++m_in_current == m_p.frames_per_bucket)
      close_bucket();
  }

  void finish() {
    if (m_in_current > 0)
      close_bucket();
  }

private:
  static sample_range empty() {
    // An inverted range: the first ordinary sample replaces both ends, with no special case for
    // the start of a run.
    return {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  }

  void close_bucket() {
    m_p.buckets.insert(m_p.buckets.end(), m_current.begin(), m_current.end());
    std::fill(m_current.begin(), m_current.end(), empty());
    m_in_current = 0;
    const std::size_t channels = m_current.size();
    // Ranges lie run by run with the channels side by side, so run i of channel c is at i *
    // channels + c. On reaching 32768 runs, neighbours are joined into 16384 and frames_per_bucket
    // doubles. This happens only between runs, so the next run starts at the new length, equal to
    // the merged ones.
    if (m_p.buckets.size() / channels < max_buckets)
      return;
    auto& b = m_p.buckets;
    // Merging in place works because run i is written only after runs 2i and 2i + 1 are read, and
    // later steps read only further on.
    for (std::size_t i = 0; i < max_buckets / 2; ++i)
      for (std::size_t c = 0; c < channels; ++c) {
        const auto& x = b[(2 * i) * channels + c];
        const auto& y = b[(2 * i + 1) * channels + c];
        b[i * channels + c] = {std::min(x.min, y.min), std::max(x.max, y.max)};
      }
    b.resize(max_buckets / 2 * channels);
    m_p.frames_per_bucket *= 2;
  }

  sound_preview& m_p;
  std::vector<sample_range> m_current;
  std::uint64_t m_in_current = 0;
};

void decode_into(sound_preview& p, const winmm::sound_stream& s, const std::stop_token& stop) {
  std::string error;
  if (s.family->open_library && !s.family->open_library(error)) {
    p.problem = "cannot be decoded";
    p.detail = error;
    return;
  }
  // Made as the player makes it, so that the picture ends where the sound does.
  auto decoder = winmm::make_sound_decoder(s, error);
  if (!decoder) {
    p.problem = "cannot be decoded";
    p.detail = error;
    return;
  }
  p.channels = s.output.channels;
  p.rate = s.output.rate;
  const std::size_t step = winmm::sample_bytes(s.output.encoding);
  std::vector<std::byte> out(frames_per_decode * s.output.frame_bytes);
  std::vector<float> frame(p.channels);
  range_builder ranges(p);
  // A decoder that neither gives frames nor ends would spin here for ever.
  int idle_rounds = 0;
  for (;;) {
    if (stop.stop_requested()) {
      // Drops the partial ranges too, so a cancelled preview cannot pass for a short sound.
      p = sound_preview{};
      p.problem = "cancelled";
      return;
    }
    const auto got = decoder->decode(s.layout.data, out);
    for (std::size_t f = 0; f < got.frames; ++f) {
      const std::byte* at = out.data() + f * s.output.frame_bytes;
      for (std::size_t c = 0; c < p.channels; ++c)
        frame[c] = sample_at(at + c * step, s.output.encoding);
      ranges.add_frame(frame.data());
    }
    p.frames += got.frames;
    if (got.end) {
      // Damage is a failure only when no frame came out; otherwise the decoded part is kept and
      // the damage becomes a warning.
      if (p.frames == 0 && !got.damage.empty()) {
        p.problem = "cannot be decoded";
        p.detail = got.damage;
      } else {
        p.warning = got.damage;
      }
      break;
    }
    // idle_rounds is not reset by a round that gives frames, so it counts over the whole sound:
    // the 17th empty round ends the loop.
    if (got.frames == 0 && ++idle_rounds > 16)
      break;
  }
  ranges.finish();
  // Keeps a decoding problem set above from being replaced by the plainer message.
  if (p.frames == 0 && p.problem.empty())
    p.problem = "no sound";
}

} // namespace

std::vector<sample_range> sound_preview::columns(int width) const {
  std::vector<sample_range> out;
  if (width <= 0 || channels == 0 || buckets.empty())
    return out;
  const std::size_t n = buckets.size() / channels;
  const auto w = static_cast<std::size_t>(width);
  out.reserve(w * channels);
  for (std::size_t x = 0; x < w; ++x) {
    // Column x covers runs first to last - 1. With 10 runs in 4 columns these are 0-1, 2-4, 5-6
    // and 7-9. With more columns than runs, the max gives each column one run, so runs repeat: 3
    // runs in 6 columns show each twice.
    const std::size_t first = x * n / w;
    const std::size_t last = std::max(first + 1, (x + 1) * n / w);
    for (std::size_t c = 0; c < channels; ++c) {
      sample_range r = buckets[first * channels + c];
      for (std::size_t b = first + 1; b < last; ++b) {
        r.min = std::min(r.min, buckets[b * channels + c].min);
        r.max = std::max(r.max, buckets[b * channels + c].max);
      }
      out.push_back(r);
    }
  }
  return out;
}

sound_preview compute_preview(std::span<const std::byte> component_bytes, std::stop_token stop) {
  sound_preview p;
  std::optional<std::span<const std::byte>> image;
  try {
    image = stored_image(component_bytes);
  } catch (const Exception& e) {
    p.problem = "cannot be read";
    p.detail = e.what();
    return p;
  }
  if (!image || image->empty()) {
    p.problem = "no sound";
    return p;
  }
  auto parsed = winmm::parse_sound_image(*image);
  if (auto* refused = std::get_if<winmm::unplayable>(&parsed)) {
    // The image was refused; scanning its layout again only chooses the message. An encoding
    // counts as unknown when no decoder family takes it, or when an extensible format still
    // carries the extensible tag itself. If the scan gives no layout, the message is "cannot be
    // played".
    const auto scanned = winmm::scan_wave_image(*image);
    const auto* layout = std::get_if<winmm::wave_layout>(&scanned);
    const bool unknown = layout && (winmm::find_decoder_family(layout->format) == nullptr ||
                                    (layout->format.extensible && layout->format.tag == winmm::wave_tag::extensible));
    p.problem = unknown ? "unknown encoding" : "cannot be played";
    p.detail = refused->reason;
    return p;
  }
  decode_into(p, std::get<winmm::sound_stream>(parsed), stop);
  return p;
}

// ---- The task

struct preview_task::state {
  // Shared by the task and its thread. The worker alone writes result, and others may read it only
  // once finished is true.
  TMemoryStream bytes;
  sound_preview result;
  std::atomic<bool> finished{false};
  std::stop_source stop;
};

preview_task::preview_task(TComponent& component, std::function<void()> done)
    : m_state(std::make_shared<state>()) {
  // Written on the caller's thread before the worker starts, so the worker reads only these bytes
  // and the component may change or go meanwhile.
  m_state->bytes.WriteComponent(&component);
  m_thread = std::jthread([s = m_state, done = std::move(done)] {
    auto token = s->stop.get_token();
    try {
      s->result = compute_preview(s->bytes.Bytes(), token);
    } catch (const std::bad_alloc&) {
      s->result = sound_preview{};
      s->result.problem = "too large to preview";
    }
    s->bytes.Clear();
    // The release store pairs with the acquire load in finished(), so a thread that sees true also
    // sees the complete result. It comes before done(), which can therefore use result() at once.
    s->finished.store(true, std::memory_order_release);
    // done runs on the worker thread. It must not destroy the task, whose destructor joins this
    // very thread.
    if (!token.stop_requested() && done)
      done();
  });
}

// Waits for the worker, which stops at its next look at the token, and for a done() already under
// way.
preview_task::~preview_task() {
  cancel();
  if (m_thread.joinable())
    m_thread.join();
}

void preview_task::cancel() noexcept { m_state->stop.request_stop(); }

bool preview_task::finished() const noexcept { return m_state->finished.load(std::memory_order_acquire); }

const sound_preview* preview_task::result() const noexcept { return finished() ? &m_state->result : nullptr; }

} // namespace designer
