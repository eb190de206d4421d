#!/bin/sh
# Draws the Brisk site wizard's header pictures with ImageMagick into BriskData/: brisk_b.jpg, the
# header's background strip (8 x 90, repeated across), a pale blue on which the header's black
# text reads well; and brisk_head.jpg (302 x 90, at the header's right end), the strip's blue
# deepening towards the plug-in's amber lightning bolt. Our own drawings; run by hand after a
# change, the outputs are committed.
set -eu
out=$(dirname "$0")/BriskData
convert -size 8x90 gradient:'#E4EEFA-#B9D0EE' -quality 92 "$out/brisk_b.jpg"
convert -size 90x302 gradient:'#C6D9F1-#2A5596' -rotate -90 \
  -stroke '#784600' -strokewidth 2 -fill '#F0AA14' \
  -draw 'polygon 262,10 236,46 252,46 226,82 270,38 254,38 278,10' \
  -quality 92 "$out/brisk_head.jpg"
