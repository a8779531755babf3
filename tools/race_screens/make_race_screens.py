#!/usr/bin/env python3
"""Writes the racer's in-race display and its results page.

    assets/templates/ui/InGamePage.json   the display: coins, distance, clock, speed, the
                                          high-speed, wrong-lane and timer-sheet signs,
                                          the three control layouts (tilt, buttons,
                                          auto-accelerate), nitro and slow motion with
                                          their gauges, pause (and the online mode's
                                          quit; the pause popup is the menus'), and the
                                          results page with its continue offer

The canvas is made for 1920 x 1080 and keeps its height on wider screens (16:9 to 20:9):
information along the top, the driving controls in the bottom corners for the thumbs,
the speed and nothing else in between. The palette and type are the interface
showcase's.

    tools/race_screens/make_race_screens.py          # rewrites the file
    tools/race_screens/make_race_screens.py --check  # exit 1 if it is not current
"""

import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "tools" / "ui_demo"))
from make_ui_demo import (ACCENT, ACCENT_DARK, INK, MUTED, PANEL,  # noqa: E402
                          PANEL_LIGHT, image, obj, rect, sliced, stretch, text,
                          tints, write_outputs)
sys.path.insert(0, str(ROOT / "tools" / "racer_menus"))
from make_racer_menus import arrive, focus_frame  # noqa: E402

GREEN = "#3ecf72"
RED = "#ff5566"
GOLD = "#ffd23f"
SKY = "#5fb8ff"
SCRIM = "#0b1020b8"
GLASS = "#1f2a44d9"

REFERENCE = [1920, 1080]
MARGIN = 48  # the look's safe margin: 4 % of the short side, rounded
# The advert banner's strip takes the top 96 units while it shows: information starts below.
TOP = 96 + 24
PAGE = {"ref": "#page"}
RESULTS = {"ref": "#results"}


def corner(pos, size, anchor):
    """A rectangle pinned by its own corner to the same corner of its parent."""
    return rect(pos, size, anchor, pivot=anchor)


def call(method, target=PAGE, **arg):
    c = {"target": target, "method": method}
    for kind, value in arg.items():
        c["argument"] = kind.capitalize()
        c[kind] = value
    return c


def button(name, label, where, primary=True, size=44, nav="Automatic", **events):
    colour = ACCENT if primary else PANEL_LIGHT
    ink = ACCENT_DARK if primary else INK
    b = {"type": "Button", "colors": tints(), "navigation": nav}
    b.update(events)
    # On an accent button an accent outline would not show: ink there.
    frame, outline = focus_frame(INK if primary else ACCENT)
    return obj(name, [where, sliced(colour), b, frame],
               [obj("Label", [stretch(), text(label, size, ink, bold=True)]), outline])


def hold(name, label, where, method, colour=PANEL_LIGHT, ink=INK, size=40, extra=None):
    """A driving control: `method(true)` while a finger or the mouse holds it,
    `method(false)` when it lets go. Out of keyboard navigation: the keys drive the car."""
    b = {"type": "Button", "colors": tints(), "navigation": "None",
         "onPress": [call(method, bool=True)], "onRelease": [call(method, bool=False)]}
    # No outline (they never take the focus), but the press shows.
    frame, _ = focus_frame(ACCENT)
    del frame["frame"]
    return obj(name, [where, sliced(colour), b, frame],
               [obj("Label", [stretch(), text(label, size, ink, bold=True)]), *(extra or [])])


def gauge(fill_id, colour):
    """A bar along the bottom of a control, filled by the session."""
    return obj("Gauge", [rect([0, 12], [-32, 14], [0, 0], [1, 0], [0.5, 0]),
                         sliced("#0b1020", False, "textures/ui/rounded_small")], [
        obj("Fill", [stretch(), {"type": "Image", "color": colour, "imageType": "Filled",
                                 "fillMethod": "Horizontal", "fillOrigin": 0,
                                 "fillAmount": 0, "raycastTarget": False}], id=fill_id),
    ])


