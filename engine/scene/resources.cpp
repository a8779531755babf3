#include "engine/scene/resources.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/audio_clip.hpp"
#include "engine/scene/font.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/scene/texture.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace engine {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Kinds by key

namespace detail {

namespace {
std::vector<const AssetKind*>& Kinds() {
    static std::vector<const AssetKind*> kinds;
    return kinds;
}
std::mutex& KindsMutex() {
    static std::mutex m;
    return m;
}
} // namespace

void RegisterAssetKind(const AssetKind& kind) {
    std::lock_guard lock(KindsMutex());
    for (const AssetKind* k : Kinds())
        if (k->key == kind.key)
            return;
    Kinds().push_back(&kind);
}

const AssetKind* FindAssetKind(TypeKey key) {
    std::lock_guard lock(KindsMutex());
    for (const AssetKind* k : Kinds())
        if (k->key == key)
            return k;
    return nullptr;
}

} // namespace detail

// ---------------------------------------------------------------------------
// Files

bool IsResourceName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/')
        return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool ReadWholeFile(const fs::path& file, std::vector<unsigned char>& out, std::string& error,
                   std::size_t maxBytes) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) {
        error = "file missing";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "not a regular file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        error = "unreadable (" + ec.message() + ")";
        return false;
    }
    if (size > maxBytes) {
        error = "too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    out.resize(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))) {
        error = "unreadable";
        out.clear();
        return false;
    }
    return true;
}

fs::path FindAssetsFolder(const char* argv0, const fs::path& chosen) {
    const auto isFolder = [](const fs::path& p) {
        std::error_code ec;
        return !p.empty() && fs::is_directory(p, ec);
    };
    if (!chosen.empty()) {
        if (isFolder(chosen))
            return chosen.lexically_normal();
        log::Error("assets folder {} does not exist; looking for the installed one instead",
                   chosen.string());
    }
    std::vector<fs::path> tried;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if ((ec || exe.empty()) && argv0 && *argv0)
        exe = fs::absolute(argv0, ec);
    if (!exe.empty()) {
        tried.push_back(exe.parent_path() / "../share/lanefire/assets");
        tried.push_back(exe.parent_path() / "assets");
    }
    if (const char* source = std::getenv("LANEFIRE_SOURCE_DIR"); source && *source)
        tried.push_back(fs::path(source) / "assets");
    // The source tree this engine was built from. Not found through __FILE__: builds
    // through ccache with a base folder name their sources relative to the build folder.
    tried.push_back(fs::path(LANEFIRE_SOURCE_ASSETS_DIR));
    for (const fs::path& candidate : tried)
        if (isFolder(candidate))
            return candidate.lexically_normal();
    std::string list;
    for (const fs::path& candidate : tried)
        list += (list.empty() ? "" : ", ") + candidate.lexically_normal().string();
    log::Error("no assets folder found (tried {}); name one with --assets DIR", list);
    return {};
}

// ---------------------------------------------------------------------------
// Resources

Resources::Resources(fs::path folder)
    : folder_(std::move(folder)) {
    // The built-in kinds are known to Resolve before any code has loaded one.
    RegisterType<Texture>();
    RegisterType<Sprite>();
    RegisterType<Font>();
    RegisterType<AudioClip>();
    RegisterType<Material>();
}

Resources::~Resources() = default;

fs::path Resources::FileOf(std::string_view name, std::string_view extension) const {
    std::string file(name);
    file += extension;
    return folder_ / file;
}

void Resources::LogFailure(std::string_view name, const fs::path& file, std::string_view problem,
                           std::string_view expected) {
    log::Error("resource \"{}\": {}: {}; expected {}", name, file.string(), problem, expected);
}

std::string Resources::MissingFile(std::string_view name) const {
    std::string others;
    const fs::path file = FileOf(name, "");
    std::error_code ec;
    const std::string stem = file.filename().string();
    fs::directory_iterator it(file.parent_path(), ec);
    std::vector<std::string> found;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string other = it->path().filename().string();
        if (other.size() > stem.size() && other.compare(0, stem.size(), stem) == 0 &&
            other[stem.size()] == '.')
            found.push_back(other);
    }
    std::sort(found.begin(), found.end());
    for (const std::string& other : found)
        others += (others.empty() ? "" : ", ") + other;
    return others.empty() ? "file missing" : "file missing (there is " + others + ")";
}

void Resources::ListFiles(std::string_view folder, std::string_view extension,
                          std::vector<std::string>& names) const {
    const fs::path root = folder.empty() ? folder_ : folder_ / std::string(folder);
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string file = it->path().filename().string();
        if (file.size() <= extension.size() ||
            file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        const std::string stem = file.substr(0, file.size() - extension.size());
        if (stem.find('.') != std::string::npos)
            continue; // a sidecar ("atlas.sprite.json") or a name no Load can ask for
        fs::path relative = it->path().lexically_relative(folder_);
        std::string name = relative.replace_filename(stem).generic_string();
        if (IsResourceName(name))
            names.push_back(std::move(name));
    }
}

std::shared_ptr<Asset> Resources::LoadKind(const AssetKind& kind, std::string_view name) {
    if (!IsResourceName(name)) {
        LogFailure(name, folder_,
                   "not a resource name (a '/'-separated path below the assets folder, without "
                   "extension)",
                   "a " + kind.what);
        return nullptr;
    }
    if (const auto it = cache_.find(KeyView{kind.key, name}); it != cache_.end())
        return it->second;
    for (const Key& busy : loading_)
        if (busy.type == kind.key && busy.name == name) {
            LogFailure(name, folder_, "refers to itself through its fields", "a " + kind.what);
            return nullptr;
        }
    loading_.push_back(Key{kind.key, std::string(name)});
    std::shared_ptr<Asset> asset = kind.load(*this, name);
    loading_.pop_back();
    if (!asset)
        return nullptr;
    asset->SetName(name);
    // The loader may have loaded others (a sprite its texture): insert only now.
    cache_.emplace(Key{kind.key, std::string(name)}, asset);
    return asset;
}

void Resources::ListKind(const AssetKind& kind, std::string_view folder,
                         std::vector<std::string>& names) {
    std::error_code ec;
    const fs::path root = folder.empty() ? folder_ : folder_ / std::string(folder);
    if ((!folder.empty() && !IsResourceName(folder)) || !fs::is_directory(root, ec)) {
        LogFailure(folder, root, "no such folder", "a folder of " + kind.what + " files");
        return;
    }
    kind.list(*this, folder, names);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

std::shared_ptr<Asset> Resources::Resolve(TypeKey type, std::string_view name) {
    const AssetKind* kind = detail::FindAssetKind(type);
    if (!kind) {
        log::Error("resource \"{}\": the field's asset class is not registered (call "
                   "Resources::RegisterType<T>() at start-up)",
                   name);
        return nullptr;
    }
    return LoadKind(*kind, name);
}

const Resources::UnloadOperation& Resources::UnloadUnused() {
    std::size_t released = 0;
    // One pass frees a sprite; the next frees the texture only it held.
    for (bool again = true; again;) {
        again = false;
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (it->second.use_count() == 1) {
                it = cache_.erase(it);
                ++released;
                again = true;
            } else {
                ++it;
            }
        }
    }
    unload_.released_ = released;
    return unload_;
}

} // namespace engine
