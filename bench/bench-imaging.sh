#!/bin/sh
# Resizing and enhancement filters on a 6000 x 4000 RGB image, side by side in one run:
# tavrolin-bench resize/filter against Pillow (Lanczos, reduce), libvips (hist_local)
# and ImageMagick (-enhance, -auto-level -auto-gamma), at 1 and 8 threads; whole-process
# Lanczos against a whole Pillow process; then the real Lanczos kernel's speed-up at 2,
# 4 and 8 threads and the parallel job kernels (empty ParallelFor, compute-bound and
# throughput-bound scaling) of tavrolin-kernels. Each figure is the median of several runs (the machine
# may be shared: set BENCH_CPUS, such as 0-7, to pin every program to those processors).
# Ours in-process is the operation's own time as tavrolin-bench prints it (best of
# --repeat 3 in each run); Pillow's is timed around the call in Python; libvips and
# ImageMagick run as programs, so their time is the run's minus a plain copy's.
# Usage: bench/bench-imaging.sh BUILD_DIR
set -eu
build=${1:-build}
bench="$build/bench/tavrolin-bench"
kernels="$build/bench/tavrolin-kernels"
[ -x "$bench" ] || { echo "bench-imaging: $bench not built" >&2; exit 1; }
fixture=$(mktemp -d "${TMPDIR:-/tmp}/tavrolin-bench-imaging-XXXXXX")
trap 'rm -rf "$fixture"' EXIT INT TERM

pin=""
[ -n "${BENCH_CPUS:-}" ] && pin="taskset -c $BENCH_CPUS"
/usr/bin/python3 - "$bench" "$fixture" "$pin" <<'PY'
import os, re, shutil, statistics, subprocess, sys, time
from PIL import Image