# --- the display ---

PEDAL = [220, 260]
STEER = [220, 220]
GAP = 24


def steering():
    return [
        hold("Left", "LEFT", corner([MARGIN, MARGIN], STEER, [0, 0]), "OnLeftPointer"),
        hold("Right", "RIGHT", corner([MARGIN + STEER[0] + GAP, MARGIN], STEER, [0, 0]),
             "OnRightPointer"),
    ]


def gas(x=-MARGIN):
    return hold("Gas", "GAS", corner([x, MARGIN], PEDAL, [1, 0]), "OnUpPointer", ACCENT,
                ACCENT_DARK)


def brake(where):
    return hold("Brake", "BRAKE", where, "OnDownPointer")


def layouts():
    right_of_gas = -MARGIN - PEDAL[0] - GAP
    tilt = obj("Tilt", [stretch()], [
        brake(corner([MARGIN, MARGIN], PEDAL, [0, 0])),
        gas(),
    ], id="layoutTilt", active=False)
    buttons = obj("Buttons", [stretch()], [
        *steering(),
        brake(corner([right_of_gas, MARGIN], [200, 200], [1, 0])),
        gas(),
    ], id="layoutButtons", active=False)
    auto = obj("AutoAccelerate", [stretch()], [
        *steering(),
        brake(corner([-MARGIN, MARGIN], PEDAL, [1, 0])),
    ], id="layoutAuto", active=False)
    return [tilt, buttons, auto]


def boosts():
    y = MARGIN + PEDAL[1] + GAP
    nitro = hold("Nitro", "NITRO", corner([-MARGIN, y], [220, 120], [1, 0]), "TriggerNitro",
                 "#ff7a2f", ACCENT_DARK, extra=[gauge("nitroFill", GOLD)])
    slowmo = button("SlowMo", "SLOW-MO", corner([-MARGIN - 220 - GAP, y], [200, 120], [1, 0]),
                    primary=False, size=34, nav="None",
                    onClick=[call("TriggerSlowMo")])
    slowmo["children"].append(gauge("slowmoFill", SKY))
    slowmo["id"] = "slowmoBtn"
    return [nitro, slowmo]


def mini_timer(name, title, colour, ink, x, high_speed, timer_id):
    return obj(name, [rect([x, -TOP - 240], [400, 116], [0.5, 1]), sliced(colour, False)], [
        obj("Title", [rect([0, 24], [-24, 48], [0, 0.5], [1, 0.5]),
                      text(title, 36, ink, bold=True)]),
        obj("Seconds", [rect([0, -26], [-24, 48], [0, 0.5], [1, 0.5]),
                        text("0.00", 40, ink, bold=True)], id=timer_id),
    ], id=name[0].lower() + name[1:], active=False)


def signs():
    high = mini_timer("HighSpeed", "HIGH SPEED", ACCENT, ACCENT_DARK, -250, True, "highTimer")
    high["components"].append({"type": "MiniTimer", "highSpeed": True,
                               "timerText": {"ref": "#highTimer"}, "page": PAGE})
    wrong = mini_timer("WrongLane", "WRONG LANE", RED, INK, 250, False, "wrongTimer")
    wrong["components"].append({"type": "MiniTimer", "highSpeed": False,
                                "timerText": {"ref": "#wrongTimer"}, "page": PAGE})
    sheet = obj("TimerSheet", [rect([0, -TOP - 390], [300, 110], [0.5, 1]), sliced(GREEN, False),
                               {"type": "MiniTimeTrialTimer", "img": {"ref": "#timerSheet"},
                                "label": {"ref": "#sheetLabel"}, "clrPos": GREEN,
                                "clrNeg": RED, "secondsPerSheet": 5, "page": PAGE}], [
        obj("Label", [stretch(), text("+5 s", 64, INK, bold=True)], id="sheetLabel"),
    ], id="timerSheet", active=False)
    return [high, wrong, sheet]


