#!/usr/bin/env python3
"""Writes the screens of the local advert network and game services, and their showcase.

    assets/templates/services/Banner.json        the banner strip across the top
    assets/templates/services/Interstitial.json  the full-screen advert with its close button
    assets/templates/services/Leaderboards.json  one tab per board, its ten best scores
    assets/templates/services/Achievements.json  each achievement with its progress
    assets/templates/services/AdvertController.json  the advert controller, for scenes to use
    assets/scenes/ServicesDemo.json              buttons for all of it (keys 1 to 5)
    assets/scenes/Leaderboards.json              the showcase, opening on the leaderboards
    assets/scenes/Achievements.json              the showcase, opening on the achievements

Canvases are made for 1920 x 1080 and keep their height on wider screens, in the look's
palette and type (the widget helpers are the interface showcase's).

    tools/services_screens/make_services_screens.py          # rewrites the files
    tools/services_screens/make_services_screens.py --check  # exit 1 if one is not current
"""

import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "tools" / "ui_demo"))
from make_ui_demo import (ACCENT, ACCENT_DARK, INK, MUTED, NIGHT, PANEL,  # noqa: E402
                          PANEL_LIGHT, image, obj, rect, stretch, text, tints,
                          write_outputs)

GREEN = "#3ecf72"
GOLD = "#ffd23f"
# The advert's own colours: it should not pass for the game's interface.
AD_PAPER = "#eef2fa"
AD_INK = "#141b2d"
AD_SOFT = "#4a5878"
BACKDROP = "#0b1020"

REFERENCE = [1920, 1080]
MARGIN = 48  # the look's safe margin: 4 % of the short side, rounded


def canvas(sorting, *extra):
    return [rect([0, 0], [0, 0]), {"type": "Canvas", "sortingOrder": sorting},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
             "referenceResolution": REFERENCE, "matchWidthOrHeight": 1}, *extra]


def button(name, label, where, primary=True, size=40, **selectable):
    """A primary (accent, dark ink) or secondary (raised panel, ink) button; `selectable`
    adds Button fields (navigation)."""
    colour = ACCENT if primary else PANEL_LIGHT
    ink = ACCENT_DARK if primary else INK
    return obj(name, [where, image(colour), {"type": "Button", "colors": tints(), **selectable}],
               [obj("Label", [stretch(), text(label, size, ink, bold=True)])])


def column(left, right, content, inset=16):
    """A cell stretched between two fractions of its row's width."""
    return obj(content[0], [rect([0, 0], [-2 * inset, 0], [left, 0], [right, 1]), content[1]])


def top_left(pos, size):
    return rect(pos, size, [0, 1], pivot=[0, 1])


def top_right(pos, size):
    return rect(pos, size, [1, 1], pivot=[1, 1])


def close_button(close_id):
    b = button("Close", "Close", top_right([-MARGIN, -40], [240, 96]), primary=False)
    b["id"] = close_id
    return b


def screen_heading(title):
    return [
        obj("Backdrop", [stretch(), image(NIGHT)]),
        obj("Title", [top_left([MARGIN, -40], [1000, 100]),
                      text(title, 84, INK, "MiddleLeft", bold=True)]),
    ]


def banner():
    strip = obj("Strip", [rect([0, 0], [0, 96], [0, 1], [1, 1], [0.5, 1]), image(AD_PAPER)], [
        obj("Edge", [rect([0, 0], [0, 4], [0, 0], [1, 0], [0.5, 0]), image(ACCENT, False)]),
        obj("Badge", [rect([24, 0], [132, 44], [0, 0.5], pivot=[0, 0.5]), image(GOLD, False)], [
            obj("Label", [stretch(), text("Test ad", 24, AD_INK, bold=True)]),
        ]),
        obj("Headline", [rect([(180 - 360) / 2, 17], [-(180 + 360), 40], [0, 0.5], [1, 0.5]),
                         text("", 32, AD_INK, "MiddleLeft", bold=True)]),
        obj("Body", [rect([(180 - 360) / 2, -20], [-(180 + 360), 32], [0, 0.5], [1, 0.5]),
                     text("", 24, AD_SOFT, "MiddleLeft")]),
        obj("Action", [rect([-24, 0], [300, 72], [1, 0.5], pivot=[1, 0.5]), image(ACCENT),
                       {"type": "Button", "colors": tints(), "navigation": "None"}], [
            obj("Label", [stretch(), text("Learn more", 28, ACCENT_DARK, bold=True)]),
        ]),
    ])
    return obj("AdvertBanner", canvas(900), [strip])


