#!/usr/bin/python3
"""Tovik through AT-SPI, as a screen reader sees it: finds the key F1 by name, presses it through its
accessible action, finds the key editor that opens, reads a page tab's name and closes the editor with
its Cancel button.   screen_reader_test.py PATH_TO_TOVIK   (inside with-atspi.sh)"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi


def fail(text):
    print("screen_reader_test: " + text, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    fail("not found within %d s: %s" % (seconds, what))


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def descendant(root, test):
    """The first node under root, breadth first, that passes test."""
    queue = [root]
    while queue:
        node = queue.pop(0)
        try:
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child is None:
                    continue
                if test(child):
                    return child
                queue.append(child)
        except Exception:
            continue
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if "press" not in names:
        fail("%r offers no press action, only %r" % (node.name, names))
    action.doAction(names.index("press"))


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def main():
    tovik = sys.argv[1]
    home = tempfile.mkdtemp(prefix="tovik-atspi-")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", HOME=home,
               XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
               XDG_STATE_HOME=home + "/state")
    program = subprocess.Popen([tovik, "--virtual-keyboard"], env=env)
    try:
        app = wait_for("Tovik on the AT-SPI bus", lambda: application(program.pid))
        def key_f1():
            for window in windows(app):
                key = descendant(window, lambda n: n.name == "F1" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
                if key is not None:
                    return window, key
            return None

        main_window, f1 = wait_for("the key F1", key_f1)
        if not f1.description:
            fail("F1 says nothing about its function")
        for caption in ("导出配置", "导入配置", "默认配置"):
            wait_for("the command " + caption, lambda: descendant(main_window, lambda n: n.name == caption))
        keys = []
        for i in range(main_window.childCount):
            child = main_window.getChildAtIndex(i)
            if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.description:
                keys.append(child.name)
        if len(keys) != 84:
            fail("the main window shows %d keys, not 84" % len(keys))
        press(f1)

        def editor_tab():
            for window in windows(app):
                tab = descendant(window, lambda n: n.getRole() == pyatspi.ROLE_PAGE_TAB and n.name)
                if tab is not None:
                    return window, tab
            return None

        editor, tab = wait_for("the key editor with its page tabs", editor_tab)
        print("key editor open; a page tab reads %r; F1 does: %r" % (tab.name, f1.description))
        cancel = wait_for("the editor's Cancel", lambda: descendant(
            editor, lambda n: n.name in ("取消", "Cancel") and n.getRole() == pyatspi.ROLE_PUSH_BUTTON))
        press(cancel)
        wait_for("the editor closed", lambda: None if editor_tab() else True)
        print("the editor closed")
    finally:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


if __name__ == "__main__":
    main()
