#!/bin/sh
# Draws the site project types' pictures (ImageMagick): the typical-site icon (the plug-in's drop
# with a page beside it) and the New Project dialog's 225 x 89 picture of both types.
set -e
cd "$(dirname "$0")/res/Drupal"
convert icon/11001.png \( -size 7x9 xc:white -stroke '#1f4f8f' -fill white -draw 'rectangle 0,0 6,8' \
  -draw 'line 2,3 4,3' -draw 'line 2,5 4,5' \) -geometry +9+7 -composite -define png:color-type=6 icon/11017.png
convert -size 225x89 gradient:'#e9f3fb'-'#ffffff' \
  -fill '#0678be' -draw 'path "M 44,10 C 60,30 76,40 76,58 C 76,72 62,82 44,82 C 26,82 12,72 12,58 C 12,40 28,30 44,10 Z"' \
  -fill white -draw 'ellipse 34,58 8,10 0,360' -draw 'ellipse 54,58 8,10 0,360' \
  -fill '#0678be' -draw 'ellipse 34,60 3,4 0,360' -draw 'ellipse 54,60 3,4 0,360' \
  -fill '#1f3a5a' -font DejaVu-Sans-Bold -pointsize 22 -draw 'text 92,44 "Drupal"' \
  -fill '#3c6e99' -font DejaVu-Sans -pointsize 14 -draw 'text 92,66 "new site"' \
  -depth 8 -type TrueColor -define png:color-type=2 bitmap/11002.png
