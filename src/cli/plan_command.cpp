/*
 * Implements the plan verbs new, set and show, dispatched by PlanCommand on its first word, each
 * reading its own line through ReadVerbLine. new and set turn NAME=VALUE words into ordered edits,
 * apply them with EditPlan to a default or loaded CConfig, report notes, changes and warnings on
 * the error stream, and save only when validation does not fail. show loads a plan, recomputes it
 * and prints either aligned text rows or a JSON document. Both outputs walk the same PlanFields
 * table and number formatters, so they list the same settings and digits.
 */
#include "cli/plan_command.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "config/deployment_file.h"
#include "config/plan_budget_warnings.h"
#include "config/plan_fields.h"
#include "config/plan_number_format.h"
#include "config/plan_pages.h"

namespace hydrel::cli {
namespace {

using namespace plan;
namespace fs = std::filesystem;

constexpr const char* kTool = "hydrel-cli plan";
// Column widths for Row: labels are padded to 40 characters and values to 22 before the setting's
// NAME, giving three aligned columns.
constexpr std::size_t kLabelWidth = 40;
constexpr std::size_t kValueWidth = 22;

using Edits = std::vector<std::pair<std::string, std::string>>;

// The program's texts break lines with "\r"; on a terminal they become indented lines.
std::string AsLines(std::string_view text, std::string_view indent) {
    while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::string out;
    std::size_t start = 0;
    while (true) {
        // When no further '\r' follows, end is npos and substr takes the rest of the text.
        const std::size_t end = text.find('\r', start);
        const std::string_view line = text.substr(start, end - start);
        // Empty pieces get no indent but still end a line: "a\r\rb" with indent "  " gives "
        // a\n\n  b".
        if (!line.empty()) out.append(indent).append(line);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// Pads to at least width and always adds one blank, so an overlong text still stays apart from the
// next column; width 4 turns "ab" into "ab" followed by three blanks.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text + ' ';
}

// A row without a name ends right after its value, unpadded.
void Row(std::ostream& out, std::string_view label, const std::string& value,
         std::string_view name = {}) {
    out << "  " << Padded(std::string(label), kLabelWidth);
    if (name.empty()) {
        out << value << '\n';
    } else {
        out << Padded(value, kValueWidth) << name << '\n';
    }
}

void PrintUsage(std::ostream& out) {
    out << "Usage: hydrel-cli plan new FILE.dep [NAME=VALUE ...] [--force]\n"
           "       hydrel-cli plan set FILE.dep NAME=VALUE ...\n"
           "       hydrel-cli plan show FILE.dep [--json]\n";
}

void PrintHelp(std::ostream& out) {
    PrintUsage(out);
    out << "\nPlans a deployment of the Hydrel deep-water current meter and keeps the plan in a\n"
           "deployment file (.dep), the same file the desktop program opens.\n\n"
           "  new    writes a default plan with the given settings applied (--force replaces\n"
           "         an existing file)\n"
           "  set    changes settings of an existing plan\n"
           "  show   prints the settings, the instrument timing, the validation and the budget\n"
           "         (battery utilization, memory, velocity precision, energy); --json for JSON\n\n"
           "Every change is checked as on the planning pages: some settings are corrected\n"
           "(with a note), and a plan that cannot be met is not saved. Settings are applied in\n"
           "the order given; a setting a page shows read-only (for example the load while\n"
           "auto-load=on) must be unlocked first. Numbers use '.' as decimal point.\n\n"
           "Exit status: 0 saved or valid (warnings are printed), 1 the plan has an error or\n"
           "a file cannot be read or written, 2 wrong usage or an invalid NAME=VALUE.\n\n"
           "Settings (NAME  accepted values  label on the planning page: meaning):\n";
    // A page title is printed whenever the page changes while walking PlanFields in order; first
    // forces a title before the first field whatever its page.
    PlanPage page = PlanPage::Standard;
    bool first = true;
    for (const PlanField& field : PlanFields()) {
        if (first || field.page != page) {
            page = field.page;
            out << '\n'
                << PlanPageTitle(page) << (page == PlanPage::Hardware ? " (service)" : "") << '\n';
            first = false;
        }
        out << "  " << Padded(std::string(field.name), 21) << field.range << '\n'
            << "      " << field.label << ' ' << field.help << '\n';
    }
    out << "\nExample:\n"
           "  hydrel-cli plan new mooring.dep measurement-interval=900 average-interval=120 \\\n"
           "      battery-pack=lithium assumed-duration=180 name=DEEP01\n";
}

// Only the sign counts: negative is an error, positive a warning, zero valid.
std::string ValidationLevel(int result) {
    if (result < 0) return "error";
    return result > 0 ? "warning" : "valid";
}

// --- show -------------------------------------------------------------------------------------

void PrintTiming(std::ostream& out, const CConfig& plan) {
    out << "\nInstrument timing\n";
    // Formats a timing count with its length in parentheses when one is given; T5 is given none.
    const auto counts = [&](U16Field field, const std::string& length) {
        std::string value = FormatInteger(plan.Get(field));
        if (!length.empty()) value += " (" + length + ")";
        return value;
    };
    const std::string blankingCm = FormatGeneral(plan.Get(kBlanking)) + " cm";
    Row(out, "Transmit length (T1):", counts(kT1, FormatGeneral(plan.Get(kTransmitLength)) + " cm"),
        "t1");
    Row(out, "Blanking dist. (T2):", counts(kT2, blankingCm), "t2");
    Row(out, "Receive length (T3):", counts(kT3, FormatGeneral(plan.Get(kReceiveLength)) + " cm"),
        "t3");
    Row(out,
        "Ping interval (T4):", counts(kT4, FormatGeneral(plan.Get(kPingIntervalLength)) + " cm"),
        "t4");
    Row(out, "Burst interval (T5):", counts(kT5, ""), "t5");
    for (const PlanField& field : PlanFields()) {
        // The hardware-page fields with two-character names starting with 't' are skipped because
        // the T rows above already show those counts with their lengths.
        const bool count = field.name.size() == 2 && field.name[0] == 't';
        if (field.page != PlanPage::Hardware || count) continue;
        Row(out, field.label, field.format(plan), field.name);
    }
    Row(out, "Measurement load (%):", FormatInteger(plan.Get(kMeasurementLoad)));
}

void PrintBudget(std::ostream& out, const CConfig& plan) {
    out << "\nBudget\n";
    // The same texts as the planning pages' result fields.
    const PlanResultTexts results = ResultTexts(plan);
    Row(out, "Battery utilization (% of capacity):", results.batteryUtilization);
    Row(out, "Memory required (MB):", results.memoryRequired);
    Row(out, "Vertical vel. prec. (cm/s):", results.verticalPrecision);
    Row(out, "Horizont. vel. prec. (cm/s):", results.horizontalPrecision);
    Row(out, "Energy (Wh):", FormatFixed(plan.Get(kEnergy), 4));
    Row(out, "Ping power (W):", FormatGeneral(plan.Get(kPingPower)));
}

// Text form of show: every setting not on the hardware page grouped under page titles, then the
// timing, the validation level with its message unless the plan is valid, and the budget.
void PrintText(std::ostream& out, const std::string& file, const CConfig& plan, int result) {
    out << "Deployment plan " << file << '\n';
    PlanPage page = PlanPage::Standard;
    bool first = true;
    for (const PlanField& field : PlanFields()) {
        if (field.page == PlanPage::Hardware) continue;
        if (first || field.page != page) {
            page = field.page;
            out << '\n' << PlanPageTitle(page) << '\n';
            first = false;
        }
        Row(out, field.label, field.format(plan), field.name);
    }
    PrintTiming(out, plan);
    out << "\nValidation: " << ValidationLevel(result) << '\n';
    if (result != kPlanValid) out << AsLines(plan.ValidationMessage(), "  ") << '\n';
    PrintBudget(out, plan);
}

using Json = nlohmann::ordered_json;

// A number as the text tables print it (so "--json" and the text agree digit for digit); a
// value that is not finite has no JSON number and is null.
Json JsonNumber(double value) {
    if (!std::isfinite(value)) return nullptr;
    return Json::parse(FormatGeneral(value));
}

// A setting's value, as its field gives it in JSON.
Json FieldValue(const PlanField& field, const CConfig& plan) {
    // Parsing with no callback and exceptions off yields a discarded value instead of throwing
    // when a field's text is not JSON.
    return Json::parse(field.json(plan), nullptr, false);
}

void PrintJson(std::ostream& out, const std::string& file, const CConfig& plan, int result,
               const std::vector<std::string>& notices) {
    Json settings = Json::object();
    Json timing = Json::object();
    // Hardware-page fields go under timing and all others under settings, matching the split of
    // the text output.
    for (const PlanField& field : PlanFields()) {
        (field.page == PlanPage::Hardware ? timing : settings)[std::string(field.name)] =
            FieldValue(field, plan);
    }
    timing["transmit-length-cm"] = JsonNumber(plan.Get(kTransmitLength));
    timing["blanking-cm"] = JsonNumber(plan.Get(kBlanking));
    timing["receive-length-cm"] = JsonNumber(plan.Get(kReceiveLength));
    timing["ping-interval-cm"] = JsonNumber(plan.Get(kPingIntervalLength));
    timing["burst-value"] = JsonNumber(plan.Get(kBurstValue));
    timing["measurement-load"] = Json::parse(FormatInteger(plan.Get(kMeasurementLoad)));
    Json shownNotices = Json::array();
    // Notices keep their line breaks as '\n', without indent.
    for (const std::string& notice : notices) shownNotices.push_back(AsLines(notice, ""));
    Json document = Json::object();
    document["file"] = file;
    document["settings"] = std::move(settings);
    document["timing"] = std::move(timing);
    // Both the level word and the raw result number are written.
    document["validation"] = {{"level", ValidationLevel(result)},
                              {"result", result},
                              {"message", AsLines(plan.ValidationMessage(), "")}};
    document["notices"] = std::move(shownNotices);
    document["budget"] = {
        {"battery-utilization-percent", JsonNumber(plan.Get(kBatteryUtilization))},
        {"memory-required-mb", JsonNumber(plan.Get(kMemoryRequired))},
        {"vertical-precision-cm-s", JsonNumber(plan.Get(kVerticalPrecision))},
        {"horizontal-precision-cm-s", JsonNumber(plan.Get(kHorizontalPrecision))},
        {"energy-wh", JsonNumber(plan.Get(kEnergy))},
        {"ping-power-w", JsonNumber(plan.Get(kPingPower))}};
    // Texts that are not valid UTF-8 (a name typed in another code page) are shown, not refused.
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// --- new / set --------------------------------------------------------------------------------

bool ParseEdits(std::span<const std::string> args, Edits& edits, Streams& io) {
    // Splits each word at its first '=', so "name=a=b" sets name to "a=b"; an empty value is kept,
    // but a word with no '=' or an empty name stops with false after one message. Edits stay in
    // command-line order because settings are applied in order.
    for (const std::string& arg : args) {
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos || equals == 0) {
            io.err << kTool << ": expected NAME=VALUE, not '" << arg << "'\n";
            return false;
        }
        edits.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
    }
    return true;
}

void PrintNotices(std::ostream& err, const std::vector<std::string>& notices) {
    for (const std::string& notice : notices) err << "note:\n" << AsLines(notice, "  ") << '\n';
}

// Every given value the plan does not keep as given, so that nothing changes without a word.
void PrintChanges(std::ostream& err, const std::vector<PlanChange>& changes) {
    for (const PlanChange& change : changes) {
        err << "note: " << change.name << '=' << change.given << " became " << change.now << ": "
            << change.reason << '\n';
    }
}

void PrintBudgetWarnings(std::ostream& err, const CConfig& plan) {
    for (const std::string& warning : PlanBudgetWarnings(plan))
        err << "warning: " << warning << '\n';
}

bool Load(const std::string& file, CConfig& plan, Streams& io) {
    // The tool edits the timing counts too, so it keeps a plan's hardware mode.
    const DeploymentFileResult loaded = LoadDeploymentFile(file, plan, {.keepHardwareMode = true});
    // A failed load is reported and ends the verb; a file of another version still loads, with a
    // warning.
    if (!loaded.ok()) {
        io.err << kTool << ": " << loaded.detail << '\n';
        return false;
    }
    if (loaded.status == DeploymentFileStatus::OtherVersion) {
        io.err << "warning: " << loaded.detail << '\n';
    }
    return true;
}

// Applies the edits, reports the outcome and saves the plan unless it has an error.
int EditAndSave(const std::string& file, CConfig& plan, const Edits& edits, Streams& io) {
    // EditPlan changes plan in place; an error here is a bad NAME=VALUE, a usage error, reported
    // before any notes.
    const PlanEditOutcome outcome = EditPlan(plan, edits);
    if (!outcome.error.empty()) {
        io.err << kTool << ": " << outcome.error << " (see 'hydrel-cli plan --help')\n";
        return kExitUsage;
    }
    PrintNotices(io.err, outcome.notices);
    PrintChanges(io.err, outcome.changes);
    // A negative result ends before SaveDeploymentFile, so the file on disk is left untouched.
    if (outcome.result < 0) {
        io.err << kTool << ": the plan has an error and was not saved:\n"
               << AsLines(plan.ValidationMessage(), "  ") << '\n';
        return kExitFailure;
    }
    // Warnings are printed, but the plan is still saved.
    if (outcome.result > 0)
        io.err << "warning:\n" << AsLines(plan.ValidationMessage(), "  ") << '\n';
    PrintBudgetWarnings(io.err, plan);
    const DeploymentFileResult saved = SaveDeploymentFile(file, plan);
    if (!saved.ok()) {
        io.err << kTool << ": " << saved.detail << '\n';
        return kExitFailure;
    }
    // The summary rounds battery utilization to a whole percent and memory to one decimal.
    io.out << "Saved " << file << ": battery utilization "
           << FormatFixed(plan.Get(kBatteryUtilization), 0) << " % of capacity, memory required "
           << FormatFixed(plan.Get(kMemoryRequired), 1) << " MB\n";
    return kExitOk;
}

// Reads a verb's command line: the plan file and the NAME=VALUE settings after it, and the
// verb's own switch (when `switchName` is given). Returns the exit code when the verb ends
// here (help, usage error), else none.
std::optional<int> ReadVerbLine(std::string_view verb, std::span<const std::string> args,
                                std::vector<std::string>& files, const char* switchName,
                                bool& switchOn, Streams& io) {
    // Every verb shares the plan help; all positional words go into files, so the first is the
    // plan and any others are NAME=VALUE settings.
    CommandLine line("plan " + std::string(verb), PrintHelp);
    line.App().add_option("FILE", files);
    if (switchName != nullptr) line.App().add_flag(switchName, switchOn);
    // Parse gives an exit code when help was shown or the usage was wrong.
    if (const auto ended = line.Parse(args, io)) return ended;
    if (files.empty()) {
        PrintUsage(io.err);
        return kExitUsage;
    }
    return std::nullopt;
}

// Edits are parsed before the existence check, so a bad NAME=VALUE is a usage error even when the
// file exists; new without settings saves the default plan.
int New(std::span<const std::string> args, Streams& io) {
    bool force = false;
    std::vector<std::string> rest;
    if (const auto ended = ReadVerbLine("new", args, rest, "--force", force, io)) return *ended;
    const std::string file = rest[0];
    Edits edits;
    if (!ParseEdits(std::span(rest).subspan(1), edits, io)) return kExitUsage;
    std::error_code error;
    // The error_code overload does not throw; a path whose status cannot be read gives false, and
    // the save is then attempted.
    if (!force && fs::exists(file, error)) {
        io.err << kTool << ": " << file
               << " exists; change it with 'plan set' or replace it with --force\n";
        return kExitFailure;
    }
    CConfig plan;
    return EditAndSave(file, plan, edits, io);
}

int Set(std::span<const std::string> args, Streams& io) {
    std::vector<std::string> rest;
    bool unused = false;
    if (const auto ended = ReadVerbLine("set", args, rest, nullptr, unused, io)) return *ended;
    // set needs a file and at least one setting; the plan is loaded only after the settings parse.
    if (rest.size() < 2) {
        PrintUsage(io.err);
        return kExitUsage;
    }
    const std::string& file = rest[0];
    Edits edits;
    if (!ParseEdits(std::span(rest).subspan(1), edits, io)) return kExitUsage;
    CConfig plan;
    if (!Load(file, plan, io)) return kExitFailure;
    return EditAndSave(file, plan, edits, io);
}

// Exactly one file is taken; extra words, which the other verbs read as settings, are a usage
// error.
int Show(std::span<const std::string> args, Streams& io) {
    bool json = false;
    std::vector<std::string> files;
    if (const auto ended = ReadVerbLine("show", args, files, "--json", json, io)) return *ended;
    if (files.size() != 1) {
        PrintUsage(io.err);
        return kExitUsage;
    }
    CConfig plan;
    if (!Load(files[0], plan, io)) return kExitFailure;
    // Recompute fills the derived timing and budget values and gives the validation result used
    // for the output and the exit status.
    const int result = plan.Recompute();
    const std::vector<std::string> notices = plan.Notices();
    // In JSON mode the notices go into the document and budget warnings are not printed, so only
    // the JSON is written; text mode puts notes and warnings on the error stream.
    if (json) {
        PrintJson(io.out, files[0], plan, result, notices);
    } else {
        PrintNotices(io.err, notices);
        PrintBudgetWarnings(io.err, plan);
        PrintText(io.out, files[0], plan, result);
    }
    // A plan with warnings still exits with kExitOk; only a validation error fails.
    return result < 0 ? kExitFailure : kExitOk;
}

}  // namespace

int PlanCommand(std::span<const std::string> args, Streams& io) {
    if (args.empty()) {
        PrintUsage(io.err);
        return kExitUsage;
    }
    const std::string& verb = args[0];
    if (verb == "--help" || verb == "-h" || verb == "help") {
        PrintHelp(io.out);
        return kExitOk;
    }
    // Each verb gets the arguments after the verb word.
    if (verb == "new") return New(args.subspan(1), io);
    if (verb == "set") return Set(args.subspan(1), io);
    if (verb == "show") return Show(args.subspan(1), io);
    io.err << kTool << ": unknown action '" << verb << "'\n";
    PrintUsage(io.err);
    return kExitUsage;
}

}  // namespace hydrel::cli
