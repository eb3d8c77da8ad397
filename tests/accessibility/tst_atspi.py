"""The launcher as a screen reader meets it: the real program on the
accessibility bus, every control a user can act on found by its role and
name, and each one's action run the way a reader runs it.

Run inside a session bus and an X session with a window manager:
    dbus-run-session -- python3 tst_atspi.py PROGRAM QUICKPLAY_TARGET
"""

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


class ScreenReaderWalk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.handler = Handler()
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8",
                           **cls.handler.environment)
        cls.program = subprocess.Popen([PROGRAM], env=environment)
        cls.app = atspi.application(cls.program.pid)
        cls.window = next(cls.app.get_child_at_index(i) for i in range(cls.app.get_child_count())
                          if cls.app.get_child_at_index(i).get_role_name() == "frame")
        time.sleep(0.5)

    @classmethod
    def tearDownClass(cls):
        if cls.program.poll() is None:
            cls.program.kill()
            cls.program.wait()

    def setUp(self):
        self.handler.clear()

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
        atspi.press([i for i in self.items() if i["name"] == "检查更新"][-1]["node"])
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


if __name__ == "__main__":
    # libatspi's older calls still answer everything this test asks.
    unittest.main(argv=[sys.argv[0], "-v"], warnings="ignore")
