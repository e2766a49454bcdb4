#!/bin/sh
# Writes the run-length pictures of this case into files/image/object/:
# well-formed ones and crafted ones whose runs and moves leave the picture.
# Each is an 8-bit (RLE8) or 4-bit (RLE4) picture with a two-colour palette.
# Their bytes are committed; run it again only after changing a picture here.
set -e
cd "$(dirname "$0")/files"
mkdir -p image/object

# Bytes given as decimal numbers.
bytes() {
    for b in "$@"; do
        printf "$(printf '\\%03o' "$b")"
    done
}

le16() {
    bytes $(($1 & 255)) $(($1 >> 8 & 255))
}

le32() {
    bytes $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255))
}

# picture NAME WIDTH HEIGHT BITS STREAM-BYTES...
picture() {
    name=$1 width=$2 height=$3 bits=$4
    shift 4
    compression=1
    [ "$bits" -eq 4 ] && compression=2
    {
        printf 'BM'
        le32 $((62 + $#)); le32 0; le32 62
        le32 40; le32 "$width"; le32 "$height"; le16 1; le16 "$bits"
        le32 "$compression"; le32 $#; le32 0; le32 0; le32 2; le32 0
        bytes 0 0 0 0 255 255 255 0
        bytes "$@"
    } > "image/object/$name.bmp"
}

# Rows bottom first: 1 1 0 0 / 1 1 1 1 / 0 1 0 1, each ended, then the end.
picture well-formed-8 4 3 8 2 1 2 0 0 0 4 1 0 0 1 0 1 1 1 0 1 1 0 0 0 1
picture well-formed-4 4 3 4 2 17 2 0 0 0 4 17 0 0 4 1 0 0 0 1
picture long-run 1 1 8 255 1 0 1
picture long-run-4 1 1 4 255 17 0 1
picture absolute-past-row 2 2 8 0 40 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1
picture move-above-top 4 3 8 0 2 0 200 4 1 0 1
picture move-past-row 4 3 8 0 2 250 0 4 1 0 1
picture extra-row-ends 4 3 8 0 0 0 0 0 0 0 0 0 0 4 1 0 1
picture cut-in-run 4 3 8 4 1 0 3 1
picture no-end 4 3 8 4 1