def interstitial():
    close = button("Close", "Close", top_right([-32, -32], [240, 96]), primary=False,
                   navigation="Explicit", selectOnDown={"ref": "#adAction"})
    close["id"] = "adClose"
    action = button("Action", "Learn more", rect([0, -330], [520, 110]), size=44,
                    navigation="Explicit", selectOnUp={"ref": "#adClose"})
    action["id"] = "adAction"
    card = obj("Card", [stretch(MARGIN), image(AD_PAPER)], [
        obj("Art", [rect([0, 200], [-128, 260], [0, 0.5], [1, 0.5]), image(ACCENT, False)], [
            obj("Road", [rect([0, -30], [0, 110], [0, 0.5], [1, 0.5]), image(PANEL_LIGHT, False)]),
            obj("Lane", [rect([0, -30], [0, 10], [0, 0.5], [1, 0.5]), image(AD_PAPER, False)]),
        ]),
        obj("Badge", [top_left([32, -32], [150, 52]), image(GOLD, False)], [
            obj("Label", [stretch(), text("Test ad", 26, AD_INK, bold=True)]),
        ]),
        close,
        obj("Headline", [rect([0, -30], [-160, 110], [0, 0.5], [1, 0.5]),
                         text("", 84, AD_INK, bold=True)]),
        obj("Body", [rect([0, -150], [-320, 90], [0, 0.5], [1, 0.5]),
                     text("", 32, AD_SOFT)]),
        action,
    ])
    return obj("AdvertInterstitial",
               canvas(1000, {"type": "OverlayScreen", "closeButton": {"ref": "#adClose"}}),
               [obj("Backdrop", [stretch(), image(BACKDROP)]), card])


def leaderboards():
    header_cells = [
        (0.0, 0.1, ("Rank", text("Rank", 28, MUTED, "MiddleLeft"))),
        (0.1, 0.5, ("Name", text("Name", 28, MUTED, "MiddleLeft"))),
        (0.5, 0.72, ("Score", text("Score", 28, MUTED, "MiddleRight"))),
        (0.78, 1.0, ("Date", text("Date", 28, MUTED, "MiddleLeft"))),
    ]
    row_cells = [
        (0.0, 0.1, ("Rank", text("", 32, ACCENT, "MiddleLeft", bold=True))),
        (0.1, 0.5, ("Name", text("", 32, INK, "MiddleLeft"))),
        (0.5, 0.72, ("Score", text("", 32, INK, "MiddleRight", bold=True))),
        (0.78, 1.0, ("Date", text("", 28, MUTED, "MiddleLeft"))),
    ]
    tab = obj("Tab", [rect([0, 0], [380, 96], [0, 0.5], pivot=[0, 0.5]), image(PANEL_LIGHT),
                      {"type": "Button", "colors": tints()}],
              [obj("Label", [stretch(), text("", 40, INK, bold=True)])], id="lbTab", active=False)
    board = obj("Board", [rect([0, MARGIN], [-2 * MARGIN, 704], [0, 0], [1, 0], [0.5, 0]),
                          image(PANEL)], [
        obj("Header", [rect([0, -8], [-48, 48], [0, 1], [1, 1], [0.5, 1])],
            [column(a, b, c) for a, b, c in header_cells]),
        obj("Row", [rect([0, -64], [-48, 60], [0, 1], [1, 1], [0.5, 1]), image(PANEL_LIGHT)],
            [column(a, b, c) for a, b, c in row_cells], id="lbRow", active=False),
        obj("Empty", [rect([0, 0], [-96, 200], [0, 0.5], [1, 0.5]),
                      text("No scores yet. Finish a run to set one.", 32, MUTED)], id="lbEmpty"),
    ])
    screen = {"type": "LeaderboardScreen", "playerLine": {"ref": "#lbPlayer"},
              "emptyNote": {"ref": "#lbEmpty"}, "tabTemplate": {"ref": "#lbTab"},
              "rowTemplate": {"ref": "#lbRow"}, "tabStep": [400, 0], "rowStep": [0, -64],
              "tabColor": PANEL_LIGHT, "selectedTabColor": ACCENT, "tabTextColor": INK,
              "selectedTabTextColor": ACCENT_DARK}
    return obj("Leaderboards",
               canvas(950, {"type": "OverlayScreen", "closeButton": {"ref": "#lbClose"}}, screen),
               [*screen_heading("Leaderboards"),
                obj("Player", [top_left([MARGIN, -140], [1000, 40]),
                               text("", 28, MUTED, "MiddleLeft")], id="lbPlayer"),
                close_button("lbClose"),
                obj("Tabs", [top_left([MARGIN, -200], [1240, 96])], [tab]),
                board])


