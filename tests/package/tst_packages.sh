#!/usr/bin/env bash
# The Debian packages unpacked into a scratch root: their layout, dependencies, desktop entries,
# service unit and control scripts; then the installed server creates a database and answers a
# workstation from the unpacked files.
set -euo pipefail

packages=$1
root=$(mktemp -d /tmp/pact-packages.XXXXXX)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

deb() {
  local found=("$packages"/"$1"_*.deb)
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "expected one $1 package in $packages"
  echo "${found[0]}"
}

client=$(deb pact-client)
server_deb=$(deb pact-server)
common=$(deb pact-common)
for package in "$client" "$server_deb" "$common"; do
  dpkg-deb -x "$package" "$root"
done

echo "== layout"
for file in usr/bin/pactclient usr/bin/pactserver usr/sbin/pactserver-setup \
    usr/share/pact/help/index.html usr/share/pact/help/server.html usr/share/pact/report/AllHtInfo.html usr/share/pact/report/common/pagefooter.html \
    usr/share/pact/regioncode.dat usr/share/pact/合同数据导入模板.xlsx usr/share/pact/往来单位资料导入模板.xlsx \
    usr/share/applications/pactclient.desktop usr/share/applications/pactserver.desktop \
    usr/share/icons/hicolor/scalable/apps/pactclient.svg usr/share/icons/hicolor/scalable/apps/pactserver.svg \
    usr/lib/systemd/system/pactserver.service usr/share/doc/pact-server/copyright; do
  [ -e "$root/$file" ] || fail "missing /$file"
done
[ -x "$root/usr/sbin/pactserver-setup" ] || fail "pactserver-setup is not executable"
# each file belongs to one package
dpkg-deb -c "$client" | grep -q "share/pact/help/" && fail "the help pages are in pact-client"
dpkg-deb -c "$server_deb" | grep -q "share/pact/help/" && fail "the help pages are in pact-server"
dpkg-deb -c "$server_deb" | grep -q "bin/pactclient" && fail "pactclient is in pact-server"

echo "== dependencies"
has_depends() {
  local package=$1 depends
  shift
  depends=$(dpkg-deb -f "$package" Depends)
  for wanted in "$@"; do
    grep -q "$wanted" <<<"$depends" || fail "$(basename "$package") does not depend on $wanted: $depends"
  done
}
runtime=(libqt6core6 libqt6widgets6 libqt6sql6 libqt6network6 libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins
  qt6-translations-l10n fonts-wqy-microhei "pact-common (= ")
has_depends "$client" "${runtime[@]}" libxlsxwriter libqt6printsupport6
# every library linked may go to a purchaser under the programs' licence: no GPL-only Qt module
dpkg-deb -f "$client" Depends | grep -q libqt6charts && fail "pact-client depends on the GPL-3.0 Qt Charts"
has_depends "$server_deb" "${runtime[@]}" adduser
[ "$(dpkg-deb -f "$common" Architecture)" = all ] || fail "pact-common is not Architecture: all"
dpkg-deb -f "$server_deb" Recommends | grep -q postgresql-client || fail "pact-server does not recommend postgresql-client"

echo "== control scripts"
scripts=$(dpkg-deb --ctrl-tarfile "$server_deb" | tar -t)
for script in postinst prerm postrm; do
  grep -q "$script" <<<"$scripts" || fail "pact-server has no $script"
done
dpkg-deb -e "$server_deb" "$root/control"
sh -n "$root/control/postinst" && sh -n "$root/control/prerm" && sh -n "$root/control/postrm"
sh -n "$root/usr/sbin/pactserver-setup"

echo "== usage, without a display"
# each program with an option its usage must name
for program_option in usr/bin/pactclient:--dir usr/bin/pactserver:--init usr/sbin/pactserver-setup:--password-env; do
  program=${program_option%%:*}
  option=${program_option#*:}
  usage=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/$program" --help 2>&1) ||
    fail "/$program --help ended with $?: $usage"
  grep -q "^Usage: .*$(basename "$program")" <<<"$usage" || fail "/$program --help printed: $usage"
  grep -q -- "$option" <<<"$usage" || fail "/$program --help does not name $option: $usage"
done

echo "== desktop entries and unit"
desktop-file-validate "$root"/usr/share/applications/pactclient.desktop "$root"/usr/share/applications/pactserver.desktop
grep -qx "Name\[zh_CN\]=岚拓合同管理系统" "$root/usr/share/applications/pactclient.desktop" || fail "client entry has no Chinese name"
unit=$root/usr/lib/systemd/system/pactserver.service
grep -qx "ExecStart=/usr/bin/pactserver --headless --dir /var/lib/pact" "$unit" || fail "unit: $(grep ExecStart "$unit")"
grep -qx "User=pact" "$unit" || fail "the unit does not run as pact"

echo "== the installed server"
data=$root/var/lib/pact
mkdir -p "$data"
port=
for candidate in $(shuf -i 20000-60000 -n 20); do
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || fail "no free port"
"$root/usr/bin/pactserver" --init sqlite --dir "$data" --listen-port "$port" --company "测试公司"
[ -f "$data/data/ltpact22.db" ] || fail "no database in $data/data"
"$root/usr/bin/pactserver" --headless --dir "$data" >"$root/server.out" 2>"$root/server.err" &
server=$!
for _ in $(seq 100); do
  grep -q "listening on port $port" "$root/server.out" && break
  kill -0 "$server" 2>/dev/null || fail "the server ended: $(cat "$root/server.err")"
  sleep 0.1
done
grep -q "listening on port $port" "$root/server.out" || fail "the server does not listen: $(cat "$root/server.err")"
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'ConnectPC-scratchroot' >&3
reply=
IFS= read -r -t 10 -N 15 reply <&3 || true
[ "$reply" = ConnectUserName ] || fail "the server answered '$reply'"
exec 3>&-
kill -TERM "$server"
status=0
wait "$server" || status=$?
server=
[ "$status" = 0 ] || fail "the server ended with $status on SIGTERM: $(cat "$root/server.err")"
echo "PASS"
