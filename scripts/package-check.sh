#!/usr/bin/env bash
# CI: builds the Debian package from build/, checks it with lintian, installs
# it, tries the installed program without a display, validates its manual
# page, completion, desktop entry and AppStream data, and removes it again,
# checking that nothing it installed is left. Needs root (dpkg -i).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
fail() { echo "package-check: $*" >&2; exit 1; }

deb=$(./scripts/package.sh | tail -n 1)
[ -f "$deb" ] || fail "no package built"
echo "package-check: $deb"

# Errors fail; warnings are listed (and explained in the README's packaging notes).
lintian_out=$(lintian --tag-display-limit 0 "$deb" || true)
[ -z "$lintian_out" ] || echo "$lintian_out"
if grep -q '^E:' <<<"$lintian_out"; then fail "lintian reports errors"; fi

dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks the Qt libraries: $(dpkg-deb -f "$deb" Depends)"
mapfile -t files < <(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | grep -v '/$')

if dpkg-query -W -f='${Status}' vireo 2>/dev/null | grep -q 'install ok installed'; then
  fail "vireo is already installed as a package; remove it first (dpkg -r vireo)"
fi
dpkg -i "$deb" >/dev/null
removed=0
trap '[ "$removed" = 1 ] || dpkg -r vireo >/dev/null 2>&1 || true' EXIT

getcap /usr/libexec/vireo/vireo-probe | grep -q 'cap_net_raw=ep' ||
  fail "vireo-probe lacks cap_net_raw: $(getcap /usr/libexec/vireo/vireo-probe)"
[ -z "$(getcap /usr/bin/vireo)" ] || fail "/usr/bin/vireo carries a capability: $(getcap /usr/bin/vireo)"

nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$(mktemp -d)")
version=$("${nodisplay[@]}" /usr/bin/vireo --version | head -n 1)
[ "$version" = "vireo $(dpkg-deb -f "$deb" Version)" ] || fail "vireo --version says '$version'"
"${nodisplay[@]}" /usr/bin/vireo --report lookup --format csv localhost | grep -q '127\.0\.0\.1' ||
  fail "vireo --report lookup localhost did not list 127.0.0.1"

[ "$(man -w vireo)" = /usr/share/man/man1/vireo.1.gz ] || fail "man -w vireo: $(man -w vireo 2>&1)"
# The manual page comes from --help: every option it lists is in it.
manual=$(zcat /usr/share/man/man1/vireo.1.gz)
completion=/usr/share/bash-completion/completions/vireo
bash -n "$completion" || fail "$completion does not parse"
options=$("${nodisplay[@]}" /usr/bin/vireo --help | sed -n 's/^  \(-[^ ,]*\(, -[^ ,]*\)*\).*/\1/p' |
          grep -oE -- '--?[a-z0-9][a-z0-9-]*' | sort -u)
[ -n "$options" ] || fail "vireo --help lists no options"
for option in $options; do
  grep -qF -- "${option//-/\\-}" <<<"$manual" || fail "the manual page lacks $option"
  grep -qwF -- "$option" "$completion" || fail "the completion lacks $option"
done

desktop-file-validate /usr/share/applications/vireo.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic /usr/share/metainfo/io.github.vireo_netdiag.vireo.metainfo.xml || fail "appstreamcli validate"
grep -q "<release version=\"$(dpkg-deb -f "$deb" Version)\"" /usr/share/metainfo/io.github.vireo_netdiag.vireo.metainfo.xml ||
  fail "the metainfo's release is not the package's version"
for side in 16 24 32 48 64 128 256; do
  [ -f "/usr/share/icons/hicolor/${side}x${side}/apps/vireo.png" ] || fail "no ${side}x${side} icon"
done

dpkg -r vireo >/dev/null
removed=1
left=()
for file in "${files[@]}"; do [ ! -e "$file" ] || left+=("$file"); done
[ ${#left[@]} -eq 0 ] || fail "left after dpkg -r: ${left[*]}"
echo "package-check: passed in $((SECONDS - start)) s (${#files[@]} files installed and removed)"
