"""Writes a corpus of PNG files into the folder given: every colour type and bit depth,
plain and Adam7-interlaced, made by Pillow and by ImageMagick (Debian's convert)."""

import os
import random
import subprocess
import sys

from PIL import Image

CONVERT = "/usr/bin/convert"


def base_image(width, height, seed):
    rng = random.Random(seed)
    im = Image.new("RGBA", (width, height))
    px = im.load()
    for y in range(height):
        for x in range(width):
            if rng.random() < 0.3:
                px[x, y] = (rng.randrange(256), rng.randrange(256), rng.randrange(256), rng.randrange(256))
            else:
                px[x, y] = ((x * 7) % 256, (y * 11) % 256, ((x + y) * 5) % 256, (x * y) % 256)
    return im


def pillow_variants(out, im, tag):
    im.convert("1").save(os.path.join(out, f"pil-{tag}-gray1.png"))
    im.convert("L").save(os.path.join(out, f"pil-{tag}-gray8.png"))
    im.convert("L").save(os.path.join(out, f"pil-{tag}-gray8-stored.png"), compress_level=0)
    im.convert("LA").save(os.path.join(out, f"pil-{tag}-graya8.png"))
    im.convert("I").point(lambda v: v * 257).convert("I;16").save(os.path.join(out, f"pil-{tag}-gray16.png"))
    im.convert("RGB").save(os.path.join(out, f"pil-{tag}-rgb8.png"), compress_level=9)
    im.convert("RGB").save(os.path.join(out, f"pil-{tag}-rgb8-fast.png"), compress_level=1)
    im.save(os.path.join(out, f"pil-{tag}-rgba8.png"))
    for colours, bits in ((2, 1), (4, 2), (16, 4), (256, 8)):
        p = im.convert("RGB").quantize(colours)
        p.save(os.path.join(out, f"pil-{tag}-pal{bits}.png"), bits=bits)
    p = im.convert("RGB").quantize(16)
    p.info["transparency"] = bytes([255, 0, 128] + [255] * 13)
    p.save(os.path.join(out, f"pil-{tag}-pal4-trns.png"), bits=4, transparency=p.info["transparency"])
    im.convert("RGB").save(os.path.join(out, f"pil-{tag}-rgb8-trns.png"), transparency=(7, 11, 5))


def magick_variants(out, source, tag):
    cases = [
        ("gray1", ["-colorspace", "Gray", "-define", "png:bit-depth=1", "-define", "png:color-type=0"]),
        ("gray2", ["-colorspace", "Gray", "-define", "png:bit-depth=2", "-define", "png:color-type=0"]),
        ("gray4", ["-colorspace", "Gray", "-define", "png:bit-depth=4", "-define", "png:color-type=0"]),
        ("gray8", ["-colorspace", "Gray", "-define", "png:bit-depth=8", "-define", "png:color-type=0"]),
        ("gray16", ["-colorspace", "Gray", "-depth", "16", "-define", "png:bit-depth=16",
                    "-define", "png:color-type=0"]),
        ("graya8", ["-colorspace", "Gray", "-define", "png:bit-depth=8", "-define", "png:color-type=4"]),
        ("graya16", ["-colorspace", "Gray", "-depth", "16", "-define", "png:bit-depth=16",
                     "-define", "png:color-type=4"]),
        ("rgb8", ["-alpha", "off", "-define", "png:color-type=2", "-define", "png:bit-depth=8"]),
        ("rgb16", ["-alpha", "off", "-depth", "16", "-define", "png:color-type=2", "-define", "png:bit-depth=16"]),
        ("rgba8", ["-define", "png:color-type=6", "-define", "png:bit-depth=8"]),
        ("rgba16", ["-depth", "16", "-define", "png:color-type=6", "-define", "png:bit-depth=16"]),
        ("pal8", ["-alpha", "off", "-colors", "200", "-define", "png:color-type=3"]),
        ("pal4", ["-alpha", "off", "-colors", "12", "-define", "png:color-type=3", "-define", "png:bit-depth=4"]),
        ("pal2", ["-alpha", "off", "-colors", "4", "-define", "png:color-type=3", "-define", "png:bit-depth=2"]),
        ("pal1", ["-alpha", "off", "-colors", "2", "-define", "png:color-type=3", "-define", "png:bit-depth=1"]),
    ]
    for name, args in cases:
        for interlace in ("None", "PNG"):
            suffix = "-adam7" if interlace == "PNG" else ""
            target = os.path.join(out, f"im-{tag}-{name}{suffix}.png")
            subprocess.run([CONVERT, source, *args, "-interlace", interlace, "-strip", target], check=True)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for tag, (w, h) in {"37x23": (37, 23), "1x1": (1, 1), "8x3": (8, 3), "130x9": (130, 9)}.items():
        im = base_image(w, h, w * 1000 + h)
        pillow_variants(out, im, tag)
        source = os.path.join(out, f"source-{tag}.png")
        im.save(source)
        magick_variants(out, source, tag)
        os.remove(source)


if __name__ == "__main__":
    main()
