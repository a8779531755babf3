#!/usr/bin/env python3
"""Writes assets/templates/ui/RacerMenus.json: the racer's screens and popups.

The screen manager with the landing page, the garage, the panels between the garage and a
race (world map, day/night/snow, mode choice with best scores, online map and lobby, stunt
levels), the spin wheel, the daily bonus, the options / pause and purchase popups, the
exit question, and the in-race page they hand over to. The racer scene uses it once.

Canvases are made for 1920 x 1080 and keep their height on wider phones (up to 20:9): every
block is anchored to a corner, an edge or the middle so nothing overlaps at 16:9, the
narrowest. Palette and type are the interface showcase's.

    tools/racer_menus/make_racer_menus.py          # rewrites the template
    tools/racer_menus/make_racer_menus.py --check  # exit 1 if it is not current
"""

import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
OUT = ROOT / "assets" / "templates" / "ui" / "RacerMenus.json"
CONFIG = ROOT / "assets" / "config" / "GameConfigs.json"
sys.path.insert(0, str(ROOT / "tools" / "ui_demo"))
from make_ui_demo import (ACCENT, ACCENT_DARK, INK, MUTED, NIGHT, PANEL,  # noqa: E402
                          PANEL_LIGHT, image, obj, rect, sliced, stretch, text)

GOLD = "#ffd23f"
GREEN = "#3ecf72"
DIM = "#0b1020d9"
REFERENCE = [1920, 1080]
# The advert banner strip across the top of the screen, in canvas units.
BANNER = 96
MARGIN = 48  # 4 % of the short side
UI = "#ui"
STUNT_LEVELS = 10
# Each world's card band, from its palette.
WORLD_COLOURS = ["#2a7fc9", "#c9823a", "#2b2f6b", "#3ecf72", "#ff5566"]


def call(target, method, argument=None, value=None):
    c = {"target": {"ref": target}, "method": method}
    if argument:
        c["argument"] = argument
        if value is not None:
            c[argument.lower()] = value
    return c


def tints(light):
    """Tints for a button whose image is the light version of its colour: normal darkens
    it back to the colour, focus (selected) and hover show it light, a press darkens."""
    return {"normalColor": light[0], "highlightedColor": "#ffffff", "pressedColor": light[1],
            "selectedColor": "#ffffff", "disabledColor": "#6b6b6b80", "fadeDuration": 0.08}


# The colour a button shows, the light one its image holds, and its normal and pressed tints.
PRIMARY = ("#ffc766", ("#f5d3a0", "#b5985f"))
SECONDARY = ("#51689c", ("#8a8f96", "#5d6168"))


_frames = [0]


def focus_frame(colour):
    """The focus outline: a round-cornered ring 5 units wide just outside the widget, shown
    (and the widget lifted) by its FocusFrame while it is the selection; the FocusFrame
    also shrinks the widget a little under a press. Returns (component, child)."""
    _frames[0] += 1
    frame_id = f"focus{_frames[0]}"
    child = obj("Focus", [rect([0, 0], [16, 16], [0, 0], [1, 1]),
                          sliced(colour, False, "textures/ui/outline", center=False)],
                id=frame_id, active=False)
    return {"type": "FocusFrame", "frame": {"ref": f"#{frame_id}"}}, child


def arrive():
    """Screens and popups grow into place when they show."""
    return {"type": "ArriveOnShow"}


def button(name, label, where, primary=True, size=44, calls=(), children=(), id=None,
           interactable=True):  # noqa: A002
    light, tint = PRIMARY if primary else SECONDARY
    ink = ACCENT_DARK if primary else INK
    comp = {"type": "Button", "colors": tints(tint), "onClick": list(calls)}
    if not interactable:
        comp["interactable"] = False
    kids = [obj("Label", [stretch(), text(label, size, ink, bold=True)])] if label else []
    # On an accent button an accent outline would not show: ink there.
    frame, outline = focus_frame(INK if primary else ACCENT)
    return obj(name, [where, sliced(light), comp, frame], kids + list(children) + [outline],
               id=id)


def card(name, where, calls, lines, colour=None, id=None, children=()):  # noqa: A002
    """A large secondary button with lines of text: (text, size, colour, bold, id)."""
    kids = []
    if colour:
        # Inside the round corners, a strip of the card's colour along its top.
        kids.append(obj("Band", [rect([0, -14], [-56, 14], [0, 1], [1, 1], [0.5, 1]),
                                 sliced(colour, False, "textures/ui/rounded_small")]))
    top = -40
    for value, size, ink, bold, line_id in lines:
        h = size + 16
        kids.append(obj(f"Line{len(kids)}", [rect([0, top], [-40, h], [0, 1], [1, 1], [0.5, 1]),
                                            text(value, size, ink, bold=bold)], id=line_id))
        top -= h + 8
    return button(name, None, where, primary=False, calls=calls, children=kids + list(children),
                  id=id)


def top_left(pos, size):
    return rect(pos, size, [0, 1], pivot=[0, 1])


def top_right(pos, size):
    return rect(pos, size, [1, 1], pivot=[1, 1])


def bottom_right(pos, size):
    return rect(pos, size, [1, 0], pivot=[1, 0])


def title(value, x=MARGIN + 260):
    return obj("Title", [top_left([x, -40], [900, 100]),
                         text(value, 72, INK, "MiddleLeft", bold=True)])


def back_button(calls, id=None):  # noqa: A002
    return button("Back", "Back", top_left([MARGIN, -40], [220, 100]), primary=False,
                  calls=calls, id=id)


def hint(value):
    return obj("Hint", [rect([0, MARGIN], [-2 * MARGIN, 40], [0, 0], [1, 0], [0.5, 0]),
                        text(value, 28, MUTED)])


def focus(target):
    """The screen's focused default, selected whenever the screen shows."""
    return {"type": "FocusOnShow", "first": {"ref": target}}


def canvas(sorting):
    return [rect([0, 0], [0, 0]), {"type": "Canvas", "sortingOrder": sorting},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
             "referenceResolution": REFERENCE, "matchWidthOrHeight": 1}]


def config():
    return json.loads(CONFIG.read_text())["fields"]


# --- screens ---

