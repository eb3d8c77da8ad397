#!/usr/bin/env bash
# Installs what Kesmira needs from Debian 12 packages.
#   tools/install-deps.sh          build and run
#   tools/install-deps.sh --tests  build, run and test
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxcb1-dev
    qt6-wayland                    # Wayland desktops (GNOME's default)
    libwayland-dev wayland-protocols  # asking a Wayland compositor for activation
    libglib2.0-dev                 # GIO: the desktop's own opener
    libicu-dev                     # pinyin of the titles in a user's own lists
    # What a desktop has for opening files: a playlist is typed by its
    # extension through the shared MIME database, as on GNOME, KDE and Xfce.
    xdg-utils libfile-mimeinfo-perl shared-mime-info
    qt6-translations-l10n          # Qt's own Chinese captions ("确定")
    dpkg-dev                       # tools/make-deb.sh: the Debian package
    # Substitutes for the fonts the windows ask for: a Song/Ming face for
    # "宋体", WenQuanYi as the next CJK choice, Liberation Sans for "Arial";
    # DejaVu, every Debian desktop's default face, for what they lack.
    fonts-arphic-uming fonts-wqy-zenhei fonts-liberation2 fonts-dejavu-core
)
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(
        xvfb xauth x11-utils xdotool   # a real X server and real input
        iproute2 mount                 # the tests' network: loopback alone, names from /etc/hosts
        ccache                         # a second run of the tests rebuilds only what changed
        xclip                          # reads the clipboard as another program would
        openbox                        # a real window manager on it
        weston                         # a real Wayland compositor, headless
        clang libclang-rt-14-dev       # the fuzz target (libFuzzer)
        vlc-bin vlc-plugin-base        # a real player loads the exported playlists
        libxml2-utils                  # xmllint validates the XSPF export
        man-db                         # the installed man page is read back
        lintian                        # the Debian package is checked
        locales file                   # the GBK locale test; xdg-open's file types
        python3                        # the loopback HTTP server of the update tests
        python3-icu                    # tools/catalog.py's pinyin readings, checked by a test
        desktop-file-utils appstream   # validating the desktop entry and metadata
        # The accessibility bus and a reader's view of it, in a session bus
        at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0
        libglib2.0-bin                 # gdbus: the launcher called on the session bus as desktops call it
        imagemagick                    # screenshots for the README
        qt6-gtk-platformtheme          # GNOME's Qt theme, whose button texts differ
    )
fi

# Only what is missing: with everything in place nothing needs the network,
# root, or the package manager's lock.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null \
    | awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' || true)
missing=()
for package in "${packages[@]}"; do
    if ! grep -qxF "$package" <<<"$installed"; then
        missing+=("$package")
    fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
