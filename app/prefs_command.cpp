#include "app/prefs_command.hpp"

#include "engine/core/float_text.hpp"
#include "engine/prefs/data_folder.hpp"
#include "engine/prefs/data_folder_lock.hpp"
#include "engine/prefs/preference_archive.hpp"
#include "engine/prefs/preference_store.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace app {

namespace {

using engine::PreferenceKind;
using engine::PreferenceStore;
using engine::PreferenceValue;

constexpr int kFailed = kExitFailed;
constexpr int kUsageError = kExitUsage;

void Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// One list field on one line: the characters that would break the line format are
// escaped; everything else (UTF-8 included) is printed as it is.
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
            else
                out += c;
        }
    }
    return out;
}

std::string ValueText(const PreferenceValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value))
        return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&value))
        return engine::ShortestFloatText(*f);
    return std::get<std::string>(value);
}

std::string ListLine(std::string_view key, const PreferenceValue& value) {
    return fmt::format("{}\t{}\t{}\n", Escaped(key),
                       engine::PreferenceKindName(engine::KindOf(value)),
                       Escaped(ValueText(value)));
}

bool IsDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string_view WithoutSign(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        s.remove_prefix(1);
    return s;
}

bool LooksInteger(std::string_view s) {
    return IsDigits(WithoutSign(s));
}

// A plain decimal (digits with a point or an exponent) or an infinity. Hexadecimal
// floats, "nan" and the like are not numbers here: they stay strings.
bool LooksDecimal(std::string_view text) {
    std::string_view s = WithoutSign(text);
    if (s == "inf" || s == "infinity")
        return true;
    const std::size_t e = s.find_first_of("eE");
    std::string_view mantissa = s.substr(0, e);
    if (e != std::string_view::npos && !LooksInteger(s.substr(e + 1)))
        return false;
    const std::size_t dot = mantissa.find('.');
    if (dot == std::string_view::npos)
        return e != std::string_view::npos && IsDigits(mantissa);
    const std::string_view whole = mantissa.substr(0, dot);
    const std::string_view fraction = mantissa.substr(dot + 1);
    return (whole.empty() || IsDigits(whole)) && (fraction.empty() || IsDigits(fraction)) &&
           !(whole.empty() && fraction.empty());
}

using Forced = PrefsRequest::Kind;

// The value `set` stores for `text`; nullopt with `error` when the text does not fit.
std::optional<PreferenceValue> ParseValue(std::string_view text, Forced forced,
                                          std::string& error) {
    if (forced == Forced::String ||
        (forced == Forced::FromText && !LooksInteger(text) && !LooksDecimal(text)))
        return PreferenceValue(std::string(text));
    const std::string copy(text);
    if (forced != Forced::Float && LooksInteger(text)) {
        errno = 0;
        const long long v = std::strtoll(copy.c_str(), nullptr, 10);
        if (errno == ERANGE || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            error = fmt::format("\"{}\" is beyond the range of a 32-bit integer (pass --float "
                                "or --string to store it otherwise)",
                                text);
            return std::nullopt;
        }
        return PreferenceValue(static_cast<std::int32_t>(v));
    }
    if (forced == Forced::Int) {
        error = fmt::format("\"{}\" is not a whole number", text);
        return std::nullopt;
    }
    if (!LooksInteger(text) && !LooksDecimal(text)) {
        error = fmt::format("\"{}\" is not a number", text);
        return std::nullopt;
    }
    errno = 0;
    const double d = std::strtod(copy.c_str(), nullptr);
    // From halfway past the largest float on, a number rounds to infinity: a literal that
    // far out is a mistake, not a wish for infinity (which "inf" spells).
    constexpr double kFloatOverflow =
        static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
    const bool spelledInfinity = WithoutSign(text).substr(0, 3) == "inf";
    if (!spelledInfinity && (errno == ERANGE ? std::isinf(d) : std::fabs(d) >= kFloatOverflow)) {
        error = fmt::format("\"{}\" is beyond the range of a 32-bit float (pass --string to "
                            "store it as text)",
                            text);
        return std::nullopt;
    }
    return PreferenceValue(static_cast<float>(d));
}