def landing():
    grid = [("Options", "OnClickOptions"), ("Spin wheel", "OnClickSpin"),
            ("Daily bonus", "OnClickDailyBonus"), ("Leaderboards", "OnClickLeaderboard"),
            ("Achievements", "OnClickAchievements"), ("Rate us", "OnClickRate"),
            ("More games", "OnClickMoreGames")]
    buttons = []
    for i, (label, method) in enumerate(grid):
        col, row = i % 2, i // 2
        x = -MARGIN - 210 - (1 - col) * 444
        y = 190 - row * 124
        buttons.append(button(label.replace(" ", ""), label,
                              rect([x, y], [420, 100], [1, 0.5]), primary=False, size=40,
                              calls=[call("#landing", method)]))
    return obj("LandingPage", [stretch(), {"type": "LandingPage"}, focus("#playButton"), arrive()], [
        obj("Title", [top_left([MARGIN, -40], [900, 120]),
                      text("LANEFIRE", 96, ACCENT, "MiddleLeft", bold=True)]),
        obj("Subtitle", [top_left([MARGIN, -160], [900, 44]),
                         text("Endless highway racing", 32, MUTED, "MiddleLeft")]),
        button("Play", "Play", rect([MARGIN + 280, 20], [560, 150], [0, 0.5]), size=64,
               calls=[call("#landing", "OnClickPlay")], id="playButton"),
        button("QuickRace", "Quick race", rect([MARGIN + 280, -120], [560, 100], [0, 0.5]),
               primary=False, size=40, calls=[call(UI, "SetTrafficDirection", "Int", 0)]),
        obj("PlayHint", [rect([MARGIN + 280, -210], [560, 40], [0, 0.5]),
                         text("Quick race: one-way traffic in the last world", 28, MUTED)]),
        *buttons,
        hint("Arrows or a controller move, Return or A presses, Escape or B goes back"),
    ], id="landing")


GARAGE = "#garage"
CUSTOM = "#custom"
STAT_NAMES = ["Acceleration", "Max Speed", "Brake", "Nitro", "Grip"]
# The looks on sale: kind (as the game names it), tab label, item count, columns.
LOOKS = [("Color", "Colour", 15, 5), ("Sticker", "Stickers", 17, 6), ("Rim", "Rims", 4, 4)]
# What the colour swatches show before the game fills them (the game's own table wins).
SWATCH = "#8a8f96"


def upgrade_row(i):
    """A stat: its title, its level bar, and the plus button with its price (or MAX)."""
    y = -20 - i * 84
    return obj(f"Stat{i}", [rect([0, y], [-64, 76], [0, 1], [1, 1], [0.5, 1]),
                            {"type": "UICarUpgradeItem", "titleTxt": {"ref": f"#statTitle{i}"},
                             "costText": {"ref": f"#statCost{i}"},
                             "maxText": {"ref": f"#statMax{i}"},
                             "addMore": {"ref": f"#statPlus{i}"},
                             "moreData": {"ref": f"#statLink{i}"}}], [
        obj("Label", [rect([0, 18], [-200, 40], [0, 0.5], [1, 0.5], [0, 0.5]),
                      text(STAT_NAMES[i], 30, INK, "MiddleLeft")], id=f"statTitle{i}"),
        obj("Track", [rect([0, -20], [-200, 16], [0, 0.5], [1, 0.5], [0, 0.5]),
                      image(NIGHT, False), {"type": "UILinkCarUpgradeItem",
                                            "progressBar": {"ref": f"#statBar{i}"}}], [
            obj("Fill", [stretch(), {"type": "Image", "color": ACCENT, "raycastTarget": False,
                                     "imageType": "Filled", "fillMethod": "Horizontal",
                                     "fillAmount": 0}], id=f"statBar{i}"),
        ], id=f"statLink{i}"),
        button("Plus", None, rect([0, 0], [180, 68], [1, 0.5], pivot=[1, 0.5]), size=30,
               calls=[call(f"#stat{i}", "IncrementValue")], id=f"statPlus{i}", children=[
                   obj("Label", [stretch(), text("+ 100", 30, ACCENT_DARK, bold=True)],
                       id=f"statCost{i}")]),
        obj("Max", [rect([0, 0], [180, 68], [1, 0.5], pivot=[1, 0.5]),
                    text("MAX", 32, GOLD, bold=True)], id=f"statMax{i}", active=False),
    ], id=f"stat{i}")


def look_item(kind, i, columns, cell):
    """One colour, sticker set or rim: its picture, its lock badge while not owned and
    the mark of the one the car wears."""
    col, row = i % columns, i // columns
    where = rect([24 + col * (cell + 12), -16 - row * (cell + 12)], [cell, cell], [0, 1],
                 pivot=[0, 1])
    item_id = f"{kind.lower()}Item{i}"
    if kind == "Color":
        face = obj("Face", [stretch(10), image(SWATCH, False)], id=f"{item_id}Face")
    else:
        face = obj("Face", [stretch(10), image(PANEL_LIGHT, False)], [
            obj("Number", [stretch(), text(str(i + 1), 40, INK, bold=True)])],
            id=f"{item_id}Face")
    kids = [face,
            obj("Lock", [rect([-6, 6], [40, 40], [1, 0], pivot=[1, 0]), image(GOLD, False)], [
                obj("Label", [stretch(), text("$", 28, ACCENT_DARK, bold=True)])],
                id=f"{item_id}Lock"),
            obj("Worn", [rect([0, 8], [0, 8], [0, 0], [1, 0], [0.5, 0]), image(GREEN, False)],
                id=f"{item_id}Worn", active=False)]
    b = button(f"Item{i}", None, where, primary=False, id=item_id, children=kids,
               calls=[call(f"#{item_id}", "OnClick")])
    b["components"].append({"type": "UICarCustomizeItem", "customiztionType": kind,
                            "ImgCustomize": {"ref": f"#{item_id}Face"},
                            "buyIcon": {"ref": f"#{item_id}Lock"},
                            "selectIcon": {"ref": f"#{item_id}Worn"}})
    return b


def look_panel(kind, count, columns):
    cell = (660 - 48 - (columns - 1) * 12) // columns
    items = [look_item(kind, i, columns, cell) for i in range(count)]
    return obj(f"{kind}Panel", [rect([0, -84], [0, -84], [0, 0], [1, 1], [0.5, 1]),
                                {"type": "CustomPanel"}], items, id=f"{kind.lower()}Panel",
               active=False)


