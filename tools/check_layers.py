#!/usr/bin/env python3
"""Checks the include rules that keep Lanefire's layers apart.

Reads every #include of the C++ sources under engine/, game/, app/ and tools/ and prints
one line per broken rule, `file:line: [rule] what is wrong`, then exits 1; with nothing
broken it prints a one-line summary and exits 0.

    tools/check_layers.py                 # the checkout this script lives in
    tools/check_layers.py --root DIR      # another tree laid out the same way

The rules:

  layer        app/ and tools/ sit on game/, which sits on engine/: nothing includes a
               folder above its own, app/ and tools/ do not include each other, and no
               source includes tests/ or bench/.
  engine-core  engine/math includes only engine/math; engine/core only engine/core and
               engine/math (every other engine module builds on these two).
  library      A library's headers are included only by the files listed for it below:
               SDL, GL/EGL, OpenAL and Bullet by their back-end files alone, the others by
               the engine modules that wrap them (and the content tools). Including a
               project header counts as including every library that header brings in,
               so a back end's private header stays with its back end. fmt is the one
               library the engine's own headers hand on (log lines are formatted with it),
               yet game/ still never names it itself.
  platform     game/ never includes engine/platform: the window and the event pump are
               the executable's business.
  unknown      An angle-bracket include that is neither the standard library, a system
               header nor a library named below.
  game-cycle   The folders of game/ (core, track, vehicles, ui, ..., and the files
               directly in game/) never include each other in a cycle. Every include
               that closes one is reported, with a shortest loop through it.
"""

import argparse
import dataclasses
import pathlib
import re
import sys

SCANNED = ("engine", "game", "app", "tools")
PROJECT = SCANNED + ("tests", "bench")
SUFFIXES = {".cpp", ".hpp", ".h", ".inl", ".cc"}

# Who may include whom at the top: each folder lists the folders it may reach.
MAY_INCLUDE = {
    "engine": {"engine"},
    "game": {"game", "engine"},
    "app": {"app", "game", "engine"},
    "tools": {"tools", "game", "engine"},
}

# Back-end files: the only ones that see a platform, graphics, sound or physics library.
SDL_FILES = ("engine/platform/sdl_*.cpp",)
GL_FILES = ("engine/render/gl_*.cpp",)
OPENAL_FILES = ("engine/audio/openal_*.cpp",)
BULLET_FILES = ("engine/physics/bullet_*.cpp", "engine/physics/bullet_*.hpp")
BACK_ENDS = SDL_FILES + GL_FILES + OPENAL_FILES + BULLET_FILES


@dataclasses.dataclass(frozen=True)
class Library:
    name: str
    # Include names that belong to it: a name ending in "/" is a folder, one ending in
    # "*" a prefix, anything else one header.
    headers: tuple
    # Globs of the files that may include it ("*" stays inside a folder, "**" does not).
    owners: tuple
    # Whether the engine's headers may hand it on to files that are not owners.
    passes_through: bool = False


LIBRARIES = (
    Library("SDL2", ("SDL.h", "SDL2/", "SDL_*"), SDL_FILES),
    Library("GL/EGL", ("GLES2/", "GLES3/", "GL/", "EGL/", "KHR/"), GL_FILES),
    Library("OpenAL", ("AL/",), OPENAL_FILES),
    Library(
        "Bullet",
        ("btBulletDynamicsCommon.h", "btBulletCollisionCommon.h", "BulletCollision/",
         "BulletDynamics/", "BulletSoftBody/", "LinearMath/", "Bullet3*"),
        BULLET_FILES,
    ),
    # The preference store and the score book share the file handling of sqlite_file.hpp.
    Library("SQLite", ("sqlite3.h",),
            ("engine/prefs/preference_store.cpp", "engine/prefs/sqlite_file.*",
             "engine/services/score_book.cpp")),
    # Scene, template, configuration and archive files.
    Library("nlohmann-json", ("nlohmann/",),
            ("engine/scene/*", "engine/prefs/preference_archive.cpp", "tools/**")),
    # Images and fonts for resources and the renderer's screenshots, Ogg Vorbis for clips.
    Library(
        "stb",
        ("stb/", "stb_*"),
        ("engine/scene/texture.cpp", "engine/scene/font.cpp", "engine/scene/audio_clip.cpp",
         "engine/audio/clip_stream.cpp", "engine/render/renderer.cpp",
         "engine/render/glyph_atlas.cpp", "tools/**"),
    ),
    # The sound synthesiser encodes its music.
    Library("Vorbis", ("vorbis/", "ogg/"), ("tools/**",)),
    Library("tinygltf", ("tiny_gltf.h",), ("engine/render/gltf_import.cpp", "tools/**")),
    Library("glm", ("glm/",), BACK_ENDS),
    Library("fmt", ("fmt/",), ("engine/**", "app/**", "tools/**"), passes_through=True),
    Library("CLI11", ("CLI/",), ("app/**", "tools/**")),
    # Test and benchmark libraries belong to tests/ and bench/, which are not scanned.
    Library("GoogleTest", ("gtest/", "gmock/"), ()),
    Library("Google Benchmark", ("benchmark/",), ()),
)

