# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader is told, read from the accessibility bus as it is told: the events of
one kind, and what each carried. Listen before the program starts: it asks the registry once
who listens to what."""

from typing import Callable


class Told:
    """What the accessibility bus tells of one kind of event: for each event that `read` takes
    (it returns None for the others), what it read, in order."""

    def __init__(self, event: str, read: Callable):
        import pyatspi

        self.event, self.read, self.values = event, read, []
        pyatspi.Registry.registerEventListener(self._on_event, event)

    def _on_event(self, event) -> None:
        if event.source is not None:
            try:
                value = self.read(event)
            except Exception:
                return  # the object went away meanwhile
            if value is not None:
                self.values.append(value)

    def since(self, start: int) -> list:
        return self.values[start:]

    def stop(self) -> None:
        import pyatspi

        pyatspi.Registry.deregisterEventListener(self._on_event, self.event)


def notifications_shown() -> Told:
    """The texts of the notifications that appeared, as a screen reader speaks them."""
    import pyatspi

    return Told("object:state-changed:showing",
                lambda e: e.source.name
                if e.detail1 == 1 and e.source.getRole() == pyatspi.ROLE_NOTIFICATION else None)


def focus_moves() -> Told:
    """(role, name, description) of each control or row that took the keyboard focus."""
    from accessibles import role_name

    return Told("object:state-changed:focused",
                lambda e: (role_name(e.source), e.source.name, e.source.description)
                if e.detail1 == 1 else None)
