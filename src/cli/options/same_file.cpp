// SPDX-License-Identifier: MIT
#include "cli/options/same_file.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pdc::cli {

namespace {

// Where a name leads: the file that is there, or the place a file would be
// made.
struct Place {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;  // when it does not exist: the real folder and the name

    bool operator==(const Place& p) const {
        if (exists != p.exists) return false;
        return exists ? device == p.device && inode == p.inode : path == p.path;
    }
};

Place place_of(const std::string& name) {
    Place p;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        p.exists = true;
        p.device = st.st_dev;
        p.inode = st.st_ino;
        return p;
    }
    const auto slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : name.substr(0, slash);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                     &std::free);
    p.path = (real ? std::string(real.get()) : folder) + "/" + base;
    return p;
}

struct Named {
    const char* option;
    Place place;
    std::string name;
};

void add(std::vector<Named>& to, const char* option, const std::optional<std::string>& name) {
    if (name && *name != kStdStream) to.push_back({option, place_of(*name), *name});
}

}  // namespace

std::optional<UsageError> same_file_fault(const Options& o) {
    std::vector<Named> outputs;
    add(outputs, "--save", o.save);
    add(outputs, "--svg", o.svg);
    add(outputs, "--checkpoint", o.checkpoint);
    add(outputs, "--heatmap", o.heatmap);
    std::vector<Named> inputs;
    add(inputs, "--open", o.open);
    add(inputs, "--resume", o.resume);
    for (std::size_t a = 0; a < outputs.size(); ++a)
        for (std::size_t b = a + 1; b < outputs.size(); ++b)
            if (outputs[a].place == outputs[b].place)
                return UsageError{UsageFault::SameOutputFile, outputs[a].option, outputs[b].name,
                                  outputs[b].option};
    for (const Named& out : outputs)
        for (const Named& in : inputs)
            if (out.place == in.place)
                return UsageError{UsageFault::OutputOverInput, out.option, out.name, in.option};
    return std::nullopt;
}

}  // namespace pdc::cli
