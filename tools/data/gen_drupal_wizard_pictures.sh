#!/bin/sh
# Draws the Drupal plug-in's wizard pictures (Plugins/Drupal/DrupalData/Wizard/) with ImageMagick:
# the header's picture and its background strip, and the three parts of the frame around a page's
# form: its top edge, its background (repeated down the form) and its bottom edge. Our own
# drawings; run by hand after a change, the outputs are committed:
#   tools/data/gen_drupal_wizard_pictures.sh Plugins/Drupal/DrupalData/Wizard Data/Wizard
# The frame is the plug-in kit's too: its wizards (the framework sites', Tortel's MVC) read it from
# the program's Data/Wizard/, the second folder, which gets the frame's three parts.
set -eu
out=${1:-Plugins/Drupal/DrupalData/Wizard}
frame=${2:-Data/Wizard}
mkdir -p "$out" "$frame"

# The header's background: the dark blue behind the white caption, repeated across the header.
convert -size 8x90 gradient:'#0B3A5E-#1D5F8E' "$out/hb.gif"

# The header's picture (302 x 90), at its right end: the background's blue fading into a paler
# one, and three stacked building blocks (a module put into a site) with a plug on the top one.
convert -size 90x302 gradient:'#1D5F8E-#5FA8D8' -rotate -90 \
  -stroke '#0B2A44' -strokewidth 2 \
  -fill '#F2F7FB' -draw 'roundrectangle 196,56 284,80 4,4' \
  -fill '#CFE6F7' -draw 'roundrectangle 206,32 274,56 4,4' \
  -fill '#FFD34D' -draw 'roundrectangle 216,10 264,32 4,4' \
  -fill '#FFD34D' -draw 'rectangle 234,4 246,10' \
  -stroke none -fill '#0B2A44' -draw 'rectangle 210,66 270,69' -draw 'rectangle 220,42 260,45' \
  "$out/head.gif"

# The frame around a page's form, 480 wide: a rounded top edge (480 x 9), the pale middle with its
# side rules (480 x 4, repeated down) and a rounded bottom edge with a shadow (480 x 17).
convert -size 480x9 xc:'#FFFFFF' -fill '#EAF4FB' -stroke '#6F9DC2' -strokewidth 1 \
  -draw 'roundrectangle 0,0 479,17 8,8' "$out/menu_top2.gif"
convert -size 480x4 xc:'#EAF4FB' -fill '#6F9DC2' -draw 'rectangle 0,0 0,3' -draw 'rectangle 479,0 479,3' \
  "$out/menu_bg_.gif"
convert -size 480x17 xc:'#FFFFFF' \
  -fill '#D5DEE6' -stroke none -draw 'roundrectangle 3,-8 479,16 8,8' \
  -fill '#EAF4FB' -stroke '#6F9DC2' -strokewidth 1 -draw 'roundrectangle 0,-9 476,12 8,8' \
  "$out/menu_bottom2.gif"
cp "$out/menu_top2.gif" "$out/menu_bg_.gif" "$out/menu_bottom2.gif" "$frame/"
