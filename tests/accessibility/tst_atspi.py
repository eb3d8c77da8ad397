"""The launcher as a screen reader meets it: the real program on the
accessibility bus, every control a user can act on found by its role and
name, and each one's action run the way a reader runs it.

Run inside a session bus and an X session with a window manager:
    dbus-run-session -- python3 tst_atspi.py PROGRAM QUICKPLAY_TARGET
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402

PROGRAM = sys.argv[1]
QUICKPLAY_TARGET = sys.argv[2]
CATEGORIES = ["网络电视", "华语影视", "欧美大片", "日韩电影", "动画片", "连续剧", "其他电影", "免费观看", "帮助"]


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


class Handler:
    """A player registered for rtsp, mms and the playlists in a temporary
    XDG home; it records each target it is given."""

    def __init__(self):
        self.home = tempfile.TemporaryDirectory()
        root = self.home.name
        self.received = os.path.join(root, "received")
        os.makedirs(os.path.join(root, "data/applications"))
        os.makedirs(os.path.join(root, "config"))
        script = os.path.join(root, "player")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.received}'\n")
        os.chmod(script, 0o755)
        types = ["x-scheme-handler/rtsp", "x-scheme-handler/mms", "x-scheme-handler/mmst",
                 "x-scheme-handler/pnm", "audio/x-ms-asx"]
        with open(os.path.join(root, "data/applications/test-player.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Player\n"
                    f"Exec={script} %u\nMimeType={';'.join(types)};\n")
        with open(os.path.join(root, "config/mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n" + "".join(f"{t}=test-player.desktop\n" for t in types))
        self.environment = {
            "XDG_DATA_HOME": os.path.join(root, "data"),
            "XDG_DATA_DIRS": os.path.join(root, "data") + ":/usr/share",
            "XDG_CONFIG_HOME": os.path.join(root, "config"),
            "XDG_CONFIG_DIRS": os.path.join(root, "config"),
            # The link check's marks too stay in the test's home.
            "XDG_CACHE_HOME": os.path.join(root, "cache"),
        }

    def targets(self, count, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.received):
                with open(self.received, encoding="utf-8") as f:
                    lines = f.read().splitlines()
                if len(lines) >= count:
                    return lines
            time.sleep(0.1)
        return []

    def clear(self):
        if os.path.exists(self.received):
            os.remove(self.received)


class LauncherOnTheBus(unittest.TestCase):
    """The real program started for a class of tests, with its player in a
    home of its own, and its window found on the accessibility bus."""

    @classmethod
    def start(cls, prepare_home=None):
        cls.handler = Handler()
        if prepare_home:
            prepare_home(cls.handler.environment["XDG_DATA_HOME"])
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8",
                           **cls.handler.environment)
        cls.program = subprocess.Popen([PROGRAM], env=environment)
        cls.app = atspi.application(cls.program.pid)
        cls.window = next(child for child in atspi.children(cls.app) if child.get_role_name() == "frame")

    @classmethod
    def tearDownClass(cls):
        if cls.program.poll() is None:
            cls.program.kill()
            cls.program.wait()

    def setUp(self):
        self.handler.clear()


class ScreenReaderWalk(LauncherOnTheBus):
    @classmethod
    def setUpClass(cls):
        cls.start()
        time.sleep(0.5)

    def items(self, root=None):
        return [item for _, item in atspi.walk(root or self.window)]

    def control(self, role, name, root=None):
        found = atspi.find(root or self.window, role, name)
        self.assertIsNotNone(found, f"no {role} named {name!r}")
        return found

    def test_1_main_window(self):
        self.assertTrue(self.window.get_name().startswith("Kesmira - Version"))
        # Every control: (role, name, has a press action).
        expected = [("push button", "最小化", True), ("push button", "关闭", True), ("image", "帮助", False)]
        expected += [("push button", caption, True) for caption in CATEGORIES]
        expected += [("panel", "影片介绍：《蝙蝠侠：侠影之谜》", False), ("link", "高速播放(1)", True),
                     ("link", "高速播放(2)", True), ("panel", "每日更新", False), ("push button", "检查更新", True),
                     ("image", "《蝙蝠侠：侠影之谜》海报", False), ("image", "NEW：每日更新有新片", False),
                     ("image", "影片：高速播放", False)]
        for role, name, presses in expected:
            with self.subTest(control=name):
                item = self.control(role, name)
                self.assertEqual("Press" in item["actions"], presses)
        for caption in CATEGORIES:
            button = [i for i in self.items() if i["role"] == "push button" and i["name"] == caption][-1]
            self.assertEqual(button["description"], "打开菜单")
        # Nothing a user can act on is nameless; the frame's pieces, the
        # background and the bullets are not in the tree at all.
        for item in self.items():
            if "focusable" in item["states"] or item["actions"]:
                self.assertTrue(item["name"], f"a nameless {item['role']}")
            self.assertFalse(item["role"] == "image" and not item["name"], "a nameless picture")
        self.assertEqual(len([i for i in self.items() if i["role"] == "image"]), 4)

    def test_2_category_menu(self):
        button = [i for i in self.items() if i["name"] == "欧美大片"][-1]

        def open_menu():
            atspi.press(button["node"])
            time.sleep(0.5)
            xdotool("key", "Down")

        entry = atspi.focus_after(open_menu, want=lambda node: node.get_role_name() == "menu item")
        menu = entry.get_parent()
        self.assertIn(menu.get_role_name(), ("menu", "popup menu"))
        self.assertEqual(menu.get_name(), "欧美大片")
        for i in range(menu.get_child_count()):
            child = atspi.describe(menu.get_child_at_index(i))
            if "visible" in child["states"] and child["role"] == "menu item":
                self.assertTrue(child["name"])
                self.assertTrue(child["actions"])
        xdotool("key", "Escape")
        time.sleep(0.3)

    def test_3_find_popup(self):
        field = atspi.focus_after(lambda: xdotool("key", "ctrl+f"),
                                  want=lambda node: node.get_role_name() == "text")
        self.assertEqual(field.get_name(), "查找")
        popup = field.get_parent()
        self.assertEqual(popup.get_name(), "查找")
        results = self.control("list", "查找结果", popup)

        xdotool("type", "--delay", "80", "zzqqxx")
        time.sleep(0.8)
        self.assertEqual(field.get_description(), "没有找到")
        rows = [atspi.describe(results["node"].get_child_at_index(i)) for i in range(results["node"].get_child_count())]
        self.assertEqual([(r["role"], r["name"], r["actions"]) for r in rows], [("list item", "没有找到", [])])

        xdotool("key", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "80", "jwm")
        time.sleep(0.8)
        self.assertNotEqual(field.get_description(), "没有找到")
        first = atspi.describe(results["node"].get_child_at_index(0))
        self.assertEqual(first["role"], "list item")
        self.assertIn("精武门", first["name"])
        self.assertEqual(first["actions"][0], "Press")
        atspi.press(first["node"])
        self.assertEqual(len(self.handler.targets(1)), 1, "the result opened nothing")

    def test_4_quick_play_link(self):
        atspi.press(self.control("link", "高速播放(1)")["node"])
        self.assertEqual(self.handler.targets(1), [QUICKPLAY_TARGET])

    def dialogs(self):
        """The program's dialogs on the bus now; one going away is skipped."""
        found = []
        for i in range(self.app.get_child_count()):
            try:
                child = self.app.get_child_at_index(i)
                if child is not None and child.get_role_name() == "dialog":
                    found.append(child)
            except atspi.GLib.Error:
                pass
        return found

    def wait_for_dialogs(self, count):
        deadline = time.monotonic() + 5
        while len(self.dialogs()) != count and time.monotonic() < deadline:
            time.sleep(0.1)
        return self.dialogs()

    def test_5_update_dialog(self):
        # The keys start on its 检查更新, as a reader learns from the focus.
        focused = atspi.focus_after(lambda: atspi.press([i for i in self.items() if i["name"] == "检查更新"][-1]["node"]),
                                    want=lambda node: node.get_parent().get_role_name() == "dialog")
        self.assertEqual((focused.get_role_name(), focused.get_name()), ("push button", "检查更新"))
        dialogs = self.wait_for_dialogs(1)
        self.assertEqual(len(dialogs), 1, "no dialog came up")
        dialog = dialogs[0]
        self.assertEqual(dialog.get_name(), "Kesmira - 在线更新")
        self.control("text", "更新信息", dialog)
        for name in ("检查更新", "开始升级", "退出", "最小化", "关闭"):
            button = self.control("push button", name, dialog)
            # "开始升级" waits, disabled, for an update to be found.
            self.assertEqual("Press" in button["actions"], "enabled" in button["states"], name)
        for item in self.items(dialog):
            self.assertFalse(item["role"] == "image" and not item["name"], "a nameless picture")
        atspi.press(self.control("push button", "退出", dialog)["node"])
        self.assertEqual(self.wait_for_dialogs(0), [])

    def test_6_minimise_then_close(self):
        window_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid), "--name", "^Kesmira - Version"],
                                   capture_output=True, text=True).stdout.split()[0]
        atspi.press(self.control("push button", "最小化")["node"])
        deadline = time.monotonic() + 5
        state = ""
        while time.monotonic() < deadline and "Iconic" not in state:
            state = subprocess.run(["xprop", "-id", window_id, "WM_STATE"], capture_output=True, text=True).stdout
            time.sleep(0.1)
        self.assertIn("Iconic", state)
        atspi.press(self.control("push button", "关闭")["node"])
        self.assertEqual(self.program.wait(timeout=10), 0)


