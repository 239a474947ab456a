#!/usr/bin/env bash
# Installs a built tree into clean roots and checks that the result works as
# an installed program: once with `cmake --install` and DESTDIR under another
# prefix, once from the Debian package that cpack builds, unpacked with
# dpkg-deb. In each root it checks where the files went, validates the desktop
# entry, the MIME types and the AppStream metadata, runs the installed
# linvale-cli with nothing but its RPATH to find the libraries, and starts the
# desktop program headless on a job made by that linvale-cli.
# usage: install_test.sh BUILD_DIR SAMPLE_RAW APP_ID PNG_ICONS(ON|OFF)
set -euo pipefail

build=$(cd "$1" && pwd)
sample=$(realpath "$2")
id=$3
png_icons=$4

work=$(mktemp -d -t linvale-install.XXXXXX)
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "install_test: $*" >&2
  exit 1
}

# The command that runs a program of the installed tree in an environment of
# its own, in FOLDER: no LD_LIBRARY_PATH, nothing from the build, home, settings
# hives and temporary files in FOLDER. env execs the program, so a background
# run's process id is the program's.
# usage: clean_env FOLDER; "${clean[@]}" COMMAND...
clean_env() {
  local folder=$1
  clean=(env -i -C "$folder" PATH=/usr/bin:/bin HOME="$folder" TMPDIR="$folder"
    XDG_CONFIG_HOME="$folder/config" XDG_STATE_HOME="$folder/state"
    XDG_RUNTIME_DIR="$folder/runtime"
    LINVALE_MACHINE_HIVE="$folder/hives/machine.reg"
    LINVALE_USER_HIVE="$folder/hives/user.reg"
    QT_QPA_PLATFORM=offscreen)
}

# A folder for one run: hives (setup already done, so no first-run dialog),
# home, runtime folder.
make_home() {
  local folder=$1
  mkdir -p "$folder/hives" "$folder/config" "$folder/state" "$folder/runtime"
  chmod 700 "$folder/runtime"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[Software\\Quarn\\Linvale\\Setup]\r\n"Done"="True"\r\n' \
    >"$folder/hives/machine.reg"
}

check_file() {
  [ -f "$1" ] || fail "missing: ${1#"$work"/}"
}

