/*
 * Writes a generator's output below one folder and compares it with the committed copies. The
 * command line gives the output folder, an optional folder to compare with and the generator's own
 * switches. Each successful write adds its path to a list, and the check walks that list, so it
 * has to run after the writes. The check works both ways: each written file must match its copy
 * byte for byte, and the generator's own folders must hold no committed file that was not written.
 * A failed write is remembered for the life of the object.
 */
#include "tools/model_kit/generated_files.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace modelkit {

namespace {

// The form of std::equal with both end iterators also compares the lengths, so a file that is only
// the beginning of the other does not match. A file that does not open counts as different, which
// is how a missing committed copy is found.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb)
        return false;
    return std::equal(std::istreambuf_iterator<char>(fa), {}, std::istreambuf_iterator<char>(fb),
                      {});
}

} // namespace

GeneratedFiles::GeneratedFiles(fs::path out, std::string tool, std::vector<std::string> folders)
    : out_(std::move(out))
    , tool_(std::move(tool))
    , folders_(std::move(folders)) {}

// Belongs before the first write: it deletes from disk but leaves the list of written files alone,
// so a later call would leave that list naming deleted files.
void GeneratedFiles::ClearFolders() const {
    for (const std::string& folder : folders_) {
        std::error_code ec;
        fs::remove_all(out_ / folder, ec);
    }
}

bool GeneratedFiles::Write(const fs::path& relative, const std::vector<unsigned char>& bytes) {
    const fs::path file = out_ / relative;
    std::error_code ec;
    // The error code is not looked at here, because a folder that could not be made shows up as a
    // failed stream below.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool_.c_str(), file.string().c_str());
        ok_ = false;
        return false;
    }
    // Only files that were written get listed, so the check never compares a failed one; `ok_`
    // keeps the failure, as no later write sets it back to true.
    written_.push_back(file);
    return true;
}

bool GeneratedFiles::WriteText(const fs::path& relative, const std::string& text) {
    return Write(relative, std::vector<unsigned char>(text.begin(), text.end()));
}

bool GeneratedFiles::CheckAgainst(const fs::path& committed, const std::string& target) const {
    bool ok = true;
    std::set<std::string> made;
    for (const fs::path& file : written_) {
        // The path below the output folder doubles as the path below the committed one:
        // out/models/a.glb is compared with committed/models/a.glb.
        const fs::path rel = fs::relative(file, out_);
        made.insert(rel.generic_string());
        if (!SameFile(file, committed / rel)) {
            std::printf("%s is not current\n", (committed / rel).string().c_str());
            ok = false;
        }
    }
    for (const std::string& folder : folders_) {
        std::error_code ec;
        // The error code keeps a committed folder that does not exist from throwing; the loop is
        // then skipped, and missing copies have already been reported above.
        for (fs::recursive_directory_iterator it(committed / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file())
                continue;
            // The generic form uses forward slashes on every platform, matching the names put in
            // `made`.
            const std::string rel = fs::relative(it->path(), committed).generic_string();
            if (!made.count(rel)) {
                std::printf("%s is not made by the generator any more\n",
                            it->path().string().c_str());
                ok = false;
            }
        }
    }
    if (!ok)
        std::printf("run: cmake --build <build dir> --target %s\n", target.c_str());
    return ok;
}

bool GeneratorOptions::Has(const std::string& name) const {
    return std::find(switches.begin(), switches.end(), name) != switches.end();
}

bool ParseGeneratorOptions(int argc, char** argv, const std::string& tool,
                           const std::vector<std::string>& switches, GeneratorOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, matches neither branch and ends in the usage
        // text, unless it is also one of the accepted switches.
        if (arg == "--out" && i + 1 < argc) {
            options.out = argv[++i];
        } else if (arg == "--check" && i + 1 < argc) {
            options.check = argv[++i];
        } else if (std::find(switches.begin(), switches.end(), arg) != switches.end()) {
            options.switches.push_back(arg);
        } else {
            std::string extra;
            for (const std::string& s : switches)
                extra += " [" + s + "]";
            std::fprintf(stderr, "usage: %s --out ASSETS_DIR [--check COMMITTED_ASSETS_DIR]%s\n",
                         argv[0], extra.c_str());
            return false;
        }
    }
    if (options.out.empty()) {
        std::fprintf(stderr, "%s: --out is needed\n", tool.c_str());
        return false;
    }
    return true;
}

} // namespace modelkit
