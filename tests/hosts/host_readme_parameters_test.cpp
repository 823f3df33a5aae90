// The README's table of parameters against what the built plug-in declares to a VST3 host:
// every parameter has exactly one row, every row names a parameter, and each row gives the
// parameter's value list (or its range), its default and its unit as the host shows them.
// A parameter changed without its row, or a row changed without its parameter, fails here.
// The README's command that chooses Quality without the editor is run as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/tool/Commands.h"
#include "hosts/vst3/HostedPlugin.h"
#include "hosts/vst3/ParameterValues.h"
#include "tests/hosts/host_plugin_support.h"

namespace {

using vst3host::HostedPlugin;
using vst3host::ParameterInfo;

// The table's columns, in the order of its header.
enum Column { kName, kValues, kDefault, kUnit, kWhat, kColumnCount };
const char* const kHeader[kColumnCount] = {"Parameter", "Values", "Default", "Unit", "What it does"};

// One parameter as the README's table gives it, or as the plug-in declares it: the value
// list joined with ", " (a continuous parameter: "LOWEST to HIGHEST"), each as its text.
struct ParameterRow {
  std::string name;
  std::string values;
  std::string defaultText;
  std::string unit;
};

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool IsTableLine(const std::string& line) { return !Trim(line).empty() && Trim(line)[0] == '|'; }

// The cells of a table line: split at every '|' not escaped as "\|", the outer pipes
// dropped, each cell trimmed, "\|" read as '|' and code quotes (`) left out.
std::vector<std::string> Cells(const std::string& line) {
  std::string row = Trim(line);
  if (!row.empty() && row.front() == '|') row.erase(0, 1);
  if (!row.empty() && row.back() == '|' && (row.size() < 2 || row[row.size() - 2] != '\\')) row.pop_back();
  std::vector<std::string> cells(1);
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cells.back() += '|';
      ++i;
    } else if (row[i] == '|') {
      cells.emplace_back();
    } else if (row[i] != '`') {
      cells.back() += row[i];
    }
  }
  for (std::string& cell : cells) cell = Trim(cell);
  return cells;
}

bool IsHeader(const std::vector<std::string>& cells) {
  return cells.size() == kColumnCount && std::equal(cells.begin(), cells.end(), kHeader);
}

bool IsDelimiterRow(const std::vector<std::string>& cells) {
  for (const std::string& cell : cells) {
    if (cell.find('-') == std::string::npos || cell.find_first_not_of(":-") != std::string::npos) return false;
  }
  return cells.size() == kColumnCount;
}

// The rows of the one table whose header is kHeader; false with a message naming the line
// when there is no such table, or more than one, or a line of it is not a row of it.
bool ReadParameterTable(const std::string& text, std::vector<ParameterRow>* rows, std::string* error) {
  const std::vector<std::string> lines = Lines(text);
  size_t header = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsTableLine(lines[i]) || !IsHeader(Cells(lines[i]))) continue;
    if (header != lines.size()) {
      *error = "a second table of parameters at line " + std::to_string(i + 1);
      return false;
    }
    header = i;
  }
  if (header == lines.size()) {
    *error = "no table of parameters (a header of Parameter, Values, Default, Unit, What it does)";
    return false;
  }
  if (header + 1 >= lines.size() || !IsTableLine(lines[header + 1]) || !IsDelimiterRow(Cells(lines[header + 1]))) {
    *error = "line " + std::to_string(header + 2) + ": not the delimiter row of the table of parameters";
    return false;
  }
  rows->clear();
  for (size_t i = header + 2; i < lines.size() && IsTableLine(lines[i]); ++i) {
    const std::vector<std::string> cells = Cells(lines[i]);
    if (cells.size() != kColumnCount || cells[kName].empty()) {
      *error = "line " + std::to_string(i + 1) + ": a row of the table of parameters needs " +
               std::to_string(kColumnCount) + " cells and a name, it has " + std::to_string(cells.size()) + " cells";
      return false;
    }
    rows->push_back(ParameterRow{cells[kName], cells[kValues], cells[kDefault], cells[kUnit]});
  }
  return true;
}