class KeysAndReader(LauncherOnTheBus):
    """What keyboard users and readers meet beyond the tree: the find list
    under a pointer left over it, its sections and count, check entries and
    their events, the Tab order, the link check's note and the copy's
    confirmation, each from real keys and the events a reader receives."""

    @classmethod
    def setUpClass(cls):
        def habits(data_home):
            # Two favourites and an episode opened last, as a user has them.
            kept = os.path.join(data_home, "kesmira")
            os.makedirs(kept)
            with open(os.path.join(kept, "habits.json"), "w", encoding="utf-8") as f:
                json.dump({"format": 1, "favourites": ["movi104", "movi213a"],
                           "recent": [{"name": "lianxuf30420", "opened": "2026-12-30T20:00:00Z"}]}, f)

        cls.start(habits)
        window_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(cls.program.pid),
                                    "--name", "^Kesmira - Version"], capture_output=True, text=True).stdout.split()[0]
        xdotool("windowactivate", "--sync", window_id)
        time.sleep(0.5)

    def tearDown(self):
        for _ in range(3):
            xdotool("key", "Escape")
            time.sleep(0.2)

    def button(self, name):
        return [item for _, item in atspi.walk(self.window) if item["name"] == name][-1]["node"]

    def open_find(self):
        field = atspi.focus_after(lambda: xdotool("key", "ctrl+f"), want=lambda node: node.get_role_name() == "text")
        rows = atspi.find(field.get_parent(), "list", "查找结果")["node"]
        return field, rows

    def rows(self, results):
        return [atspi.describe(child) for child in atspi.children(results)]

    def selected(self, results):
        return [i for i, row in enumerate(self.rows(results)) if "selected" in row["states"]]

    def test_find_keys_decide(self):
        # The pointer rests where the list comes up.
        frame = self.window.get_extents(atspi.Atspi.CoordType.SCREEN)
        xdotool("mousemove", str(frame.x + 200), str(frame.y + 220))
        field, results = self.open_find()
        xdotool("type", "--delay", "80", "d")
        time.sleep(0.5)
        xdotool("key", "--delay", "60", *(["Down"] * 18))
        time.sleep(0.5)
        # The list scrolled under the still pointer; the keys' row stays.
        self.assertEqual(self.selected(results), [18])
        self.assertIn("showing", self.rows(results)[18]["states"])
        self.assertNotIn("showing", self.rows(results)[0]["states"], "a row scrolled out still showing")
        # A real movement over a row picks it.
        row = results.get_child_at_index(17).get_extents(atspi.Atspi.CoordType.SCREEN)
        xdotool("mousemove", str(row.x + 40), str(row.y + row.height // 2))
        time.sleep(0.3)
        self.assertEqual(self.selected(results), [17])

        # Down from the last row and Up from the first wrap; the last says
        # what was left out and lists it when chosen.
        xdotool("key", "Home")
        xdotool("key", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "80", "d")
        time.sleep(1.0)
        shown = self.rows(results)
        self.assertEqual(self.selected(results), [0])
        more = shown[-1]
        self.assertRegex(more["name"], r"^显示(全部|前) \d+ 项")
        self.assertEqual(more["actions"], ["Press"])
        self.assertRegex(field.get_description(), r"^找到 \d+ 项，列出 30 项$")
        xdotool("key", "Up")
        time.sleep(0.3)
        self.assertEqual(self.selected(results), [len(shown) - 1])
        xdotool("key", "Down")
        time.sleep(0.3)
        self.assertEqual(self.selected(results), [0])
        xdotool("key", "Up", "Return")
        time.sleep(0.8)
        self.assertGreater(len(self.rows(results)), len(shown))
        self.assertEqual(self.selected(results), [30])
        # Return opens the highlighted row and nothing else.
        chosen = self.rows(results)[30]["name"]
        xdotool("key", "Return")
        self.assertEqual(len(self.handler.targets(1)), 1, f"{chosen} opened nothing")

    def test_find_sections_and_count(self):
        field, results = self.open_find()
        time.sleep(0.5)
        rows = self.rows(results)
        headings = [(i, r["name"]) for i, r in enumerate(rows) if r["role"] == "heading"]
        self.assertEqual(headings, [(0, "收藏"), (3, "最近打开")])
        for i, _ in headings:
            self.assertNotIn("selectable", rows[i]["states"])
            self.assertEqual(rows[i]["actions"], [])
        self.assertEqual([r["description"] for r in rows[1:3]], ["收藏，第 1 项，共 2 项", "收藏，第 2 项，共 2 项"])
        self.assertIn("刑杀之法", rows[1]["name"])
        # Below the episode opened last, the next one, named with its series.
        episode = [i for i, r in enumerate(rows) if "隋唐英雄传(38集) › 第20集" in r["name"]][0]
        self.assertEqual(rows[episode + 1]["name"].strip(), "下一集：隋唐英雄传 第21集")
        recent = len(rows) - 4  # all below the heading, 清除最近打开 too
        self.assertEqual(rows[episode + 1]["description"], f"最近打开，第 {episode - 2} 项，共 {recent} 项")
        self.assertEqual(rows[-1]["name"], "清除最近打开")
        self.assertEqual(self.selected(results), [1])
        # Up from the first favourite wraps to the last row, Down comes back
        # past the heading.
        xdotool("key", "Up")
        time.sleep(0.3)
        self.assertEqual(self.selected(results), [len(rows) - 1])
        xdotool("key", "Down")
        time.sleep(0.3)
        self.assertEqual(self.selected(results), [1])

        # The count is told once typing pauses, not at every key.
        told = atspi.events_during(lambda: xdotool("type", "--delay", "100", "jwm"),
                                   ["object:property-change:accessible-description"], settle=1.5)
        counts = [event for event in told if event[1] == "text"]
        self.assertEqual(len(counts), 1, counts)
        self.assertRegex(field.get_description(), r"^找到 \d+ 项$")
        xdotool("key", "Return")
        self.assertEqual(len(self.handler.targets(1)), 1)

    def test_check_entries(self):
        def toggle():
            xdotool("key", "shift+F10")
            time.sleep(0.6)
            xdotool("key", "Return")

        # Opened from the keyboard, the menu starts on its first entry.
        first = atspi.focus_after(lambda: xdotool("key", "shift+F10"),
                                  want=lambda node: node.get_role_name() in ("check box", "menu item"))
        self.assertEqual((first.get_role_name(), first.get_name()), ("check box", "总在最前"))
        self.assertIn("checked", atspi.states(first))
        menu = first.get_parent()
        for item in atspi.children(menu):
            described = atspi.describe(item)
            self.assertIn("showing", described["states"], f"a hidden {described['role']} {described['name']!r}")
            if described["role"] != "separator":
                self.assertTrue(described["name"], f"a nameless {described['role']}")
        submenu = [atspi.describe(item) for item in atspi.children(menu) if item.get_name() == "我的列表"][0]
        self.assertEqual(submenu["actions"], ["ShowMenu"])
        xdotool("key", "Escape")
        time.sleep(0.4)

        for expected in (0, 1):
            told = atspi.events_during(toggle, ["object:state-changed:checked"])
            self.assertIn(("object:state-changed:checked", "check box", "总在最前", expected), told)

    def test_tab_order(self):
        self.button("网络电视").get_action_iface().do_action(
            atspi.actions(self.button("网络电视")).index("SetFocus"))
        time.sleep(0.3)
        told = atspi.events_during(lambda: xdotool("key", "--delay", "150", *(["Tab"] * 15)),
                                   ["object:state-changed:focused"])
        order = [name for kind, role, name, detail in told if detail == 1]
        self.assertEqual(order, CATEGORIES[1:] + ["影片介绍：《蝙蝠侠：侠影之谜》", "每日更新", "NEW：每日更新有新片", "影片：高速播放",
                                               "高速播放(1)", "高速播放(2)", "检查更新"])

    def test_link_check_note(self):
        def check():
            item = atspi.focus_after(lambda: xdotool("key", "shift+F10"),
                                     want=lambda node: node.get_role_name() in ("check box", "menu item"))
            links = [node for node in atspi.children(item.get_parent()) if node.get_name() == "检查链接"][0]
            atspi.press(links)

        told = atspi.events_during(check, ["object:property-change:accessible-name", "object:state-changed:showing"],
                                   settle=8.0)
        notes = [node for node in atspi.children(self.app) if node.get_role_name() == "dialog"]
        self.assertEqual([note.get_name() for note in notes], ["检查链接"])
        # The note's line, read as each event arrives (by then the check of
        # 218 dead links on this machine may be over).
        progress = [event for event in told if event[0] == "object:property-change:accessible-name"
                    and event[1] == "label" and "链接" in event[2]]
        self.assertGreaterEqual(len(progress), 2, "the check's progress was never told")
        # At each tenth, or every 2 s, and at the end: never once a probe.
        self.assertLessEqual(len(progress), 11 + 1 + 8 // 2 + 1, progress)
        xdotool("key", "Escape")

    def test_copy_is_confirmed(self):
        atspi.press(self.button("欧美大片"))
        time.sleep(0.8)
        # 《决战2025》 › 地址一, its menu, 复制地址.
        told = atspi.events_during(lambda: xdotool("key", "--delay", "300", "Right", "Menu", "Down", "Down", "Return"),
                                   ["object:state-changed:showing"], settle=1.0)
        self.assertIn(("object:state-changed:showing", "notification", "已复制", 1), told)
        self.assertEqual(self.handler.targets(1, timeout=0.5), [])


if __name__ == "__main__":
    # libatspi's older calls still answer everything this test asks.
    unittest.main(argv=[sys.argv[0], "-v"], warnings="ignore")
