/*
 * Turns the arguments of --convert into a Request, picks the input and output formats, reads the
 * input through ReadEditorFont and writes it in the output format. RunConvert runs ParseArguments
 * and then ChooseFormats; a failure in either is a usage mistake, printed with kConvertUsage.
 * Failures after that come from ConvertFont and WriteAsMade, and their messages name the input or
 * output file instead. Each option sets its bit in ConvertOptions::given, and those bits are later
 * checked against each format's readOptions and writeOptions. Every refusal returns kRefused and
 * success returns 0.
 */
#include "cli/convert.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/font_formats.h"
#include "cli/font_input.h"
#include "font/glyph_shape.h"
#include "format/c_header_format.h"
#include "format/editor_font.h"
#include "format/png_format.h"

namespace kestrova {

// UsageMistake prints this after every usage mistake's message.
const std::string_view kConvertUsage =
    "Usage: kestrova --convert INPUT OUTPUT [--from FORMAT] [--to FORMAT] [--glcd] [--lsb-first]\n"
    "                          [--glcd-order page|column] [--progmem] [--align left|right]\n"
    "                          [--codes FIRST-LAST] [--name IDENTIFIER] [--baseline ROWS]\n"
    "                          [--pad] [--scale N]\n"
    "                          [--width 1-32] [--height 1-32] [--size PIXELS]\n"
    "                          [--codepage 437|latin1]\n";

namespace {

// The exit status for every refusal, whether a usage mistake or a refused file.
constexpr int kRefused = 1;
constexpr int kMaxBaselineRows = 255;

// files fills in command-line order, so files[0] is INPUT and files[1] is OUTPUT. from and to stay
// empty unless given.
struct Request {
  std::vector<std::string> files;  // INPUT and OUTPUT
  std::string from;
  std::string to;
  ConvertOptions options;
};

// A number from `low` to `high` in decimal, or -1.
int NumberIn(std::string_view text, int low, int high) {
  // The four-digit limit keeps std::stoi from overflowing, so "99999" gives -1. Digits only means
  // no sign is accepted, and "007" gives 7.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != text.npos)
    return -1;
  int value = std::stoi(std::string(text));
  return value >= low && value <= high ? value : -1;
}

// "32-126" sets codes 32 to 126. "32" has no dash and is refused; "-5" is refused because the text
// before the dash is empty; "126-32" is refused because LAST is below FIRST.
bool TakeCodes(Request& request, std::string_view value, std::string& error) {
  std::size_t dash = value.find('-');
  int first = dash == value.npos ? -1 : NumberIn(value.substr(0, dash), 0, 255);
  int last = dash == value.npos ? -1 : NumberIn(value.substr(dash + 1), 0, 255);
  if (first < 0 || last < first) {
    error = "--codes takes FIRST-LAST, two codes from 0 to 255 with FIRST not above LAST";
    return false;
  }
  request.options.firstCode = first;
  request.options.lastCode = last;
  return true;
}

bool TakeName(Request& request, std::string_view value, std::string& error) {
  if (!IsCIdentifier(value)) {
    error = "--name: \"" + std::string(value) + "\" is not a C identifier";
    return false;
  }
  request.options.name = value;
  return true;
}

// Zero is below the low bound of 1, so it gives -1 like any other bad text; the result is tested
// with > 0 for the same reason.
bool TakeScale(Request& request, std::string_view value, std::string& error) {
  request.options.scale = NumberIn(value, 1, kMaxPngScale);
  if (request.options.scale < 0)
    error = "--scale takes a whole number from 1 to " + std::to_string(kMaxPngScale);
  return request.options.scale > 0;
}

// A width, height or size out of its range is refused naming the font; only what is not a
// number at all is a usage mistake.
bool TakeWidth(Request& request, std::string_view value, std::string& error) {
  // Any number up to 9999 passes here, so "40" is not a usage mistake. CellOutOfRange later checks
  // it with IsGlyphSide and refuses it naming the input.
  request.options.width = NumberIn(value, 0, 9999);
  if (request.options.width < 0)
    error = "--width takes a whole number of pixels from 1 to " + std::to_string(kMaxGlyphSide);
  return request.options.width >= 0;
}

bool TakeHeight(Request& request, std::string_view value, std::string& error) {
  request.options.height = NumberIn(value, 0, 9999);
  if (request.options.height < 0)
    error = "--height takes a whole number of rows from 1 to " + std::to_string(kMaxGlyphSide);
  return request.options.height >= 0;
}

// Unlike width and height, size is stored only when it parses, so a failed --size leaves
// options.size as it was.
bool TakeSize(Request& request, std::string_view value, std::string& error) {
  int size = NumberIn(value, 0, 9999);
  if (size < 0) error = "--size takes a whole number of pixels from 1 to 255";
  if (size >= 0) request.options.size = size;
  return size >= 0;
}

bool TakeCodePage(Request& request, std::string_view value, std::string& error) {
  if (value == "437") {
    request.options.codePage = CodePage::Cp437;
  } else if (value == "latin1") {
    request.options.codePage = CodePage::Latin1;
  } else {
    error = "--codepage takes 437 or latin1";
    return false;
  }
  return true;
}

bool TakeGlcdOrder(Request& request, std::string_view value, std::string& error) {
  if (value == "page") {
    request.options.glcdOrder = GlcdOrder::Page;
  } else if (value == "column") {
    request.options.glcdOrder = GlcdOrder::Column;
  } else {
    error = "--glcd-order takes page or column";
    return false;
  }
  return true;
}

bool TakeAlign(Request& request, std::string_view value, std::string& error) {
  if (value == "left") {
    request.options.alignRight = false;
  } else if (value == "right") {
    request.options.alignRight = true;
  } else {
    error = "--align takes left or right";
    return false;
  }
  return true;
}

// A baseline below the cell is taken here; the writer refuses it if GFX cannot hold it.
bool TakeBaseline(Request& request, std::string_view value, std::string& error) {
  // Rows from 0 to 255 are accepted.
  int rows = NumberIn(value, 0, kMaxBaselineRows);
  if (rows < 0) {
    error = "--baseline takes a whole number of rows from 0 to " + std::to_string(kMaxBaselineRows);
    return false;
  }
  request.options.baseline = rows;
  return true;
}

// The name is checked only in ChooseFormat. An empty value such as --from "" counts as not given,
// and the format falls back to the file's extension.
bool TakeFrom(Request& request, std::string_view value, std::string&) {
  request.from = value;
  return true;
}

bool TakeTo(Request& request, std::string_view value, std::string&) {
  request.to = value;
  return true;
}

// An option: a flag, or one that takes the next word as its value through `take`.
struct OptionSpelling {
  // Compared exactly, so "--glcd=page" is an unknown option.
  std::string_view spelling;
  unsigned bit;  // the ConvertOption it stands for; 0 for --from and --to
  // Set for a plain flag, where take is null; null for an option with a value, where take is set.
  bool ConvertOptions::*flag;
  bool (*take)(Request&, std::string_view, std::string&);
};

// The order matters: CellOptionNotTaken and OptionsNotTaken each report only the first offending
// option they meet in this table.
const OptionSpelling kOptions[] = {
    {"--from", 0, nullptr, TakeFrom},
    {"--to", 0, nullptr, TakeTo},
    {"--glcd", kOptionGlcd, &ConvertOptions::glcd, nullptr},
    {"--glcd-order", kOptionGlcdOrder, nullptr, TakeGlcdOrder},
    {"--lsb-first", kOptionLsbFirst, &ConvertOptions::lsbFirst, nullptr},
    {"--progmem", kOptionProgmem, &ConvertOptions::progmem, nullptr},
    {"--align", kOptionAlign, nullptr, TakeAlign},
    {"--baseline", kOptionBaseline, nullptr, TakeBaseline},
    {"--codes", kOptionCodes, nullptr, TakeCodes},
    {"--name", kOptionName, nullptr, TakeName},
    {"--pad", kOptionPad, &ConvertOptions::pad, nullptr},
    {"--scale", kOptionScale, nullptr, TakeScale},
    {"--width", kOptionWidth, nullptr, TakeWidth},
    {"--height", kOptionHeight, nullptr, TakeHeight},
    {"--size", kOptionSize, nullptr, TakeSize},
    {"--codepage", kOptionCodePage, nullptr, TakeCodePage},
};

// A linear search over the table; null for any word not spelled exactly as one of its entries.
const OptionSpelling* OptionSpelled(std::string_view word) {
  for (const OptionSpelling& option : kOptions)
    if (option.spelling == word) return &option;
  return nullptr;
}

// A word not starting with "--" is a file, and so is "-". A repeated option overwrites the earlier
// value, and its bit in given stays set.
bool ParseArguments(std::span<const std::string_view> arguments, Request& request,
                    std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view word = arguments[i];
    if (!word.starts_with("--")) {
      if (request.files.size() == 2) {
        error = "one INPUT and one OUTPUT only; \"" + std::string(word) + "\" is a third";
        return false;
      }
      request.files.emplace_back(word);
      continue;
    }
    const OptionSpelling* option = OptionSpelled(word);
    if (option == nullptr) {
      error = "unknown option " + std::string(word);
      return false;
    }
    // The bit is set before the value is parsed; a bad value then returns at once, so the bit is
    // never used.
    request.options.given |= option->bit;
    if (option->flag != nullptr) {
      request.options.*(option->flag) = true;
    } else {
      // The next word is taken whatever it is, so "--name --pad" hands "--pad" to TakeName, which
      // refuses it as not a C identifier.
      if (i + 1 == arguments.size()) {
        error = std::string(word) + " needs a value";
        return false;
      }
      if (!option->take(request, arguments[++i], error)) return false;
    }
  }
  if (request.files.size() < 2) {
    error = "INPUT and OUTPUT are both needed";
    return false;
  }
  return true;
}

// The format of one side: named by --from or --to, else by the file's extension.
const FontFormat* ChooseFormat(const std::string& named, const std::string& file,
                               std::string_view option, std::string& error) {
  // A format named by --from or --to wins over the extension, even when the file name suggests
  // another format.
  if (!named.empty()) {
    const FontFormat* format = FormatNamed(named);
    if (format == nullptr)
      error = std::string(option) + ": unknown format \"" + named + "\" (" + FormatNames() + ")";
    return format;
  }
  // "-" has no extension to go by, so standard input or output needs its format named.
  if (file == "-") {
    error = std::string(option == "--from" ? "standard input" : "standard output") + " needs " +
            std::string(option) + " FORMAT";
    return nullptr;
  }
  const FontFormat* format = FormatOfFileName(file);
  if (format == nullptr)
    error = file + ": the name does not tell the format; give " + std::string(option) +
            " FORMAT (" + FormatNames() + ")";
  return format;
}

// --width, --height and --size give the cell of an input that has none of its own; the other
// inputs state theirs.
constexpr unsigned kCellOptions = kOptionWidth | kOptionHeight | kOptionSize;

// "raw, png, ttf and pcf": the input formats that take the option.
std::string FormatsReading(unsigned bit) {
  // Joins the names with commas and " and " before the last one: three names give "raw, png and
  // ttf", one name gives just that name, and none gives "".
  std::vector<std::string_view> names;
  for (const FontFormat& format : FontFormats())
    if ((format.readOptions & bit) != 0) names.push_back(format.name);
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
  return list;
}

// Only the cell options the input format does not read are considered, and only the first of them
// in kOptions order is reported.
std::string CellOptionNotTaken(unsigned given, const FontFormat& input) {
  unsigned notTaken = given & kCellOptions & ~input.readOptions;
  for (const OptionSpelling& option : kOptions)
    if ((notTaken & option.bit) != 0)
      return std::string(option.spelling) + " applies only to " + FormatsReading(option.bit) +
             " input; " + std::string(input.name) + " takes its " +
             (option.bit == kOptionWidth ? "width" : "height") + " from the file";
  return {};
}

// Only a given --width or --height is checked here; --size is not.
std::string CellOutOfRange(const ConvertOptions& options) {
  auto outOfRange = [](std::string_view spelling, int value, std::string_view unit) {
    return std::string(spelling) + " " + std::to_string(value) +
           " is out of range: cells are 1 to " + std::to_string(kMaxGlyphSide) + " " +
           std::string(unit);
  };
  if ((options.given & kOptionWidth) != 0 && !IsGlyphSide(options.width))
    return outOfRange("--width", options.width, "pixels wide");
  if ((options.given & kOptionHeight) != 0 && !IsGlyphSide(options.height))
    return outOfRange("--height", options.height, "rows high");
  return {};
}

// An option passes if either side takes it: the input's readOptions or the output's writeOptions.
std::string OptionsNotTaken(unsigned given, const FontFormat& input, const FontFormat& output) {
  unsigned notTaken = given & ~(input.readOptions | output.writeOptions);
  for (const OptionSpelling& option : kOptions)
    if ((notTaken & option.bit) != 0)
      return std::string(option.spelling) + " does not apply to reading " +
             std::string(input.name) + " or writing " + std::string(output.name);
  return {};
}

int UsageMistake(const std::string& what) {
  std::fprintf(stderr, "kestrova: %s\n%s", what.c_str(), kConvertUsage.data());
  return kRefused;
}

int Refuse(const std::string& label, const std::string& what) {
  std::fprintf(stderr, "kestrova: %s: %s\n", label.c_str(), what.c_str());
  return kRefused;
}

// The formats of both sides, and the options checked against them; false after a usage
// mistake, with `error` saying which.
bool ChooseFormats(Request& request, const FontFormat*& input, const FontFormat*& output,
                   std::string& error) {
  // ParseArguments has already made sure there are exactly two files.
  const std::string& inputName = request.files[0];
  const std::string& outputName = request.files[1];
  input = ChooseFormat(request.from, inputName, "--from", error);
  if (input == nullptr) return false;
  output = ChooseFormat(request.to, outputName, "--to", error);
  if (output == nullptr) return false;
  // Once this error is set, each later check is skipped because it first tests error.empty().
  if (input->read == nullptr) error = std::string(input->name) + " can be written but not read";
  // A format that cannot be written, and --height or --size for an input with cells of its
  // own, are refused naming the file, once the names are known to be right.
  if (error.empty())
    error = OptionsNotTaken(request.options.given & ~kCellOptions, *input, *output);
  if (error.empty() && (request.options.given & kOptionGlcdOrder) != 0 && !request.options.glcd)
    error = "--glcd-order applies only with --glcd";
  if (error.empty() && (request.options.given & kOptionAlign) != 0 && request.options.glcd)
    error = "--align applies only to rows, not to --glcd's columns";
  if (!error.empty()) return false;

  ConvertOptions& options = request.options;
  options.outputName = outputName;
  // The C name defaults to one made from the output file's name. If the output is "-", the input's
  // name is used, and if both are "-", an empty string is passed.
  if (options.name.empty())
    options.name = IdentifierFromFileName(outputName != "-"  ? outputName
                                          : inputName != "-" ? inputName
                                                             : "");
  return true;
}

// Writes the output piece by piece as the writer makes it. The output is opened at the first
// piece, so that a font the writer refuses leaves it as it was, as when the whole output is
// made first; what goes wrong with the output is told as that output's.
int WriteAsMade(const FontFormat& output, const BitmapFont& fitted, const ConvertOptions& options,
                const std::string& inputLabel) {
  // put opens the output only when the writer hands over its first piece. If opening fails, put
  // returns false and outputError says why.
  OutputFile file;
  bool opened = false;
  std::string outputError;
  auto put = [&](std::string_view bytes) {
    if (!opened && !OpenOutputFile(options.outputName, file, outputError)) return false;
    opened = true;
    return WriteToOutputFile(file, bytes, outputError);
  };
  std::string error = output.writeOutput(fitted, options, put);
  // Complete only when the writer reported nothing and no open or write failed.
  bool complete = error.empty() && outputError.empty();
  // A writer that succeeded without producing any piece still has the output opened here, so the
  // target ends up as an empty file.
  if (complete && !opened && !OpenOutputFile(options.outputName, file, outputError))
    return Refuse(OutputLabel(options.outputName), outputError);
  // An incomplete file is closed so its temporary is removed. A close error is reported only when
  // the output was complete, so an earlier message is kept.
  if (file.fd >= 0 && !CloseOutputFile(file, complete, outputError) && complete)
    return Refuse(OutputLabel(options.outputName), outputError);
  // An output failure is reported before the writer's error.
  if (!outputError.empty()) return Refuse(OutputLabel(options.outputName), outputError);
  if (!error.empty()) return Refuse(inputLabel, error);
  return 0;
}

// Reads, fits and writes; the notices of what was left out go to standard error.
int ConvertFont(const Request& request, const FontFormat& input, const FontFormat& output) {
  const std::string& inputName = request.files[0];
  const std::string& outputName = request.files[1];
  const ConvertOptions& options = request.options;
  std::string inputLabel = InputLabel(inputName);
  if (output.write == nullptr)
    return Refuse(OutputLabel(outputName),
                  std::string(output.name) + " can be read but not written");
  // The cell options are checked only after the formats are known, so the refusal names the input
  // file.
  std::string error = CellOptionNotTaken(options.given, input);
  if (error.empty()) error = CellOutOfRange(options);
  if (!error.empty()) return Refuse(inputLabel, error);
  ReadResult fitted = ReadEditorFont(inputName, input, options);
  if (!fitted.Ok()) return Refuse(inputLabel, fitted.error);

  // A format that can write piece by piece is preferred over one that builds the whole output
  // first.
  if (output.writeOutput != nullptr) return WriteAsMade(output, fitted.font, options, inputLabel);
  // The whole output is made in memory before the target is opened, so a font the writer refuses
  // leaves the target as it was.
  std::string written = output.write(fitted.font, options, error);
  if (!error.empty()) return Refuse(inputLabel, error);
  if (!WriteOutputFile(outputName, written, error)) return Refuse(OutputLabel(outputName), error);
  return 0;
}

}  // namespace

// Only parsing and format choice end in a usage message; everything after them goes through
// ConvertFont.
int RunConvert(std::span<const std::string_view> arguments) {
  Request request;
  std::string error;
  const FontFormat* input = nullptr;
  const FontFormat* output = nullptr;
  if (!ParseArguments(arguments, request, error) || !ChooseFormats(request, input, output, error))
    return UsageMistake(error);
  return ConvertFont(request, *input, *output);
}

}  // namespace kestrova
