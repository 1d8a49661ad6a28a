#!/usr/bin/python3
# What a screen reader sees of a program's windows, read over AT-SPI (the session bus of the
# environment): one line per element below each window of the application named argv[1],
# "ROLE<TAB>NAME<TAB>STATES<TAB>ACTIONS", after a "window<TAB>TITLE" line. With "--do NAME ACTION"
# it does the action of the first element so named and prints "done" (or "not found").
import sys

import pyatspi


def states(element):
    names = []
    state = element.getState()
    for s, name in ((pyatspi.STATE_FOCUSED, "focused"), (pyatspi.STATE_CHECKED, "checked"),
                    (pyatspi.STATE_SENSITIVE, "enabled"), (pyatspi.STATE_FOCUSABLE, "focusable")):
        if state.contains(s):
            names.append(name)
    return ",".join(names)


def actions(element):
    try:
        action = element.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def walk(element, visit):
    for i in range(element.childCount):
        child = element.getChildAtIndex(i)
        if child is None:
            continue
        visit(child)
        walk(child, visit)


desktop = pyatspi.Registry.getDesktop(0)
apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
apps = [app for app in apps if app is not None and app.name == sys.argv[1]]
if len(sys.argv) > 4 and sys.argv[2] == "--do":
    found = []
    for app in apps:
        walk(app, lambda e: found.append(e) if e.name == sys.argv[3] and sys.argv[4] in actions(e) else None)
    if found:
        action = found[0].queryAction()
        action.doAction(actions(found[0]).index(sys.argv[4]))
        print("done")
    else:
        print("not found")
    sys.exit(0)
for app in apps:
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        print(f"window\t{window.name}")
        walk(window, lambda e: print(f"{e.getRoleName()}\t{e.name}\t{states(e)}\t{','.join(actions(e))}"))
