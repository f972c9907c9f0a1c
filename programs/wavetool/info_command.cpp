// wavetool info: each file's format as TWave publishes it, with its encoding and duration.
#include "commands.h"
#include "json_text.h"
#include "report.h"
#include "standard_output.h"
#include "wave_files.h"

#include <Wave.h>
#include <vcl/SysUtils.h>
#include <winmm/format/wave_format.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

namespace wavetool {
namespace {

constexpr std::string_view name = "info";

// The two spellings of the field option are separate entries and are stored under their own names;
// chosen_field brings them together.
constexpr option options[] = {{"--json"}, {"-f", true}, {"--field", true}};

constexpr const char* help = "Usage: wavetool info [--json | -f FIELD] FILE...\n"
                             "\n"
                             "Loads each FILE (a WAV file) through TWave and prints its published properties\n"
                             "as 'Name = value' lines, in declaration order, then two lines read from the\n"
                             "image itself:\n"
                             "  Encoding = PCM     the format tag: PCM, IEEE float, IMA ADPCM, Microsoft\n"
                             "                     ADPCM, µ-law, A-law, GSM 6.10, MPEG layer 3, MPEG layers\n"
                             "                     1/2, or 'unknown (tag 0x1234)'; an extensible format\n"
                             "                     shows its sub-format and '(extensible)'\n"
                             "  Duration = 1.5     the seconds of sound the file holds, or 'unknown (why)'\n"
                             "                     where the file does not tell (MPEG without a fact chunk,\n"
                             "                     a sample rate or block align of 0)\n"
                             "An RF64 or BW64 file gets 'Container = RF64' (or BW64) before them.\n"
                             "When a file is not an acceptable wave image (an empty file says it is empty),\n"
                             "the reason goes to stderr and nothing is printed for it; when TWave refuses it\n"
                             "but the player plays it (RF64, a RIFF size too small, the format chunk after\n"
                             "the data), that is a warning, and TWave's properties show what it holds.\n"
                             "A data chunk that claims more bytes than the file holds, or 0 while bytes\n"
                             "follow (taken as its data), is warned about on stderr, and a line\n"
                             "  WaveSizeHeld = 956  the data bytes the file really holds\n"
                             "follows; WaveSize and Duration then are what is claimed and what is there.\n"
                             "\n"
                             "A form file (binary or text) is read with the form reader instead, and each\n"
                             "TWave in it gets one block: a '[Name]' line, then its lines; blocks are\n"
                             "separated by an empty line. Where the form places the TWave, 'Left = N' and\n"
                             "'Top = N' (its design position, each only when not 0, as the form stores them)\n"
                             "follow the published properties. A TWave whose image does not parse is listed\n"
                             "too, as it holds it, with 'FILE: NAME: reason' on stderr.\n"
                             "\n"
                             "With more than one FILE, a 'FILE:' line comes before each file's block and an\n"
                             "empty line between files; a file that fails does not stop the others. '-' reads\n"
                             "stdin; a FIFO, such as <(sox ... -t wav -), is read the same way.\n"
                             "\n"
                             "  --json            write one JSON array instead, an object per file or per\n"
                             "                    TWave of a form: \"file\", \"component\" (in a form), the\n"
                             "                    fields above as numbers, true/false and strings (Left, Top\n"
                             "                    and WaveSizeHeld always; Duration null when unknown, with\n"
                             "                    \"DurationUnknown\" saying why), \"warnings\" (a list) and\n"
                             "                    \"error\" (null, or why the file or the image failed; a file\n"
                             "                    that failed has no fields). Bytes of a name that are not\n"
                             "                    UTF-8 are written as U+FFFD.\n"
                             "  -f, --field FIELD print only FIELD's value (case ignored), a line per file or\n"
                             "                    TWave, as soxi -r does; nothing for a file that fails, an\n"
                             "                    empty line where the image does not tell (Encoding of an\n"
                             "                    image that is no RIFF file). FIELD is a property name, Left,\n"
                             "                    Top, Encoding, Duration or WaveSizeHeld.\n"
                             "\n"
                             "Exits 1 when an image is not an acceptable wave image, 2 when a file cannot be\n"
                             "opened or read or a form is malformed (2 wins over 1), 64 on a wrong command\n"
                             "line.\n";

// One line of a block: the text after "Name = " and the same value in JSON.
struct info_field {
  std::string name;
  std::string text;
  // Already encoded: json_object inserts it as it stands, so a string must have gone through
  // json_string before it gets here.
  std::string json;
  bool quoted = false;   // a string, shown in quotes in the block
  // Affects block_text only; JSON and -f see the field either way.
  bool in_block = true;  // shown in the default output (Left and Top only when not 0, say)
};

// What info found for one WAV file, or for one TWave of a form.
struct info_record {
  std::string file;
  // The writers also use this to tell a form's TWave from a plain file: it decides on the [Name]
  // line and on the "component" member.
  std::string component;            // the TWave's name in a form, else empty
  // write_blocks and write_field take an empty list as the sign that there is nothing to print.
  std::vector<info_field> fields;   // none when the file failed
  std::vector<std::string> warnings;
  std::string error;                // why the file or the component's image failed
};

// The decimal digits serve as both the block text and the JSON number.
info_field number_field(std::string field, std::uint64_t value, bool in_block = true) {
  auto text = std::to_string(value);
  return {std::move(field), text, text, false, in_block};
}

// The published properties, the design position a form gave it, then what only the image
// tells: the component keeps no format tag, and its GetWaveFormatEx always says PCM.
std::vector<info_field> wave_fields(const TWave& wave) {
  std::vector<info_field> out;
  // Driven by the class's own property table, which field_names reads too, so a property added
  // there shows up in the output and is accepted by -f without a change here.
  for (const auto& p : TWave::StaticClass.Properties) {
    auto text = GetPropText(wave, p);
    // The plain text stands in for the JSON at first, which suits numbers; strings and
    // enumerations get their own encoding below.
    info_field f{std::string(p.Name), text, text};
    if (p.PropType->Kind == TTypeKind::tkLString) {
      f.quoted = true;
      f.json = json_string(text);
    } else if (p.PropType->Kind == TTypeKind::tkEnumeration) {
      // A Boolean becomes a bare true or false; the value of another enumeration becomes a JSON
      // string.
      f.json = p.PropType->Name == "Boolean" ? (text == "True" ? "true" : "false") : json_string(text);
    }
    out.push_back(std::move(f));
  }
  // Added even when 0 and merely hidden from the block, so that JSON has the member and -f Left
  // prints 0.
  out.push_back(number_field("Left", wave.DesignLeft(), wave.DesignLeft() != 0));
  out.push_back(number_field("Top", wave.DesignTop(), wave.DesignTop() != 0));
  // The scan gives either a layout or something else. Without a layout the fields below are left
  // out, and the record ends with Top.
  const auto scanned = winmm::scan_wave_image(wave.Image());
  if (const auto* layout = std::get_if<winmm::wave_layout>(&scanned)) {
    // An ordinary RIFF file gets no Container line. For others the name is the four bytes of the
    // code in memory order, which is how they spell it.
    if (layout->container != FOURCC_RIFF) {
      const std::string container(reinterpret_cast<const char*>(&layout->container), 4);
      out.push_back({"Container", container, json_string(container)});
    }
    const auto encoding = winmm::encoding_text(layout->format);
    out.push_back({"Encoding", encoding, json_string(encoding)});
    const auto duration = winmm::duration_or_reason(*layout);
    // Either a number of seconds or the reason why there is none. In the second case the block
    // shows the reason in brackets, while JSON gets null so that the member is never a string.
    if (const auto* seconds = std::get_if<double>(&duration)) {
      const auto text = winmm::duration_text(*seconds);
      out.push_back({"Duration", text, text});
    } else {
      const auto& reason = std::get<winmm::unknown_duration>(duration).reason;
      out.push_back({"Duration", "unknown (" + reason + ")", "null"});
      // Kept out of the block because the Duration line already gives the reason there. It is not
      // in field_names either, so only JSON shows it.
      out.push_back({"DurationUnknown", reason, json_string(reason), false, false});
    }
    // Shown when the data held differs from the size declared: cut short, or declared 0.
    const bool differs = layout->declared_data_size != layout->data.size();
    out.push_back(number_field("WaveSizeHeld", layout->data.size(), differs));
  }
  return out;
}

// The status and the records travel together, so that run can settle the exit code while the
// writers see only what is to be printed.
struct file_info {
  int status = exit_ok;
  std::vector<info_record> records; // one per TWave of a form, else one
};

// Every TWave is listed, those whose image did not parse too, as they hold it: the form
// itself was read.
file_info info_form(const std::string& path) {
  const auto form = read_form(path);
  const auto waves = waves_in(*form.root);
  file_info info;
  if (waves.empty()) {
    // Not a failure: the status stays exit_ok. The record has neither component nor fields, so
    // blocks and -f print nothing for it, while JSON still gets an object with the warning.
    report(name, path, "holds no TWave");
    info.records.push_back({path, {}, {}, {"holds no TWave"}, {}});
  }
  for (const auto* wave : waves) {
    info_record record{path, wave->Name(), wave_fields(*wave), {}, {}};
    const auto where = path + ": " + wave->Name();
    // A failed image changes the status and fills in error, but the fields read above stay in the
    // record, so the TWave is still listed. One such TWave settles the status for the whole form.
    if (const auto* failure = form.parse_failure(*wave)) {
      report(name, where, *failure);
      record.error = *failure;
      info.status = exit_not_a_wave;
    }
    // Warnings go both to stderr and into the record, since only JSON repeats them on stdout.
    for (const auto& warning : image_warnings(*wave, image_use::shown)) {
      report(name, where, "warning: " + warning);
      record.warnings.push_back(warning);
    }
    info.records.push_back(std::move(record));
  }
  return info;
}

// Any std::exception ends here as a status and a record without fields, which is what lets run
// carry on with the next file. The kind of file is decided first; anything that is not a form is
// loaded as a WAV file.
file_info info_file(const std::string& path) {
  try {
    if (is_form_file(path))
      return info_form(path);
    TWave wave(nullptr);
    const auto loaded = load_wave(wave, path, image_use::shown);
    info_record record{path, {}, {}, {}, loaded.error};
    // An image that is refused comes back as text in error, not as an exception. The record then
    // keeps no fields, unlike a TWave in a form, whose fields are shown despite the failure.
    if (!loaded.error.empty())
      report(name, path, loaded.error);
    else
      record.fields = wave_fields(wave);
    // Runs after an error too, so warnings gathered before the failure are not lost.
    for (const auto& warning : loaded.warnings) {
      report(name, path, "warning: " + warning);
      record.warnings.push_back(warning);
    }
    return {loaded.status, {std::move(record)}};
  } catch (const std::exception& e) {
    // report_failure writes the message and gives the exit code; failure_reason supplies the text
    // for the JSON error member.
    return {report_failure(name, path, e), {{path, {}, {}, {}, failure_reason(path, e.what())}}};
  }
}

std::string block_text(const info_record& record) {
  std::string out;
  for (const auto& f : record.fields)
    if (f.in_block)
      out += f.name + " = " + (f.quoted ? "'" + f.text + "'" : f.text) + "\n";
  return out;
}

// The default output: a block per file, a [Name] block per TWave of a form, and a
// "FILE:" line before each file's blocks when there are several files.
void write_blocks(const std::vector<file_info>& files, bool headed) {
  // Cleared only once something has been written, so a first file that fails leaves no blank line
  // at the top.
  bool first = true;
  for (const auto& file : files) {
    std::string text;
    for (const auto& record : file.records) {
      // Skips a file that failed and a form without TWaves. A TWave of a form always has its
      // fields and passes.
      if (record.component.empty() && record.fields.empty())
        continue;
      if (!record.component.empty())
        text += (text.empty() ? "[" : "\n[") + record.component + "]\n";
      text += block_text(record);
    }
    if (text.empty())
      continue;
    // front() is valid because info_file gives at least one record on each of its paths. The
    // heading uses the path as it was given on the command line.
    write_out((first ? "" : "\n") + (headed ? file.records.front().file + ":\n" : "") + text);
    first = false;
  }
}

std::string json_object(const info_record& record) {
  std::string out = "{\"file\": " + json_string(record.file);
  if (!record.component.empty())
    out += ", \"component\": " + json_string(record.component);
  // in_block is ignored on purpose: Left, Top and WaveSizeHeld are members even when the block
  // hides them.
  for (const auto& f : record.fields)
    out += ", " + json_string(f.name) + ": " + f.json;
  out += ", \"warnings\": [";
  for (std::size_t i = 0; i < record.warnings.size(); ++i)
    out += (i ? ", " : "") + json_string(record.warnings[i]);
  out += "], \"error\": " + (record.error.empty() ? std::string("null") : json_string(record.error)) + "}";
  return out;
}

// One JSON array, an object per file or per TWave, one object to a line.
void write_json(const std::vector<file_info>& files) {
  std::string out = "[";
  bool first = true;
  for (const auto& file : files)
    for (const auto& record : file.records) {
      // The comma goes before each object but the first, so none trails the last one.
      out += (first ? "\n  " : ",\n  ") + json_object(record);
      first = false;
    }
  write_out(out + (first ? "]\n" : "\n]\n"));
}

// The one field's value, a line per record; a record without it (a TWave whose image
// does not scan has no Encoding) gets an empty line, a file that failed none.
void write_field(const std::vector<file_info>& files, std::string_view field) {
  for (const auto& file : files)
    for (const auto& record : file.records) {
      if (record.fields.empty())
        continue;
      // Stays empty when no field matches, and is printed all the same, so the lines keep step
      // with the records that have fields.
      std::string line;
      for (const auto& f : record.fields)
        if (SameText(f.name, field))
          line = f.text;
      write_out(line + "\n");
    }
}

// The names -f takes: every field a TWave can show.
std::vector<std::string> field_names() {
  std::vector<std::string> names;
  for (const auto& p : TWave::StaticClass.Properties)
    names.emplace_back(p.Name);
  for (const char* n : {"Left", "Top", "Encoding", "Duration", "WaveSizeHeld"})
    names.emplace_back(n);
  return names;
}

// Returns the name as the table spells it, "Duration" for "duration", or an empty string when the
// option was not given. An empty FIELD matches no name and raises the error below, so run can
// safely read an empty result as "no field asked for".
std::string chosen_field(const command_line& line) {
  // Two steps pick the last value over both spellings. For "-f Left --field Top -f Encoding",
  // last_of gives "-f", and value() then gives the last value under that name, Encoding.
  const auto given = line.last_of({"-f", "--field"});
  if (given.empty())
    return {};
  const auto field = line.value(given);
  const auto names = field_names();
  for (const auto& n : names)
    if (SameText(n, field))
      return n;
  std::string known;
  for (const auto& n : names)
    known += (known.empty() ? "" : ", ") + n;
  throw usage_error("unknown field '" + field + "'; the fields are " + known);
}

int run(const command_line& line) {
  if (line.operands.empty())
    throw usage_error("no FILE given");
  // The field and its clash with --json are checked before any file is opened, so a wrong command
  // line produces no messages about files.
  const auto field = chosen_field(line);
  const bool json = line.has("--json");
  if (json && !field.empty())
    throw usage_error("--json and -f (--field) do not go together");
  std::vector<file_info> files;
  int status = exit_ok;
  for (const auto& path : line.operands) {
    files.push_back(info_file(path));
    // Keeps the more serious code whatever the order of the files: a 1 followed by a 2, or a 2
    // followed by a 1, ends as 2.
    status = worse(status, files.back().status);
  }
  // Output starts only when every file has been read, so all the reports on stderr come before the
  // first line on stdout. The heading depends on the number of operands, so it stays even when
  // only one of several files gives a block.
  if (json)
    write_json(files);
  else if (!field.empty())
    write_field(files, field);
  else
    write_blocks(files, line.operands.size() > 1);
  return status;
}

} // namespace

const command info_command{name, help, options, run};

} // namespace wavetool