def garage():
    tabs = [button("Upgrades", "Stats", rect([24, -16], [140, 60], [0, 1], pivot=[0, 1]),
                   primary=False, size=28, calls=[call(CUSTOM, "ShowCustomizationUI", "Int", 0)])]
    for n, (kind, label, _, _) in enumerate(LOOKS):
        tabs.append(button(f"{kind}Tab", label,
                           rect([24 + (n + 1) * 152, -16], [140, 60], [0, 1], pivot=[0, 1]),
                           primary=False, size=28,
                           calls=[call(CUSTOM, "ShowCustomizationUI", "Int", n + 1)]))
    upgrades = obj("UpgradePanel", [rect([0, -84], [0, -84], [0, 0], [1, 1], [0.5, 1]),
                                     {"type": "CustomPanel"}],
                   [upgrade_row(i) for i in range(5)], id="upgradePanel")
    buy_look = obj("BuyLook", [rect([0, 24], [-48, 96], [0, 0], [1, 0], [0.5, 0]),
                               image(NIGHT)], [
        obj("Price", [rect([24, 0], [300, 60], [0, 0.5], pivot=[0, 0.5]),
                      text("0", 40, GOLD, "MiddleLeft", bold=True)], id="lookCost"),
        button("Buy", "Buy", rect([-12, 0], [200, 72], [1, 0.5], pivot=[1, 0.5]), size=36,
               calls=[call(CUSTOM, "OnClickPurchaseCustomization")]),
        button("Cancel", "Cancel", rect([-224, 0], [180, 72], [1, 0.5], pivot=[1, 0.5]),
               primary=False, size=30, calls=[call(CUSTOM, "BackFromPurchaseUI")]),
    ], id="buyLook", active=False)
    custom = obj("Customize", [rect([-MARGIN - 330, 40], [660, 600], [1, 0.5]), image(PANEL), {
        "type": "CarCustomizeManager",
        "customPanels": [{"ref": "#upgradePanel"}] + [{"ref": f"#{k.lower()}Panel"}
                                                      for k, _, _, _ in LOOKS],
        "upgrades": [{"ref": f"#stat{i}"} for i in range(5)],
        **{f"{k.lower() if k != 'Color' else 'color'}Items":
           [{"ref": f"#{k.lower()}Item{i}"} for i in range(c)] for k, _, c, _ in LOOKS},
        "purchaseUI": {"ref": "#buyLook"},
        "custCostText": {"ref": "#lookCost"},
        "customTabs": {"ref": "#lookTabs"},
        "previewParent": {"ref": "#previews"}}], [
        obj("Tabs", [stretch()], tabs[1:], id="lookTabs"),
        tabs[0], upgrades, *[look_panel(k, c, cols) for k, _, c, cols in LOOKS], buy_look,
    ], id="custom")
    # The panel is clear: the showroom's camera draws the car behind it.
    controls = obj("Controls", [stretch(), focus("#raceButton")], [
        back_button([call(GARAGE, "OnClickBackBtn")]),
        title("Garage"),
        obj("Car", [rect([-380, 40], [960, 600])], [
            obj("Name", [rect([0, -50], [-280, 100], [0, 1], [1, 1], [0.5, 1]),
                         text("Car", 80, INK, bold=True)], id="carName"),
            obj("Price", [rect([0, -160], [-280, 56], [0, 1], [1, 1], [0.5, 1]),
                          text("Owned", 44, GOLD, bold=True)], id="carPrice"),
            obj("Look", [rect([0, 40], [-280, 44], [0, 0], [1, 0], [0.5, 0]),
                         text("Colour 1", 28, MUTED)], id="carLook"),
            obj("Hint", [rect([0, 0], [-280, 36], [0, 0], [1, 0], [0.5, 0]),
                         text("Drag or use the right stick to turn the car", 24, MUTED)]),
            button("Previous", "<", rect([70, 0], [110, 140], [0, 0.5]), primary=False, size=64,
                   calls=[call(GARAGE, "OnClickPrevious")]),
            button("Next", ">", rect([-70, 0], [110, 140], [1, 0.5]), primary=False, size=64,
                   calls=[call(GARAGE, "OnClickNext")]),
        ]),
        custom,
        button("Race", "Race", bottom_right([-MARGIN, MARGIN + 20], [420, 120]), size=48,
               calls=[call("#panels", "SingleMap")], id="raceButton"),
        button("Online", "Online", bottom_right([-MARGIN - 444, MARGIN + 20], [340, 120]),
               primary=False, calls=[call("#panels", "MultiMap")], id="onlineButton"),
        button("Stunt", "Stunt", bottom_right([-MARGIN - 808, MARGIN + 20], [340, 120]),
               primary=False, calls=[call("#panels", "StuntMap")], id="stuntButton"),
        button("BuyCar", "Buy car", bottom_right([-MARGIN, MARGIN + 20], [420, 120]), size=48,
               calls=[call(GARAGE, "OnClickBuy")], id="buyCar"),
    ], id="garageControls")
    return obj("Garage", [stretch(), {"type": "UIGaragePage",
                                      "UICanvas": {"ref": "#garageControls"},
                                      "carNameText": {"ref": "#carName"},
                                      "priceTxt": {"ref": "#carPrice"},
                                      "purchaseUI": {"ref": "#buyCar"},
                                      "raceButtons": [{"ref": "#raceButton"},
                                                      {"ref": "#onlineButton"},
                                                      {"ref": "#stuntButton"}],
                                      "carCustomize": {"ref": CUSTOM},
                                      "showroom": {"ref": "#showroom"},
                                      "garageCam": {"ref": "#garageCam"},
                                      "landTrans": {"ref": "#landView"},
                                      "garageTrans": {"ref": "#garageView"},
                                      "panelTrans": [{"ref": f"#{v}View"} for v in
                                                     ("garage", "paint", "sticker", "rim")],
                                      "lookText": {"ref": "#carLook"}}],
               [controls], id="garage", active=False)


# Where the showroom stands: far beside the road, out of every race camera's reach.
SHOWROOM = [-5000, 0, 0]
CARS = 11
# Degrees the garage views turn right of the car, so it stands in the clear panel left of
# the customisation panel (380 canvas units left of the middle, 40° field of view).
PANEL_OFFSET = 14.4


def pose(name, eye, at, turn=PANEL_OFFSET, id=None):  # noqa: A002
    """An empty object at `eye` looking at `at` (showroom coordinates), turned `turn`
    degrees to the right."""
    dx, dy, dz = (at[i] - eye[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz)) + turn
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return {"name": name, "id": id or name[0].lower() + name[1:], "position": eye,
            "rotation": [round(pitch, 2), round(yaw, 2), 0], "components": []}


