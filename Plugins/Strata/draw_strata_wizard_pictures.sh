#!/bin/sh
# Draws the Strata site wizard's header pictures with ImageMagick into StrataData/: strata_b.jpg,
# the header's background strip (8 x 90, repeated across), a deep slate on which the header's
# white and pale cyan texts read well; and strata_head.jpg (302 x 90, at the header's right end),
# the strip's slate with the plug-in's three rock layers rising to the right. Our own drawings;
# run by hand after a change, the outputs are committed.
set -eu
out=$(dirname "$0")/StrataData
convert -size 8x90 gradient:'#203044-#2C4660' -quality 92 "$out/strata_b.jpg"
convert -size 302x90 gradient:'#203044-#2C4660' \
  -stroke none -fill '#465A78' -draw 'polygon 120,90 302,28 302,46 170,90' \
  -fill '#289696' -draw 'polygon 170,90 302,46 302,64 220,90' \
  -fill '#D29632' -draw 'polygon 220,90 302,64 302,82 270,90' \
  -quality 92 "$out/strata_head.jpg"
