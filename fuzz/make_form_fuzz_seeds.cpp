// Writes the seed corpora of the form fuzzers: real forms, in binary and as text.
#include "form_builder.h"

#include <Wave.h>
#include <vcl/Forms.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {
using namespace test_support;

// Creates the missing parent directories first, because ofstream does not make them. An existing
// file of that name is replaced.
void save(const std::filesystem::path& p, std::span<const std::byte> b) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The form owns each TWave, so nothing here deletes them. A wave is already counted when it is
// named, which makes the first one Wave1.
bytes form_with(std::initializer_list<bytes> images) {
  TForm form(nullptr);
  form.SetName("Form1");
  for (const auto& image : images) {
    auto* w = new TWave(&form);
    w->SetName("Wave" + std::to_string(form.ComponentCount()));
    temp_file f(image);
    // An image that TWave refuses is expected: the exception is swallowed and the component stays
    // on the form, so "not a wave" still yields a form with two components.
    try {
      w->LoadFromFile(f.path());
    } catch (const EWave&) {
    }
  }
  return write_form(form);
}
} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: make_form_fuzz_seeds DIR\n", stderr);
    return 64;
  }
  const std::filesystem::path dir = argv[1];
  const format stereo{1, 2, 44100, 176400, 4, 16};
  const bytes forms[] = {
      form_with({}),
      form_with({pcm_wav({}, {})}),
      form_with({pcm_wav(stereo, pattern(64)), to_bytes("not a wave")}),
  };
  // Numbers the files in array order, form0 to form2. Each form is saved twice under its number,
  // once as binary and once converted to text.
  int n = 0;
  for (const auto& b : forms) {
    save(dir / "read_component" / ("form" + std::to_string(n)), b);
    save(dir / "text_to_binary" / ("form" + std::to_string(n) + ".txt"), to_bytes(to_text(b)));
    ++n;
  }
  save(dir / "text_to_binary" / "values.txt",
       to_bytes("object Form1: TForm\n  Caption = 'It''s'#13#10'two' +\n    ' lines'\n  Tag = -5\n"
                "  Anchors = [akLeft, akTop]\n  Items = (\n    1\n    'x'\n    Ident)\n"
                "  Cols = <\n    item [2]\n      Width = $10\n    end>\n  Ref = Form1.Wave1\n  Empty = nil\n"
                "  inherited Child: TWave [1]\n    WaveData = {\n      00000000\n    }\n  end\nend\n"));
  std::printf("seeds written to %s\n", dir.c_str());
  return 0;
}