def top_bar():
    coins = obj("Coins", [corner([MARGIN, -TOP], [300, 100], [0, 1]), sliced(GLASS, False)], [
        # The menus' coin: a gold disc with a darker middle.
        obj("Coin", [rect([24, 0], [56, 56], [0, 0.5], pivot=[0, 0.5]), sliced(GOLD, False)], [
            obj("Inner", [stretch(11), sliced("#e0a800", False)]),
        ]),
        obj("Count", [rect([52, 0], [-128, 0], [0, 0], [1, 1]),
                      text("0", 56, GOLD, "MiddleLeft", bold=True)], id="coinsText"),
    ], id="coinsBg")
    distance = obj("Distance", [rect([0, -TOP], [440, 100], [0.5, 1], pivot=[0.5, 1]),
                                sliced(GLASS, False)], [
        obj("Metres", [rect([-30, 0], [-100, 0], [0, 0], [1, 1]),
                       text("0000000", 60, INK, bold=True)], id="meterText"),
        obj("Unit", [rect([-24, 0], [60, 60], [1, 0.5], pivot=[1, 0.5]),
                     text("m", 36, MUTED, bold=True)]),
    ])
    clock = obj("Clock", [rect([0, -TOP - 112], [340, 84], [0.5, 1], pivot=[0.5, 1]),
                          sliced(GLASS, False)], [
        obj("Time", [stretch(), text("00:00:00", 52, ACCENT, bold=True)], id="timeText"),
    ], id="timerObj")
    pause = button("Pause", "", corner([-MARGIN, -TOP], [120, 120], [1, 1]),
                   primary=False, size=52, nav="None", onClick=[call("PauseClicked")])
    pause["id"] = "pauseButton"
    # The pause sign (Bootstrap Icons, see assets/CREDITS.md) in place of a label.
    pause["children"][0] = obj("Icon", [rect([0, 0], [72, 72]),
                                        {"type": "Image", "sprite": "textures/ui/icons/pause",
                                         "color": INK, "preserveAspect": True,
                                         "raycastTarget": False}])
    quit_ = button("Quit", "Quit", corner([-MARGIN, -TOP], [200, 110], [1, 1]),
                   primary=False, nav="None", onClick=[call("OnClickQuitMulti")])
    quit_["id"] = "quitBtn"
    sure = obj("QuitSure", [corner([-MARGIN, -TOP - 126], [420, 48], [1, 1])],
               [obj("Label", [stretch(), text("Press again to quit", 30, INK, "MiddleRight",
                                              bold=True)])], id="quitSureObj", active=False)
    return [coins, distance, clock, pause, quit_, sure]


def race_bars():
    """The online race: how far along the distance each car is, the player's bar above the
    rival's, under the clock."""
    rows = []
    for i, (who, colour, fill_id) in enumerate([("You", ACCENT, "multiYouFill"),
                                                 ("Rival", "#ff5566", "multiRivalFill")]):
        rows.append(obj(who, [rect([0, -14 - i * 46], [-28, 36], [0, 1], [1, 1], [0.5, 1])], [
            obj("Label", [rect([0, 0], [110, 36], [0, 0.5], pivot=[0, 0.5]),
                          text(who, 26, INK, "MiddleLeft", bold=True)]),
            obj("Track", [rect([60, 0], [-130, 14], [0, 0.5], [1, 0.5], [0.5, 0.5]),
                          sliced("#0b1020", False, "textures/ui/rounded_small")], [
                obj("Fill", [stretch(), {"type": "Image", "color": colour, "imageType": "Filled",
                                         "fillMethod": "Horizontal", "fillOrigin": 0,
                                         "fillAmount": 0, "raycastTarget": False}],
                    id=fill_id),
            ]),
        ]))
    return obj("RaceBars", [rect([0, -TOP - 210], [560, 110], [0.5, 1], pivot=[0.5, 1]),
                            sliced(GLASS, False)], rows, id="multiBars", active=False)


