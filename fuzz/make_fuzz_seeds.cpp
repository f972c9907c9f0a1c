// Writes the seed corpora of the fuzz targets: small valid and faulty images, and
// real forms in binary and as text.
#include "codec_fixtures.h"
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

void write(const std::filesystem::path& dir, const std::string& name, const bytes& b) {
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<std::pair<std::string, bytes>> wave_seeds() {
  const format cd{1, 2, 44100, 176400, 4, 16};
  return {
      {"pcm", pcm_wav(cd, pattern(32))},
      {"empty-data", pcm_wav({1, 1, 8000, 8000, 1, 8}, {})},
      {"extensible", riff("WAVE", {fmt_chunk({0xFFFE, 2, 48000, 384000, 8, 32}, 24), chunk("data", pattern(16))})},
      {"odd-chunks", riff("WAVE", {chunk("junk", pattern(3)), fmt_chunk(cd), chunk("LIST", pattern(5)), chunk("data", pattern(9))})},
      {"data-first", riff("WAVE", {chunk("data", pattern(4)), fmt_chunk(cd)})},
      {"lying-sizes", riff_declaring(0xFFFFFFF0u, "WAVE", {chunk_declaring("fmt ", 0x7FFFFFFFu, fmt_body(cd)), chunk_declaring("data", 0xFFFFFFFFu, pattern(4))})},
      {"short-fmt", riff("WAVE", {chunk("fmt ", pattern(10)), chunk("data", {})})},
  };
}

bytes form_with(std::initializer_list<bytes> images) {
  TForm form(nullptr);
  form.SetName("Form1");
  for (const auto& image : images) {
    auto* w = new TWave(&form);
    w->SetName("Wave" + std::to_string(form.ComponentCount()));
    temp_file f(image);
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
  };
}

// Value kinds the product never writes but a reader must step over or refuse.
constexpr const char* text_values =
    "object Form1: TForm\n  Caption = 'It''s'#13#10'two' +\n    ' lines'\n  Tag = -5\n"
    "  Anchors = [akLeft, akTop]\n  Items = (\n    1\n    'x'\n    Ident)\n"
    "  Cols = <\n    item [2]\n      Width = $10\n    end>\n  Ref = Form1.Wave1\n  Empty = nil\n"
    "  inherited Child: TWave [1]\n    WaveData = {\n      00000000\n    }\n  end\nend\n";

// A decoder target's input: the fields its harness reads, then the data chunk of a
// checked-in file.
bytes decoder_seed(std::uint8_t options, std::uint8_t channels, std::uint8_t rate_choice, std::uint16_t block_align,
                   const std::string& file) {
  bytes b{std::byte{options}, std::byte{channels}, std::byte{rate_choice}};
  put_u16(b, block_align);
  put_u16(b, 300); // period
  put_u16(b, 320); // samples per block
  const auto image = test_data(file);
  const auto data = std::search(image.begin(), image.end(), std::begin("data"), std::end("data") - 1,
                                [](std::byte x, char c) { return x == static_cast<std::byte>(c); });
  if (data != image.end())
    b.insert(b.end(), data + 8, image.end());
  return b;
}

std::vector<std::pair<std::string, bytes>> gsm_seeds() {
  return {
      {"gsm", decoder_seed(0, 1, 0, 65, "gsm_mono.wav")},
      {"gsm-extensible", decoder_seed(1, 1, 0, 65, "gsm_mono.wav")},
  };
}

std::vector<std::pair<std::string, bytes>> mpeg_seeds() {
  // Options bit 1 picks the tag: 0x0050, or 0x0055 with the bit set.
  return {
      {"layer3-stereo", decoder_seed(2, 2, 5, 1, "mpeg_layer3_stereo.wav")},
      {"layer3-extensible", decoder_seed(3, 2, 5, 1, "mpeg_layer3_stereo.wav")},
      {"layer2-mono", decoder_seed(0, 1, 4, 1, "mpeg_layer2_mono.wav")},
  };
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fputs("Usage: make_fuzz_seeds DIR\nWrites each fuzz target's seed corpus into DIR/<target>/.\n",
               argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 64;
  }
  std::filesystem::path root(argv[1]);
  for (const auto& [name, b] : wave_seeds()) {
    write(root / "fuzz_wave_load", name, b);
    write(root / "fuzz_riff_reader", name, b);
    write(root / "fuzz_sound_image", name, b);
  }
  for (const auto& [name, b] : form_seeds()) {
    write(root / "fuzz_read_component", name, b);
    write(root / "fuzz_text_to_binary", name + ".txt", to_bytes(to_text(b)));
  }
  write(root / "fuzz_text_to_binary", "values.txt", to_bytes(text_values));
  for (const auto& [name, b] : gsm_seeds())
    write(root / "fuzz_gsm_decoder", name, b);
  for (const auto& [name, b] : mpeg_seeds())
    write(root / "fuzz_mpeg_decoder", name, b);
  write(root / "fuzz_designer_script", "session",
        to_bytes("palette\ninspect\nset Tag -12\nset Name Main\nselect Main\nedit Tag\n"
                 "set Tag 99999999999\ndrop TWave\ndelete Main\nhelp\nnew\nquit\n"));
  return 0;
}
