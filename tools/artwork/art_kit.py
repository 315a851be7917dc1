"""What every drawn picture of the project shares: the palette, the
fonts, a supersampled canvas, the card and fade helpers of the slides, and
the encoders with their fixed settings (the same bytes on every run).

Used by render_images.py (the window's pictures), preview.py (mock-ups)
and the test services' slides (tests/services/slide_art.py)."""

import io
import math
import struct
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_DIR = Path("/usr/share/fonts/truetype/open-sans")
SUPERSAMPLE = 4

# One palette: sea teal to azure for the brand, a warm sunflower for the
# one action that matters, slate inks for text and lines.
INK = (22, 36, 52)
SLATE = (92, 106, 122)
MUTED = (146, 158, 171)
LINE = (216, 223, 230)
MIST = (241, 245, 248)
TEAL = (14, 166, 152)
TEAL_DEEP = (9, 128, 118)
AZURE = (41, 108, 228)
MINT = (122, 224, 200)
SKY = (146, 192, 255)
SUN = (255, 204, 51)
SUN_LIGHT = (255, 223, 112)
SUN_DEEP = (226, 168, 10)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def rgba(colour, alpha=None):
    if alpha is None:
        alpha = colour[3] if len(colour) > 3 else 255
    return tuple(colour[:3]) + (int(round(alpha)),)


def font(weight, px):
    # The basic layout engine places glyphs the same way with or without
    # libraqm installed.
    return ImageFont.truetype(str(FONT_DIR / f"OpenSans-{weight}.ttf"), max(1, int(round(px))),
                              layout_engine=ImageFont.Layout.BASIC)


class Canvas:
    """An RGBA picture drawn in logical units (`scale` output pixels per
    unit), drawn `supersample` times larger and reduced by area at the end,
    so that edges on whole units stay sharp and the rest is smooth."""

    def __init__(self, width, height, scale=1, fill=(0, 0, 0, 0), supersample=SUPERSAMPLE):
        self.size = (width, height)
        self.scale = scale
        self.k = scale * supersample
        self.image = Image.new("RGBA", (round(width * self.k), round(height * self.k)), rgba(fill))

    def xy(self, *values):
        return [v * self.k for v in values]

    def box(self, x0, y0, x1, y1):
        # Pillow's boxes include their far edge; ours end before it.
        return [x0 * self.k, y0 * self.k, x1 * self.k - 1, y1 * self.k - 1]

    def shape(self, kind, geometry, radius=0, width=1):
        """The L mask of one shape: "rect", "round" (rounded rectangle) or
        "ellipse" in a box, "polygon" through points, "line" along points
        (round caps and joints, `width` wide)."""
        mask = Image.new("L", self.image.size, 0)
        draw = ImageDraw.Draw(mask)
        if kind == "rect":
            draw.rectangle(self.box(*geometry), fill=255)
        elif kind == "round":
            draw.rounded_rectangle(self.box(*geometry), radius * self.k, fill=255)
        elif kind == "ellipse":
            draw.ellipse(self.box(*geometry), fill=255)
        elif kind == "polygon":
            draw.polygon([tuple(self.xy(*p)) for p in geometry], fill=255)
        elif kind == "line":
            w = width * self.k
            points = [tuple(self.xy(*p)) for p in geometry]
            draw.line(points, fill=255, width=max(1, round(w)), joint="curve")
            for x, y in (points[0], points[-1]):
                draw.ellipse([x - w / 2, y - w / 2, x + w / 2, y + w / 2], fill=255)
        return mask

    def paint(self, mask, paint, opacity=1.0):
        """Composes `paint` (a colour or an RGBA image of the canvas size)
        through `mask` at `opacity`."""
        if isinstance(paint, tuple):
            layer = Image.new("RGBA", self.image.size, rgba(paint))
        else:
            layer = paint.copy()
        alpha = ImageChops.multiply(mask, layer.getchannel("A"))
        if opacity < 1.0:
            alpha = alpha.point(lambda v: int(round(v * opacity)))
        layer.putalpha(alpha)
        self.image.alpha_composite(layer)

    def fill(self, kind, geometry, paint, radius=0, opacity=1.0, width=1):
        self.paint(self.shape(kind, geometry, radius, width), paint, opacity)

    def outline(self, geometry, radius, paint, width=1, opacity=1.0):
        """A rounded rectangle's border, `width` wide, inside its box."""
        x0, y0, x1, y1 = geometry
        ring = ImageChops.subtract(self.shape("round", geometry, radius),
                                   self.shape("round", (x0 + width, y0 + width, x1 - width, y1 - width),
                                              max(0, radius - width)))
        self.paint(ring, paint, opacity)

    def soft(self, mask, blur, paint, opacity=1.0, offset=(0, 0), clip=None):
        """A blurred, shifted copy of `mask`: shadows and glows, kept
        within the `clip` mask when one is given."""
        if offset != (0, 0):
            moved = Image.new("L", mask.size, 0)
            moved.paste(mask, (round(offset[0] * self.k), round(offset[1] * self.k)))
            mask = moved
        mask = mask.filter(ImageFilter.GaussianBlur(blur * self.k))
        if clip is not None:
            mask = ImageChops.multiply(mask, clip)
        self.paint(mask, paint, opacity)

    def linear(self, start, end, stops):
        """A linear gradient over the canvas from point `start` to `end`
        through (position 0..1, colour) stops."""
        (x0, y0), (x1, y1) = self.xy(*start), self.xy(*end)
        length = math.hypot(x1 - x0, y1 - y0)
        dx, dy = (x1 - x0) / length, (y1 - y0) / length
        return self._gradient(lambda x, y: ((x - x0) * dx + (y - y0) * dy) / length, stops)

    def radial(self, centre, radius, stops):
        cx, cy = self.xy(*centre)
        r = radius * self.k
        return self._gradient(lambda x, y: math.hypot(x - cx, y - cy) / r, stops)

    def _gradient(self, position, stops):
        # Exact on a coarse grid, enlarged smoothly: gradients have no edges.
        w, h = self.image.size
        step = 8
        gw, gh = w // step + 2, h // step + 2
        grid = Image.new("L", (gw, gh))
        grid.putdata([max(0, min(255, int(round(255 * position(i * step, j * step)))))
                      for j in range(gh) for i in range(gw)])
        ramp = grid.resize((gw * step, gh * step), Image.BILINEAR).crop((0, 0, w, h))
        return colour_ramp(ramp, stops)

    def text(self, xy, text, weight, px, colour, anchor="ls", opacity=1.0):
        mask = Image.new("L", self.image.size, 0)
        ImageDraw.Draw(mask).text(tuple(self.xy(*xy)), text, fill=255,
                                  font=font(weight, px * self.k), anchor=anchor)
        self.paint(mask, colour, opacity)

    def text_width(self, text, weight, px):
        return font(weight, px * self.k).getlength(text) / self.k

    def result(self):
        return self.image.resize((round(self.size[0] * self.scale), round(self.size[1] * self.scale)),
                                 Image.BOX)