def speedometer():
    return obj("Speed", [rect([0, MARGIN], [300, 200], [0.5, 0], pivot=[0.5, 0]),
                         sliced(GLASS, False)], [
        obj("Value", [rect([0, 36], [0, 164], [0, 0], [1, 0], [0.5, 0]),
                      text("0", 120, INK, bold=True)], id="speedText"),
        obj("Unit", [rect([0, 0], [0, 40], [0, 0], [1, 0], [0.5, 0]),
                     text("SPEED", 28, MUTED, bold=True)]),
    ])


def card(name, size, children, id=None, active=True):  # noqa: A002
    return obj(name, [rect([0, 0], size), sliced(PANEL), arrive()], children, id=id,
               active=active)


# --- the results ---

def result_row(i):
    row_id = f"row{i}"
    return obj(f"Row{i}", [rect([0, -96 * i], [0, 84], [0, 1], [1, 1], [0.5, 1]),
                           sliced(PANEL_LIGHT, False),
                           {"type": "GameOverItem", "titleItem": {"ref": f"#{row_id}Title"},
                            "ItemCountText": {"ref": f"#{row_id}Count"},
                            "currencyCountText": {"ref": f"#{row_id}Coins"}}], [
        obj("Title", [rect([24, 0], [-24, 0], [0, 0], [0.45, 1], [0, 0.5]),
                      text("", 36, INK, "MiddleLeft", bold=True)], id=f"{row_id}Title"),
        obj("Count", [rect([0, 0], [0, 0], [0.45, 0], [0.78, 1], [0, 0.5]),
                      text("", 34, MUTED, "MiddleLeft")], id=f"{row_id}Count"),
        obj("Coins", [rect([-24, 0], [-24, 0], [0.78, 0], [1, 1], [1, 0.5]),
                      text("0", 40, GOLD, "MiddleRight", bold=True)], id=f"{row_id}Coins"),
    ])


def save_me():
    go = button("Continue", "Continue   100 coins", rect([0, -140], [620, 112]),
                nav="Vertical", onClick=[call("OnClickAgainstCoins", RESULTS)])
    go["id"] = "saveMeBtn"
    no = button("Decline", "No thanks", rect([0, -262], [620, 100]), primary=False,
                nav="Vertical", onClick=[call("DontContinue", RESULTS)])
    return obj("SaveMe", [stretch()], [
        card("Card", [940, 700], [
            obj("Title", [rect([0, -56], [800, 110], [0.5, 1], pivot=[0.5, 1]),
                          text("Save me?", 84, INK, bold=True)]),
            obj("Body", [rect([0, -170], [820, 44], [0.5, 1], pivot=[0.5, 1]),
                         text("Race on with 10 more seconds", 32, MUTED)]),
            obj("Countdown", [rect([0, 30], [170, 170]), sliced(PANEL_LIGHT, False)], [
                obj("Seconds", [stretch(), text("6", 110, ACCENT, bold=True,
                                                )], id="saveMeCountdown"),
            ]),
            go, no,
        ]),
    ], id="saveMePanel", active=False)


