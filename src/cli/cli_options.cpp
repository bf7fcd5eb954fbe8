#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace pdc::cli {

std::optional<int> parse_square(const std::string& text) {
    if (text.size() == 2 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        const int column = std::tolower(static_cast<unsigned char>(text[0])) - 'a';
        const int row = text[1] - '1';
        if (column >= 0 && column < 8 && row >= 0 && row < 8) return row * 8 + column;
        return std::nullopt;
    }
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 63) return std::nullopt;
    return value;
}

std::string square_name(int n) {
    std::string s;
    s += static_cast<char>('a' + n % 8);
    s += static_cast<char>('1' + n / 8);
    return s;
}

namespace {
constexpr std::int64_t kMaxThreads = 64;

std::optional<bool> parse_switch(const std::string& v) {
    if (v == "on") return true;
    if (v == "off") return false;
    return std::nullopt;
}

std::optional<std::int64_t> parse_count(const std::string& v) {
    if (v.empty() || v.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}
// An attempt count: a whole number written out ("50000000000") or with a
// power of ten ("5e10", "2.5E3"), worked out exactly; none when the text is
// not such a number, is not whole, or has more than 18 digits.
std::optional<std::int64_t> parse_attempts(const std::string& v) {
    std::string digits;  // the number is digits times ten to the power scale
    long scale = 0;
    std::size_t i = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') digits += v[i++];
    if (digits.empty()) return std::nullopt;
    if (i < v.size() && v[i] == '.') {
        const std::size_t from = ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') digits += v[i++];
        if (i == from) return std::nullopt;
        scale -= static_cast<long>(i - from);
    }
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        const bool down = i < v.size() && v[i] == '-';
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
        const auto exponent = parse_count(v.substr(i, std::min<std::size_t>(v.size() - i, 4)));
        if (!exponent || v.size() - i > 4) return std::nullopt;
        scale += down ? -static_cast<long>(*exponent) : static_cast<long>(*exponent);
        i = v.size();
    }
    if (i != v.size()) return std::nullopt;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    for (; scale < 0; ++scale) {
        if (digits.empty()) break;
        if (digits.back() != '0') return std::nullopt;  // not a whole number
        digits.pop_back();
    }
    if (digits.empty()) return 0;
    if (static_cast<long>(digits.size()) + scale > 18) return std::nullopt;
    digits.append(static_cast<std::size_t>(scale), '0');
    return parse_count(digits);
}
}  // namespace

ParseResult parse(const std::vector<std::string>& args) {
    ParseResult r;
    auto fail = [&r](const std::string& what) {
        r.error = what + "; see 'parcours-cli --help'";
        return r;
    };
    std::string search_option;  // the first option that only a search uses
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inline_value;
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inline_value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        const bool takes_value = arg == "--start" || arg == "--target" || arg == "--detection" ||
                                 arg == "--ordering" || arg == "--max-attempts" ||
                                 arg == "--threads" || arg == "--save" || arg == "--open";
        if (!takes_value) {
            if (inline_value) return fail("option '" + arg + "' takes no value");
            if (arg == "--json")
                r.options.json = true;
            else if (arg == "--help" || arg == "-h")
                r.options.help = true;
            else if (arg == "--version")
                r.options.version = true;
            else
                return fail("unknown argument '" + args[i] + "'");
            continue;
        }
        std::string value;
        if (inline_value) {
            value = *inline_value;
        } else {
            if (i + 1 >= args.size()) return fail("option '" + arg + "' needs a value");
            value = args[++i];
        }
        if (arg != "--save" && arg != "--open" && search_option.empty()) search_option = arg;
        if (arg == "--start") {
            const auto sq = parse_square(value);
            if (!sq) return fail("bad --start '" + value + "' (a1 to h8, or 0 to 63)");
            r.options.start = *sq;
        } else if (arg == "--target") {
            r.options.target = value;
        } else if (arg == "--detection" || arg == "--ordering") {
            const auto on = parse_switch(value);
            if (!on) return fail("bad " + arg + " '" + value + "' (on or off)");
            (arg == "--detection" ? r.options.detection : r.options.ordering) = *on;
        } else if (arg == "--max-attempts") {
            const auto n = parse_attempts(value);
            if (!n)
                return fail("bad --max-attempts '" + value +
                            "' (a whole number 0 or more, such as 50000000000 or 5e10, at most "
                            "18 digits)");
            r.options.max_attempts = *n;
        } else if (arg == "--threads") {
            const auto n = parse_count(value);
            if (!n || *n < 1 || *n > kMaxThreads)
                return fail("bad --threads '" + value + "' (a whole number 1 to " +
                            std::to_string(kMaxThreads) + ")");
            r.options.threads = static_cast<unsigned>(*n);
        } else if (arg == "--save") {
            if (value.empty()) return fail("bad --save '' (a file name)");
            r.options.save = value;
        } else {
            if (value.empty()) return fail("bad --open '' (a file name)");
            r.options.open = value;
        }
    }
    if (r.options.open && r.options.save) return fail("--open and --save cannot be combined");
    if (r.options.open && !search_option.empty())
        return fail("--open cannot be combined with " + search_option);
    return r;
}

std::string usage() {
    return "Usage: parcours-cli [--start SQUARE] [--target TEXT] [--detection on|off]\n"
           "                    [--ordering on|off] [--max-attempts N] [--threads N]\n"
           "                    [--save FILE] [--json]\n"
           "       parcours-cli --open FILE [--json]\n"
           "\n"
           "Searches for a knight's tour with the engine of \"Parcours du cavalier\",\n"
           "as a run with the real-time display ticked, and prints the board and counters.\n"
           "\n"
           "  --start SQUARE      start square, a1 to h8 or 0 to 63 (default a1)\n"
           "  --target TEXT       the \"Objectif\" text, read as the window reads it (default 55)\n"
           "  --detection on|off  \"Détection précoce des blocages\" (default on)\n"
           "  --ordering on|off   \"favoriser les cases excentrées\" (default on)\n"
           "  --max-attempts N    give up once N forward attempts are made (exit status 3);\n"
           "                      N is a whole number, written out or as 5e10\n"
           "  --threads N         threads that share a long search (default: one per\n"
           "                      processor, at most 8); the results are the same for\n"
           "                      every N, with or without --max-attempts\n"
           "  --save FILE         after the run, write the tour file that \"Enregistrer sous\"\n"
           "                      would write (to FILE as given, no extension added); the\n"
           "                      run is printed even when the save fails (exit status 1)\n"
           "  --open FILE         read a tour file and print its board, temps, avance,\n"
           "                      recule and objectif instead of running a search\n"
           "  --json              print one JSON object instead of text: for a run the keys\n"
           "                      start, target, detection, ordering, avance, recule,\n"
           "                      indice_max, temps, board (64 step numbers, a1 first, 0\n"
           "                      off the path), path (squares in step order), closed;\n"
           "                      with --open the keys board, path, temps, avance,\n"
           "                      recule, objectif\n"
           "  --help, --version   this text, the version\n"
           "\n"
           "Exit status: 0 done, 1 a tour file could not be read or written (also when\n"
           "the run was stopped by --max-attempts), 2 bad usage, 3 stopped by --max-attempts.\n";
}

}  // namespace pdc::cli
