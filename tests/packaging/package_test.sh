#!/usr/bin/env bash
# The Debian package of a build tree as a user gets it: cpack builds it into a scratch folder
# (the programs are already built, so nothing is compiled again), dpkg-deb unpacks it into a
# scratch root (no installation), and the unpacked programs, man pages, desktop entry, icon and
# bash completion are checked there.
#   package_test.sh BUILD_DIR CPACK VERSION WITH_DESKTOP(0|1) SANITIZED(0|1)
set -euo pipefail
build=$1 cpack=$2 version=$3 with_desktop=$4 sanitized=$5

if [ "$sanitized" = 1 ]; then
    # The package holds release programs; sanitized ones would write their reports into the
    # man pages (help2man runs them) and need the sanitizer libraries on the user's machine.
    echo "skipped: no package is made from a sanitizer build (scripts/package.sh makes one)"
    exit 77
fi

fail() {
    echo "package_test: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
packages=("$work"/out/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "cpack made no single .deb: ${packages[*]}"
package=${packages[0]}
root=$work/root
dpkg-deb -x "$package" "$root"

# The control file: name, version, and dependencies found from the linked shared libraries.
[ "$(dpkg-deb -f "$package" Package)" = hydrel ] || fail "package name is not hydrel"
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "package version is not $version"
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libstdc++6 libnetcdf libcairo2; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

programs=(hydrel-cli hydrel-sim)
if [ "$with_desktop" = 1 ]; then
    programs+=(hydrel)
    [[ $depends == *qt6-qpa-plugins* ]] || fail "Depends lacks Qt's display plugins: $depends"
    desktop=$root/usr/share/applications/hydrel.desktop
    [ -f "$desktop" ] || fail "no desktop entry"
    grep -qx 'Exec=hydrel %f' "$desktop" || fail "the desktop entry does not start hydrel"
    grep -qx 'Icon=hydrel' "$desktop" || fail "the desktop entry names another icon"
    grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/hydrel.svg" || fail "no SVG icon"
fi

for program in "${programs[@]}"; do
    [ -x "$root/usr/bin/$program" ] || fail "no /usr/bin/$program"
    page=$root/usr/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "no man page for $program"
    zcat "$page" >"$work/$program.1" || fail "man page of $program is not gzip"
    title=$(grep '^\.TH ' "$work/$program.1") || fail "man page of $program is not a man page"
    [[ $title == *"${program^^}"*"$version"* ]] || fail "man page title of $program: $title"
    grep -q '^\.SH DESCRIPTION' "$work/$program.1" || fail "man page of $program has no description"
done
# The tool's page describes each command's options, not only the list of commands.
grep -q '^\.SS convert' "$work/hydrel-cli.1" || fail "man page of hydrel-cli lacks convert"
grep -q -- '^  --netcdf ' "$work/hydrel-cli.1" || fail "man page of hydrel-cli lacks convert's options"

# Debian's documentation files: the machine-readable copyright and the changelog of this version.
doc=$root/usr/share/doc/hydrel
head -1 "$doc/copyright" | grep -q '^Format: .*copyright-format/1.0/' ||
    fail "no machine-readable copyright file"
grep -q '^License: ' "$doc/copyright" || fail "the copyright file names no licence"
zcat "$doc/changelog.gz" | head -1 | grep -q "^hydrel ($version) " ||
    fail "changelog.gz does not start with version $version"
# Help > Release Notes finds the newest "*ReadMe.txt" beside the installed program.
grep -q "^Hydrel $version - release notes" "$doc/HydrelReadMe.txt" ||
    fail "no release notes for Help > Release Notes"

# The unpacked tool runs from the scratch root.
"$root/usr/bin/hydrel-cli" --help >"$work/help.txt" || fail "hydrel-cli --help failed"
grep -q '^Usage: hydrel-cli COMMAND' "$work/help.txt" || fail "unexpected hydrel-cli --help"
[[ $("$root/usr/bin/hydrel-cli" version) == "Hydrel "* ]] || fail "hydrel-cli version failed"

# The completion, with bash-completion's helpers reduced to what it uses.
completion=$root/usr/share/bash-completion/completions/hydrel-cli
[ -f "$completion" ] || fail "no bash completion for hydrel-cli"
complete_line() {
    bash -c '
        _init_completion() {
            words=("${COMP_WORDS[@]}") cword=$COMP_CWORD
            cur=${words[cword]} prev=${words[cword - 1]}
        }
        _filedir() { :; }
        source "$1"
        shift
        COMP_WORDS=("$@") COMP_CWORD=$(($# - 1))
        _hydrel_cli
        printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$completion" "$root/usr/bin/hydrel-cli" "$@"
}
[ "$(complete_line con)" = $'connect\nconvert' ] || fail "commands completed: $(complete_line con)"
[ "$(complete_line convert --net)" = --netcdf ] ||
    fail "convert options completed: $(complete_line convert --net)"
[ "$(complete_line download --po)" = --port ] ||
    fail "download options completed: $(complete_line download --po)"
echo "package $(basename "$package") unpacked and checked"