def results_panel():
    restart = button("Restart", "Restart", corner([-MARGIN, MARGIN], [380, 112], [1, 0]),
                     nav="Horizontal", onClick=[call("OnClickQuitRestart", RESULTS, bool=False)])
    restart["id"] = "resultsRestart"
    quit_ = button("Quit", "Quit", corner([-MARGIN - 380 - 32, MARGIN], [300, 112], [1, 0]),
                   primary=False, nav="Horizontal",
                   onClick=[call("OnClickQuitRestart", RESULTS, bool=True)])
    summary = obj("Summary", [rect([-MARGIN, -TOP - 136], [620, 560], [1, 1], pivot=[1, 1]),
                              sliced(PANEL_LIGHT, False)], [
        obj("Caption", [rect([0, -32], [-48, 44], [0, 1], [1, 1], [0.5, 1]),
                        text("Coins won", 34, MUTED, bold=True)]),
        obj("Total", [rect([0, -84], [-48, 120], [0, 1], [1, 1], [0.5, 1]),
                      text("0", 104, GOLD, bold=True)], id="totalCoins"),
        obj("Score", [rect([0, -236], [-48, 64], [0, 1], [1, 1], [0.5, 1]),
                      text("", 52, INK, bold=True)], id="scoreText"),
        obj("Best", [rect([0, -312], [-48, 48], [0, 1], [1, 1], [0.5, 1]),
                     text("", 36, ACCENT, bold=True)], id="bestText"),
        obj("Wallet", [rect([0, -400], [-48, 44], [0, 1], [1, 1], [0.5, 1]),
                       text("", 32, MUTED)], id="walletText"),
    ])
    rows = obj("Rows", [rect([MARGIN, -TOP - 136], [-(MARGIN * 2 + 620 + 40), 480], [0, 1], [1, 1],
                             [0, 1])], [result_row(i) for i in range(5)], id="rows")
    return obj("Results", [stretch(), image(PANEL), arrive()], [
        obj("Title", [corner([MARGIN, -TOP], [900, 110], [0, 1]),
                      text("Results", 84, INK, "MiddleLeft", bold=True)]),
        rows, summary, quit_, restart,
    ], id="gameOverPanel", active=False)


def results_page():
    page = {"type": "GameOverPage", "saveMeBtn": {"ref": "#saveMeBtn"},
            "saveMePanel": {"ref": "#saveMePanel"}, "gameOverPanel": {"ref": "#gameOverPanel"},
            "gameOverItemsParent": {"ref": "#rows"},
            "totalCurrencyWonText": {"ref": "#totalCoins"},
            "saveMeCountdownText": {"ref": "#saveMeCountdown"},
            "scoreText": {"ref": "#scoreText"}, "bestScoreText": {"ref": "#bestText"},
            "walletText": {"ref": "#walletText"},
            "saveMeFirstButton": {"ref": "#saveMeBtn"},
            "resultsFirstButton": {"ref": "#resultsRestart"}, "page": PAGE}
    return obj("GameOver", [stretch(), image(SCRIM), page], [save_me(), results_panel()],
               id="results", active=False)


def in_game_page():
    page = {"type": "InGameUIPage",
            "coinsText": {"ref": "#coinsText"}, "speedText": {"ref": "#speedText"},
            "meterText": {"ref": "#meterText"}, "timeText": {"ref": "#timeText"},
            "highSpeedObj": {"ref": "#highSpeed"}, "wrongLaneObj": {"ref": "#wrongLane"},
            "coinsBg": {"ref": "#coinsBg"}, "timerObj": {"ref": "#timerObj"},
            "slowmoBtn": {"ref": "#slowmoBtn"}, "pauseButton": {"ref": "#pauseButton"},
            "quitBtn": {"ref": "#quitBtn"}, "quitSureObj": {"ref": "#quitSureObj"},
            "timerSheetObj": {"ref": "#timerSheet"}, "gameOverPage": RESULTS,
            "nitroBarIndicator": {"ref": "#nitroFill"}, "slowmoBar": {"ref": "#slowmoFill"},
            "multiBars": {"ref": "#multiBars"}, "playerProgress": {"ref": "#multiYouFill"},
            "rivalProgress": {"ref": "#multiRivalFill"},
            "inputModeUI": [{"ref": "#layoutTilt"}, {"ref": "#layoutButtons"},
                            {"ref": "#layoutAuto"}]}
    components = [rect([0, 0], [0, 0]), {"type": "Canvas", "sortingOrder": 100},
                  {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                   "referenceResolution": REFERENCE, "matchWidthOrHeight": 1}, page]
    return obj("InGameUIPage", components, [
        *top_bar(), race_bars(), *signs(), speedometer(), *layouts(), *boosts(),
        results_page(),
    ], id="page")


OUTPUTS = {
    "assets/templates/ui/InGamePage.json": lambda: {"objects": [in_game_page()]},
}


def main():
    write_outputs(OUTPUTS, "tools/race_screens/make_race_screens.py")


if __name__ == "__main__":
    main()
