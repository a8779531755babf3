#pragma once
// The files a content generator writes, and the check that the committed copies are what
// it makes now (each generator runs that check as a test).

#include <filesystem>
#include <string>
#include <vector>

namespace modelkit {

/// A generator's command line: "--out DIR [--check DIR]" and any of its own switches.
struct GeneratorOptions {
    /// Where to write.
    std::filesystem::path out;
    /// The committed copies to compare with (empty: write only).
    std::filesystem::path check;
    /// The switches given, of those the generator accepts.
    std::vector<std::string> switches;

    bool Has(const std::string& name) const;
};

/// Reads a generator's arguments; `switches` are the extra flags it accepts ("--name").
/// False, after printing the usage or what is missing on stderr, for anything else.
bool ParseGeneratorOptions(int argc, char** argv, const std::string& tool,
                           const std::vector<std::string>& switches, GeneratorOptions& options);

/// Collects what a generator writes below one output folder.
class GeneratedFiles {
public:
    /// `tool` names the generator in its messages; `folders` (relative to `out`) hold
    /// nothing but this generator's output.
    GeneratedFiles(std::filesystem::path out, std::string tool, std::vector<std::string> folders);

    /// Empties the generator's folders, so a file no longer made leaves nothing behind
    /// (and a scratch folder nothing that could pass for output).
    void ClearFolders() const;
    /// Writes `bytes` to `relative` below the output folder; false (and not Ok()) when
    /// the file cannot be written.
    bool Write(const std::filesystem::path& relative, const std::vector<unsigned char>& bytes);
    bool WriteText(const std::filesystem::path& relative, const std::string& text);

    const std::filesystem::path& Out() const { return out_; }
    const std::vector<std::filesystem::path>& Written() const { return written_; }
    bool Ok() const { return ok_; }

    /// Every written file against its copy below `committed`, and the committed files in
    /// the generator's folders that it no longer makes; prints each difference and how to
    /// regenerate (`target`, the build target that does it).
    bool CheckAgainst(const std::filesystem::path& committed, const std::string& target) const;

private:
    std::filesystem::path out_;
    std::string tool_;
    std::vector<std::string> folders_;
    std::vector<std::filesystem::path> written_;
    bool ok_ = true;
};

} // namespace modelkit
