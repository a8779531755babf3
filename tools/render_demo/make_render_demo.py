#!/usr/bin/env python3
"""Writes assets/scenes/RenderDemo.json, the rendering showcase: a straight stretch of road
(asphalt, lane dashes, edge lines, barriers) on grass under a sky gradient with fog, a
sun, a chase-style camera, about thirty cars and trucks (boxes with cabins and wheels,
each with a blob shadow), exhaust smoke behind the nearest car, a spinning coin over the
road and blocks of buildings on both sides.

    tools/render_demo/make_render_demo.py          # rewrite the scene
    tools/render_demo/make_render_demo.py --check  # exit 1 if the scene is not current

The layout is random but seeded, so the output is the same on every run.
"""
import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "assets", "scenes", "RenderDemo.json")

random.seed(7)
objs = []
objs.append({"name": "World", "components": [{"type": "Environment",
    "topColor": "#2f63b8", "horizonColor": "#cfe0ef", "bottomColor": "#56606a", "exponent": 1.6,
    "ambientSource": "Sky", "ambientIntensity": 0.9,
    "fog": True, "fogColor": "#cfe0ef", "fogStart": 90, "fogEnd": 420}]})
objs.append({"name": "Sun", "rotation": [48, -35, 0],
    "components": [{"type": "Light", "color": [1.0, 0.95, 0.85], "intensity": 1.05}]})
objs.append({"name": "Camera", "tag": "MainCamera", "position": [0, 4.5, 2], "rotation": [12, 0, 0],
    "components": [{"type": "Camera", "fieldOfView": 62, "nearClipPlane": 0.3, "farClipPlane": 600}]})
objs.append({"name": "Ground", "position": [0, -0.02, 200], "scale": [60, 1, 60],
    "components": [{"type": "MeshRenderer", "mesh": "primitives/plane", "color": "#58803f"}]})
road = {"name": "Road", "position": [0, 0, 0], "children": []}
road["children"].append({"name": "Asphalt", "position": [0, 0, 200], "scale": [1.5, 1, 50],
    "components": [{"type": "MeshRenderer", "mesh": "primitives/plane", "color": "#3b3e44"}]})
