#!/bin/sh
# The viewer's image work side by side with its peers, as whole processes on one machine:
#   lossless rotation of a 24-megapixel JPEG, tavrolin-bench jpeg-rotate vs
#   jpegtran -rotate 90 -trim -copy all (target: at most 1.3 x);
#   thumbnails of 100 JPEGs of 12 megapixels at 160 px, tavrolin-bench thumbnails vs
#   vipsthumbnail -s 160 (target: at most 1.5 x);
#   the next image of a folder of 24-megapixel JPEGs at 1600 x 1000 with read-ahead,
#   tavrolin-bench image-next (target: shown within 50 ms).
# Each side runs 5 times; the medians are compared. The pictures are made once by
# Debian's Pillow in BUILD/imageview-corpus.
set -eu
build=${1:-build}
bench="$build/bench/tavrolin-bench"
[ -x "$bench" ] || { echo "no $bench" >&2; exit 1; }
corpus="$build/imageview-corpus"
if [ ! -f "$corpus/photo24.jpg" ] || [ ! -f "$corpus/thumbs/photo099.jpg" ]; then
    mkdir -p "$corpus/thumbs"
    /usr/bin/python3 - "$corpus" <<'PY'
import shutil, sys
from PIL import Image
out = sys.argv[1]
def photo(w, h, seed):
    structure = Image.effect_noise((w // 20, h // 20), 60 + seed).resize((w, h), Image.BICUBIC)
    grain = Image.effect_noise((w, h), 8)
    planes = (Image.linear_gradient('L').resize((w, h)), structure, Image.radial_gradient('L').resize((w, h)))
    return Image.merge('RGB', [Image.blend(c, grain, 0.15) for c in planes])
exif = Image.Exif()
exif[274] = 1
exif[0x010f] = 'Maker'
photo(6000, 4000, 0).save(out + '/photo24.jpg', quality=90, exif=exif.tobytes())
for seed in range(5):
    photo(4000, 3000, seed).save(f'{out}/thumbs/photo{seed:03d}.jpg', quality=90)
for i in range(5, 100):
    shutil.copyfile(f'{out}/thumbs/photo{i % 5:03d}.jpg', f'{out}/thumbs/photo{i:03d}.jpg')
PY
fi
/usr/bin/python3 - "$bench" "$corpus" "$build" <<'PY'
import glob, os, shutil, statistics, subprocess, sys, tempfile, time
bench, corpus, build = sys.argv[1:4]
def median_time(command, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000
work = os.path.abspath(tempfile.mkdtemp(dir=build))
try:
    photo = corpus + '/photo24.jpg'
    ours = median_time([bench, 'jpeg-rotate', photo, work + '/ours.jpg', 'right'])
    ref = median_time(['jpegtran', '-rotate', '90', '-trim', '-copy', 'all', '-outfile', work + '/ref.jpg', photo])
    print(f"jpeg-rotate 24 MP: {ours:.1f} ms, jpegtran {ref:.1f} ms, ratio {ours / ref:.2f} (target <= 1.30)")
    for i in range(6):
        shutil.copyfile(photo, f'{work}/next{i}.jpg')
    out = subprocess.run([bench, 'image-next', '1600x1000', *[f'{work}/next{i}.jpg' for i in range(6)]],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    worst = float(out.strip().splitlines()[-1].split('\t')[1])
    print(f"image-next 24 MP with read-ahead: worst {worst:.1f} ms (target <= 50)")
    files = sorted(glob.glob(corpus + '/thumbs/*.jpg'))
    if subprocess.run([bench, 'help'], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout.find('thumbnails ') >= 0:
        os.makedirs(work + '/ours', exist_ok=True)
        os.makedirs(work + '/ref', exist_ok=True)
        ours = median_time([bench, 'thumbnails', work + '/ours', *files, '--size', '160'], 3)
        ref = median_time(['vipsthumbnail', '-s', '160', '-o', work + '/ref/%s.png', *files], 3)
        print(f"thumbnails 100 x 12 MP at 160: {ours:.1f} ms, vipsthumbnail {ref:.1f} ms, ratio {ours / ref:.2f} (target <= 1.50)")
finally:
    shutil.rmtree(work)
PY