def showroom():
    """The lit showroom the garage shows its car in: a turntable on a dark floor, soft light
    strips behind, the previews of the eleven cars (the raced cars' own models) and the
    camera with its views."""
    def box(name, pos, scale, colour, mesh="primitives/box", material=None):
        r = {"type": "MeshRenderer", "mesh": mesh, "color": colour}
        if material:
            r["materials"] = [material]
        return {"name": name, "position": pos, "scale": scale, "components": [r]}

    previews = [{"name": f"Car{i + 1}", "active": i == 0,
                 "components": [{"type": "CarPreview", "carId": f"Car{i + 1}",
                                 "model": {"template": f"templates/cars/Car{i + 1}"}}]}
                for i in range(CARS)]
    strips = [box(f"Strip{i}", [x, 2.6, -7.5], [0.25, 3.2, 0.1], "#f5a524",
                  material="materials/vehicles/lamp") for i, x in enumerate((-6, -3, 3, 6))]
    aim = [0, 0.6, 0]

    # The views stand back far enough that the whole car fits the panel under its name.
    def Back(pos, k=1.55):
        return [round(a + (p - a) * k, 3) for p, a in zip(pos, aim)]

    return {"name": "Showroom", "id": "showroom", "position": SHOWROOM, "active": False,
            "children": [
                box("Floor", [0, -0.06, 0], [40, 0.1, 40], "#141b2d", "primitives/cylinder"),
                box("Turntable", [0, -0.02, 0], [6.4, 0.06, 6.4], "#2c3a5c",
                    "primitives/cylinder"),
                box("Edge", [0, -0.03, 0], [6.8, 0.05, 6.8], "#f5a524", "primitives/cylinder"),
                box("Wall", [0, 4, -8], [30, 9, 0.2], "#1f2a44"),
                *strips,
                {"name": "Previews", "id": "previews", "children": previews},
                {"name": "Pivot", "id": "pivot", "position": aim, "components": []},
                pose("LandView", Back([6.8, 3.6, 8.8]), aim, turn=0),
                pose("GarageView", Back([5.0, 2.4, 6.6]), aim),
                pose("PaintView", Back([6.4, 3.4, 4.2]), aim),
                pose("StickerView", Back([8.2, 1.8, 0.4]), aim),
                pose("RimView", [3.8, 1.1, 4.4], [0.8, 0.35, 1.3]),
                {"name": "GarageCamera", "id": "garageCam", "position": Back([5.0, 2.4, 6.6]),
                 "components": [
                     {"type": "Camera", "fieldOfView": 40, "nearClipPlane": 0.1,
                      "farClipPlane": 80, "depth": 1, "clearFlags": "SolidColor",
                      "backgroundColor": "#141b2d"},
                     {"type": "GarageCamera", "target": {"ref": "#pivot"}}]},
            ]}


def world_map(worlds):
    items = []
    n = len(worlds)
    for i, w in enumerate(worlds):
        x = (i - (n - 1) / 2) * 560
        items.append(card(f"World{i}", rect([x, -20], [520, 300]),
                          [call("#panels", "OnClickWorld", "Int", i)],
                          [(w["worldName"], 48, INK, True, f"worldTitle{i}"),
                           ("Open", 32, GOLD, False, f"worldState{i}")],
                          WORLD_COLOURS[i % len(WORLD_COLOURS)], id=f"worldCard{i}"))
    return obj("WorldMap", [stretch(), focus("#worldCard0"), arrive()], [title("Choose a world"), *items], id="worldMap",
               active=False)


MODES = [("Single", "One-way traffic", True), ("Double", "Oncoming lanes too", True),
         ("Time Trial", "Beat the clock", True), ("Free Ride", "No damage", False)]


def mode_choice():
    items = []
    for i, (name, about, scored) in enumerate(MODES):
        x = (i - 1.5) * 430
        lines = [(name, 44, INK, True, None), (about, 28, MUTED, False, None)]
        if scored:
            lines.append(("Best: 0", 32, GOLD, True, f"best{i}"))
        items.append(card(name.replace(" ", ""), rect([x, -20], [400, 300]),
                          [call(UI, "SetTrafficDirection", "Int", i)], lines, ACCENT,
                          id=f"modeCard{i}"))
    return obj("ModeChoice", [stretch(), focus("#modeCard0"), arrive()], [title("Choose a mode"), *items], id="modeChoice",
               active=False)


def online_map(bets):
    items = []
    for i, b in enumerate(bets):
        col, row = i % 3, i // 3
        items.append(card(f"Bet{i}", rect([(col - 1) * 560, 110 - row * 250], [520, 220]),
                          [call("#panels", "OnClickBet", "Int", i)],
                          [(b["title"], 44, INK, True, f"betTitle{i}"),
                           ("", 28, MUTED, False, f"betDetail{i}")], id=f"betCard{i}"))
    return obj("OnlineMap", [stretch(), focus("#betCard0")], [title("Online race"), *items], id="onlineMap",
               active=False)


def stunt_levels():
    items = []
    for level in range(STUNT_LEVELS):
        col, row = level % 5, level // 5
        kids = []
        if level > 0:
            kids.append(obj("Lock", [stretch(), image(PANEL)], [
                obj("Label", [stretch(), text(f"Level {level + 1}: locked", 28, MUTED)])],
                id=f"lock{level}"))
        items.append(button(f" {level}", f"Level {level + 1}",
                            rect([(col - 2) * 300, 100 - row * 200], [270, 170]), primary=False,
                            size=40, calls=[call("#panels", "LoadStuntLevel")], children=kids,
                            id=f"level{level}"))
    return obj("StuntLevels", [stretch(), focus("#level0")], [title("Stunt levels"), *items], id="stuntLevels",
               active=False)


def day_night():
    choices = [("Day", "SelectDay", "#f5a524", "Bright sun, long views"),
               ("Night", "SelectNight", "#2b2f6b", "Street lamps and headlights"),
               ("Snow", "SelectSnow", "#eef2fa", "White verges, grey sky")]
    items = [card(name, rect([(i - 1) * 560, -20], [520, 300]), [call("#panels", method)],
                  [(name, 56, INK, True, None), (about, 28, MUTED, False, None)], colour,
                  id=f"dayCard{i}")
             for i, (name, method, colour, about) in enumerate(choices)]
    return obj("DayNight", [stretch(), focus("#dayCard0"), arrive()], [title("Time of day"), *items], id="dayNight",
               active=False)


STATS = ["Acceleration", "Top speed", "Brake", "Nitro", "Grip"]


