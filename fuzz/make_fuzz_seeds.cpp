// Writes the seed corpora of the fuzz targets: small valid and faulty images, and
// real forms in binary and as text.
#include "decoder_fuzz.h"
#include "form_builder.h"
#include "wav_builder.h"

#include <Wave.h>
#include <vcl/Forms.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace test_support;

// Creates the target's directory on demand and replaces a seed of the same name, so a second run
// into the same DIR refreshes the corpus. Binary mode keeps the bytes exactly as built.
void write(const std::filesystem::path& dir, const std::string& name, const bytes& b) {
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<std::pair<std::string, bytes>> wave_seeds() {
  // The fields must agree with one another: 2 channels of 16 bits make a 4-byte block, and 44100 *
  // 4 = 176400 bytes per second.
  const format cd{1, 2, 44100, 176400, 4, 16};
  return {
      {"pcm", pcm_wav(cd, pattern(32))},
      {"empty-data", pcm_wav({1, 1, 8000, 8000, 1, 8}, {})},
      {"extensible", riff("WAVE", {fmt_chunk({0xFFFE, 2, 48000, 384000, 8, 32}, 24), chunk("data", pattern(16))})},
      {"odd-chunks", riff("WAVE", {chunk("junk", pattern(3)), fmt_chunk(cd), chunk("LIST", pattern(5)), chunk("data", pattern(9))})},
      {"data-first", riff("WAVE", {chunk("data", pattern(4)), fmt_chunk(cd)})},
      {"lying-sizes", riff_declaring(0xFFFFFFF0u, "WAVE", {chunk_declaring("fmt ", 0x7FFFFFFFu, fmt_body(cd)), chunk_declaring("data", 0xFFFFFFFFu, pattern(4))})},
      {"short-fmt", riff("WAVE", {chunk("fmt ", pattern(10)), chunk("data", {})})},
      {"rf64", rf64("RF64", fmt_chunk(cd), pattern(16), 0, 16)},
      {"bw64-adpcm-cut", rf64("BW64", fmt_chunk({0x0011, 1, 8000, 4055, 36, 4}, 4), pattern(40), 60, 1u << 31)},
      {"riff-size-0", riff_declaring(0, "WAVE", {fmt_chunk(cd), chunk("data", pattern(8))})},
      {"data-size-0", riff("WAVE", {fmt_chunk(cd), chunk_declaring("data", 0, pattern(8))})},
  };
}

// One TWave per image; positions, where given, place them in turn.
bytes form_with(std::initializer_list<bytes> images, std::vector<std::int32_t> positions = {}) {
  // The form owns the waves created below, so it must stay alive until write_form has turned it
  // into bytes.
  TForm form(nullptr);
  form.SetName("Form1");
  for (const auto& image : images) {
    auto* w = new TWave(&form);
    w->SetName("Wave" + std::to_string(form.ComponentCount()));
    // The new wave is already counted here, so the count is its one-based number: the first is
    // Wave1 and takes positions[0]. Waves beyond the end of the list get no position. Left sits in
    // the low 16 bits and Top in the high ones, so 24 << 16 is Top 24 with Left 0.
    if (positions.size() >= static_cast<std::size_t>(form.ComponentCount()))
      w->SetDesignInfo(positions[static_cast<std::size_t>(form.ComponentCount() - 1)]);
    temp_file f(image);
    // An image refused with EWave must not end the build: its wave stays in the form, which is how
    // "parsed-and-unparsed" gets its second wave.
    try {
      w->LoadFromFile(f.path());
    } catch (const EWave&) {
    }
  }
  return write_form(form);
}

std::vector<std::pair<std::string, bytes>> form_seeds() {
  const format stereo{1, 2, 44100, 176400, 4, 16};
  return {
      {"empty-form", form_with({})},
      {"one-wave", form_with({pcm_wav({}, {})})},
      {"parsed-and-unparsed", form_with({pcm_wav(stereo, pattern(64)), to_bytes("not a wave")})},
      // Left only; both halves, Top 65535 as an Int32; Top only.
      {"placed-waves", form_with({pcm_wav({}, {}), pcm_wav(stereo, pattern(8)), pcm_wav({}, pattern(3))},
                                 {16, static_cast<std::int32_t>(0xFFFF0000u) | 300, 24 << 16})},
      {"looping-wave", [] {
         // form_with has no way to set Loop, so the form is written, read back, changed and
         // written again. The cast holds because the single component in it is a TWave.
         auto form = form_with({pcm_wav({}, pattern(4))});
         auto root = read_form(form);
         static_cast<TWave*>(root->Components(0))->SetLoop(true);
         return write_form(*root);
       }()},
  };
}

// Value kinds the product never writes but a reader must step over or refuse.
constexpr const char* text_values =
    "object Form1: TForm\n  Caption = 'It''s'#13#10'two' +\n    ' lines'\n  Tag = -5\n"
    "  Anchors = [akLeft, akTop]\n  Items = (\n    1\n    'x'\n    Ident)\n"
    "  Cols = <\n    item [2]\n      Width = $10\n    end>\n  Ref = Form1.Wave1\n  Empty = nil\n"
    "  inherited Child: TWave [1]\n    WaveData = {\n      00000000\n    }\n  end\nend\n";

// A decoder target's input taken from a checked-in file: its fields, extra bytes and data.
bytes decoder_seed_of(const bytes& image, std::uint16_t period_frames) {
  // std::get throws if the image doesn't scan to a layout, so an unusable fixture stops the
  // program instead of leaving a bad seed. The layout's data points into image, which is why the
  // bytes are copied into the input below.
  const auto layout = std::get<winmm::wave_layout>(winmm::scan_wave_image(image));
  const auto& f = layout.format;
  decoder_fuzz::input in;
  // Must match the order in which the targets hand their two tags to decoder_fuzz::run: the MPEG
  // target passes mpeg_layer3 first and mpeg second, so mpeg needs the flag.
  in.alternate = f.tag == winmm::wave_tag::alaw || f.tag == winmm::wave_tag::mpeg;
  in.channels = f.channels;
  in.block_align = f.block_align;
  in.bits = static_cast<std::uint8_t>(f.bits);
  // Periods from 1 to 4096 survive the trip: encode stores one less and decode_input takes it
  // modulo 4096 and adds one, so 300 is stored as 299 and comes back as 300.
  in.period_frames = period_frames;
  // encode stores the length of these bytes in a single byte, so they must not exceed 255.
  in.extra.assign(f.extra.begin(), f.extra.end());
  in.data.assign(layout.data.begin(), layout.data.end());
  return decoder_fuzz::encode(in);
}

bytes decoder_seed(const std::string& fixture, std::uint16_t period_frames) {
  return decoder_seed_of(test_data("decoders/" + fixture + ".wav"), period_frames);
}

// container is the bytes a sample occupies and bits the number declared for it, so the two may
// differ, as with 12 bits in 2 bytes. mask reaches the image just when extensible is set.
bytes pcm_seed(bool is_float, std::uint16_t channels, std::uint16_t container, std::uint8_t bits, bool extensible,
               std::uint32_t mask) {
  decoder_fuzz::input in;
  in.alternate = is_float;
  in.extensible = extensible;
  in.channels = channels;
  in.block_align = static_cast<std::uint16_t>(channels * container);
  in.bits = bits;
  // Smaller than the 50 frames of data below, so decoding takes more than one period: 37 frames,
  // then 13.
  in.period_frames = 37;
  in.channel_mask = mask;
  // The extra byte leaves an incomplete frame at the end: 6 channels of 3 bytes give a block of 18
  // and 18 * 50 + 1 = 901 bytes.
  in.data = pattern(std::size_t{in.block_align} * 50 + 1);
  return decoder_fuzz::encode(in);
}

} // namespace

