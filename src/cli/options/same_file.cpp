// SPDX-License-Identifier: MIT
#include "cli/options/same_file.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/options/option_table.h"

namespace pdc::cli {

namespace {

// Where a name leads: the file that is there, or the place a file would be
// made.
struct Place {
    // Decides which of the other fields count: device and inode when true, path when false.
    bool exists = false;
    // An inode number is unique only within its device, so the two are compared together.
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;  // when it does not exist: the real folder and the name

    // A file that is there never equals a place where one would be made. For two missing files the
    // paths decide: "x.svg" and "./x.svg" both become the real current folder followed by
    // "/x.svg", and are equal.
    bool operator==(const Place& p) const {
        if (exists != p.exists) return false;
        return exists ? device == p.device && inode == p.inode : path == p.path;
    }
};

// stat() follows symbolic links, so a link and its target give the same Place. Any failure of
// stat() leads to the comparison by path.
Place place_of(const std::string& name) {
    Place p;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        p.exists = true;
        p.device = st.st_dev;
        p.inode = st.st_ino;
        return p;
    }
    // Splits the name at its last slash: "out/run.svg" gives "out" and "run.svg", "run.svg" gives
    // "." and itself, and "/run.svg" gives "/" and "run.svg". The root needs its own case because
    // the text before that slash is empty.
    const auto slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : name.substr(0, slash);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // Given a null buffer, realpath() allocates its result with malloc, hence the release through
    // std::free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                     &std::free);
    // When the folder cannot be resolved, its name as written stands in. Under the root the path
    // begins with two slashes, the same for each name there, so equality still holds.
    p.path = (real ? std::string(real.get()) : folder) + "/" + base;
    return p;
}

struct Named {
    const OptionRow* row;
    Place place;
    std::string name;
};

// The files the options name, written or read; "-" is no file.
std::vector<Named> files_named(const Options& o, Names names) {
    // The list follows the order of the table, not that of the command line, so a clash between
    // --save and --svg names --save first however they were typed.
    std::vector<Named> files;
    for (const OptionRow& row : option_table()) {
        const auto* name = named_file(o, row);
        if (name && row.names == names && !(row.dash_is_stream && **name == kStdStream))
            files.push_back({&row, place_of(**name), **name});
    }
    return files;
}

// The fault of an option, the file it names, and the option it clashes with.
UsageError fault(UsageFault f, const OptionRow& option, const std::string& file,
                 const OptionRow* other = nullptr) {
    return UsageError{f, std::string(option.name), file,
                      other ? std::string(other->name) : std::string()};
}

// The named file that standard output is, if any.
std::optional<UsageError> stdout_fault(const std::vector<Named>& outputs,
                                       const std::vector<Named>& inputs,
                                       const std::optional<OpenFile>& out) {
    // Without a descriptor to compare, or with a terminal or /dev/null behind it, there is nothing
    // to lose.
    if (!out || out->character_device) return std::nullopt;
    // The test of exists comes first because a missing file leaves device and inode at 0, which
    // identify nothing.
    const auto is_out = [&](const Place& p) {
        return p.exists && p.device == out->device && p.inode == out->inode;
    };
    for (const Named& file : outputs)
        if (is_out(file.place)) return fault(UsageFault::StdoutOverOutput, *file.row, file.name);
    for (const Named& file : inputs)
        if (is_out(file.place)) return fault(UsageFault::StdoutOverInput, *file.row, file.name);
    return std::nullopt;
}

}  // namespace

// Takes the same pair of numbers that place_of() takes from a name, so an open descriptor can be
// compared with a file named on the command line.
std::optional<OpenFile> open_file_of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return OpenFile{st.st_dev, st.st_ino, S_ISCHR(st.st_mode)};
}

std::optional<UsageError> same_file_fault(const Options& o,
                                          const std::optional<OpenFile>& standard_output) {
    const std::vector<Named> outputs = files_named(o, Names::Written);
    const std::vector<Named> inputs = files_named(o, Names::Read);
    // Starting b after a compares each pair once and no output with itself. For --save t.svg --svg
    // ./t.svg the error holds --save as option, --svg as other and "./t.svg" as value.
    for (std::size_t a = 0; a < outputs.size(); ++a)
        for (std::size_t b = a + 1; b < outputs.size(); ++b)
            if (outputs[a].place == outputs[b].place)
                return fault(UsageFault::SameOutputFile, *outputs[a].row, outputs[b].name,
                             outputs[b].row);
    for (const Named& out : outputs)
        for (const Named& in : inputs)
            if (out.place == in.place)
                return fault(UsageFault::OutputOverInput, *out.row, out.name, in.row);
    // Comes last, so a clash between two named files is reported ahead of one with standard
    // output.
    return stdout_fault(outputs, inputs, standard_output);
}

}  // namespace pdc::cli
