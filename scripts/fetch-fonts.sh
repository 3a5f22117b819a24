#!/usr/bin/env bash
# Fetches the Raleway fonts (SIL Open Font License 1.1) that the editor embeds, from the npm
# package @expo-google-fonts/raleway, into .cache/fonts/ (or $QUIVET_FONTS_DIR). Does nothing
# when they are already there. Roboto Bold comes from Debian's fonts-roboto-unhinted.
set -euo pipefail
cd "$(dirname "$0")/.."

package="@expo-google-fonts/raleway@0.4.2"
dest=${QUIVET_FONTS_DIR:-.cache/fonts}

# Package file -> embedded file name.
declare -A fonts=(
    [700Bold/Raleway_700Bold.ttf]=RalewayBold.ttf
    [600SemiBold/Raleway_600SemiBold.ttf]=RalewaySemiBold.ttf
    [500Medium/Raleway_500Medium.ttf]=RalewayMedium.ttf
)

missing=0
for name in "${fonts[@]}"; do
    [ -s "$dest/$name" ] || missing=1
done
if [ "$missing" -eq 0 ]; then
    exit 0
fi

if ! command -v npm >/dev/null; then
    echo "fetch-fonts: npm is needed (Debian package npm)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Fetching $package"
(cd "$work" && npm pack --silent "$package" >/dev/null)
tar -xzf "$work"/*.tgz -C "$work"

mkdir -p "$dest"
for file in "${!fonts[@]}"; do
    cp "$work/package/$file" "$dest/${fonts[$file]}"
done
cp "$work/package/LICENSE_FONT" "$dest/Raleway-OFL.txt"
echo "Fonts in $dest"
