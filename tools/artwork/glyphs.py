"""Line glyphs of the program's artwork, drawn on a 24 x 24 grid.

Every glyph is a function of one colour that returns SVG elements. Lines are
round-capped strokes (the width is set by the caller's group); filled parts
carry their own fill. Nothing here uses fonts, so the rendering depends only
on the SVG renderer.
"""

import math


def _pts(points):
    return " ".join(f"{x:.3f},{y:.3f}" for x, y in points)


def handset(c):
    # Classic handset: an arc-shaped grip with an ear cup at the top left and a
    # mouth cup at the bottom right, bowed towards the bottom left.
    return (
        f'<path d="M5.2 4.2 L8.6 3.2 C9.4 3 10 3.3 10.3 4 L11.6 7.2 C11.9 8 11.6 8.7 10.9 9.2 '
        f'L9.3 10.3 C10.4 12.3 11.7 13.6 13.7 14.7 L14.8 13.1 C15.3 12.4 16 12.1 16.8 12.4 '
        f'L20 13.7 C20.7 14 21 14.6 20.8 15.4 L19.8 18.8 C19.6 19.6 18.9 20.1 18 20 '
        f'C10.4 19.4 4.6 13.6 4 6 C3.9 5.1 4.4 4.4 5.2 4.2 Z" fill="{c}" stroke="none"/>'
    )


def hangup(c):
    return f'<g transform="rotate(135 12 12) translate(0 1.2)">{handset(c)}</g>'


def keypad(c):
    dots = [(x, y) for y in (4, 9.5, 15) for x in (6, 12, 18)] + [(12, 20.5)]
    return "".join(f'<circle cx="{x}" cy="{y}" r="1.9" fill="{c}" stroke="none"/>' for x, y in dots)


def mic(c):
    return ('<rect x="9" y="2.5" width="6" height="12" rx="3"/>'
            '<path d="M5.5 11a6.5 6.5 0 0 0 13 0"/><path d="M12 17.5V21.5"/><path d="M8.5 21.5h7"/>')


def mic_off(c):
    return mic(c) + '<path d="M3.5 3.5l17 17"/>'


def pause(c):
    return (f'<rect x="6" y="5" width="4" height="14" rx="1.2" fill="{c}" stroke="none"/>'
            f'<rect x="14" y="5" width="4" height="14" rx="1.2" fill="{c}" stroke="none"/>')


def forward(c):
    return '<path d="M4 19v-3.5a6 6 0 0 1 6-6h10"/><path d="M15 4.5l5 5-5 5"/>'


def backspace(c):
    return ('<path d="M8.5 5H20a1.5 1.5 0 0 1 1.5 1.5v11A1.5 1.5 0 0 1 20 19H8.5L2.5 12Z"/>'
            '<path d="M11.5 9l6 6M17.5 9l-6 6"/>')


def chevron_down(c):
    return '<path d="M6 9l6 6 6-6"/>'


def chevron_right(c):
    return '<path d="M9 5.5l6.5 6.5-6.5 6.5"/>'


def arrow_left(c):
    return '<path d="M20 12H4.5"/><path d="M11 5l-7 7 7 7"/>'


def close(c):
    return '<path d="M6 6l12 12M18 6L6 18"/>'


def check(c):
    return '<path d="M4.5 12.5l5 5 10-11"/>'


def search(c):
    return '<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5l5 5"/>'


def plus(c):
    return '<path d="M12 5v14M5 12h14"/>'


def person(c):
    return '<circle cx="12" cy="8" r="4"/><path d="M4 21a8 7 0 0 1 16 0"/>'


def person_add(c):
    return ('<circle cx="10" cy="8" r="4"/><path d="M2.5 21a7.5 6.5 0 0 1 15 0"/>'
            '<path d="M19.5 7v6M16.5 10h6"/>')


def reload(c):
    return '<path d="M20 12a8 8 0 1 1-2.34-5.66"/><path d="M20 3.5v5h-5"/>'


def more(c):
    return "".join(f'<circle cx="12" cy="{y}" r="2" fill="{c}" stroke="none"/>' for y in (5, 12, 19))


def clock(c):
    return '<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3.5 2"/>'


def pencil(c):
    return '<path d="M4 20l1-4.5L15.5 5a2.1 2.1 0 0 1 3 3L8 18.5Z"/><path d="M13.5 7l3 3"/><path d="M13 20h7"/>'