# System headers that carry an extension (the C++ standard library's have none).
SYSTEM_HEADERS = {
    "assert.h", "ctype.h", "errno.h", "fenv.h", "float.h", "inttypes.h", "limits.h",
    "locale.h", "math.h", "setjmp.h", "signal.h", "stdarg.h", "stddef.h", "stdint.h",
    "stdio.h", "stdlib.h", "string.h", "time.h", "wchar.h", "cxxabi.h", "dlfcn.h",
    "execinfo.h", "fcntl.h", "poll.h", "pthread.h", "unistd.h",
}
SYSTEM_FOLDERS = ("sys/", "linux/", "android/")
STANDARD_NAME = re.compile(r"^[a-z_0-9]+$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


@dataclasses.dataclass(frozen=True)
class Include:
    source: str  # the including file, relative to the root
    line: int
    name: str  # as written between the brackets or quotes
    angled: bool


@dataclasses.dataclass(frozen=True, order=True)
class Violation:
    source: str
    line: int
    rule: str
    message: str

    def __str__(self):
        return f"{self.source}:{self.line}: [{self.rule}] {self.message}"


def glob_regex(pattern):
    out = []
    i = 0
    while i < len(pattern):
        if pattern.startswith("**", i):
            out.append(".*")
            i += 2
        elif pattern[i] == "*":
            out.append("[^/]*")
            i += 1
        else:
            out.append(re.escape(pattern[i]))
            i += 1
    return re.compile("".join(out) + "$")


def matches(path, patterns):
    return any(glob_regex(p).match(path) for p in patterns)


def library_of(name):
    for lib in LIBRARIES:
        for h in lib.headers:
            if h.endswith("/") and name.startswith(h):
                return lib
            if h.endswith("*") and name.startswith(h[:-1]):
                return lib
            if name == h:
                return lib
    return None


def is_system(name):
    return (STANDARD_NAME.match(name) is not None or name in SYSTEM_HEADERS
            or name.startswith(SYSTEM_FOLDERS))


def top_folder(path):
    return path.split("/", 1)[0]


def strip_block_comments(text):
    # Keeps the line count: a commented-out include is no include.
    return re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)


def read_includes(root):
    """Every include of every scanned source, by file (paths relative to `root`)."""
    files = {}
    for folder in SCANNED:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            text = strip_block_comments(path.read_text(encoding="utf-8", errors="replace"))
            includes = []
            for number, line in enumerate(text.splitlines(), start=1):
                m = INCLUDE.match(line)
                if m:
                    includes.append(Include(rel, number, m.group(2).strip(), m.group(1) == "<"))
            files[rel] = includes
    return files


def is_project(inc):
    return not inc.angled and top_folder(inc.name) in PROJECT


def libraries_reached(files):
    """For each scanned file, the libraries it brings in, directly or through project
    headers, each with the headers that bring it in (for the message)."""
    reached = {}
    for start in files:
        # Breadth first, so the chain named is a shortest one.
        previous = {start: None}
        queue = [start]
        found = {}
        for path in queue:
            for inc in files.get(path, ()):
                if is_project(inc):
                    if inc.name not in previous:
                        previous[inc.name] = path
                        queue.append(inc.name)
                elif (lib := library_of(inc.name)) is not None and lib not in found:
                    chain = []
                    at = path
                    while at != start:
                        chain.append(at)
                        at = previous[at]
                    found[lib] = chain[::-1]
        reached[start] = found
    return reached


def check_layers(inc):
    if not is_project(inc):
        return []
    src, dst = top_folder(inc.source), top_folder(inc.name)
    if dst in MAY_INCLUDE[src]:
        return []
    return [Violation(inc.source, inc.line, "layer",
                      f"{src}/ includes {inc.name}: {src}/ may include only "
                      + ", ".join(f"{f}/" for f in sorted(MAY_INCLUDE[src])))]