def player_card(who, x, name):
    """One lobby card: avatar, name, country, level, world, the five stat bars and the
    race time; its backdrop and winner badge show after a race."""
    bars, refs = [], []
    for i, stat in enumerate(STATS):
        y = -360 - i * 44
        bar_id = f"{who}Bar{i}"
        bars.append(obj(f"Stat{i}", [top_left([30, y], [400, 36]), {
            "type": "UIPlayerBarMult", "bar": {"ref": f"#{bar_id}Fill"}}], [
            obj("Label", [rect([0, 0], [160, 36], [0, 0.5], pivot=[0, 0.5]),
                          text(stat, 24, MUTED, "MiddleLeft")]),
            obj("Back", [rect([90, 0], [220, 16], [0.5, 0.5]), image(NIGHT, False)]),
            obj("Fill", [rect([90, 0], [220, 16], [0.5, 0.5]),
                         {**image(ACCENT, False), "imageType": "Filled",
                          "fillMethod": "Horizontal", "fillAmount": 0.5}],
                id=f"{bar_id}Fill"),
        ], id=bar_id))
        refs.append({"ref": f"#{bar_id}"})
    line = lambda y, value, size, ink, lid, bold=False: obj(  # noqa: E731
        lid, [top_left([190, y], [260, size + 12]), text(value, size, ink, "MiddleLeft", bold=bold)],
        id=f"{who}{lid}")
    return obj(f"{who}Card", [rect([x, -40], [480, 640]), sliced(PANEL), {
        "type": "UIPlayerInfoMul",
        "pNameText": {"ref": f"#{who}Name"}, "pCountryText": {"ref": f"#{who}Country"},
        "pLevelText": {"ref": f"#{who}Level"}, "worldText": {"ref": f"#{who}World"},
        "multiTimeText": {"ref": f"#{who}Time"}, "playerImg": {"ref": f"#{who}Avatar"},
        "playerUpgradeData": refs, "winnerScreen": {"ref": f"#{who}Backdrop"},
        "winnderObj": {"ref": f"#{who}Winner"}}], [
        obj("Backdrop", [stretch(), sliced("#3ecf7240", False)], id=f"{who}Backdrop",
            active=False),
        obj("Avatar", [top_left([30, -30], [140, 140]),
                       {**image("#ffffff", False), "sprite": "sprites/dummyAvatar/avatar_00"}],
            id=f"{who}Avatar"),
        line(-30, name, 40, INK, "Name", True),
        line(-80, "", 28, MUTED, "Country"),
        line(-122, "Level 1", 28, GOLD, "Level"),
        obj("World", [top_left([30, -200], [420, 44]), text("", 28, MUTED, "MiddleLeft")],
            id=f"{who}World"),
        obj("Time", [top_left([30, -260], [420, 60]), text("--", 40, INK, "MiddleLeft",
                                                           bold=True)], id=f"{who}Time"),
        *bars,
        obj("Winner", [rect([0, 10], [260, 50], [0.5, 0], pivot=[0.5, 0]), sliced(GREEN, False)],
            [obj("Label", [stretch(), text("Winner", 32, NIGHT, bold=True)])],
            id=f"{who}Winner", active=False),
    ], id=f"{who}Card")


def lobby():
    search = obj("Search", [rect([420, -40], [560, 640]), sliced(PANEL), {
        "type": "SearchPlayer", "globe": {"ref": "#globe"},
        "dummyImg": [{"ref": f"#searchAvatar{i}"} for i in range(3)]}], [
        obj("Globe", [rect([0, 120], [220, 220]),
                      sliced("#2a7fc9", False, "textures/ui/rounded")], id="globe"),
        *[obj(f"Avatar{i}", [rect([(i - 1) * 160, -110], [140, 140]),
                             {**image("#ffffff", False),
                              "sprite": f"sprites/dummyAvatar/avatar_0{i}"}],
              id=f"searchAvatar{i}") for i in range(3)],
        obj("Label", [rect([0, 60], [-40, 60], [0, 0], [1, 0], [0.5, 0]),
                      text("Searching for a rival...", 32, INK, bold=True)]),
    ], id="search", active=False)
    choose = obj("Choose", [rect([420, -40], [560, 640]), sliced(PANEL)], [
        obj("Heading", [rect([0, -60], [-60, 140], [0, 1], [1, 1], [0.5, 1]),
                        text("Race a rival for the pot", 40, INK, bold=True)]),
        obj("Body", [rect([0, 20], [-80, 200], [0, 0.5], [1, 0.5]),
                     text("Both stake the entry fee; the first over the distance takes "
                          "twice the fee.", 28, MUTED)]),
        button("Match", "Find a rival", rect([0, 60], [400, 110], [0.5, 0], pivot=[0.5, 0]),
               calls=[call("#lobby", "OnClickMatchRandom")], id="matchButton"),
    ], id="chooseScreen")
    return obj("Lobby", [stretch(), {
        "type": "MultiModeUI", "betCostText": {"ref": "#pot"},
        "player1": {"ref": "#p1Card"}, "player2": {"ref": "#p2Card"},
        "chooseScreen": {"ref": "#chooseScreen"}, "backBtn": {"ref": "#panelBack"},
        "vsIcon": {"ref": "#vsIcon"}, "searchScreen": {"ref": "#search"},
        "resultText": {"ref": "#lobbyResult"}}, focus("#matchButton")], [
        title("Online lobby"),
        player_card("p1", -420, "You"),
        player_card("p2", 420, ""),
        choose, search,
        obj("Vs", [rect([0, 60], [200, 120]), text("VS", 96, ACCENT, bold=True)], id="vsIcon",
            active=False),
        obj("PotLabel", [rect([0, -120], [300, 40]), text("Pot", 28, MUTED)]),
        obj("Pot", [rect([0, -180], [300, 80]), text("", 64, GOLD, bold=True)], id="pot"),
        obj("Result", [top_right([-MARGIN, -40], [700, 100]),
                       text("", 56, INK, "MiddleRight", bold=True)], id="lobbyResult"),
    ], id="lobby", active=False)


def more_panels(cfg):
    worlds = cfg["worldInfo"]
    bets = cfg["bets"]
    return obj("MorePanels", [stretch(), {
        "type": "MorePanels",
        "panelSet": {"ref": "#panelSet"},
        "DayNightPanel": {"ref": "#dayNight"},
        "LevelsbUttons": [{"ref": f"#lock{k}"} for k in range(1, STUNT_LEVELS)],
        "screens": [{"ref": "#worldMap"}, {"ref": "#modeChoice"}, {"ref": "#onlineMap"},
                    {"ref": "#stuntLevels"}],
        "multiModeCanvas": {"ref": "#lobby"},
        "lobby": {"ref": "#lobby"},
        "bestScoreTexts": [{"ref": f"#best{i}"} for i in range(3)],
        "worldTitles": [{"ref": f"#worldTitle{i}"} for i in range(len(worlds))],
        "worldStates": [{"ref": f"#worldState{i}"} for i in range(len(worlds))],
        "betTitles": [{"ref": f"#betTitle{i}"} for i in range(len(bets))],
        "betDetails": [{"ref": f"#betDetail{i}"} for i in range(len(bets))],
    }], [obj("Panels", [stretch()], [
        world_map(worlds), mode_choice(), online_map(bets), stunt_levels(), day_night(),
        lobby(), back_button([call("#panels", "OnClickBack")], id="panelBack"),
    ], id="panelSet", active=False)], id="panels")


SPIN = "#spin"
TILE = 220
# The strip's prizes, in order: kind, amount, tile colour.
PRIZES = [("Coin", 100, PANEL_LIGHT), ("Ticket", 1, "#2b6f9e"), ("Coin", 250, PANEL_LIGHT),
          ("Rim", 500, "#6b4fa8"), ("Ticket", 2, "#2b6f9e"), ("Coin", 150, PANEL_LIGHT),
          ("Car", 1000, "#b4413e"), ("Coin", 50, PANEL_LIGHT)]