int main(int argc, char** argv) {
  // Asking for help succeeds and prints to stdout; a wrong argument count prints the same text to
  // stderr and returns 64.
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fputs("Usage: make_fuzz_seeds DIR\nWrites each fuzz target's seed corpus into DIR/<target>/.\n",
               argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 64;
  }
  std::filesystem::path root(argv[1]);
  // The same images serve several targets, three taking them as they are and the preview taking
  // them wrapped in a component. The directory names must be those of the targets.
  for (const auto& [name, b] : wave_seeds()) {
    write(root / "fuzz_wave_load", name, b);
    write(root / "fuzz_riff_reader", name, b);
    write(root / "fuzz_sound_image", name, b);
    // A TWave's own bytes, as the designer previews them.
    write(root / "fuzz_sound_preview", name,
          form().signature().header("TWave", "Wave1").name("Tag").int8(3).name("WaveData")
              .binary(wave_data(static_cast<std::int32_t>(b.size()), b)).end().end().data());
  }
  for (const auto& [name, b] : form_seeds()) {
    write(root / "fuzz_read_component", name, b);
    write(root / "fuzz_text_to_binary", name + ".txt", to_bytes(to_text(b)));
  }
  write(root / "fuzz_text_to_binary", "values.txt", to_bytes(text_values));
  // The first form seed is the empty form, so this is a lone object without children.
  write(root / "fuzz_clipboard_text", "form.txt", to_bytes(to_text(form_seeds().front().second)));
  // Collects what makes splitting pasted text hard: a byte order mark, CRLF line ends, "end
  // object" inside a string, an item with its own end, and a third object starting on the line
  // where the second ends.
  write(root / "fuzz_clipboard_text", "editor.txt",
        to_bytes("\xEF\xBB\xBF\r\nobject Wave1: TWave\r\n  Left = 16\r\n  Top = 300\r\nend\r\n"
                 "object Wave2: TWave\r\n  Hint = 'end object'\r\n  Items = <\r\n    item\r\n    end>\r\n"
                 "  Data = {0E0D}\r\nend object Wave3: TWave end\r\n  "));
  // The name built here is both the fixture to read and the seed to write, such as
  // ima_adpcm_sox_mono.
  for (const char* layout : {"mono", "stereo"}) {
    for (const char* tool : {"sox", "ffmpeg"}) {
      const std::string ima = std::string("ima_adpcm_") + tool + "_" + layout;
      const std::string ms = std::string("ms_adpcm_") + tool + "_" + layout;
      write(root / "fuzz_decode_ima_adpcm", ima, decoder_seed(ima, 300));
      write(root / "fuzz_decode_ms_adpcm", ms, decoder_seed(ms, 1000));
    }
  }
  // Block headers out of range, which are repaired.
  write(root / "fuzz_decode_ima_adpcm", "step_index_mono",
        decoder_seed_of(test_data("odd_files/ima_step_index_mono.wav"), 300));
  write(root / "fuzz_decode_ms_adpcm", "predictor_stereo",
        decoder_seed_of(test_data("odd_files/ms_predictor_stereo.wav"), 1000));
  write(root / "fuzz_decode_g711", "mulaw_stereo", decoder_seed("mulaw_stereo", 160));
  write(root / "fuzz_decode_g711", "alaw_mono", decoder_seed("alaw_mono", 7));
  write(root / "fuzz_decode_pcm", "s16-stereo", pcm_seed(false, 2, 2, 16, false, 0));
  write(root / "fuzz_decode_pcm", "12-in-2", pcm_seed(false, 1, 2, 12, false, 0));
  // The mask has one bit set per channel: 0x60F has six, and likewise 0x63F has eight and 0x70F
  // seven.
  write(root / "fuzz_decode_pcm", "20-in-3-5.1", pcm_seed(false, 6, 3, 20, true, 0x60F));
  write(root / "fuzz_decode_pcm", "float-7.1", pcm_seed(true, 8, 4, 32, true, 0x63F));
  write(root / "fuzz_decode_pcm", "s16-5.0-plain", pcm_seed(false, 5, 2, 16, false, 0));
  write(root / "fuzz_decode_pcm", "s16-6.1", pcm_seed(false, 7, 2, 16, true, 0x70F));
  write(root / "fuzz_decode_gsm", "gsm_mono", decoder_seed_of(test_data("gsm_mono.wav"), 300));
  write(root / "fuzz_decode_mpeg", "layer3_stereo", decoder_seed_of(test_data("mpeg_layer3_stereo.wav"), 1152));
  write(root / "fuzz_decode_mpeg", "layer2_mono", decoder_seed_of(test_data("mpeg_layer2_mono.wav"), 100));
  // Less data than nBlockAlign, a lone frame, and junk in the middle.
  for (const char* name : {"mpeg_click", "mpeg_one_frame", "mpeg_garbage"})
    write(root / "fuzz_decode_mpeg", name, decoder_seed_of(test_data(std::string("odd_files/") + name + ".wav"), 500));
  // The script target drops lines containing words such as "open", "save", "cut" or "test"
  // anywhere, so these scripts avoid them and reach the session whole. The last Tag value is too
  // large for 32 bits.
  write(root / "fuzz_designer_script", "session",
        to_bytes("palette\ninspect\nset Tag -12\nset Name Main\nselect Main\nedit Tag\n"
                 "set Tag 99999999999\ndrop TWave\ndelete Main\nhelp\nnew\nquit\n"));
  // Exercises the change history, including a redo after a fresh change, a name given twice to
  // delete, and play without a name.
  write(root / "fuzz_designer_script", "changes",
        to_bytes("set Tag 3\nrename Form1 Main\nlist\nundo\nundo\nredo\nmove Main 10 20\n"
                 "delete Main Main\nplay\nplay Main\nstop\nundo\nredo\nredo\nset Tag 4\nredo\n"));
  return 0;
}
