#!/usr/bin/env python3
"""Fails when an include in the given folders reaches a file that includes it back.

A unit is a header with its source file (X.h and X.cpp): an include from either is an arrow
from the unit, so X.cpp including Y.h while Y.cpp includes X.h is a loop, even though no
header includes itself. Every group of units that reach each other is printed with the
include lines that make its arrows.

Usage: include_cycles.py SOURCE_DIR FOLDER...
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit_of(path):
    return os.path.splitext(path)[0]


def read_arrows(root, folders):
    """{unit: {included unit: 'file:line' of the first include that makes the arrow}}"""
    arrows = {}
    for folder in folders:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                unit = unit_of(path)
                targets = arrows.setdefault(unit, {})
                with open(os.path.join(root, path), encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(1)
                        if not os.path.exists(os.path.join(root, included)):
                            included = os.path.relpath(
                                os.path.join(os.path.dirname(path), included))
                        target = unit_of(os.path.normpath(included))
                        if target != unit:
                            targets.setdefault(target, f"{path}:{number}")
    return arrows


def loops(arrows):
    """The groups of more than one unit that all reach each other (Tarjan, without recursion)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    for start in sorted(arrows):
        if start in index:
            continue
        work = [(start, iter(sorted(arrows[start])))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            unit, targets = work[-1]
            target = next((t for t in targets if t in arrows), None)
            if target is not None:
                if target not in index:
                    index[target] = low[target] = len(index)
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(arrows[target]))))
                elif target in on_stack:
                    low[unit] = min(low[unit], index[target])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[unit])
            if low[unit] == index[unit]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == unit:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return groups


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    root, folders = sys.argv[1], sys.argv[2:]
    arrows = read_arrows(root, folders)
    groups = loops(arrows)
    for group in groups:
        print(f"FAIL: {len(group)} units include each other: {' '.join(group)}")
        members = set(group)
        for unit in group:
            for target in sorted(set(arrows[unit]) & members):
                print(f"  {unit} -> {target}  ({arrows[unit][target]})")
    if groups:
        sys.exit(1)
    print(f"PASS: no include loop among {len(arrows)} units of {' '.join(folders)}")


if __name__ == "__main__":
    main()