bench, root, pin = sys.argv[1], sys.argv[2], sys.argv[3].split()
photo = os.path.join(root, "photo.ppm")
W, H = 6000, 4000
base = Image.effect_mandelbrot((W // 4, H // 4), (-2.2, -1.3, 1.0, 1.3), 100).resize((W, H), Image.BILINEAR)
noise = Image.effect_noise((W, H), 40)
ramp = Image.linear_gradient("L").resize((W, H))
Image.merge("RGB", (base, Image.blend(ramp, noise, 0.5), Image.blend(base, noise, 0.3))).save(photo)
RUNS = 5

def ours(*args):
    times = []
    for _ in range(RUNS):
        out = subprocess.run(pin + [bench, *args, "--repeat", "3"], check=True, capture_output=True, text=True).stdout
        times.append(float(re.search(r": ([0-9.]+) ms", out).group(1)))
    return statistics.median(times)

def program(command, env=None, runs=3):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(pin + command, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)

def pillow(call):
    image = Image.open(photo)
    image.load()
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        call(image)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)

rows = []
def report(name, mine, theirs, target, peer):
    ratio = mine / theirs
    verdict = "ok" if ratio <= target else "OVER"
    rows.append("%-34s %9.1f ms  %-22s %9.1f ms  ratio %5.2f  (target <= %.2f) %s"
                % (name, mine, peer, theirs, ratio, target, verdict))

out = os.path.join(root, "out.ppm")
lanczos_pil = pillow(lambda im: im.resize((1500, 1000), Image.LANCZOS))
reduce2_pil = pillow(lambda im: im.reduce(2))
reduce4_pil = pillow(lambda im: im.reduce(4))
report("lanczos to 1500x1000, 1 thread", ours("resize", photo, out, "1500x1000", "--lanczos", "--threads", "1"),
       lanczos_pil, 1.2, "Pillow LANCZOS")
report("lanczos to 1500x1000, 8 threads", ours("resize", photo, out, "1500x1000", "--lanczos", "--threads", "8"),
       lanczos_pil, 0.25, "Pillow LANCZOS")
# Whole processes: read the PPM, resize, write a PPM.
pillow_script = ("import sys\nfrom PIL import Image\n"
                 "Image.open(sys.argv[1]).resize((1500, 1000), Image.LANCZOS).save(sys.argv[2])")
report("lanczos whole process, 1 thread",
       program([bench, "resize", photo, out, "1500x1000", "--lanczos", "--threads", "1"], runs=RUNS),
       program(["/usr/bin/python3", "-c", pillow_script, photo, out], runs=RUNS), 1.2, "Pillow process")
report("halving to 3000x2000, 1 thread", ours("resize", photo, out, "3000x2000", "--threads", "1"),
       reduce2_pil, 1.5, "Pillow reduce(2)")
report("area average to 1500x1000, 1 thread", ours("resize", photo, out, "1500x1000", "--threads", "1"),
       reduce4_pil, 1.5, "Pillow reduce(4)")
report("halving to 3000x2000, 8 threads", ours("resize", photo, out, "3000x2000", "--threads", "8"),
       reduce2_pil, 1.5, "Pillow reduce(2)")
report("area average to 1500x1000, 8 threads", ours("resize", photo, out, "1500x1000", "--threads", "8"),
       reduce4_pil, 1.5, "Pillow reduce(4)")

vips = shutil.which("vips")
magick = shutil.which("convert")
if vips:
    native = os.path.join(root, "photo.v")
    subprocess.run([vips, "copy", photo, native], check=True)
    for threads in (1, 8):
        env = dict(os.environ, VIPS_CONCURRENCY=str(threads))
        copy = program([vips, "copy", native, os.path.join(root, "copy.v")], env)
        local = program([vips, "hist_local", native, os.path.join(root, "local.v"), "64", "64"], env)
        report("local contrast, %d thread%s" % (threads, "" if threads == 1 else "s"),
               ours("filter", photo, out, "contrast", "--threads", str(threads)),
               max(local - copy, 1e-3), 1.0, "vips hist_local 64x64")
else:
    rows.append("libvips (vips) not installed: local contrast has no peer")
if magick:
    for threads in (1, 8):
        env = dict(os.environ, MAGICK_THREAD_LIMIT=str(threads))
        copy = program([magick, photo, out], env)
        enhance = program([magick, photo, "-enhance", out], env)
        auto = program([magick, photo, "-auto-level", "-auto-gamma", out], env)
        suffix = "%d thread%s" % (threads, "" if threads == 1 else "s")
        report("noise reduction, " + suffix, ours("filter", photo, out, "noise", "--threads", str(threads)),
               max(enhance - copy, 1e-3), 0.25, "IM -enhance")
        report("auto colour, " + suffix, ours("filter", photo, out, "autocolor", "--threads", str(threads)),
               max(auto - copy, 1e-3), 0.25, "IM -auto-level -gamma")
else:
    rows.append("ImageMagick (convert) not installed: noise and colour filters have no peer")
def same_on_threads(*args):
    outputs = []
    for threads in ("1", "8"):
        target = os.path.join(root, "threads%s.ppm" % threads)
        subprocess.run([bench, args[0], photo, target, *args[1:], "--threads", threads], check=True,
                       stdout=subprocess.DEVNULL)
        with open(target, "rb") as f:
            outputs.append(f.read())
    return outputs[0] == outputs[1]
checks = [("lanczos", ("resize", "1500x1000", "--lanczos")), ("area", ("resize", "1500x1000")),
          ("bilinear gamma", ("resize", "4000x3000", "--gamma", "2.2")), ("noise", ("filter", "noise")),
          ("contrast", ("filter", "contrast")), ("autocolor", ("filter", "autocolor"))]
rows.append("1 and 8 threads bit-identical: " +
            ", ".join("%s %s" % (name, "yes" if same_on_threads(*args) else "NO") for name, args in checks))
print("\n".join(rows))
PY

if [ -x "$kernels" ]; then
    echo "parallel jobs (tavrolin-kernels, medians of 9, load average $(cut -d' ' -f1-3 /proc/loadavg)):"
    # Interleaved at random, so that a change in the machine's load during the run falls on
    # every thread count alike instead of on the ones that happen to run then.
    $pin "$kernels" --benchmark_filter='BM_Imaging(ParallelForEmpty|Scaling.*Bound|LanczosDown)' \
        --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    /usr/bin/python3 -c '
import csv, sys
rows = {r["name"]: r for r in csv.DictReader(l for l in sys.stdin if l.startswith(("name", "\"BM_")))}
def time_of(name):
    r = rows[name + "_median"]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[r["time_unit"]]
    return float(r["real_time"]) * scale
for n in (1, 2, 4, 8):
    print("  empty ParallelFor over 1000 rows, %d threads  %7.2f us  (target <= 20)" % (n, time_of("BM_ImagingParallelForEmpty/%d" % n)))
for kernel, label in (("BM_ImagingLanczosDown", "lanczos 6000x4000 to 1500x1000"), ("BM_ImagingScalingComputeBound", "compute-bound rows"),
                      ("BM_ImagingScalingThroughputBound", "throughput-bound rows")):
    one = time_of(kernel + "/1/real_time")
    print("  %s, 1 thread %36.1f ms" % (label, one / 1e3))
    for n in (2, 4, 8):
        speed = one / time_of(kernel + "/%d/real_time" % n)
        verdict = "ok" if speed >= 0.7 * n else "UNDER"
        print("  %s speed-up at %d threads  %5.2f x  (target >= %.1f) %s" % (label, n, speed, 0.7 * n, verdict))
'
fi
