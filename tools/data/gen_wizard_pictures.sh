#!/bin/sh
# Draws the HTML wizard's pictures (Data/Wizard/) with ImageMagick: the footer's background, the
# four footer buttons, the menu's bullets for a page and for the current page, and the menu's
# separator strip. Our own drawings; run by hand after a change, the outputs are committed:
#   tools/data/gen_wizard_pictures.sh Data/Wizard [Plugins/Vellum/VellumData]
set -eu
out=${1:-Data/Wizard}
mkdir -p "$out"
font=DejaVu-Sans-Bold

# The footer: a band from the menu's dark blue into a pale blue, with a light rule along its top.
convert -size 62x720 gradient:'#1A3C63-#CCEBFF' -rotate 90 \
  -fill '#FFFFFF' -draw 'rectangle 0,0 719,1' -quality 90 "$out/footer3.jpg"

button() { # file caption fill
  convert -size 70x26 xc:none -fill "$3" -stroke '#0D2238' -strokewidth 1 \
    -draw 'roundrectangle 0,0 69,25 6,6' -fill '#FFFFFF' -stroke none -font "$font" -pointsize 11 \
    -gravity center -annotate +0+0 "$2" -background '#6F93B8' -flatten "$out/$1"
}
button cancel_btn.gif Cancel '#7A8796'
button prev_btn.gif '< Back' '#2F6AA3'
button next_btn.gif 'Next >' '#2F6AA3'
button fin_btn.gif Finish '#2E8B57'

# Menu bullets on the menu's blue: a pale ring for a page, a filled yellow disc for the current one.
convert -size 14x14 xc:'#1A3C63' -fill none -stroke '#90AED0' -strokewidth 2 -draw 'circle 7,7 7,3' "$out/m.gif"
convert -size 14x14 xc:'#1A3C63' -fill '#FFEA00' -stroke '#FFEA00' -draw 'circle 7,7 7,3' "$out/ms.gif"
# The strip under each menu entry: a thin rule across the menu's width.
convert -size 94x7 xc:'#1A3C63' -fill '#3F6590' -draw 'rectangle 4,3 89,3' "$out/mb.gif"

# With a second folder, the Vellum site wizard's header pictures go there (Plugins/Vellum/VellumData):
#   tools/data/gen_wizard_pictures.sh Data/Wizard Plugins/Vellum/VellumData
# the header's background strip (8 x 90, repeated across) and its picture (302 x 90, at the right
# end): the strip's teal fading into parchment, a rolled sheet with ruled ink lines and a quill.
if [ $# -ge 2 ]; then
  vellum=$2
  mkdir -p "$vellum"
  convert -size 8x90 gradient:'#0E5560-#14788A' "$vellum/vellum_b.gif"
  convert -size 90x302 gradient:'#14788A-#E9D9A6' -rotate -90 \
    -stroke '#7A5A28' -strokewidth 2 \
    -fill '#F0DEAA' -draw 'roundrectangle 190,14 270,78 6,6' \
    -fill '#C9A867' -draw 'roundrectangle 184,8 276,20 5,5' -draw 'roundrectangle 184,72 276,84 5,5' \
    -stroke '#2A1E5A' -strokewidth 2 -draw 'line 200,32 258,32' -draw 'line 200,44 258,44' -draw 'line 200,56 240,56' \
    -stroke '#2A1E5A' -fill '#FFFFFF' -strokewidth 1 -draw 'polygon 262,62 292,10 286,8 256,60' \
    "$vellum/vellum_head.gif"
fi

# With a third folder, the Blogstead site wizard's header pictures go there
# (Plugins/Blogstead/BlogsteadData), under the pages' white header and pale cyan subheader:
#   tools/data/gen_wizard_pictures.sh Data/Wizard Plugins/Vellum/VellumData Plugins/Blogstead/BlogsteadData
# the strip a deep navy (8 x 90) and the picture (302 x 90) the navy fading into a slate blue,
# with an open notebook, its ruled lines and a pen at the right end.
if [ $# -ge 3 ]; then
  blog=$3
  mkdir -p "$blog"
  convert -size 8x90 gradient:'#0B2447-#12345F' "$blog/blogstead_b.gif"
  convert -size 90x302 gradient:'#12345F-#5B7DB1' -rotate -90 \
    -stroke '#0B2447' -strokewidth 2 \
    -fill '#FFFFFF' -draw 'polygon 180,20 226,14 226,78 180,84' -draw 'polygon 226,14 272,20 272,84 226,78' \
    -stroke '#8FB4E3' -strokewidth 1 \
    -draw 'line 188,34 220,30' -draw 'line 188,46 220,42' -draw 'line 188,58 220,54' \
    -draw 'line 232,30 264,34' -draw 'line 232,42 264,46' -draw 'line 232,54 250,56' \
    -stroke '#0B2447' -fill '#F2B134' -strokewidth 1 -draw 'polygon 262,70 290,16 284,13 256,67' \
    "$blog/blogstead_head.gif"
fi
