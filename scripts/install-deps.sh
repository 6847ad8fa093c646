#!/usr/bin/env bash
# Installs the Debian packages that building and testing Quillbox need, only those missing.
# Quiet and quick when everything is there. With --fuzz, also what the fuzz targets need.
set -euo pipefail

packages=(
  # build (mold: the linker; it links the many programs several times faster)
  cmake ninja-build ccache g++ pkg-config mold
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # the web view (platform/web): Chromium inside Qt, with its headers and the fonts pages fall back to
  qt6-webengine-dev libqt6webenginecore6-bin fonts-liberation
  libsqlite3-dev libpcre2-dev libxml2-dev libxslt1-dev libcurl4-openssl-dev libssl-dev
  zlib1g-dev liblz4-dev libjpeg-dev libgmime-3.0-dev
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth locales
  # the bench of the running program drives its menus under Xvfb
  xdotool
  # the feed reader the feeds benchmark compares the update with
  newsboat
  # fonts of the drawing tests and the windows (stand-ins for Times New Roman, Arial and Courier New)
  fonts-liberation
  # the windows' pictures come from this icon theme
  adwaita-icon-theme
  # data of the text analyser (built into the install tree) and its tests
  wordnet-base hyphen-en-us snowball-data
  # the POP3 server that mailbox tests start
  dovecot-core dovecot-pop3d
  # the XMPP server that messaging tests start (prosody, authenticating through Cyrus SASL for
  # CRAM-MD5), the friend on the other side (slixmpp) and GNU SASL as the CRAM-MD5 oracle
  prosody prosody-modules lua-cyrussasl sasl2-bin libsasl2-modules python3-slixmpp gsasl
  # the FTP server (plain and explicit TLS) that the publishing tests start
  python3-pyftpdlib python3-openssl
  # spell checking: libhunspell with the English and German dictionaries, ispell with its
  # dictionaries; the command-line tools give the verdicts the engines' tests compare with
  libhunspell-dev hunspell hunspell-en-us hunspell-de-de
  ispell iamerican ingerman wamerican
  # sound and video: MP3 decoding and encoding, the spectrum's FFT, Qt's sound and camera devices,
  # ffmpeg for the video conversion and the tests' tones and clips, and the PulseAudio server
  # (with a null sink) that the sound tests start
  libmpg123-dev libmp3lame-dev libkissfft-dev qt6-multimedia-dev ffmpeg pulseaudio pulseaudio-utils
)
# scripts/fuzz.sh: clang with its sanitizer and libFuzzer runtimes.
if [[ ${1:-} == --fuzz ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

# The mailbox tests start dovecot themselves; the system's own mail service is not wanted.
if [[ " ${missing[*]} " == *" dovecot-core "* ]]; then
  if command -v systemctl >/dev/null && [[ -d /run/systemd/system ]]; then
    $sudo systemctl disable --now dovecot.service dovecot.socket >/dev/null 2>&1 || true
  elif command -v service >/dev/null; then
    $sudo service dovecot stop >/dev/null 2>&1 || true
  fi
fi