# Checks the tree installed in ROOT under PREFIX, and runs its programs.
# usage: check_install NAME ROOT PREFIX
check_install() {
  local name=$1 root=$2 prefix=$3
  local top=$root$prefix
  echo "install_test: checking $name ($prefix)"

  for program in linvale linvale-cli tagsmith; do
    [ -x "$top/bin/$program" ] || fail "$name: $prefix/bin/$program is missing or not executable"
  done
  check_file "$top/include/linvale/linvale.h"
  check_file "$top/include/linvale/records.h"
  local libdir
  libdir=$(dirname "$(find "$top" -name liblinvale.so.0 -print -quit)")
  [ "$libdir" != . ] || fail "$name: liblinvale.so.0 is not installed"
  case $libdir in "$top"/lib*) ;; *) fail "$name: libraries in ${libdir#"$root"}" ;; esac
  check_file "$libdir/liblinvale-platform.so.0"
  check_file "$libdir/libraptorbdb.so.0"
  check_file "$libdir/libtagsmith.so.0"
  check_file "$top/include/tagsmith/tagsmith.h"

  # The desktop entry.
  local desktop=$top/share/applications/$id.desktop
  check_file "$desktop"
  local report
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "$name: desktop-file-validate: $report"
  if grep -v ': hint: ' <<<"$report" | grep -q .; then
    fail "$name: desktop-file-validate: $report"
  fi
  grep -qx 'Exec=linvale %f' "$desktop" || fail "$name: the desktop entry does not run linvale %f"
  grep -qx "Icon=$id" "$desktop" || fail "$name: the desktop entry's icon is not $id"
  # The Code List Tool's entry.
  local tool=$top/share/applications/org.linvale.Tagsmith.desktop
  check_file "$tool"
  report=$(desktop-file-validate "$tool" 2>&1) || fail "$name: desktop-file-validate: $report"
  if grep -v ': hint: ' <<<"$report" | grep -q .; then
    fail "$name: desktop-file-validate: $report"
  fi
  grep -qx 'Exec=tagsmith %f' "$tool" || fail "$name: the tool's entry does not run tagsmith %f"
  for type in application/x-linvale-job application/x-linvale-raw application/x-linvale-qrf; do
    grep -q "^MimeType=.*$type;" "$desktop" || fail "$name: the desktop entry does not open $type"
  done

  # The MIME types: the database built from them knows the patterns.
  local mime=$top/share/mime
  check_file "$mime/packages/$id.xml"
  update-mime-database "$mime" >"$work/mime.log" 2>&1 ||
    { cat "$work/mime.log" >&2; fail "$name: update-mime-database failed"; }
  for glob in 'application/x-linvale-job:\*\.lvj' 'application/x-linvale-raw:\*\.raw' \
    'application/x-linvale-qrf:\*\.qrf'; do
    grep -q ":$glob\$" "$mime/globs2" || fail "$name: the MIME database lacks $glob"
  done
  grep -q 'CO,Quarn RAW data format' "$mime/magic" || fail "$name: the MIME database lacks the raw data magic"

  # The icons.
  check_file "$top/share/icons/hicolor/scalable/apps/$id.svg"
  if [ "$png_icons" = ON ]; then
    for size in 48 256; do
      local png=$top/share/icons/hicolor/${size}x$size/apps/$id.png
      check_file "$png"
      file "$png" | grep -q "PNG image data, $size x $size," || fail "$name: $(file "$png")"
    done
  fi

  # The AppStream metadata, alone and with the desktop entry and icons it names.
  local metainfo=$top/share/metainfo/$id.metainfo.xml
  check_file "$metainfo"
  report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "$name: appstreamcli validate: $report"
  report=$(appstreamcli validate-tree --no-net "$top" 2>&1) || fail "$name: appstreamcli validate-tree: $report"

  # linvale-cli runs from the root with its RPATH alone, and its libraries
  # are the installed ones.
  local home=$work/home-$name
  make_home "$home"
  clean_env "$home"
  local version
  version=$("${clean[@]}" "$top/bin/linvale-cli" --version) ||
    fail "$name: linvale-cli --version exited with $?"
  [[ $version =~ ^linvale-cli\ [0-9]+\.[0-9]+\.[0-9]+ ]] || fail "$name: linvale-cli --version printed: $version"
  local usage
  usage=$("${clean[@]}" "$top/bin/tagsmith" --help) || fail "$name: tagsmith --help exited with $?"
  grep -q '^usage: tagsmith \[LIST.clt\]$' <<<"$usage" || fail "$name: tagsmith --help printed: $usage"
  for program in linvale-cli linvale; do
    local libraries
    libraries=$("${clean[@]}" ldd "$top/bin/$program")
    for library in liblinvale.so.0 liblinvale-platform.so.0 libraptorbdb.so.0; do
      local loaded
      loaded=$(awk -v library="$library" '$1 == library && $2 == "=>" { print $3 }' <<<"$libraries")
      if [ -z "$loaded" ] || [ "$(realpath "$loaded")" != "$(realpath "$libdir/$library")" ]; then
        fail "$name: $program does not load the installed $library: $(grep "$library" <<<"$libraries")"
      fi
    done
  done
  "${clean[@]}" "$top/bin/linvale-cli" import "$sample" --format raw --dist M -o "$home/topo.lvj" ||
    fail "$name: linvale-cli import exited with $?"
  check_file "$home/topo.lvj"

  # The MOSS plug-in, registered by linvale-setup as the install script
  # does, exports the job (its NEZ order warned: exit 1, code -31).
  local plugin=$libdir/linvale/plugins/libgridferry.so
  check_file "$plugin"
  [ -x "$top/bin/linvale-setup" ] || fail "$name: $prefix/bin/linvale-setup is missing"
  "${clean[@]}" "$top/bin/linvale-setup" regsvr "$plugin" ||
    fail "$name: linvale-setup regsvr exited with $?"
  local moss_status=0
  "${clean[@]}" "$top/bin/linvale-cli" export "$home/topo.lvj" --format moss -o "$home/topo.mos" \
    >/dev/null 2>"$home/moss.log" || moss_status=$?
  grep -q '(code -31)' "$home/moss.log" && [ "$moss_status" -eq 1 ] ||
    fail "$name: the MOSS export exited with $moss_status: $(cat "$home/moss.log")"
  head -c 13 "$home/topo.mos" | grep -q '^delete,topo' || fail "$name: the MOSS file lacks its model"

  # The desktop program starts on the job and keeps running until killed.
  "${clean[@]}" "$top/bin/linvale" --no-splash "$home/topo.lvj" >"$home/program.log" 2>&1 &
  program_pid=$!
  sleep 3
  if ! kill -0 "$program_pid" 2>/dev/null; then
    local status=0
    wait "$program_pid" || status=$?
    program_pid=""
    cat "$home/program.log" >&2
    fail "$name: linvale ended within 3 s (exit status $status)"
  fi
  # It took the single-instance lock beside the user hive.
  find "$home/hives" -name '*.lock' | grep -q . || {
    cat "$home/program.log" >&2
    fail "$name: linvale holds no lock beside the user hive"
  }
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}

# 1. cmake --install into a clean root, under a prefix of its own.
DESTDIR="$work/root" cmake --install "$build" --prefix /opt/linvale >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
check_install destdir "$work/root" /opt/linvale

# 2. The Debian package, built by cpack and unpacked into a second root.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
if grep -E -i 'warning|error' "$work/cpack.log" >&2; then
  fail "cpack reported the lines above"
fi
debs=("$work"/cpack/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made no single .deb: ${debs[*]}"
fi
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = linvale ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Section)" = science ] || fail "section: $(dpkg-deb -f "$deb" Section)"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Linvale developers" ] || fail "maintainer: $(dpkg-deb -f "$deb" Maintainer)"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6widgets6; do
  grep -q "\\b$package\\b" <<<"$depends" || fail "the package does not depend on $package: $depends"
done
# Every file lies under /usr and belongs to root.
outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v -e '^\./$' -e '^\./usr/' || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
[ "$owners" = root/root ] || fail "the package's files belong to $owners"
# The install script registers the plug-in where the package puts it.
dpkg-deb -e "$deb" "$work/control"
plugin_path=$(dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' | grep '/linvale/plugins/libgridferry\.so$')
grep -q "linvale-setup regsvr \"$plugin_path\"" "$work/control/postinst" ||
  fail "postinst does not register $plugin_path"
grep -q "linvale-setup regsvr --unregister \"$plugin_path\"" "$work/control/prerm" ||
  fail "prerm does not unregister $plugin_path"
dpkg-deb -x "$deb" "$work/debroot"
check_install deb "$work/debroot" /usr

echo "install_test: done"