std::string Join(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
  return joined;
}

ParameterRow Declared(const HostedPlugin& plugin, const ParameterInfo& p) {
  ParameterRow row{p.title, "", plugin.ValueText(p.id, p.defaultNormalized), p.units};
  if (p.IsList()) {
    row.values = Join(vst3host::StepTexts(plugin, p));
  } else {
    row.values = plugin.ValueText(p.id, 0.0) + " to " + plugin.ValueText(p.id, 1.0);
  }
  return row;
}

// Every parameter the controller lists to a host, the host's bypass among them, read once
// from an instance of the built bundle.
const std::vector<ParameterRow>& DeclaredParameters() {
  static const std::vector<ParameterRow> declared = [] {
    std::vector<ParameterRow> rows;
    std::string error;
    std::unique_ptr<HostedPlugin> plugin =
        HostedPlugin::Create(host_test::SharedModule(), HostedPlugin::Options(), &error);
    if (!plugin) {
      ADD_FAILURE() << "cannot load the plug-in: " << error;
      return rows;
    }
    for (const ParameterInfo& p : plugin->Parameters()) rows.push_back(Declared(*plugin, p));
    return rows;
  }();
  return declared;
}

void CompareField(const std::string& name, const char* field, const std::string& readme,
                  const std::string& declared, std::vector<std::string>* differences) {
  if (readme == declared) return;
  differences->push_back(name + ": the README gives the " + field + " \"" + readme + "\", the plug-in declares \"" +
                         declared + "\"");
}

// What differs between the table and the declared parameters, one line each; empty when
// they agree. Rows may come in any order.
std::vector<std::string> Differences(const std::vector<ParameterRow>& table,
                                     const std::vector<ParameterRow>& declared) {
  std::vector<std::string> differences;
  auto named = [](const std::vector<ParameterRow>& rows, const std::string& name) {
    return std::count_if(rows.begin(), rows.end(), [&](const ParameterRow& row) { return row.name == name; });
  };
  for (size_t i = 0; i < table.size(); ++i) {
    const std::string& name = table[i].name;
    const bool firstOfName = named({table.begin(), table.begin() + static_cast<long>(i)}, name) == 0;
    if (firstOfName && named(table, name) > 1) differences.push_back("more than one row for " + name);
    if (named(declared, name) == 0) differences.push_back("the row " + name + " names no parameter of the plug-in");
  }
  for (const ParameterRow& parameter : declared) {
    auto row = std::find_if(table.begin(), table.end(),
                            [&](const ParameterRow& candidate) { return candidate.name == parameter.name; });
    if (row == table.end()) {
      differences.push_back("no row for the parameter " + parameter.name);
      continue;
    }
    CompareField(parameter.name, "values", row->values, parameter.values, &differences);
    CompareField(parameter.name, "default", row->defaultText, parameter.defaultText, &differences);
    CompareField(parameter.name, "unit", row->unit, parameter.unit, &differences);
  }
  return differences;
}

std::string ReadmeText() {
  std::ifstream in(OMBREL_README_PATH, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << OMBREL_README_PATH;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

size_t HeaderLine(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsTableLine(lines[i]) && IsHeader(Cells(lines[i]))) return i;
  }
  ADD_FAILURE() << "the README has no table of parameters";
  return lines.size();
}

// The index of the line of the table of parameters whose first cell is `name`; fails the
// test when there is none.
size_t RowLine(const std::vector<std::string>& lines, const std::string& name) {
  for (size_t i = HeaderLine(lines) + 2; i < lines.size() && IsTableLine(lines[i]); ++i) {
    if (Cells(lines[i])[0] == name) return i;
  }
  ADD_FAILURE() << "the README's table of parameters has no row for " << name;
  return lines.size();
}

std::string RowText(const std::vector<std::string>& cells) {
  std::string text = "|";
  for (const std::string& cell : cells) text += " " + cell + " |";
  return text;
}

