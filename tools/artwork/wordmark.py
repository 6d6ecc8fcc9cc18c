"""The product name ヴァントゥAI drawn as strokes, so the logo needs no font.

Each character is a list of SVG path strings in a 10 x 12 cell (x right, y
down, baseline at 12). Small kana are the full form scaled to 72 % and set
on the baseline. The strokes are drawn by the caller with round caps.
"""

U = ["M5 0.6V2.6", "M1.4 3.2V5.8", "M1.4 3.2H8.6C8.6 7.4 7 10.2 3.6 11.6"]
DAKUTEN = ["M8.7 -0.2L9.5 1.5", "M10.6 -0.6L11.4 1.1"]
A = ["M1 2.2H9C8.6 4.2 7.2 5.8 5.4 6.8", "M5.1 4.4C5.1 8 4.2 10.3 1.6 11.8"]
N = ["M1.6 2.6L3.4 4.3", "M1.6 11.2C5.2 10.2 8 7.4 9.4 3"]
TO = ["M3.4 0.6V11.9", "M3.4 5.2C5.4 5.8 7.2 6.8 8.6 8"]
LATIN_A = ["M0.8 11.9L5 0.8L9.2 11.9", "M2.5 8.1H7.5"]
LATIN_I = ["M1.6 0.8V11.9"]

# (strokes, small, advance in cell units)
TEXT = [
    (U + DAKUTEN, False, 12.0),
    (A, True, 8.6),
    (N, False, 11.0),
    (TO, False, 9.0),
    (U, True, 9.6),
    (LATIN_A, False, 10.4),
    (LATIN_I, False, 3.2),
]
# The last two characters ("AI") are drawn in the accent colour.
ACCENT_FROM = 5


def width():
    return sum(adv for _, _, adv in TEXT)


def draw(color, accent, stroke=1.55):
    """SVG group of the whole name; 12 units high, width() units wide."""
    out, x = [], 0.0
    for i, (strokes, small, adv) in enumerate(TEXT):
        c = accent if i >= ACCENT_FROM else color
        if small:
            s = 0.72
            tf = f"translate({x:.2f} {12 * (1 - s):.2f}) scale({s})"
            sw = stroke / s
        else:
            tf, sw = f"translate({x:.2f} 0)", stroke
        paths = "".join(f'<path d="{d}"/>' for d in strokes)
        out.append(f'<g transform="{tf}" stroke="{c}" stroke-width="{sw:.3f}" fill="none" '
                   f'stroke-linecap="round" stroke-linejoin="round">{paths}</g>')
        x += adv
    return "".join(out)
