#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the committed PNG icons from the SVG. Run after changing the SVG (needs librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
svg=$here/icons/org.example.Velmaro.svg
for size in 16 32 48 64 128 256; do
    mkdir -p "$here/icons/$size"
    rsvg-convert --width "$size" --height "$size" "$svg" --output "$here/icons/$size/org.example.Velmaro.png"
done
