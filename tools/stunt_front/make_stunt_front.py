#!/usr/bin/env python3
"""Writes the stunt mode's front-end scenes: assets/scenes/Loading.json (the splash),
CarSelection.json (the bike showroom) and CarSelection2.json (the level pages).

Each scene starts with the stunt display's template, so the display exists from the first
scene on and stays (it hides its controls in the splash and the showroom). Canvases are
made for 1920 x 1080 and keep their height on wider phones (up to 20:9); blocks are
anchored to corners, edges or the middle so nothing overlaps at 16:9, the narrowest.

    tools/stunt_front/make_stunt_front.py          # rewrites the scenes
    tools/stunt_front/make_stunt_front.py --check  # exit 1 if they are not current
"""

import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
SCENES = ROOT / "assets" / "scenes"
sys.path.insert(0, str(ROOT / "tools" / "ui_demo"))
sys.path.insert(0, str(ROOT / "tools" / "racer_menus"))
from make_ui_demo import (ACCENT, ACCENT_DARK, INK, MUTED, NIGHT, PANEL, PANEL_LIGHT,  # noqa: E402
                          image, obj, rect, stretch, text)
from make_racer_menus import (GREEN, MARGIN, button, focus, top_left,  # noqa: E402
                              top_right)

STAR = "#ffe27a"
RED = "#ff5566"
LEVELS = 49
PER_PAGE = 10
# The bikes of the levels (templates/stunt/BikeN), their names and prices in stars.
BIKES = [("Trail", 0), ("Scrambler", 20), ("Street", 60), ("Chopper", 100)]
STATS = ["Speed", "Acceleration", "Grip", "Balance", "Nitro"]
M = "#m"


def call(method):
    return {"target": {"ref": M}, "method": method}