def logout(c):
    return ('<path d="M10 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h4"/>'
            '<path d="M10 12h10"/><path d="M16 8l4 4-4 4"/>')


def eye(c):
    return ('<path d="M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12Z"/>'
            '<circle cx="12" cy="12" r="3"/>')


def eye_off(c):
    return eye(c) + '<path d="M4 4l16 16"/>'


def contacts(c):
    # Address book: a card with a person on it.
    return ('<rect x="3.5" y="2.5" width="17" height="19" rx="3"/>'
            '<circle cx="12" cy="10" r="3"/><path d="M7.5 17.5c.9-2.2 2.5-3.3 4.5-3.3s3.6 1.1 4.5 3.3"/>')


def history(c):
    # A clock face opened at the left with an arrow turning back.
    return ('<path d="M3.5 12a8.5 8.5 0 1 0 2.5-6"/><path d="M3 3.5v4.5h4.5"/>'
            '<path d="M12 7.5V12l3 2"/>')


def gear(c):
    pts = []
    teeth, r_out, r_in = 8, 10.2, 7.6
    for k in range(teeth):
        a = k * 360 / teeth
        for da, r in ((-22.5 + 5, r_in), (-10, r_out), (10, r_out), (22.5 - 5, r_in)):
            t = math.radians(a + da)
            pts.append((12 + r * math.cos(t), 12 + r * math.sin(t)))
    return f'<polygon points="{_pts(pts)}"/><circle cx="12" cy="12" r="3"/>'


def call_outgoing(c):
    return '<path d="M6 18L18 6"/><path d="M9 6h9v9"/>'


def call_incoming(c):
    return '<path d="M18 6L6 18"/><path d="M15 18H6V9"/>'


def call_missed(c):
    return '<path d="M3 8l9 9 9-9"/><path d="M15 8h6v6"/>'


def info(c):
    return ('<circle cx="12" cy="12" r="9"/><path d="M12 11v6"/>'
            f'<circle cx="12" cy="7.5" r="1.3" fill="{c}" stroke="none"/>')


def document(c):
    return ('<path d="M6 2.5h8l4.5 4.5v13a1.5 1.5 0 0 1-1.5 1.5H6A1.5 1.5 0 0 1 4.5 20V4A1.5 1.5 0 0 1 6 2.5Z"/>'
            '<path d="M14 2.5V7h4.5"/><path d="M8 12h8M8 16h8"/>')


def speaker(c):
    return ('<path d="M4 9h3.5L12 5v14l-4.5-4H4Z"/>'
            '<path d="M15.5 9a4 4 0 0 1 0 6"/><path d="M18 6.5a7.5 7.5 0 0 1 0 11"/>')


def bell(c):
    return ('<path d="M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15Z"/><path d="M10 21h4"/>')


def sliders(c):
    return ('<path d="M4 7h9M17 7h3M4 17h3M11 17h9"/>'
            '<circle cx="15" cy="7" r="2"/><circle cx="9" cy="17" r="2"/>')


def bug(c):
    return ('<rect x="7" y="7" width="10" height="13" rx="5"/><path d="M9 7a3 3 0 0 1 6 0"/>'
            '<path d="M12 11v9M3.5 13H7M17 13h3.5M4.5 8l3 2M19.5 8l-3 2M4.5 19l3-2M19.5 19l-3-2"/>')


# Generic sign-in glyphs: plain letters and a plain grid, not any provider's mark.
def letter_g(c):
    return '<path d="M19 8.2A8 8 0 1 0 20 12h-7.5"/>'


def letter_a(c):
    return '<path d="M5 20L12 4l7 16"/><path d="M7.8 14h8.4"/>'


def grid4(c):
    return "".join(f'<rect x="{x}" y="{y}" width="7.8" height="7.8" rx="0.8" fill="{c}" stroke="none"/>'
                   for x in (3.5, 12.7) for y in (3.5, 12.7))


def sparkle(c):
    return (f'<path d="M12 2C12.6 8.2 15.8 11.4 22 12C15.8 12.6 12.6 15.8 12 22'
            f'C11.4 15.8 8.2 12.6 2 12C8.2 11.4 11.4 8.2 12 2Z" fill="{c}" stroke="none"/>')


GLYPHS = {name: fn for name, fn in globals().items()
          if callable(fn) and not name.startswith("_") and name not in ("math",)}
