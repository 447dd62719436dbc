# SPDX-License-Identifier: GPL-3.0-or-later
"""Reading the program's controls through the accessibility bus (pyatspi)."""

from geometry import Rect


def role_name(accessible) -> str:
    try:
        return accessible.getRoleName()
    except Exception:
        return "?"


def extents(accessible) -> Rect:
    """The accessible's place on the screen."""
    import pyatspi

    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return Rect(e.x, e.y, e.width, e.height)


def states(accessible) -> set:
    state_set = accessible.getState()
    return {s for s in state_set.getStates()}


def is_selected(accessible) -> bool:
    import pyatspi

    return accessible.getState().contains(pyatspi.STATE_SELECTED)


def text_of(accessible) -> str:
    """The whole text of an accessible with a Text interface (an edit field)."""
    text = accessible.queryText()
    return text.getText(0, -1)


def children(accessible) -> list:
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def items(container) -> list:
    """The rows of a list or a tree: its children that are items. Qt also publishes a hidden
    tree's column header as a child; it is left out."""
    import pyatspi

    kinds = (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL)
    return [c for c in children(container) if c is not None and c.getRole() in kinds]


def item_names(container) -> list:
    return [i.name for i in items(container)]


def describe(accessible, depth: int = 0, limit: int = 4) -> str:
    """A readable dump of an accessible subtree, for failure messages."""
    lines = []

    def walk(a, d):
        try:
            where = str(extents(a))
        except Exception:
            where = "-"
        lines.append(f"{'  ' * d}{role_name(a)} {a.name!r} {where}")
        if d < limit:
            for c in children(a):
                if c is not None:
                    walk(c, d + 1)

    walk(accessible, depth)
    return "\n".join(lines)
