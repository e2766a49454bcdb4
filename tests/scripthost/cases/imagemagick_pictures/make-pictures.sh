#!/bin/sh
# Writes the pictures of this case with ImageMagick's BMP writer at its
# defaults: a 24-bit picture and a 32-bit one with an alpha channel (bit-field
# masks, three quarters opaque: drawn opaque), both with the 124-byte
# header. Their bytes are committed; run it
# again only after changing a picture here.
set -e
cd "$(dirname "$0")/files/image/object"
convert -size 80x60 xc:'#FF0000' im-red.bmp
convert -size 60x40 xc:'rgba(0,0,255,0.75)' im-blue.bmp