def colour_ramp(ramp, stops):
    """Maps an L ramp (0..255) through colour stops [(0..1, colour), ...]."""
    stops = [(p, rgba(c)) for p, c in stops]
    tables = [[], [], [], []]
    for v in range(256):
        t = v / 255
        colour = stops[0][1] if t <= stops[0][0] else stops[-1][1]
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= t <= p1 and p1 > p0:
                u = (t - p0) / (p1 - p0)
                colour = tuple(c0[i] + (c1[i] - c0[i]) * u for i in range(4))
                break
        for channel in range(4):
            tables[channel].append(int(round(colour[channel])))
    return Image.merge("RGBA", [ramp.point(tables[c]) for c in range(4)])


def strip(frames):
    """Frames side by side, left to right."""
    out = Image.new("RGBA", (sum(f.width for f in frames), frames[0].height), (0, 0, 0, 0))
    x = 0
    for f in frames:
        out.paste(f, (x, 0))
        x += f.width
    return out


def faded(canvas, draw, fade_top=0, fade_right=None):
    """Runs `draw` on a transparent layer of `canvas`, fades the layer out
    towards the top (and the right edge) so that the picture melts into the
    white screen above it, and composes it."""
    layer = Canvas(*canvas.size, scale=canvas.scale, supersample=canvas.k // canvas.scale)
    draw(layer)
    fade = layer.linear((0, 0), (0, fade_top), [(0, rgba(WHITE, 0)), (1, WHITE)]).getchannel("A")
    if fade_right:
        edge = layer.linear((canvas.size[0], 0), (canvas.size[0] - fade_right, 0),
                            [(0, rgba(WHITE, 0)), (1, WHITE)]).getchannel("A")
        fade = ImageChops.multiply(fade, edge)
    canvas.paint(fade, layer.image)


def floating(canvas, box, radius, fill=WHITE, depth=1.0):
    """A white card that floats: a soft shadow under a rounded box."""
    canvas.soft(canvas.shape("round", box, radius), 6 * depth, INK, opacity=0.16, offset=(0, 3 * depth))
    canvas.fill("round", box, fill, radius=radius)


def png_bytes(image, palette=False):
    """palette: at most 256 colours, each with its alpha, chosen and
    dithered by libimagequant (Pillow's octree bands gradients): under half
    the bytes for the logos, with no difference to be seen."""
    if palette:
        image = image.convert("RGBA").quantize(colors=256, method=Image.Quantize.LIBIMAGEQUANT)
    out = io.BytesIO()
    image.save(out, "PNG", optimize=True)
    return out.getvalue()


def jpeg_bytes(image, quality=88):
    # Baseline (not progressive), Huffman tables optimised, no EXIF or ICC.
    out = io.BytesIO()
    image.convert("RGB").save(out, "JPEG", quality=quality, optimize=True, progressive=False,
                              subsampling="4:2:0")
    return out.getvalue()


def ico_bytes(frames):
    """An icon file whose entries are all PNG, which Windows reads at every
    size since Vista: a third of the bytes of 32-bit DIBs. The 256-pixel
    frame, a wide gradient, is a palette picture (see png_bytes)."""
    entries, blobs = [], []
    for frame in frames:
        n = frame.width
        blob = png_bytes(frame, palette=n >= 256)
        entries.append((n, blob))
        blobs.append(blob)
    offset = 6 + 16 * len(entries)
    out = struct.pack("<HHH", 0, 1, len(entries))
    for n, blob in entries:
        size = 0 if n >= 256 else n
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)
