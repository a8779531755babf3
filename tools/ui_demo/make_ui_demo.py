#!/usr/bin/env python3
"""Writes assets/scenes/UiDemo.json: the interface showcase screen.

A title, three buttons, a fill bar at one half, a toggle, a vertical scroll view with a
scroll bar and a drop-down, on a canvas made for 1280 x 720 that keeps its height on wider
phone screens (the two columns stay centred, the background stretches).

    tools/ui_demo/make_ui_demo.py          # rewrites the scene file
    tools/ui_demo/make_ui_demo.py --check  # exit 1 if the scene is not current
"""

import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
OUT = ROOT / "assets" / "scenes" / "UiDemo.json"

FONT = "fonts/Play-Regular"
BOLD = "fonts/Play-Bold"

NIGHT = "#141b2d"
PANEL = "#1f2a44"
PANEL_LIGHT = "#2c3a5c"
ACCENT = "#f5a524"
ACCENT_DARK = "#1a1300"
INK = "#eef2fa"
MUTED = "#9aa7c2"

CENTRE = [0.5, 0.5]


def rect(pos, size, anchor=CENTRE, anchor_max=None, pivot=None):
    return {
        "type": "RectTransform",
        "anchorMin": anchor,
        "anchorMax": anchor_max or anchor,
        "pivot": pivot or [0.5, 0.5],
        "anchoredPosition": pos,
        "sizeDelta": size,
    }


def stretch(inset=0, pivot=None):
    return rect([0, 0], [-2 * inset, -2 * inset], [0, 0], [1, 1], pivot)


def image(color, raycast=True):
    c = {"type": "Image", "color": color}
    if not raycast:
        c["raycastTarget"] = False
    return c


def sliced(color, raycast=True, sprite="textures/ui/rounded", center=True):
    """An image drawn from a nine-slice sprite (tools/fx_textures.py makes them): a panel
    or a button of any size with round corners, in `color`."""
    c = image(color, raycast)
    c["sprite"] = sprite
    c["imageType"] = "Sliced"
    if not center:
        c["fillCenter"] = False
    return c


def text(value, size, color=INK, align="MiddleCenter", bold=False, raycast=False):
    return {
        "type": "Text",
        "text": value,
        "font": BOLD if bold else FONT,
        "fontSize": size,
        "color": color,
        "alignment": align,
        "raycastTarget": raycast,
    }


def obj(name, components, children=None, id=None, active=True):  # noqa: A002
    o = {"name": name}
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    o["components"] = components
    if children:
        o["children"] = children
    return o


def tints(**extra):
    colors = {
        "normalColor": "#ffffff",
        "highlightedColor": "#fff1d6",
        "pressedColor": "#c8c8c8",
        "selectedColor": "#fff1d6",
        "disabledColor": "#80808080",
        "fadeDuration": 0.08,
    }
    colors.update(extra)
    return colors


def button(name, label, y):
    return obj(
        name,
        [rect([-300, y], [320, 64]), image(ACCENT),
         {"type": "Button", "colors": tints()}],
        [obj("Label", [stretch(), text(label, 30, ACCENT_DARK, bold=True)])])


def fill_bar(y):
    # A slider whose fill runs half way: the bar, its fill and a handle.
    return obj(
        "Nitro",
        [rect([-300, y], [320, 60])],
        [
            obj("Caption", [rect([0, 18], [320, 24]), text("Nitro", 20, MUTED, "MiddleLeft")]),
            obj("Bar", [rect([0, -12], [320, 22]), image(PANEL_LIGHT),
                        {"type": "Slider", "value": 0.5, "fillRect": {"ref": "#nitroFill"},
                         "handleRect": {"ref": "#nitroHandle"}, "colors": tints()}],
                [
                    obj("Fill Area", [stretch()], [
                        obj("Fill", [rect([0, 0], [0, 0], [0, 0], [0.5, 1]), image(ACCENT, False)],
                            id="nitroFill"),
                    ]),
                    obj("Handle Area", [stretch()], [
                        obj("Handle", [rect([0, 0], [22, 12], [0.5, 0], [0.5, 1]), image(INK)],
                            id="nitroHandle"),
                    ]),
                ]),
        ])


def toggle(y):
    return obj(
        "Sound",
        [rect([-300, y], [320, 44]),
         {"type": "Toggle", "isOn": True, "targetGraphic": {"ref": "#soundBox"},
          "graphic": {"ref": "#soundCheck"}, "colors": tints()}],
        [
            obj("Box", [rect([18, 0], [36, 36], [0, 0.5]), image(PANEL_LIGHT)], [
                obj("Check", [stretch(8), image(ACCENT, False)], id="soundCheck"),
            ], id="soundBox"),
            obj("Label", [rect([50, 0], [250, 44], [0, 0.5], pivot=[0, 0.5]),
                          text("Sound effects", 24, INK, "MiddleLeft", raycast=True)]),
        ])