def check_engine_core(inc):
    if not is_project(inc):
        return []
    for module, allowed in (("engine/math/", ("engine/math/",)),
                            ("engine/core/", ("engine/core/", "engine/math/"))):
        if inc.source.startswith(module) and top_folder(inc.name) == "engine":
            if not inc.name.startswith(allowed):
                return [Violation(inc.source, inc.line, "engine-core",
                                  f"{module[:-1]} includes {inc.name}: it may include only "
                                  + " and ".join(a[:-1] for a in allowed))]
    return []


def check_library(inc, reached):
    if is_project(inc):
        found = reached.get(inc.name, {})
        out = []
        for lib, chain in found.items():
            if lib.passes_through or matches(inc.source, lib.owners):
                continue
            via = " -> ".join([inc.name] + chain)
            out.append(Violation(inc.source, inc.line, "library",
                                 f"includes {inc.name}, which brings in {lib.name} ({via}); "
                                 + owners_text(lib)))
        return out
    lib = library_of(inc.name)
    if lib is None:
        if inc.angled and not is_system(inc.name):
            return [Violation(inc.source, inc.line, "unknown",
                              f"<{inc.name}> is no standard or system header and no library "
                              "the layer rules know; add it to tools/check_layers.py")]
        return []
    if matches(inc.source, lib.owners):
        return []
    return [Violation(inc.source, inc.line, "library",
                      f"includes {lib.name} ({inc.name}); " + owners_text(lib))]


def owners_text(lib):
    if not lib.owners:
        return f"only tests/ and bench/ use {lib.name}"
    return f"only {', '.join(lib.owners)} may use {lib.name}"


def check_platform(inc):
    if inc.source.startswith("game/") and is_project(inc) and \
            inc.name.startswith("engine/platform/"):
        return [Violation(inc.source, inc.line, "platform",
                          f"game/ includes {inc.name}: the platform layer is app/'s to use")]
    return []


def game_folder(path):
    parts = path.split("/")
    return "game" if len(parts) == 2 else "game/" + parts[1]


def check_game_cycles(files):
    edges = {}  # folder -> folder -> [Include]
    for path, includes in files.items():
        if not path.startswith("game/"):
            continue
        for inc in includes:
            if is_project(inc) and inc.name.startswith("game/"):
                a, b = game_folder(path), game_folder(inc.name)
                if a != b:
                    edges.setdefault(a, {}).setdefault(b, []).append(inc)
    component = strongly_connected(edges)
    out = []
    for a, targets in edges.items():
        for b, includes in targets.items():
            if component.get(a) is None or component.get(a) != component.get(b):
                continue
            loop = [a] + shortest_path(edges, b, a, component)
            for inc in includes:
                out.append(Violation(
                    inc.source, inc.line, "game-cycle",
                    f"includes {inc.name}, closing the loop " + " -> ".join(loop)))
    return out


def strongly_connected(edges):
    """Folder -> component id, for components of more than one folder (Tarjan)."""
    index, low, on_stack, stack, result = {}, {}, set(), [], {}
    counter = [0]
    nodes = sorted(set(edges) | {b for t in edges.values() for b in t})

    def connect(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, {})):
            if w not in index:
                connect(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            members = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                members.append(w)
                if w == v:
                    break
            if len(members) > 1:
                for m in members:
                    result[m] = v

    for v in nodes:
        if v not in index:
            connect(v)
    return result


def shortest_path(edges, start, goal, component):
    """Folders from `start` to `goal` inside one component, both ends included."""
    previous = {start: None}
    queue = [start]
    for v in queue:
        if v == goal:
            break
        for w in sorted(edges.get(v, {})):
            if w not in previous and component.get(w) == component.get(start):
                previous[w] = v
                queue.append(w)
    path = [goal]
    while previous[path[-1]] is not None:
        path.append(previous[path[-1]])
    return path[::-1]


def check(root):
    files = read_includes(root)
    reached = libraries_reached(files)
    found = []
    for includes in files.values():
        for inc in includes:
            found += check_layers(inc)
            found += check_engine_core(inc)
            found += check_library(inc, reached)
            found += check_platform(inc)
    found += check_game_cycles(files)
    return sorted(set(found)), files


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent,
                        help="the tree to check (default: this checkout)")
    args = parser.parse_args(argv)
    violations, files = check(args.root)
    for v in violations:
        print(v)
    if violations:
        print(f"check_layers: {len(violations)} broken include rule(s)", file=sys.stderr)
        return 1
    count = sum(len(i) for i in files.values())
    print(f"check_layers: {count} includes of {len(files)} files keep the layer rules")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