for side, x in (("EdgeLeft", -6.9), ("EdgeRight", 6.9)):
    road["children"].append({"name": side, "position": [x, 0.01, 200], "scale": [0.2, 0.02, 500],
        "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "color": "#e8e8e8"}]})
for lane, x in enumerate((-3.5, 0.0, 3.5)):
    for i in range(45):
        road["children"].append({"name": f"Dash{lane}_{i}", "position": [x, 0.01, -10 + i * 10],
            "scale": [0.15, 0.02, 3.5],
            "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "color": "#f2f2f2"}]})
for side, x in (("BarrierLeft", -7.6), ("BarrierRight", 7.6)):
    road["children"].append({"name": side, "position": [x, 0.45, 200], "scale": [0.25, 0.5, 500],
        "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "color": "#a9adb3"}]})
objs.append(road)
palette = ["#d8343a", "#f0b52a", "#2f7fd8", "#f2f2f2", "#30a050", "#8a3fc0", "#202226", "#ff7a1a"]
traffic = {"name": "Traffic", "children": []}
lanes = (-5.25, -1.75, 1.75, 5.25)
z = 8.0
for i in range(32):
    lane = random.choice(lanes)
    z += random.uniform(4, 12)
    truck = random.random() < 0.2
    length = 8.0 if truck else 4.2
    height = 2.6 if truck else 1.0
    color = random.choice(palette)
    car = {"name": f"Car{i}", "position": [lane, 0, round(z, 2)], "children": [
        {"name": "Body", "position": [0, 0.3 + height / 2, 0], "scale": [1.9, height, length],
         "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "color": color}]}],
        "components": [{"type": "BlobShadow", "size": [2.4, length + 0.8], "opacity": 0.6,
                        "projection": "FixedHeight", "groundHeight": 0}]}
    if not truck:
        car["children"].append({"name": "Cabin", "position": [0, 1.25, -0.3], "scale": [1.6, 0.6, 2.2],
            "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "color": "#1e2a36"}]})
    for wx in (-0.85, 0.85):
        for wz in (-length / 2 + 0.8, length / 2 - 0.8):
            car["children"].append({"name": "Wheel", "position": [wx, 0.35, round(wz, 2)],
                "rotation": [0, 0, 90], "scale": [0.7, 0.3, 0.7],
                "components": [{"type": "MeshRenderer", "mesh": "primitives/cylinder", "color": "#141414"}]})
    traffic["children"].append(car)
# Exhaust smoke behind the nearest car: a puff at once, then a steady stream that grows
# and fades as it drifts.
traffic["children"][0]["children"].append({"name": "Exhaust", "position": [0.6, 0.4, -2.3],
    "components": [{"type": "ParticleSystem", "looping": True, "duration": 2,
        "startLifetime": [1.0, 1.8], "startSpeed": [0.6, 1.4], "startSize": [0.25, 0.45],
        "startColor": "#9aa0a6c0", "rateOverTime": 40, "bursts": [{"time": 0, "count": 30}],
        "shape": "Cone", "shapeAngle": 18, "simulationSpace": "World", "gravityModifier": -0.05,
        "sizeOverLifetime": {"keys": [[0, 1], [1, 3]]},
        "alphaOverLifetime": {"keys": [[0, 1], [1, 0]]}, "blend": "Alpha"}]})
objs.append(traffic)
# A coin over the road that spins and bobs: the animator's showcase.
objs.append({"name": "Coin", "position": [0, 1.8, 16], "components": [{"type": "Animator",
    "states": [{"name": "Spin", "length": 2, "loop": True,
                "rotation": {"y": [[0, 0], [2, 360]]},
                "position": {"y": {"keys": [[0, 1.8], [1, 2.3], [2, 1.8]]}}}]}],
    "children": [{"name": "Disc", "rotation": [90, 0, 0], "scale": [1.2, 0.15, 1.2],
        "components": [{"type": "MeshRenderer", "mesh": "primitives/cylinder", "color": "#f5c542"}]}]})
city = {"name": "Buildings", "children": []}
for i in range(24):
    side = -1 if i % 2 == 0 else 1
    h = random.uniform(8, 40)
    w = random.uniform(8, 16)
    zz = 20 + (i // 2) * 28 + random.uniform(-4, 4)
    shade = random.choice(["#8d96a3", "#a7a08f", "#6f7c8c", "#b4b9c0", "#7b8577"])
    city["children"].append({"name": f"Block{i}", "position": [side * (24 + w / 2), h / 2, round(zz, 1)],
        "scale": [round(w, 1), round(h, 1), round(random.uniform(10, 20), 1)],
        "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "color": shade}]})
objs.append(city)

lines = ['{"objects": [']
for i, o in enumerate(objs):
    if "children" in o and len(o["children"]) > 4:
        head = {k: v for k, v in o.items() if k != "children"}
        s = json.dumps(head, separators=(", ", ": "))[:-1] + ', "children": [\n'
        s += ",\n".join("    " + json.dumps(c, separators=(", ", ": ")) for c in o["children"])
        s += "\n  ]}"
        lines.append("  " + s + ("," if i + 1 < len(objs) else ""))
    else:
        lines.append("  " + json.dumps(o, separators=(", ", ": ")) + ("," if i + 1 < len(objs) else ""))
lines.append("]}")
text = "\n".join(lines) + "\n"
if "--check" in sys.argv[1:]:
    with open(OUT) as f:
        current = f.read() == text
    if not current:
        print("assets/scenes/RenderDemo.json is not current: run tools/render_demo/make_render_demo.py")
    sys.exit(0 if current else 1)
with open(OUT, "w") as f:
    f.write(text)