def scroll_view(y):
    rows = []
    for i in range(10):
        rows.append(obj(
            f"Track {i + 1}",
            [rect([0, -8 - i * 56], [-16, 48], [0, 1], [1, 1], [0.5, 1]),
             image(PANEL_LIGHT), {"type": "Button", "colors": tints()}],
            [obj("Label", [stretch(), text(f"Track {i + 1}   {1200 + 350 * i} m", 22, INK,
                                           "MiddleCenter")])]))
    content_height = 8 + 10 * 56
    return obj(
        "Tracks",
        [rect([250, y], [440, 300]), image(PANEL),
         {"type": "ScrollRect", "content": {"ref": "#tracksContent"},
          "viewport": {"ref": "#tracksViewport"}, "horizontal": False,
          "verticalScrollbar": {"ref": "#tracksBar"}}],
        [
            obj("Viewport", [rect([-10, 0], [-36, -16], [0, 0], [1, 1]), {"type": "RectMask"}], [
                obj("Content", [rect([0, 0], [0, content_height], [0, 1], [1, 1], [0.5, 1])],
                    rows, id="tracksContent"),
            ], id="tracksViewport"),
            obj("Scrollbar", [rect([-10, 0], [12, -16], [1, 0], [1, 1], [1, 0.5]),
                              image(NIGHT),
                              {"type": "Scrollbar", "direction": "BottomToTop",
                               "handleRect": {"ref": "#tracksHandle"}, "colors": tints()}], [
                obj("Sliding Area", [stretch()], [
                    obj("Handle", [stretch(), image(MUTED)], id="tracksHandle"),
                ]),
            ], id="tracksBar"),
        ])


def dropdown(y):
    options = ["Quality: Low", "Quality: Medium", "Quality: High"]
    return obj(
        "Quality",
        [rect([250, y], [440, 56]), image(PANEL_LIGHT),
         {"type": "Dropdown", "template": {"ref": "#qualityTemplate"},
          "captionText": {"ref": "#qualityCaption"}, "itemText": {"ref": "#qualityItemText"},
          "options": [{"text": o} for o in options], "value": 1, "colors": tints()}],
        [
            obj("Caption", [rect([-4, 0], [-48, 0], [0, 0], [1, 1], [0.5, 0.5]),
                            text("", 24, INK, "MiddleLeft")], id="qualityCaption"),
            obj("Arrow", [rect([-24, 0], [16, 16], [1, 0.5]), image(ACCENT, False)]),
            obj("Template", [rect([0, -4], [0, 176], [0, 0], [1, 0], [0.5, 1]), image(PANEL),
                             {"type": "ScrollRect", "content": {"ref": "#qualityContent"},
                              "viewport": {"ref": "#qualityViewport"}, "horizontal": False,
                              "movementType": "Clamped"}], [
                obj("Viewport", [stretch(4), {"type": "RectMask"}], [
                    obj("Content", [rect([0, 0], [0, 168], [0, 1], [1, 1], [0.5, 1])], [
                        obj("Item", [rect([0, 0], [0, 56], [0, 1], [1, 1], [0.5, 1]),
                                     image(PANEL_LIGHT),
                                     {"type": "Toggle", "graphic": {"ref": "#qualityMark"},
                                      "colors": tints()}], [
                            obj("Mark", [rect([20, 0], [12, 12], [0, 0.5]), image(ACCENT, False)],
                                id="qualityMark"),
                            obj("Text", [rect([12, 0], [-56, 0], [0, 0], [1, 1]),
                                         text("Option", 24, INK, "MiddleLeft")],
                                id="qualityItemText"),
                        ]),
                    ], id="qualityContent"),
                ], id="qualityViewport"),
            ], id="qualityTemplate", active=False),
        ])


def scene():
    screen = obj(
        "Screen",
        [rect([0, 0], [0, 0]), {"type": "Canvas"},
         {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
          "referenceResolution": [1280, 720], "matchWidthOrHeight": 1}],
        [
            obj("Background", [stretch(), image(NIGHT)]),
            obj("Title", [rect([0, -62], [900, 76], [0.5, 1]),
                          text("LANEFIRE", 60, ACCENT, bold=True)]),
            obj("Subtitle", [rect([0, -122], [900, 30], [0.5, 1]),
                             text("Interface showcase", 24, MUTED)]),
            button("Play", "Play", 170),
            button("Garage", "Garage", 90),
            button("Options", "Options", 10),
            fill_bar(-75),
            toggle(-150),
            scroll_view(60),
            obj("Hint", [rect([0, 36], [900, 30], [0.5, 0]),
                         text("Arrows move, Return presses, Escape goes back", 20, MUTED)]),
            dropdown(-150),
        ])
    camera = obj("Camera", [{"type": "Camera", "clearFlags": "SolidColor",
                             "backgroundColor": NIGHT}])
    return {"objects": [camera, screen]}


def write_outputs(outputs, tool):
    """Writes each file of `outputs` (name under the checkout: a function making its
    objects) or, with --check, exits 1 naming those that are not current."""
    stale = []
    for name, make in outputs.items():
        path = ROOT / name
        content = json.dumps(make(), indent=1) + "\n"
        if "--check" in sys.argv[1:]:
            if not path.exists() or path.read_text() != content:
                stale.append(name)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(content)
        print(f"wrote {name}")
    if stale:
        print(f"not current (run {tool}): " + ", ".join(stale))
        sys.exit(1)


def main():
    text = json.dumps(scene(), indent=1) + "\n"
    if "--check" in sys.argv[1:]:
        current = OUT.exists() and OUT.read_text() == text
        if not current:
            print(f"{OUT.relative_to(ROOT)} is not current: run tools/ui_demo/make_ui_demo.py")
        sys.exit(0 if current else 1)
    OUT.write_text(text)
    print(f"wrote {OUT.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
