#!/usr/bin/python3
"""Reads the program's window as assistive tools see it, over AT-SPI (the desktop's
accessibility bus).

atspi.py tree PID        one line per object of the program's window, table cells left out:
                         its depth, role and name, tab-separated; then "labelled by" and the
                         name of its label where it has one
atspi.py cell PID N      the name of host N's cell of the result table, then its states that
                         matter here (focused, selected), tab-separated
atspi.py focused PID     role and name of the object that has the keyboard focus
atspi.py description PID NAME
                         the description of the object named NAME
atspi.py press PID NAME  does the press action of the link named NAME
atspi.py text PID NAME   the text of the object named NAME, read through its text interface
atspi.py named PID ROLE  the name of the first object of role ROLE (as the tree spells it)
The system's own python: the AT-SPI bindings are Debian's.
"""
import sys
import time

import pyatspi

COLS = 15


def application(pid):
    # The program joins the bus shortly after its window shows.
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.1)
    sys.exit(f"no application of process {pid} on the accessibility bus")


def walk(node, depth=0):
    for child in node:
        if child is None:
            continue
        yield depth, child
        if child.getRole() != pyatspi.ROLE_TABLE:
            yield from walk(child, depth + 1)


def find(app, role):
    for _, node in walk(app):
        if node.getRole() == role:
            return node
    sys.exit(f"no {role} in the window")


def states(node):
    have = node.getState()
    return [name for name, state in (("focused", pyatspi.STATE_FOCUSED),
                                     ("selected", pyatspi.STATE_SELECTED)) if have.contains(state)]


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = application(pid)
    if command == "tree":
        for depth, node in walk(app):
            line = [str(depth), node.getRoleName(), node.name]
            for relation in node.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    line += ["labelled by", relation.getTarget(0).name]
            print("\t".join(line))
    elif command == "cell":
        host = int(sys.argv[3])
        table = find(app, pyatspi.ROLE_TABLE).queryTable()
        cell = table.getAccessibleAt((host - 1) // COLS, (host - 1) % COLS)
        print("\t".join([cell.name] + states(cell)) if cell else "no cell")
    elif command == "focused":
        for _, node in walk(app):
            if node.getRole() == pyatspi.ROLE_TABLE:
                for cell in node:
                    if cell is not None and "focused" in states(cell):
                        print(f"{cell.getRoleName()}\t{cell.name}")
                        return
            if "focused" in states(node):
                print(f"{node.getRoleName()}\t{node.name}")
                return
        print("nothing")
    elif command == "description":
        for _, node in walk(app):
            if node.name == sys.argv[3]:
                print(node.description)
                return
        sys.exit(f"nothing named {sys.argv[3]}")
    elif command == "press":
        for _, node in walk(app):
            if node.getRole() == pyatspi.ROLE_LINK and node.name == sys.argv[3]:
                action = node.queryAction()
                for i in range(action.nActions):
                    if action.getName(i).lower() == "press":
                        action.doAction(i)
                        return
                sys.exit(f"link {sys.argv[3]} has the actions "
                         f"{[action.getName(i) for i in range(action.nActions)]}")
        sys.exit(f"no link {sys.argv[3]} to press")
    elif command == "text":
        for _, node in walk(app):
            if node.name == sys.argv[3]:
                text = node.queryText()
                print(text.getText(0, text.characterCount))
                return
        sys.exit(f"nothing named {sys.argv[3]}")
    elif command == "named":
        for _, node in walk(app):
            if node.getRoleName() == sys.argv[3]:
                print(node.name)
                return
        sys.exit(f"no {sys.argv[3]} in the window")
    else:
        sys.exit(__doc__)


main()