def spin_wheel():
    """The prize strip under a fixed pointer, with the ticket count, the free ticket's
    countdown, and the buy panel shown when no tickets are left."""
    tile = obj("Tile", [rect([0, 0], [TILE - 12, 200]), image(PANEL_LIGHT, False),
                        {"type": "SpinPart", "spRend": {"ref": "#tileBg"},
                         "valueText": {"ref": "#tileValue"},
                         "endRewardObj": {"ref": "#tileReveal"}}], [
        obj("Bg", [stretch(), image(PANEL_LIGHT, False)], id="tileBg"),
        obj("Coin", [rect([0, 30], [64, 64]), image(GOLD, False)], [
            obj("Inner", [stretch(12), image("#e0a800", False)])]),
        obj("Value", [rect([0, 26], [-16, 50], [0, 0], [1, 0], [0.5, 0]),
                      text("0", 32, INK, bold=True)], id="tileValue"),
        obj("Reveal", [stretch(-8), image(GOLD, False),
                       {"type": "EndRewardObject", "bgSpriteRend": {"ref": "#tileRevealBg"},
                        "quantText": {"ref": "#tileRevealText"}}], [
            obj("Bg", [stretch(6), image(PANEL, False)], id="tileRevealBg"),
            obj("Text", [stretch(8), text("0", 34, GOLD, bold=True)], id="tileRevealText"),
        ], id="tileReveal", active=False),
    ], id="tileTemplate", active=False)
    window = obj("Window", [rect([0, 40], [TILE * 6, 232]), image(NIGHT), {"type": "RectMask"}], [
        obj("Strip", [rect([0, 0], [0, 232]), {"type": "AnimationList"}], [
            obj("Row", [rect([0, 0], [0, 232])], id="spinRow"),
        ], id="spinStrip"),
        tile,
    ])
    pegs = [obj(f"Peg{i}", [rect([x, 190], [24, 24]), image(MUTED, False),
                            {"type": "PointCollider", "sprite": {"ref": f"#peg{i}"},
                             "idle": MUTED, "hit": GOLD}], id=f"peg{i}")
            for i, x in enumerate([-60, 60])]
    pointer = obj("Pointer", [rect([0, 40], [12, 260]), image(GOLD, False)], [
        obj("Head", [rect([0, 0], [48, 28], [0.5, 1], pivot=[0.5, 0]), image(GOLD, False)])])
    more = obj("GetMoreSpins", [stretch(), image(DIM)], [
        obj("Panel", [rect([0, 0], [900, 420]), image(PANEL)], [
            obj("Title", [rect([0, -50], [-60, 70], [0, 1], [1, 1], [0.5, 1]),
                          text("No tickets left", 52, INK, bold=True)]),
            obj("Body", [rect([0, 20], [-80, 80], [0, 0.5], [1, 0.5]),
                         text("A free ticket comes every 23 hours, or buy one now.", 30,
                              MUTED)]),
            button("Buy", "Buy a ticket: 300", rect([150, 50], [460, 110], [0.5, 0],
                                                     pivot=[0.5, 0]),
                   size=36, calls=[call(SPIN, "OnClickBuySpin")], id="spinBuyTicket"),
            button("Close", "Close", rect([-250, 50], [240, 110], [0.5, 0], pivot=[0.5, 0]),
                   primary=False, calls=[call(SPIN, "CloseGetMoreSpins")]),
        ]),
    ], id="spinMore", active=False)
    manager = {"type": "SpinManager", "speed": 3, "spinCost": 300, "unitXSize": TILE,
               "rewarItem": [{"itemBgColor": c, "amountOrID": n, "rewardType": k}
                             for k, n, c in PRIZES],
               "getMoreSpins": {"ref": "#spinMore"}, "particleAnim": {"ref": "#spinParty"},
               "listAnim": {"ref": "#spinStrip"}, "chunksParent": {"ref": "#spinRow"},
               "tileTemplate": {"ref": "#tileTemplate"},
               "pegs": [{"ref": "#peg0"}, {"ref": "#peg1"}],
               "ticketsText": {"ref": "#spinTickets"}, "timerText": {"ref": "#spinTimer"}}
    return obj("SpinWheel", [stretch(), focus("#spinButton"), manager], [
        back_button([call(SPIN, "OnClickBack")], id="spinBack"),
        title("Spin wheel"),
        obj("Party", [rect([0, 40], [TILE * 6 + 40, 272]), image("#ffd23f40", False)],
            id="spinParty", active=False),
        window, pointer, *pegs,
        obj("Tickets", [rect([-380, -200], [500, 60]), text("Tickets: 0", 40, INK, bold=True)],
            id="spinTickets"),
        obj("Timer", [rect([-380, -260], [500, 44]), text("Free ticket in 23:00:00", 30, MUTED)],
            id="spinTimer"),
        button("Spin", "Spin", rect([120, -230], [340, 120]), size=52,
               calls=[call(SPIN, "OnClickSpin")], id="spinButton"),
        button("BuyTicket", "Buy a ticket: 300", rect([500, -230], [380, 120]), primary=False,
               size=32, calls=[call(SPIN, "OnClickBuySpin")]),
        more,
    ], id="spin", active=False)


def top_bar():
    return obj("TopBar", [top_right([-MARGIN, -40], [764, 100])], [
        obj("Level", [rect([0, 0], [300, 100], [0, 0.5], pivot=[0, 0.5]), sliced(PANEL)], [
            obj("Caption", [rect([24, 16], [80, 40], [0, 0.5], pivot=[0, 0.5]),
                            text("Lv", 28, MUTED, "MiddleLeft")]),
            obj("Value", [rect([84, 16], [190, 48], [0, 0.5], pivot=[0, 0.5]),
                          text("1", 40, INK, "MiddleLeft", bold=True)], id="levelText"),
            obj("Track", [rect([0, 18], [-48, 12], [0, 0], [1, 0], [0.5, 0]),
                          sliced(NIGHT, False, "textures/ui/rounded_small")], [
                obj("Fill", [stretch(), {"type": "Image", "color": GREEN, "raycastTarget": False,
                                         "imageType": "Filled", "fillMethod": "Horizontal",
                                         "fillAmount": 0}], id="levelBar"),
            ]),
        ]),
        obj("Coins", [rect([0, 0], [440, 100], [1, 0.5], pivot=[1, 0.5]), sliced(PANEL)], [
            obj("Coin", [rect([50, 0], [52, 52], [0, 0.5]), sliced(GOLD, False)], [
                obj("Inner", [stretch(10), sliced("#e0a800", False)])]),
            obj("Value", [rect([92, 0], [330, 80], [0, 0.5], pivot=[0, 0.5]),
                          text("0", 44, GOLD, "MiddleLeft", bold=True)], id="coinText"),
        ]),
    ], id="topBar")