// The README's text with the line at `at` replaced by `with` (removed when `with` is
// empty, or `with` inserted before it when `insert`).
void EditLine(std::string* readme, size_t at, const std::vector<std::string>& with, bool insert = false) {
  std::vector<std::string> lines = Lines(*readme);
  if (at >= lines.size()) return;
  auto position = lines.begin() + static_cast<long>(at);
  if (!insert) position = lines.erase(position);
  lines.insert(position, with.begin(), with.end());
  *readme = JoinLines(lines);
}

void SetCell(std::string* readme, const std::string& name, Column column, const std::string& value) {
  const size_t at = RowLine(Lines(*readme), name);
  if (at >= Lines(*readme).size()) return;
  std::vector<std::string> cells = Cells(Lines(*readme)[at]);
  cells[column] = value;
  EditLine(readme, at, {RowText(cells)});
}

void RemoveRow(std::string* readme, const std::string& name) { EditLine(readme, RowLine(Lines(*readme), name), {}); }

void DuplicateRow(std::string* readme, const std::string& name) {
  const size_t at = RowLine(Lines(*readme), name);
  if (at < Lines(*readme).size()) EditLine(readme, at, {Lines(*readme)[at]}, true);
}

ParameterRow* DeclaredRow(std::vector<ParameterRow>* declared, const std::string& name) {
  for (ParameterRow& row : *declared) {
    if (row.name == name) return &row;
  }
  ADD_FAILURE() << "the plug-in declares no " << name;
  static ParameterRow unused;
  return &unused;
}

TEST(ReadmeParameterTable, GivesEveryDeclaredParameterAsTheHostShowsIt) {
  std::vector<ParameterRow> table;
  std::string error;
  ASSERT_TRUE(ReadParameterTable(ReadmeText(), &table, &error)) << error;
  ASSERT_FALSE(DeclaredParameters().empty());
  const std::vector<std::string> differences = Differences(table, DeclaredParameters());
  EXPECT_TRUE(differences.empty()) << "README.md's table of parameters and the plug-in differ:\n"
                                   << JoinLines(differences);
}

// A README edited against the plug-in, or a plug-in changed without its README: each is
// reported, naming the parameter and what differs.
struct Change {
  const char* what;
  std::function<void(std::string* readme, std::vector<ParameterRow>* declared)> apply;
  const char* reported;
};

const Change kChanges[] = {
    {"a row missing", [](std::string* readme, auto*) { RemoveRow(readme, "Quality"); },
     "no row for the parameter Quality"},
    {"the host's bypass missing", [](std::string* readme, auto*) { RemoveRow(readme, "Bypass"); },
     "no row for the parameter Bypass"},
    {"a wrong default", [](std::string* readme, auto*) { SetCell(readme, "Slope", kDefault, "40"); },
     "Slope: the README gives the default \"40\""},
    {"a list's default not among its values",
     [](std::string* readme, auto*) { SetCell(readme, "Filter Mode", kDefault, "Linear"); }, "Filter Mode: "},
    {"a value missing from a list",
     [](std::string* readme, auto*) { SetCell(readme, "Filter Mode", kValues, "LP, NP"); },
     "Filter Mode: the README gives the values \"LP, NP\""},
    {"a list in another order",
     [](std::string* readme, auto*) { SetCell(readme, "Quality", kValues, "Eco, Low, Medium, High, Max"); },
     "Quality: the README gives the values"},
    {"a value text in other letters",
     [](std::string* readme, auto*) { SetCell(readme, "Channel Mode", kValues, "Stereo, Left, Right, Mid, side"); },
     "Channel Mode: "},
    {"a wrong range", [](std::string* readme, auto*) { SetCell(readme, "Gain", kValues, "-12.0 to 12.0"); },
     "Gain: the README gives the values \"-12.0 to 12.0\""},
    {"a range written otherwise",
     [](std::string* readme, auto*) { SetCell(readme, "Center Frequency", kValues, "10 - 22000"); },
     "Center Frequency: "},
    {"a wrong unit", [](std::string* readme, auto*) { SetCell(readme, "Center Frequency", kUnit, "kHz"); },
     "Center Frequency: the README gives the unit \"kHz\""},
    {"a unit missing", [](std::string* readme, auto*) { SetCell(readme, "Mix", kUnit, ""); },
     "Mix: the README gives the unit \"\""},
    {"a row for no parameter",
     [](std::string* readme, auto*) {
       const std::vector<std::string> lines = Lines(*readme);
       EditLine(readme, RowLine(lines, "Slope"), {RowText({"Drive", "0 to 100", "0", "%", "more"})}, true);
     },
     "the row Drive names no parameter"},
    {"a name in other letters", [](std::string* readme, auto*) { SetCell(readme, "Slope", kName, "slope"); },
     "no row for the parameter Slope"},
    {"a row twice", [](std::string* readme, auto*) { DuplicateRow(readme, "Mix"); }, "more than one row for Mix"},
    {"a parameter added to the plug-in",
     [](std::string*, std::vector<ParameterRow>* declared) {
       declared->push_back(ParameterRow{"Drive", "0 to 100", "0", "%"});
     },
     "no row for the parameter Drive"},
    {"a default changed in the plug-in",
     [](std::string*, std::vector<ParameterRow>* declared) { DeclaredRow(declared, "Mix")->defaultText = "50"; },
     "Mix: the README gives the default \"100\", the plug-in declares \"50\""},
    {"a value added to a list in the plug-in",
     [](std::string*, std::vector<ParameterRow>* declared) {
       DeclaredRow(declared, "Quality")->values = "Low, Eco, Medium, High, Max, Ultra";
     },
     "Quality: the README gives the values"},
    {"a parameter renamed in the plug-in",
     [](std::string*, std::vector<ParameterRow>* declared) { DeclaredRow(declared, "Unit Gain")->name = "Auto Gain"; },
     "the row Unit Gain names no parameter"},
};

