#!/bin/sh
# The image loaders side by side with their references, in one run on one machine:
#   PNG decode of a 24-megapixel photo-like picture and a 1920 x 1080 screenshot-like one,
#   ours vs libpng 1.6 (targets: at most libpng's time);
#   PNG encode of the same, ours vs libpng at level 6 (targets: at most 1.5 x the time,
#   at most 5 % larger);
#   JPEG decode of the photo at 1/1 and 1/8, ours vs libjpeg-turbo called directly
#   (target: within 1.1 x), and as whole processes: tavrolin-bench decode vs djpeg.
# The pictures are made once by Debian's Pillow in BUILD/loader-corpus.
set -eu
build=${1:-build}
kernels="$build/bench/tavrolin-kernels"
bench="$build/bench/tavrolin-bench"
[ -x "$kernels" ] && [ -x "$bench" ] || { echo "no $kernels or $bench" >&2; exit 1; }
corpus="$build/loader-corpus"
if [ ! -f "$corpus/photo.jpg" ]; then
    mkdir -p "$corpus"
    /usr/bin/python3 - "$corpus" <<'PY'
import random, sys
from PIL import Image, ImageDraw
out = sys.argv[1]
w, h = 6000, 4000
structure = Image.effect_noise((w // 20, h // 20), 60).resize((w, h), Image.BICUBIC)
photo = Image.merge('RGB', (Image.linear_gradient('L').resize((w, h)), structure,
                            Image.radial_gradient('L').resize((w, h))))
grain = Image.effect_noise((w, h), 8)
photo = Image.merge('RGB', [Image.blend(c, grain, 0.15) for c in photo.split()])
photo.save(out + '/photo.png')
photo.save(out + '/photo.jpg', quality=90)
screen = Image.new('RGB', (1920, 1080), (240, 240, 240))
draw = ImageDraw.Draw(screen)
rng = random.Random(1)
for i in range(300):
    x, y = rng.randrange(1900), rng.randrange(1060)
    draw.rectangle([x, y, x + rng.randrange(200), y + rng.randrange(60)],
                   fill=(rng.randrange(256), rng.randrange(256), rng.randrange(256)))
for y in range(0, 1080, 14):
    draw.text((10, y), 'panel listing %d  -rw-r--r--  2026-12-24  photo_%04d.jpg' % (y, y), fill=(0, 0, 0))
screen.save(out + '/screen.png')
PY
fi
TAVROLIN_LOADER_CORPUS="$corpus" "$kernels" --benchmark_filter='^Loader/' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null >"$build/bench-loaders.json"
/usr/bin/python3 - "$build/bench-loaders.json" <<'PY'
import json, sys
text = open(sys.argv[1]).read()
data = json.loads(text[text.index('{'):])
median = {b["run_name"]: b for b in data["benchmarks"] if b.get("aggregate_name") == "median"}
def ms(name):
    b = median[name]
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
for picture in ("photo", "screen"):
    ours, ref = ms(f"Loader/PngDecode/{picture}/ours"), ms(f"Loader/PngDecode/{picture}/libpng")
    print(f"PNG decode {picture}: {ours:.1f} ms, libpng {ref:.1f} ms, ratio {ours / ref:.2f} (target <= 1.00)")
    ours, ref = ms(f"Loader/PngEncode/{picture}/ours"), ms(f"Loader/PngEncode/{picture}/libpng6")
    size, ref_size = (median[f"Loader/PngEncode/{picture}/{k}"]["bytes"] for k in ("ours", "libpng6"))
    print(f"PNG encode {picture}: {ours:.1f} ms, libpng level 6 {ref:.1f} ms, ratio {ours / ref:.2f} (target <= 1.50); "
          f"size {size / 1e6:.3f} MB vs {ref_size / 1e6:.3f} MB, ratio {size / ref_size:.3f} (target <= 1.05)")
for scale in ("1_1", "1_8"):
    ours, ref = ms(f"Loader/JpegDecode/{scale}/ours"), ms(f"Loader/JpegDecode/{scale}/libjpeg")
    print(f"JPEG decode {scale.replace('_', '/')}: {ours:.1f} ms, libjpeg-turbo {ref:.1f} ms, ratio {ours / ref:.2f} (target <= 1.10)")
PY
# Whole processes, best of 5 each, alternating.
best() {
    best_ms=""
    for i in 1 2 3 4 5; do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        took=$(( ($(date +%s%N) - start) / 1000000 ))
        if [ -z "$best_ms" ] || [ "$took" -lt "$best_ms" ]; then best_ms=$took; fi
    done
    echo "$best_ms"
}
if command -v djpeg >/dev/null 2>&1; then
    for scale in 1 8; do
        if [ "$scale" = 1 ]; then max="100000x100000"; else max="1x1"; fi
        ours=$(best "$bench" decode "$corpus/photo.jpg" --max "$max")
        peer=$(best djpeg -scale "1/$scale" -bmp -outfile /dev/null "$corpus/photo.jpg")
        echo "JPEG decode 1/$scale as processes: tavrolin-bench ${ours} ms, djpeg ${peer} ms"
    done
fi