std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot read {}: {}", file.string(), std::strerror(errno));
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = fmt::format("cannot read {}", file.string());
        return std::nullopt;
    }
    return text.str();
}

// Writes through a temporary file and a rename, so an interrupted export never leaves a
// half-written backup under the real name.
bool WriteFile(const std::filesystem::path& file, std::string_view text, std::string& error) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = fmt::format("cannot write {}: {}", temp.string(), std::strerror(errno));
            return false;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            error = fmt::format("cannot write {}", temp.string());
            std::filesystem::remove(temp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = fmt::format("cannot write {}: {}", file.string(), ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace

int RunPrefsCommand(const PrefsRequest& request, const std::filesystem::path& folder, bool force,
                    std::span<const game::StoredDefault> defaults, std::FILE* out, std::FILE* err) {
    using Command = PrefsRequest::Command;
    const auto failed = [&](std::string_view problem) {
        Print(err, fmt::format("lanefire prefs: {}\n", problem));
        return kFailed;
    };

    // Check what can be checked before touching the store.
    std::optional<PreferenceValue> newValue;
    std::string error;
    if (request.command == Command::Set) {
        newValue = ParseValue(request.value, request.kind, error);
        if (!newValue) {
            Print(err, fmt::format("lanefire prefs: {}\n", error));
            return kUsageError;
        }
    }
    if (folder.empty())
        return failed("no data folder (set HOME, LANEFIRE_DATA_DIR or pass --data-dir)");

    // Held for the whole command, so a game started meanwhile is refused until the change
    // is saved. A folder that cannot even hold the lock file leaves the store to say why.
    const bool writes = request.command == Command::Set || request.command == Command::Import;
    const engine::DataFolderLock lock = engine::DataFolderLock::Acquire(folder);
    if (lock.GetStatus() == engine::DataFolderLock::Status::Busy) {
        const std::string holder = engine::DescribeLockHolder(lock, folder);
        if (writes && !force)
            return failed(fmt::format("{}; it would undo this change when it saves on its way "
                                      "out. Close it first, or pass --force",
                                      holder));
        Print(err, fmt::format("lanefire prefs: {}; {}\n", holder,
                               writes ? "going on as --force asks (it may undo this change "
                                        "when it saves)"
                                      : "what it has not saved yet is not shown here"));
    }

    PreferenceStore store = PreferenceStore::Open(folder);
    if (!store.IsPersistent())
        return failed(fmt::format("cannot use the preference store in {}", folder.string()));

    switch (request.command) {
    case Command::List:
        for (const std::string& key : store.Keys())
            Print(out, ListLine(key, *store.Get(key)));
        return 0;
    case Command::Get: {
        const std::optional<PreferenceValue> value = store.Get(request.key);
        if (value) {
            Print(out, ValueText(*value) + "\n");
            return 0;
        }
        for (const game::StoredDefault& d : defaults)
            if (d.key == request.key)
                return failed(fmt::format("\"{}\" is not stored yet; until the game saves it, "
                                          "it uses {} ({})",
                                          request.key, ValueText(d.value), d.meaning));
        return failed(fmt::format("no key \"{}\" in {}", request.key, store.File().string()));
    }
    case Command::Set:
        if (!store.Set(request.key, *newValue))
            return failed(fmt::format("refused the key or value for \"{}\"", request.key));
        if (!store.Save())
            return failed(fmt::format("could not save: {}", store.LastError()));
        Print(out, ListLine(request.key, *newValue));
        return 0;
    case Command::Export:
        if (!WriteFile(request.file, engine::ExportPreferences(store), error))
            return failed(error);
        Print(out, fmt::format("exported {} values to {}\n", store.Keys().size(),
                               request.file.string()));
        return 0;
    case Command::Import: {
        const std::optional<std::string> text = ReadFile(request.file, error);
        if (!text)
            return failed(error);
        if (!engine::ImportPreferences(store, *text, error))
            return failed(fmt::format("{}: {}; nothing was changed", request.file.string(), error));
        Print(out, fmt::format("imported {} values from {}\n", store.Keys().size(),
                               request.file.string()));
        return 0;
    }
    }
    return kFailed;
}

} // namespace app