def daily_bonus(cfg):
    """Five days of coins; the page fills the day labels, the amounts and the title."""
    days = []
    prices = cfg["dailyRewardPrices"]
    for i, coins in enumerate(prices):
        days.append(obj(f"Day{i + 1}", [rect([(i - (len(prices) - 1) / 2) * 250, 0], [220, 240]),
                                        image(PANEL_LIGHT, False),
                                        {"type": "DailyBonusItem",
                                         "dayTextField": {"ref": f"#bonusDay{i}"},
                                         "prizeTextField": {"ref": f"#bonusPrize{i}"},
                                         "iconImg": {"ref": f"#bonusCoin{i}"},
                                         "bgImg": {"ref": f"#bonusDayBg{i}"}}], [
            obj("Bg", [stretch(6), image(PANEL_LIGHT, False)], id=f"bonusDayBg{i}"),
            obj("Day", [rect([0, -24], [0, 50], [0, 1], [1, 1], [0.5, 1]),
                        text(f"Day{i + 1}", 36, INK, bold=True)], id=f"bonusDay{i}"),
            obj("Coin", [rect([0, 10], [56, 56]), image(GOLD, False)], [
                obj("Inner", [stretch(10), image("#e0a800", False)])], id=f"bonusCoin{i}"),
            obj("Coins", [rect([0, 24], [-20, 56], [0, 0], [1, 0], [0.5, 0]),
                          text(f"{coins:,}", 40, GOLD, bold=True)], id=f"bonusPrize{i}"),
        ]))
    page = {"type": "UIDailyBonusPage", "bonusItemParent": {"ref": "#bonusDays"},
            "title": {"ref": "#bonusTitle"}, "claimButton": {"ref": "#bonusClaim"},
            "closeButton": {"ref": "#bonusClose"},
            "bonusBg": PANEL_LIGHT, "bonusBgHighlight": "#51689c"}
    return obj("DailyBonus", [stretch(), focus("#bonusClose"), page], [
        obj("Dim", [stretch(), image(DIM)]),
        obj("Panel", [rect([0, 0], [1400, 720]), image(PANEL)], [
            obj("Heading", [rect([0, -30], [-80, 90], [0, 1], [1, 1], [0.5, 1]),
                            text("Daily bonus", 64, INK, bold=True)]),
            obj("Title", [rect([0, -130], [-80, 50], [0, 1], [1, 1], [0.5, 1]),
                          text("Come back tomorrow for the next bonus", 34, GOLD, bold=True)],
                id="bonusTitle"),
            obj("Body", [rect([0, -186], [-80, 40], [0, 1], [1, 1], [0.5, 1]),
                         text("Five days in a row, more each day; a day missed starts again.",
                              28, MUTED)]),
            obj("Days", [rect([0, -20], [0, 260], [0, 0.5], [1, 0.5])], days, id="bonusDays"),
            button("Claim", "Collect", rect([200, 60], [360, 110], [0.5, 0], pivot=[0.5, 0]),
                   calls=[call("#dailyBonus", "DailyItemClicked")], id="bonusClaim"),
            button("Close", "Close", rect([-200, 60], [360, 110], [0.5, 0], pivot=[0.5, 0]),
                   primary=False, calls=[call(UI, "HideDailyBonus")], id="bonusClose"),
        ]),
    ], id="dailyBonus", active=False)


def dropdown(name, options, where, calls, id):  # noqa: A002
    n = len(options)
    frame, outline = focus_frame(ACCENT)
    item_frame, item_outline = focus_frame(ACCENT)
    return obj(name, [where, sliced(SECONDARY[0]),
                      {"type": "Dropdown", "template": {"ref": f"#{id}Template"},
                       "captionText": {"ref": f"#{id}Caption"},
                       "itemText": {"ref": f"#{id}ItemText"},
                       "options": [{"text": o} for o in options], "value": 0,
                       "colors": tints(SECONDARY[1]), "onValueChanged": calls}, frame], [
        outline,
        obj("Caption", [rect([-10, 0], [-100, 0], [0, 0], [1, 1]),
                        text("", 36, INK, "MiddleLeft")], id=f"{id}Caption"),
        obj("Arrow", [rect([-44, 0], [28, 28], [1, 0.5]),
                      sliced(ACCENT, False, "textures/ui/rounded_small")]),
        obj("Template", [rect([0, -4], [0, n * 96 + 8], [0, 0], [1, 0], [0.5, 1]),
                         sliced(PANEL_LIGHT),
                         {"type": "ScrollRect", "content": {"ref": f"#{id}Content"},
                          "viewport": {"ref": f"#{id}Viewport"}, "horizontal": False,
                          "movementType": "Clamped"}], [
            obj("Viewport", [stretch(4), {"type": "RectMask"}], [
                obj("Content", [rect([0, 0], [0, n * 96], [0, 1], [1, 1], [0.5, 1])], [
                    obj("Item", [rect([0, 0], [0, 96], [0, 1], [1, 1], [0.5, 1]),
                                 sliced(SECONDARY[0], True, "textures/ui/rounded_small"),
                                 {"type": "Toggle", "graphic": {"ref": f"#{id}Mark"},
                                  "colors": tints(SECONDARY[1])}, item_frame], [
                        item_outline,
                        obj("Mark", [rect([28, 0], [16, 16], [0, 0.5]), image(ACCENT, False)],
                            id=f"{id}Mark"),
                        obj("Text", [rect([20, 0], [-80, 0], [0, 0], [1, 1]),
                                     text("Option", 36, INK, "MiddleLeft")], id=f"{id}ItemText"),
                    ]),
                ], id=f"{id}Content"),
            ], id=f"{id}Viewport"),
        ], id=f"{id}Template", active=False),
    ], id=id)


def switch(name, label, method, id):  # noqa: A002
    return obj(name, [rect([0, 0], [0, 100], [0, 1], [1, 1], [0.5, 1]),
                      {"type": "CustomToggle", "img": {"ref": f"#{id}Knob"},
                       "stateText": {"ref": f"#{id}State"}}], [
        obj("Label", [rect([0, 0], [400, 100], [0, 0.5], pivot=[0, 0.5]),
                      text(label, 36, INK, "MiddleLeft")]),
        button("Switch", None, rect([0, 0], [440, 96], [1, 0.5], pivot=[1, 0.5]), primary=False,
               calls=[call("#popups", method)], children=[
                   obj("Knob", [rect([40, 0], [48, 48], [0, 0.5]), sliced(ACCENT, False)],
                       id=f"{id}Knob"),
                   obj("State", [rect([30, 0], [-100, 0], [0, 0], [1, 1]),
                                 text("On", 36, INK, bold=True)], id=f"{id}State"),
               ]),
    ], id=id)


def option_row(y, label, widget):
    return obj(label.replace(" ", ""), [rect([0, y], [-120, 100], [0, 1], [1, 1], [0.5, 1])], [
        obj("Label", [rect([0, 0], [400, 100], [0, 0.5], pivot=[0, 0.5]),
                      text(label, 36, INK, "MiddleLeft")]),
        widget,
    ])


