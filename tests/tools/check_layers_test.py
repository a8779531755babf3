#!/usr/bin/env python3
"""Tests of tools/check_layers.py on the miniature tree in tests/data/layers, where every
include that breaks a rule is marked `// expect: <rule>`."""

import contextlib
import io
import pathlib
import re
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
FIXTURE = ROOT / "tests" / "data" / "layers"
sys.path.insert(0, str(ROOT / "tools"))

import check_layers  # noqa: E402

MARK = re.compile(r"//\s*expect:\s*([a-z-]+)")
RULES = {"layer", "engine-core", "library", "platform", "unknown", "game-cycle"}


def marked(root):
    """(file, line, rule) of every marked include below `root`."""
    found = set()
    for path in root.rglob("*"):
        if path.suffix not in check_layers.SUFFIXES:
            continue
        rel = path.relative_to(root).as_posix()
        for number, line in enumerate(path.read_text().splitlines(), start=1):
            if m := MARK.search(line):
                found.add((rel, number, m.group(1)))
    return found


def run_main(root):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        code = check_layers.main(["--root", str(root)])
    return code, out.getvalue().splitlines()


class FixtureTreeTest(unittest.TestCase):
    def test_reports_exactly_the_marked_includes(self):
        violations, _ = check_layers.check(FIXTURE)
        reported = {(v.source, v.line, v.rule) for v in violations}
        expected = marked(FIXTURE)
        self.assertEqual(sorted(expected - reported), [], "marked but not reported")
        self.assertEqual(sorted(reported - expected), [], "reported but not marked")

    def test_the_tree_breaks_every_rule(self):
        # Otherwise a rule could stop working and the test above would not notice.
        self.assertEqual({rule for _, _, rule in marked(FIXTURE)}, RULES)

    def test_lines_name_file_line_rule_and_the_way_in(self):
        code, lines = run_main(FIXTURE)
        self.assertEqual(code, 1)
        for expected in (
                "engine/physics/collider.cpp:1: [library] includes "
                "engine/physics/bullet_internal.hpp, which brings in Bullet",
                "game/track/road.hpp:3: [game-cycle] includes game/data/profile.hpp, "
                "closing the loop game/track -> game/data -> game/core -> game/track",
                "game/ui/page.cpp:4: [platform] game/ includes engine/platform/window.hpp",
                "engine/core/object.hpp:4: [engine-core] engine/core includes "
                "engine/scene/codec.hpp",
        ):
            self.assertTrue(any(line.startswith(expected) for line in lines),
                            f"no line starts with {expected!r} in:\n" + "\n".join(lines))


class SmallTreeTest(unittest.TestCase):
    """Trees written on the spot, for what the fixture cannot show."""

    def tree(self, files):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        root = pathlib.Path(folder.name)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        return root

    def test_a_tree_that_keeps_the_rules_passes(self):
        root = self.tree({
            "engine/core/log.hpp": "#include <fmt/format.h>\n",
            "engine/physics/bullet_world.cpp": "#include <btBulletDynamicsCommon.h>\n",
            "game/track/road.cpp": '#include "engine/core/log.hpp"\n#include "game/core/a.hpp"\n',
            "game/core/a.hpp": "#include <vector>\n",
            "app/main.cpp": '#include "game/track/road.hpp"\n#include <fmt/format.h>\n',
        })
        code, lines = run_main(root)
        self.assertEqual(code, 0, "\n".join(lines))
        self.assertEqual(lines, ["check_layers: 7 includes of 5 files keep the layer rules"])

    def test_a_library_brought_in_through_a_chain_of_headers_names_the_chain(self):
        root = self.tree({
            "engine/scene/state.hpp": "#include <nlohmann/json.hpp>\n",
            "engine/scene/reader.hpp": '#include "engine/scene/state.hpp"\n',
            "game/data/save.cpp": '\n#include "engine/scene/reader.hpp"\n',
        })
        violations, _ = check_layers.check(root)
        self.assertEqual([str(v) for v in violations], [
            "game/data/save.cpp:2: [library] includes engine/scene/reader.hpp, which brings in "
            "nlohmann-json (engine/scene/reader.hpp -> engine/scene/state.hpp); only "
            "engine/scene/*, engine/prefs/preference_archive.cpp, tools/** may use nlohmann-json"
        ])

    def test_back_end_names_match_inside_their_folder_only(self):
        cases = [
            ("engine/physics/bullet_shapes.cpp", True),
            ("engine/physics/bullet_internal.hpp", True),
            ("engine/physics/sub/bullet_shapes.cpp", False),
            ("engine/physics/rigid_body.cpp", False),
            ("engine/render/bullet_shapes.cpp", False),
            ("game/physics/bullet_shapes.cpp", False),
        ]
        for path, allowed in cases:
            with self.subTest(path=path):
                root = self.tree({path: "#include <BulletDynamics/Dynamics/btRigidBody.h>\n"})
                violations, _ = check_layers.check(root)
                self.assertEqual(not violations, allowed, [str(v) for v in violations])


if __name__ == "__main__":
    unittest.main()