TEST(ReadmeParameterTable, ReportsEveryDifference) {
  const std::string readme = ReadmeText();
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.what);
    std::string changedReadme = readme;
    std::vector<ParameterRow> declared = DeclaredParameters();
    change.apply(&changedReadme, &declared);
    std::vector<ParameterRow> table;
    std::string error;
    ASSERT_TRUE(ReadParameterTable(changedReadme, &table, &error)) << error;
    const std::vector<std::string> differences = Differences(table, declared);
    const bool reported = std::any_of(differences.begin(), differences.end(), [&](const std::string& difference) {
      return difference.find(change.reported) != std::string::npos;
    });
    EXPECT_TRUE(reported) << "expected \"" << change.reported << "\" among:\n" << JoinLines(differences);
  }
}

// A README whose table cannot be read is refused with the reason, not taken as a table of
// fewer rows.
struct BrokenTable {
  const char* what;
  std::function<void(std::string* readme)> apply;
  const char* reported;
};

const BrokenTable kBrokenTables[] = {
    {"no header",
     [](std::string* readme) {
       EditLine(readme, HeaderLine(Lines(*readme)), {"| Parameter | Values | Default | Units | What it does |"});
     },
     "no table of parameters"},
    {"the header twice",
     [](std::string* readme) {
       *readme += "\n" + RowText({kHeader[0], kHeader[1], kHeader[2], kHeader[3], kHeader[4]}) + "\n|---|---|---|---|---|\n";
     },
     "a second table of parameters"},
    {"no delimiter row",
     [](std::string* readme) { EditLine(readme, HeaderLine(Lines(*readme)) + 1, {}); }, "not the delimiter row"},
    {"a row with a cell missing",
     [](std::string* readme) {
       const std::vector<std::string> lines = Lines(*readme);
       EditLine(readme, RowLine(lines, "Gain"), {"| Gain | -24.0 to 24.0 | 0.0 | dB |"});
     },
     "needs 5 cells"},
    {"a row with a cell too many",
     [](std::string* readme) {
       const std::vector<std::string> lines = Lines(*readme);
       EditLine(readme, RowLine(lines, "Gain"), {"| Gain | -24.0 to 24.0 | 0.0 | dB | output | more |"});
     },
     "needs 5 cells"},
};

