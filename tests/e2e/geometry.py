# SPDX-License-Identifier: GPL-3.0-or-later
"""Places on the screen, and where the program lays out its controls."""

from dataclasses import dataclass


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def centre(self):
        return (self.x + self.width // 2, self.y + self.height // 2)

    def moved(self, dx: int, dy: int) -> "Rect":
        return Rect(self.x + dx, self.y + dy, self.width, self.height)

    def contains(self, x: int, y: int) -> bool:
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height

    def __str__(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y}"


def _trunc(a: int, b: int) -> int:
    """Division truncating toward zero, as the program divides (Python's // floors)."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def layout(outer_width: int, outer_height: int) -> dict:
    """Where the program puts each control, in client coordinates, for a window of that outer
    size (frame and caption included).

    The same table as Unit1::layoutFor in app/window/layout.cpp, control by control, stated again here
    so that the end-to-end tests click where a person would look, not where the code says."""
    cw = outer_width - 16
    ch = outer_height - 40
    x1 = _trunc(cw - 8, 4) + 8
    x2 = _trunc(cw - 8, 2) + 8
    y1 = _trunc(ch - 8, 4) + 8
    y2 = y1 + 40
    return {
        "LabelHorloge": Rect(cw - 146, 16, 130, 45),
        "ButtonDebut": Rect(cw - 80, y1 - 32, 56, 24),
        "UpDownDebut": Rect(cw - 24, y1 - 32, 17, 24),
        "ButtonDefaut": Rect(cw - 80, y1 - 64, 72, 24),
        "ButtonTemps": Rect(cw - 80, y1 - 96, 72, 24),
        "ProgressBar": Rect(8, y1, cw - 16, 32),
        "Label_Joue": Rect(8, y1 - 24, cw - 16, 16),
        "Repertoires": Rect(8, y2 + 40, x1 - 16, ch - y2 - 48),
        "Edit_repertoire": Rect(8, y2, x2 - 16, 32),
        "Fichiers": Rect(x1, y2 + 40, x2 - x1 - 8, ch - y2 - 48),
        "Edit_fichiers": Rect(x2, y2, cw - x2 - 8, 32),
        "ListBoxVitesse": Rect(x2, y2 + 40, cw - x2 - 8, ch - y2 - 48),
        "Label_Nom_de_la_musique": Rect(8, 8, cw - 8, y1 - 40),
        "Label_Programme": Rect(8, y1 - 48, cw - 96, 20),
    }