def canvas(children, order=0):
    return obj("Menu", [rect([0, 0], [0, 0]), {"type": "Canvas", "sortingOrder": order},
                          {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                           "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1}],
               children)


def display():
    return {"template": "templates/stunt/Display"}


def camera(colour=NIGHT, position=None, rotation=None):
    c = {"name": "Main Camera", "components": [
        {"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": colour,
         "fieldOfView": 40}, {"type": "AudioListener"}]}
    if position:
        c["position"] = position
    if rotation:
        c["rotation"] = rotation
    return c


def message(name, line, colour):
    """A banner shown for 3 s (not enough stars, a locked level)."""
    return obj(name, [rect([0, -220], [1000, 110], [0.5, 1], pivot=[0.5, 1]),
                      image(PANEL + "f2", False)],
               [obj("Text", [stretch(), text(line, 40, colour, bold=True)])], active=False)


def balance(id):  # noqa: A002
    return obj("Stars", [top_right([-MARGIN, -40], [280, 100]), image(PANEL, False)],
               [obj("Icon", [rect([50, -6], [80, 100], [0, 0.5]), text("*", 72, STAR, bold=True)]),
                obj("Text", [rect([30, 0], [180, 90]), text("0", 52, STAR, bold=True)], id=id)])


def loading():
    bar = obj("Bar", [rect([0, 200], [1000, 36], [0.5, 0]), image(PANEL, False)],
              [obj("Fill", [stretch(), {"type": "Image", "color": ACCENT, "raycastTarget": False,
                                        "imageType": "Filled", "fillMethod": "Horizontal",
                                        "fillAmount": 0}], id="bar")])
    screen = canvas([
        obj("Background", [stretch(), image(NIGHT, False)]),
        obj("Title", [rect([0, 90], [1400, 200]), text("LANEFIRE", 160, ACCENT, bold=True)]),
        obj("Subtitle", [rect([0, -40], [1400, 60]),
                         text("Stunt bikes and street racing", 40, MUTED)]),
        bar,
        obj("Percent", [rect([0, 130], [400, 60], [0.5, 0]), text("0.0%", 40, INK, bold=True)],
            id="perc"),
    ])
    loader = obj("Splash", [{"type": "SplashLoader", "percText": {"ref": "#perc"},
                             "barImg": {"ref": "#bar"}}])
    return {"objects": [display(), camera(), screen, loader]}


def stat_row(i, name):
    return obj(f"Row{i}", [rect([0, 90 - 44 * i], [560, 36])], [
        obj("Name", [rect([0, 0], [220, 36], [0, 0.5], pivot=[0, 0.5]),
                     text(name, 28, MUTED, "MiddleLeft")]),
        obj("Bar", [rect([230, 0], [320, 18], [0, 0.5], pivot=[0, 0.5]), image(ACCENT, False)]),
    ])


def car_selection():
    bikes = []
    for i, (name, _) in enumerate(BIKES):
        bikes.append({"template": f"templates/stunt/Bike{i}", "name": f"Show{i}",
                      "active": i == 0, "id": f"bike{i}",
                      "components": [{"type": "RigidBody", "isKinematic": True},
                                     {"type": "EngineSoundManager", "enabled": False},
                                     {"type": "MotorbikeController", "enabled": False}]})
    turntable = {"name": "Turntable", "position": [0, 0.45, 0], "components": [
        {"type": "Rotation", "speed": [0, 0.4, 0]}], "children": bikes}
    floor = {"name": "Floor", "position": [0, -0.05, 0], "scale": [12, 0.1, 12],
             "components": [{"type": "MeshRenderer", "mesh": "primitives/cylinder",
                             "color": PANEL_LIGHT}]}
    locks = []
    for i, (name, price) in enumerate(BIKES):
        price_child = obj("Price", [rect([0, 0], [0, 0])], [obj(str(price), [rect([0, 0], [0, 0])])])
        # The price is the name of the lock's first grandchild.
        label = obj("Label", [stretch(), text(f"Buy  * {price}", 44, ACCENT_DARK, bold=True)])
        locks.append(button(f"BuyButton{i}", None,
                            rect([-MARGIN, MARGIN], [420, 120], [1, 0], pivot=[1, 0]),
                            calls=[call("Unlock")], children=[price_child, label],
                            id=f"lock{i}"))
        locks[-1]["active"] = False
    specs = obj("Specs", [rect([MARGIN, MARGIN + 140], [600, 260], [0, 0], pivot=[0, 0]),
                          image(PANEL + "d9", False)],
                [stat_row(i, s) for i, s in enumerate(STATS)], id="specs")
    screen = canvas([
        obj("Title", [top_left([MARGIN, -40], [900, 100]),
                      text("STUNT BIKES", 72, INK, "MiddleLeft", bold=True)]),
        balance("coins"),
        button("Left", "<", rect([MARGIN, 0], [120, 180], [0, 0.5], pivot=[0, 0.5]),
               primary=False, size=72, calls=[call("Left")], id="left"),
        button("Right", ">", rect([-MARGIN, 0], [120, 180], [1, 0.5], pivot=[1, 0.5]),
               primary=False, size=72, calls=[call("Right")], id="right"),
        specs,
        button("Racer", "Street racing", rect([MARGIN, MARGIN], [400, 120], [0, 0], pivot=[0, 0]),
               primary=False, calls=[call("OpenRacer")], id="racer"),
        button("Choose", "Ride this bike", rect([-MARGIN, MARGIN], [420, 120], [1, 0],
                                                pivot=[1, 0]),
               calls=[call("SelectCar")], id="play"),
        *locks,
        message("NotEnough", "Not enough stars: finish levels to earn more", RED),
    ])
    screen["id"] = "showroom"
    screen["components"].append(focus("#play"))
    manager = obj("Selection", [{
        "type": "SelecionsManagerr",
        "TotalCoins": {"ref": "#coins"},
        "NotEnoughCoins": {"ref": "Menu/NotEnough"},
        "garage": {"ref": "#showroom"},
        "Cars": [{"ref": f"#bike{i}"} for i in range(len(BIKES))],
        "LeftBtn": {"ref": "#left"}, "RightBtn": {"ref": "#right"},
        "Specs": {"ref": "#specs"},
        "CarLocks": [{"ref": f"#lock{i}"} for i in range(len(BIKES))],
        "playButton": {"ref": "#play"}}], id="m")
    sky = {"name": "Sky", "components": [{"type": "Environment", "topColor": "#1f2a44",
                                          "horizonColor": "#2c3a5c", "bottomColor": NIGHT,
                                          "ambientSource": "Sky", "ambientIntensity": 1.0}]}
    sun = {"name": "Sun", "rotation": [50, -30, 0],
           "components": [{"type": "Light", "color": [1.0, 0.93, 0.8], "intensity": 1.2}]}
    cam = camera(NIGHT, position=[6.5, 2.6, 0], rotation=[12, -90, 0])
    return {"objects": [display(), sky, sun, cam, floor, turntable, screen, manager]}


def level_button(j):
    x = (j % PER_PAGE % 5 - 2) * 290
    y = 130 if j % PER_PAGE < 5 else -170
    where = rect([x, y], [250, 260])
    kids = [
        obj("Face", [stretch(8), image(PANEL_LIGHT, False)]),
        obj("Number", [rect([0, 30], [230, 120]), text(str(j + 1), 96, INK, bold=True)]),
        obj("Mark", [rect([0, -70], [230, 50]), text("", 32, GREEN, bold=True)]),
        obj("Lock", [stretch(), image(NIGHT + "d0"),
                     {"type": "Button", "onClick": [call("LockLevelClick")]}],
            [obj("Text", [rect([0, -70], [230, 50]), text("LOCKED", 30, MUTED, bold=True)])],
            id=f"lock{j}"),
        obj("Highlight", [stretch(-6), image(ACCENT + "66", False)], active=False),
    ]
    b = button(str(j), None, where, primary=False, calls=[call("LoadLevel")], children=kids,
               id=f"level{j}")
    b["components"].append({"type": "ScaleHelper2", "FinalScale": [1.08, 1.08, 1],
                            "time": 0.6, "loopType": "PingPong", "easeType": "EaseInOutSine",
                            "enabled": False})
    return b


def car_selection2():
    pages = []
    for p in range((LEVELS + PER_PAGE - 1) // PER_PAGE):
        levels = range(p * PER_PAGE, min(LEVELS, (p + 1) * PER_PAGE))
        page = obj(f"Page{p}", [rect([0 if p == 0 else 1600, 0], [1500, 600])],
                   [level_button(j) for j in levels], id=f"page{p}", active=p == 0)
        pages.append(page)
    viewport = obj("Viewport", [rect([0, -40], [1560, 640]), {"type": "RectMask"}], pages)
    screen = canvas([
        obj("Background", [stretch(), image(NIGHT, False)]),
        button("Back", "Back", top_left([MARGIN, -40], [220, 100]), primary=False,
               calls=[call("home")], id="back"),
        obj("Title", [top_left([MARGIN + 260, -40], [900, 100]),
                      text("CHOOSE A LEVEL", 72, INK, "MiddleLeft", bold=True)]),
        balance("coins"),
        viewport,
        button("Previous", "<", rect([MARGIN, -40], [120, 180], [0, 0.5], pivot=[0, 0.5]),
               primary=False, size=72, calls=[call("ClickLeft2")], id="left2"),
        button("Next", ">", rect([-MARGIN, -40], [120, 180], [1, 0.5], pivot=[1, 0.5]),
               primary=False, size=72, calls=[call("ClickRight2")], id="right2"),
        message("Locked", "Finish the levels before it to open this one", MUTED),
        obj("Loading", [stretch(), image(NIGHT + "e6")],
            [obj("Text", [stretch(), text("Loading...", 64, INK, bold=True)])], active=False,
            id="loading"),
    ])
    screen["components"].append(focus("#level0"))
    manager = obj("Selection", [{
        "type": "SelecionsManagerr",
        "TotalCoins": {"ref": "#coins"},
        "message": {"ref": "Menu/Locked"},
        "loading": {"ref": "#loading"},
        "right2": {"ref": "#right2"}, "left2": {"ref": "#left2"},
        "groups": [{"ref": f"#page{p}"} for p in range(len(pages))],
        "LevelsbUttons": [{"ref": f"#lock{j}"} for j in range(LEVELS)],
        "clilckSound": {"ref": "#click"}}],
        [obj("Click", [{"type": "AudioSource", "clip": "audio/click", "playOnEnable": False,
                        "volume": 0.6}], id="click")], id="m")
    return {"objects": [display(), camera(), screen, manager,
                        {"name": "AdGate", "components": [{"type": "dateCheck"}]}]}


def main():
    scenes = {"Loading.json": loading(), "CarSelection.json": car_selection(),
              "CarSelection2.json": car_selection2()}
    stale = []
    for name, scene in scenes.items():
        out = SCENES / name
        body = json.dumps(scene, indent=1) + "\n"
        if "--check" in sys.argv[1:]:
            if not out.exists() or out.read_text() != body:
                stale.append(name)
            continue
        out.write_text(body)
        print(f"wrote {out.relative_to(ROOT)}")
    if stale:
        print("not current: " + ", ".join(stale) + ": run tools/stunt_front/make_stunt_front.py")
        sys.exit(1)


if __name__ == "__main__":
    main()