TEST(ReadmeParameterTable, RefusesATableItCannotRead) {
  const std::string readme = ReadmeText();
  for (const BrokenTable& broken : kBrokenTables) {
    SCOPED_TRACE(broken.what);
    std::string changedReadme = readme;
    broken.apply(&changedReadme);
    std::vector<ParameterRow> table;
    std::string error;
    EXPECT_FALSE(ReadParameterTable(changedReadme, &table, &error));
    EXPECT_NE(error.find(broken.reported), std::string::npos) << error;
  }
}

// The cells as Markdown writes them: outer pipes optional at the end, code quotes, escaped
// pipes.
TEST(ReadmeParameterTable, ReadsCellsAsMarkdownWritesThem) {
  const std::string text =
      "Text before.\n\n"
      "| Parameter | Values | Default | Unit | What it does |\n"
      "|:---|---|---:|:-:|---|\n"
      "| `Filter Mode` | `LP`, `NP`, `ZD` | `LP` | | one \\| two |\n"
      "|Gain|-24.0 to 24.0|0.0|dB|output\n"
      "\n"
      "| after | the | table | ends | here |\n";
  std::vector<ParameterRow> table;
  std::string error;
  ASSERT_TRUE(ReadParameterTable(text, &table, &error)) << error;
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].name, "Filter Mode");
  EXPECT_EQ(table[0].values, "LP, NP, ZD");
  EXPECT_EQ(table[0].defaultText, "LP");
  EXPECT_EQ(table[0].unit, "");
  EXPECT_EQ(table[1].name, "Gain");
  EXPECT_EQ(table[1].values, "-24.0 to 24.0");
  EXPECT_EQ(table[1].unit, "dB");
}

// The README's way to choose Quality in a host that shows no editor: its command, run as
// written (its picture to a folder of the test's), saves a default preset from which the next
// instance reports the latency of LP at Max, whatever default preset it replaces; run where
// its clicks would land elsewhere, it saves nothing and says so.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> ReadmeEditorCommand(const std::string& readme) {
  const std::string tool = "build/hosts/ombrel-vst3-host ";
  for (const std::string& line : Lines(readme)) {
    const std::string command = Trim(line);
    if (command.rfind(tool + "editor ", 0) == 0) return Words(command.substr(tool.size()));
  }
  return {};
}

// The README's input for a host window of another size: the code span (quoted in `) that
// begins with --expect-size and holds clicks, as words; empty when there is none.
std::vector<std::string> ReadmeOtherSizeInput(const std::string& readme) {
  for (size_t open = readme.find('`'); open != std::string::npos; open = readme.find('`', open + 1)) {
    const size_t close = readme.find('`', open + 1);
    if (close == std::string::npos) break;
    const std::string span = readme.substr(open + 1, close - open - 1);
    open = close;
    if (span.rfind("--expect-size ", 0) == 0 && span.find("--click") != std::string::npos) return Words(span);
  }
  return {};
}

// The command's words with its input (from --expect-size on) replaced by `input`.
std::vector<std::string> WithInput(std::vector<std::string> args, const std::vector<std::string>& input) {
  args.erase(std::find(args.begin(), args.end(), "--expect-size"), args.end());
  args.insert(args.end(), input.begin(), input.end());
  return args;
}

// The command's words with every --set of `name` given `value` instead.
std::vector<std::string> WithSetting(std::vector<std::string> args, const std::string& name,
                                     const std::string& value) {
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    const std::string setting = Trim(args[i + 1]);
    if (args[i] != "--set") continue;
    std::string unquoted = setting;
    unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
    if (unquoted.rfind(name + "=", 0) == 0) args[i + 1] = name + "=" + value;
  }
  return args;
}

std::vector<std::string> Plus(std::vector<std::string> args, std::initializer_list<std::string> more) {
  args.insert(args.end(), more);
  return args;
}

// The command's words as a shell hands them over: the README quotes "GUI Scale=1".
std::vector<std::string> AsShellGives(const std::vector<std::string>& words) {
  std::vector<std::string> args;
  bool quoted = false;
  for (const std::string& word : words) {
    std::string unquoted = word;
    unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
    if (quoted) {
      args.back() += " " + unquoted;
    } else {
      args.push_back(unquoted);
    }
    if (std::count(word.begin(), word.end(), '"') % 2 == 1) quoted = !quoted;
  }
  return args;
}