def achievements():
    row = obj("Row", [rect([0, 0], [0, 206], [0, 1], [1, 1], [0.5, 1]), image(PANEL)], [
        obj("Badge", [rect([32, 0], [128, 128], [0, 0.5], pivot=[0, 0.5]), image(MUTED, False)]),
        obj("Title", [rect([192, -24], [-612, 56], [0, 1], [1, 1], [0, 1]),
                      text("", 44, INK, "MiddleLeft", bold=True)]),
        obj("Description", [rect([192, -86], [-612, 40], [0, 1], [1, 1], [0, 1]),
                            text("", 30, MUTED, "MiddleLeft")]),
        obj("Bar", [rect([192, 40], [-612, 20], [0, 0], [1, 0], [0, 0]), image(PANEL_LIGHT, False)], [
            obj("Fill", [stretch(), {"type": "Image", "color": ACCENT, "imageType": "Filled",
                                  "fillMethod": "Horizontal", "fillOrigin": 0, "fillAmount": 0,
                                  "raycastTarget": False}]),
        ]),
        obj("Percent", [top_right([-32, -24], [360, 56]),
                        text("", 44, INK, "MiddleRight", bold=True)]),
        obj("State", [rect([-32, 30], [380, 44], [1, 0], pivot=[1, 0]),
                      text("", 30, MUTED, "MiddleRight")]),
    ], id="acRow", active=False)
    screen = {"type": "AchievementsScreen", "summary": {"ref": "#acSummary"},
              "playerLine": {"ref": "#acPlayer"}, "rowTemplate": {"ref": "#acRow"},
              "rowStep": [0, -230], "unlockedColor": GREEN, "lockedColor": MUTED}
    return obj("Achievements",
               canvas(950, {"type": "OverlayScreen", "closeButton": {"ref": "#acClose"}}, screen),
               [*screen_heading("Achievements"),
                obj("Player", [top_left([MARGIN, -140], [1000, 40]),
                               text("", 28, MUTED, "MiddleLeft")], id="acPlayer"),
                obj("Summary", [top_right([-(MARGIN + 240 + 40), -40], [560, 96]),
                                text("", 36, ACCENT, "MiddleRight", bold=True)], id="acSummary"),
                close_button("acClose"),
                obj("List", [rect([0, -220], [-2 * MARGIN, 700], [0, 1], [1, 1], [0.5, 1])],
                    [row])])


def advert_controller():
    return obj("GoogleAdMobController", [{"type": "GoogleAdMobController"}])


MENU = [
    ("Leaderboards", "1   Leaderboards", "OnClickLeaderboard", True),
    ("Achievements", "2   Achievements", "OnClickAchievements", True),
    ("Interstitial", "3   Show an interstitial", "OnClickInterstitial", True),
    ("PostRun", "4   Post a test run", "OnClickPostRun", True),
    ("Inspector", "5   Advert inspector", "OnClickInspector", False),
]


def showcase(opening):
    buttons = []
    for i, (name, label, method, primary) in enumerate(MENU):
        b = button(name, label, rect([0, 170 - 120 * i], [640, 100]), primary=primary)
        b["components"][2]["onClick"] = [{"target": {"ref": "#menu"}, "method": method}]
        buttons.append(b)
    screen = obj("Screen", canvas(0), [
        obj("Background", [stretch(), image(NIGHT)]),
        obj("Title", [rect([0, -180], [1400, 110], [0.5, 1]),
                      text("Game services", 84, ACCENT, bold=True)]),
        obj("Subtitle", [rect([0, -262], [1600, 44], [0.5, 1]),
                         text("Adverts, leaderboards and achievements, all local: nothing "
                              "leaves this machine.", 28, MUTED)]),
        *buttons,
        obj("Status", [rect([0, 110], [1700, 44], [0.5, 0]), text("", 30, INK)], id="status"),
        obj("Hint", [rect([0, 52], [1700, 36], [0.5, 0]),
                     text("Keys 1 to 5 do the same. Close or Escape leaves a screen.", 26,
                          MUTED)]),
    ])
    return {"objects": [
        obj("Camera", [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": NIGHT}]),
        obj("TimeManager", [{"type": "TimeManager"}]),
        obj("SoundManager", [{"type": "SoundManager"}]),
        {"template": "templates/services/AdvertController"},
        obj("DateCheck", [{"type": "dateCheck"}]),
        obj("Menu", [{"type": "GameServicesMenu", "openAtStart": opening,
                      "statusText": {"ref": "#status"}}], id="menu"),
        screen,
    ]}


def as_template(root):
    return {"objects": [root]}


OUTPUTS = {
    "assets/templates/services/Banner.json": lambda: as_template(banner()),
    "assets/templates/services/Interstitial.json": lambda: as_template(interstitial()),
    "assets/templates/services/Leaderboards.json": lambda: as_template(leaderboards()),
    "assets/templates/services/Achievements.json": lambda: as_template(achievements()),
    "assets/templates/services/AdvertController.json": lambda: as_template(advert_controller()),
    "assets/scenes/ServicesDemo.json": lambda: showcase("None"),
    "assets/scenes/Leaderboards.json": lambda: showcase("Leaderboards"),
    "assets/scenes/Achievements.json": lambda: showcase("Achievements"),
}


def main():
    write_outputs(OUTPUTS, "tools/services_screens/make_services_screens.py")


if __name__ == "__main__":
    main()
