#!/usr/bin/python3
"""Drives the window as a screen reader's user would, through the accessibility bus alone:
reads the archive's contents, filters them, checks one file, unpacks and answers the completion
box; then checks what is on disk.  screen_reader.py DORVANE SAMPLES_DIR WORK_DIR"""
import os
import subprocess
import sys
import time

import pyatspi


def wait_for(what, find, timeout=30.0):
    """Polls `find` until it gives something, or fails naming `what`."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # the tree changes under a query: ask again
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit(f"not found in {timeout:.0f} s: {what}")


def walk(node, depth=0, limit=12):
    """Every accessible below `node`, depth first."""
    if node is None or depth > limit:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1, limit)


def by_name(root, name, role=None):
    for node in walk(root):
        if node.name == name and (role is None or node.getRole() == role):
            return node
    return None


def label(root, matches, limit=12):
    """The first label below `root` whose text `matches` takes."""
    return next((n for n in walk(root, limit=limit)
                 if n.getRole() == pyatspi.ROLE_LABEL and matches(n.name)), None)


def press(node, action_names=("press", "toggle", "click", "activate")):
    actions = node.queryAction()
    names = [actions.getName(i).lower() for i in range(actions.nActions)]
    for wanted in action_names:
        if wanted in names:
            actions.doAction(names.index(wanted))
            return
    raise SystemExit(f"{node.name!r} offers no action of {action_names}: {names}")


def rows(tree):
    """The names of the tree's cells in its first column."""
    table = tree.queryTable()
    return [table.getAccessibleAt(r, 0).name for r in range(table.nRows)]


def main():
    program, samples, work = sys.argv[1:4]
    dest = os.path.join(work, "out")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    window = subprocess.Popen([program, os.path.join(samples, "common.pkg"), dest], env=env)
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        app = wait_for("the program on the bus", lambda: next(
            (a for a in desktop if a is not None and a.get_process_id() == window.pid), None))

        # Browsing: the contents show what the archive holds.
        tree = wait_for("the contents", lambda: by_name(app, "Содержимое архива"))
        wait_for("the archive's rows", lambda: "readme.txt" in rows(tree))
        top = rows(tree)
        for name in ("data", "Ресурсы", "readme.txt"):
            if name not in top:
                raise SystemExit(f"{name} is not among the rows read: {top}")

        # Filtering: typed into the box named for it.
        box = by_name(app, "Фильтр", pyatspi.ROLE_TEXT)
        if box is None:
            raise SystemExit("no text box named Фильтр")
        box.queryEditableText().setTextContents("ИМЕНА")
        wait_for("the filtered rows", lambda: rows(tree) == ["Ресурсы", "Имена.txt"])

        # Choosing, by the keyboard: from the filter box Tab reaches the rows, Down the found
        # file, Space checks it; the row's description says so.
        press(box, ("setfocus",))
        wait_for("the filter box focused", lambda: box.getState().contains(pyatspi.STATE_FOCUSED))
        for key in (0xFF09, 0xFF54, 0x20):  # Tab, Down, Space
            pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
            time.sleep(0.2)
        cell = wait_for("the found file", lambda: by_name(tree, "Имена.txt"))
        wait_for("the file checked", lambda: cell.description == "отмечен")
        wait_for("its folder checked, all it holds being so",
                 lambda: by_name(tree, "Ресурсы").description == "отмечен")
        box.queryEditableText().setTextContents("")
        wait_for("every row back", lambda: "readme.txt" in rows(tree))

        # Unpacking: the button, then the completion box's OK.
        press(by_name(app, "Распаковать", pyatspi.ROLE_PUSH_BUTTON))
        done = wait_for("the completion box",
                        lambda: label(desktop, lambda t: t == "Распаковка завершена", 8))
        summary = getattr(label(done.parent, lambda t: t.startswith("Файлов:")), "name", "")
        if not summary.startswith("Файлов: 1, папок: 1"):
            raise SystemExit(f"the summary does not count the one file chosen: {summary!r}")
        press(wait_for("its OK button", lambda: by_name(done.parent, "OK", pyatspi.ROLE_PUSH_BUTTON)))

        # Testing: the button, then the box that says every file is whole.
        wait_for("the completion box gone",
                 lambda: label(desktop, lambda t: t == "Распаковка завершена", 8) is None)
        press(by_name(app, "Проверить", pyatspi.ROLE_PUSH_BUTTON))
        tested = wait_for("the test's box",
                          lambda: label(desktop, lambda t: t == "Проверка завершена", 8))
        verdict = getattr(label(tested.parent, lambda t: t.startswith("Все файлы целы.")), "name", "")
        if "Проверено файлов: 6" not in verdict:
            raise SystemExit(f"the test does not say the sample's six files are whole: {verdict!r}")
        press(wait_for("its OK button", lambda: by_name(tested.parent, "OK", pyatspi.ROLE_PUSH_BUTTON)))
    finally:
        window.terminate()
        window.wait(timeout=20)

    written = sorted(os.path.relpath(os.path.join(d, f), dest)
                     for d, _, files in os.walk(dest) for f in files)
    if written != [os.path.join("Ресурсы", "Имена.txt")]:
        raise SystemExit(f"written: {written}")
    print("the window was browsed, filtered, chosen from, unpacked and tested through its "
          "accessible names")


if __name__ == "__main__":
    main()