// Removes the default preset a test saved, so that the other tests meet a fresh instance.
class DefaultPresetRemover {
 public:
  DefaultPresetRemover() : path_(host_test::DataHome() / "OmbrelV2nogpu" / "VST3" / "default.tps") {
    std::filesystem::remove(path_);
  }
  ~DefaultPresetRemover() { std::filesystem::remove(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ToolRun {
  int code = -1;
  std::string out, err;
};

ToolRun RunTool(std::vector<std::string> args, const std::string& picture) {
  if (args.size() >= 2 && args[0] == "editor") args[1] = picture;
  args.insert(args.end(), {"--bundle", host_test::BundlePath()});
  ToolRun run;
  std::ostringstream out, err;
  run.code = vst3host::tool::Run(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

std::string Latency() {
  const ToolRun run = RunTool({"latency"}, "");
  EXPECT_EQ(run.code, 0) << run.err;
  return run.out.substr(0, run.out.find('\n'));
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ReadmeQualityWithoutEditor, TheCommandSavesADefaultPresetAtMaxOverAnyDefaultPreset) {
  const std::string readme = ReadmeText();
  const std::vector<std::string> command = AsShellGives(ReadmeEditorCommand(readme));
  ASSERT_GE(command.size(), 2u) << "the README gives no editor command of the VST3 tool";
  const std::vector<std::string> otherSize = ReadmeOtherSizeInput(readme);
  ASSERT_FALSE(otherSize.empty()) << "the README gives no input for a window of another size";
  host_test::TempFolder folder;
  const std::string picture = folder.File("editor.png");
  DefaultPresetRemover preset;
  // A default preset a user once saved at GUI Scale 2 and Quality High, through the README's
  // input for a window of 840 x 800.
  const std::vector<std::string> atGuiScale2 =
      WithSetting(WithSetting(WithInput(command, otherSize), "GUI Scale", "2"), "Quality", "High");
  const struct {
    const char* what;
    bool oldPreset;
    std::vector<std::string> args;
    const char* latency;  // of the next instance; null: nothing saved, the tool says so
  } cases[] = {
      {"no default preset yet", false, command, "Latency:  6144 samples"},
      {"over a default preset at GUI Scale 2 and High", true, command, "Latency:  6144 samples"},
      {"saved again at Low", true, WithSetting(command, "Quality", "Low"), "Latency:  384 samples"},
      {"at --scale 2 with the input for 840 x 800", true, Plus(WithInput(command, otherSize), {"--scale", "2"}),
       "Latency:  6144 samples"},
      {"at --dpi 192 with the input for 840 x 800", true, Plus(WithInput(command, otherSize), {"--dpi", "192"}),
       "Latency:  6144 samples"},
      {"at --scale 2 as written", true, Plus(command, {"--scale", "2"}), nullptr},
      {"at --dpi 192 as written", true, Plus(command, {"--dpi", "192"}), nullptr},
      {"at --scale 1.5 as written", true, Plus(command, {"--scale", "1.5"}), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(preset.Path());
    if (c.oldPreset) {
      const ToolRun saved = RunTool(atGuiScale2, picture);
      ASSERT_EQ(saved.code, 0) << saved.err << saved.out;
      ASSERT_NE(Latency().find("Latency:  3072 samples"), std::string::npos);
    }
    const std::string before = FileBytes(preset.Path());
    const ToolRun run = RunTool(c.args, picture);
    if (c.latency) {
      EXPECT_EQ(run.code, 0) << run.err;
      ASSERT_TRUE(std::filesystem::is_regular_file(preset.Path())) << run.out;
      EXPECT_NE(Latency().find(c.latency), std::string::npos) << run.out;
      continue;
    }
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.err.find("--expect-size 420x400: the host window is "), std::string::npos) << run.err;
    EXPECT_EQ(FileBytes(preset.Path()), before) << "the default preset changed";
    EXPECT_NE(Latency().find("Latency:  3072 samples"), std::string::npos);
  }
}

}  // namespace