def popups():
    control = dropdown("Controls", ["Tilt", "Buttons", "Auto accelerate"],
                       rect([0, 0], [440, 96], [1, 0.5], pivot=[1, 0.5]),
                       [call("#popups", "OnClickInputMode", "Value")], "controlDrop")
    quality = dropdown("Quality", ["Low", "Medium", "High"],
                       rect([0, 0], [440, 96], [1, 0.5], pivot=[1, 0.5]),
                       [call("#popups", "ChangeQualityLevel", "Value")], "qualityDrop")
    music = switch("Music", "Music", "ToggleMusic", "music")
    sound = switch("Sound", "Sound", "ToggleSound", "sound")
    music["components"][0] = rect([0, -400], [-120, 100], [0, 1], [1, 1], [0.5, 1])
    sound["components"][0] = rect([0, -520], [-120, 100], [0, 1], [1, 1], [0.5, 1])
    # Centred in the room under the advert banner's strip.
    options = obj("Options", [rect([0, -BANNER / 2], [1100, 900]), sliced(PANEL), focus("#controlDrop"),
                              arrive()], [
        obj("Title", [rect([0, -40], [-80, 100], [0, 1], [1, 1], [0.5, 1]),
                      text("Options", 72, INK, bold=True)], id="optionsTitle"),
        option_row(-160, "Controls", control),
        option_row(-280, "Quality", quality),
        music, sound,
        button("Close", "Close", rect([0, 50], [360, 110], [0.5, 0], pivot=[0.5, 0]),
               calls=[call("#popups", "OnClickBack")], id="optionsClose"),
        obj("PauseButtons", [rect([0, 50], [-120, 110], [0, 0], [1, 0], [0.5, 0]),
                             focus("#resumeButton")], [
            button("Resume", "Resume", rect([-200, 0], [360, 110]),
                   calls=[call("#popups", "OnClickResume")], id="resumeButton"),
            button("Quit", "Quit race", rect([200, 0], [360, 110]), primary=False,
                   calls=[call("#popups", "OnClickQuit")]),
        ], id="pauseButtons", active=False),
    ], id="optionsPopup")
    purchase = obj("Purchase", [rect([0, 0], [1000, 560]), sliced(PANEL), focus("#purchaseOk"),
                                arrive()], [
        obj("Title", [rect([0, -40], [-80, 100], [0, 1], [1, 1], [0.5, 1]),
                      text("Not enough coins", 72, INK, bold=True)]),
        obj("Body", [rect([0, 30], [-140, 160], [0, 0.5], [1, 0.5]),
                     text("Race to earn more: every run pays for its distance, overtakes, "
                          "high speed and the coins picked up.", 32, MUTED)]),
        button("OK", "OK", rect([0, 50], [360, 110], [0.5, 0], pivot=[0.5, 0]),
               calls=[call("#popups", "OnClickBack")], id="purchaseOk"),
    ], id="purchasePopup", active=False)
    return obj("Popups", [stretch(), {
        "type": "PopupsMan", "popups": [{"ref": "#optionsPopup"}, {"ref": "#purchasePopup"}],
        "gamePauseBtns": {"ref": "#pauseButtons"}, "optionsBackBtn": {"ref": "#optionsClose"},
        "titleText": {"ref": "#optionsTitle"},
        "controlDropDown": {"ref": "#controlDrop"}, "qualityDropDown": {"ref": "#qualityDrop"},
        "musicToggle": {"ref": "#music"}, "soundToggle": {"ref": "#sound"}}], [
        obj("Dim", [stretch(), image(DIM)]),
        options, purchase,
    ], id="popups", active=False)


def exit_panel():
    question = obj("ExitPopup", canvas(990) + [focus("#exitStay")], [
        obj("Dim", [stretch(), image(DIM)]),
        obj("Panel", [rect([0, 0], [1000, 460]), sliced(PANEL), arrive()], [
            obj("Title", [rect([0, -50], [-80, 100], [0, 1], [1, 1], [0.5, 1]),
                          text("Leave Lanefire?", 72, INK, bold=True)]),
            obj("Body", [rect([0, 20], [-120, 60], [0, 0.5], [1, 0.5]),
                         text("Your coins and cars are saved.", 32, MUTED)]),
            button("Stay", "Stay", rect([-200, 60], [360, 110], [0.5, 0], pivot=[0.5, 0]),
                   calls=[call("#exitPanel", "HideExit")], id="exitStay"),
            button("Leave", "Leave", rect([200, 60], [360, 110], [0.5, 0], pivot=[0.5, 0]),
                   primary=False, calls=[call("#exitPanel", "ExitApplication")]),
        ]),
    ], id="exitPopup", active=False)
    return obj("ExitPanel", [{"type": "ExitPanel", "exitpop": {"ref": "#exitPopup"}}], [question],
               id="exitPanel")


def menus():
    cfg = config()
    screens = obj("Screens", [stretch(), {"type": "CanvasGroup"}], [
        obj("Backdrop", [stretch(), image(NIGHT)], id="backdrop"),
        landing(), garage(), more_panels(cfg), spin_wheel(),
    ], id="screens")
    ui = {
        "type": "UIManager",
        "topBar": {"ref": "#topBar"},
        "menuBackdrop": {"ref": "#backdrop"},
        "landingPage": {"ref": "#landing"},
        "morePanels": {"ref": "#panels"},
        "garagePage": {"ref": "#garage"},
        "inGamePage": {"ref": "#ingame"},
        "spinUIMan": {"ref": "#spin"},
        "dailyBonusPage": {"ref": "#dailyBonus"},
        "popupsMan": {"ref": "#popups"},
        "coinCountText": [{"ref": "#coinText"}],
        "playerLevelText": {"ref": "#levelText"},
        "levelProgressBar": {"ref": "#levelBar"},
        "screensGroup": {"ref": "#screens"},
    }
    root = obj("UIManager", [ui], [
        # Below the advert banner's strip (the top 96 units while it shows).
        obj("Menus", canvas(10), [
            obj("BelowBanner", [rect([0, -BANNER / 2], [0, -BANNER], [0, 0], [1, 1])],
                [screens, top_bar(), daily_bonus(cfg)]),
        ]),
        # Over the in-race display (sorting order 100) too: the pause popup opens on a race.
        obj("PopupCanvas", canvas(200), [popups()]),
        # The in-race display and the results, made by tools/race_screens.
        {"template": "templates/ui/InGamePage", "id": "ingame", "active": False},
        exit_panel(),
        # The 3D showroom behind the garage (outside every canvas).
        showroom(),
    ], id="ui")
    return {"objects": [root]}


def main():
    out = json.dumps(menus(), indent=1) + "\n"
    if "--check" in sys.argv[1:]:
        current = OUT.exists() and OUT.read_text() == out
        if not current:
            print(f"{OUT.relative_to(ROOT)} is not current: run tools/racer_menus/make_racer_menus.py")
        sys.exit(0 if current else 1)
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text(out)
    print(f"wrote {OUT.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
