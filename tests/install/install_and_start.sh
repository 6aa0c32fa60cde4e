#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the installed program as a seller would: it must find
# its shipped files, seed its run directory in the user's data folder and keep running. Then installs it
# again as an installation that updates in place (ROOT/versions/<build> + ROOT/current), started through
# `current`, and updates it from a signed package with the installed command line.
#   install_and_start.sh BUILD_DIR PLATFORM_SIM UPDATE_SIGNER
set -euo pipefail
build=$1
platform_sim=$2
signer=$3
scratch=$(mktemp -d)
pid=""
sim=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    [ -n "$sim" ] && kill -9 "$sim" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log"
for file in bin/orderassistant bin/orderassistant-updater lib/orderassistant/liboa-browser.so \
    lib/orderassistant/liboa-print.so lib/orderassistant/liboa-sound.so lib/orderassistant/liboa-charts.so \
    share/orderassistant/配置文件/Database.db \
    share/orderassistant/配置文件/拿货单.grf share/orderassistant/快递模板/快递公司.ini \
    share/applications/orderassistant.desktop share/icons/hicolor/scalable/apps/orderassistant.svg \
    share/orderassistant/配置文件/图标/orderassistant.png share/doc/orderassistant/changelog.gz \
    share/metainfo/com.ordivo.OrderAssistant.metainfo.xml share/man/man1/orderassistant.1.gz \
    share/doc/orderassistant/copyright \
    share/man/man1/orderassistant-cli.1.gz share/man/man1/orderassistant-updater.1.gz \
    lib/systemd/user/orderassistant-download@.service lib/systemd/user/orderassistant-download@.timer; do
    [ -e "$scratch/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
for size in 16 22 24 32 48 64 128 256 512; do
    icon="$scratch/prefix/share/icons/hicolor/${size}x${size}/apps/orderassistant.png"
    [ "$(file -b "$icon" | grep -o "$size x $size")" = "$size x $size" ] || { echo "no ${size}px icon"; exit 1; }
done
grep -qx 'Name=Ordivo订单助理' "$scratch/prefix/share/applications/orderassistant.desktop" || {
    echo "the launcher lacks its Chinese name"; exit 1; }
# Desktops match the running window to its launcher by the window's class, which Qt takes from the
# application's name.
grep -qx 'StartupWMClass=OrderAssistant' "$scratch/prefix/share/applications/orderassistant.desktop" || {
    echo "the launcher names another window class"; exit 1; }
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$scratch/prefix/share/metainfo/com.ordivo.OrderAssistant.metainfo.xml" \
        >"$scratch/appstream.log" 2>&1 || { cat "$scratch/appstream.log"; echo "the metainfo is not valid"; exit 1; }
fi
# The command line's page is its own usage.
gzip -dc "$scratch/prefix/share/man/man1/orderassistant-cli.1.gz" | grep -q 'print waybills' || {
    echo "the command line's manual page lacks its commands"; exit 1; }
grep -qx 'ExecStart=orderassistant-cli --user %I download' \
    "$scratch/prefix/lib/systemd/user/orderassistant-download@.service" || {
    echo "the download service does not run the command line's download"; exit 1; }
if command -v systemd-analyze >/dev/null; then
    grep -q '^OnCalendar=\*:0/10$' "$scratch/prefix/lib/systemd/user/orderassistant-download@.timer" &&
        systemd-analyze calendar '*:0/10' >/dev/null || { echo "the download timer's calendar is wrong"; exit 1; }
fi

built=$("$build/bin/orderassistant" --version)
installed=$("$scratch/prefix/bin/orderassistant" --version)
[ "$installed" = "$built" ] || { echo "installed version '$installed', built '$built'"; exit 1; }

export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
export ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$scratch/prefix/bin/orderassistant" >"$scratch/run.log" 2>&1 &
pid=$!
run_dir="$XDG_DATA_HOME/Ordivo/OrderAssistant"
for _ in $(seq 60); do
    [ -e "$run_dir/配置文件/Database.db" ] && [ -e "$run_dir/配置文件/软件升级.ini" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the installed program ended:"; cat "$scratch/run.log"; exit 1; }
    sleep 0.5
done
[ -e "$run_dir/快递模板/快递公司.ini" ] || { echo "the run directory was not seeded: $run_dir"; exit 1; }
# The update file is written by the login window, so the window is up; the program still runs.
[ -e "$run_dir/配置文件/软件升级.ini" ] || { echo "no login window: $(cat "$scratch/run.log")"; exit 1; }
sleep 1
kill -0 "$pid" 2>/dev/null || { echo "the installed program ended:"; cat "$scratch/run.log"; exit 1; }
kill -9 "$pid"
pid=""
echo "installed and started: $installed, run directory $run_dir"

# The same program as an installation that updates in place, run through its `current` link.
root="$scratch/ROOT"
running_build=$(sed -n 's/.*(\([0-9]*\))$/\1/p' <<<"$installed")
newer_build=$((running_build + 1))
cmake --install "$build" --prefix "$root/versions/$running_build" >>"$scratch/install.log"
ln -s "versions/$running_build" "$root/current"
[ "$(cat "$root/current/share/orderassistant/update-key.pub")" != "" ] || { echo "no installed update key"; exit 1; }
# The vendor's secret key is not here: this test signs with its own, placed where the vendor's would be.
"$signer" keygen "$scratch/test.pub" "$scratch/test.key"
cp "$scratch/test.pub" "$root/versions/$running_build/share/orderassistant/update-key.pub"
folder="$scratch/update-folder"
mkdir -p "$folder"
name=vudarivevez
tar -czf "$folder/$name-$newer_build.tar.gz" -C "$root/versions/$running_build" .
"$signer" sign "$scratch/test.key" "$folder/$name-$newer_build.tar.gz" "$name" "$newer_build"
printf '1.00.00(%s)\r\n' "$newer_build" >"$folder/$name.txt"
# The offer beside the version text, signed, expiring in a week.
"$signer" offer "$scratch/test.key" "$folder/$name-$newer_build.tar.gz" "$name" "$newer_build" 7
# A free port: tried until the simulator listens on one.
port=""
for _ in $(seq 10); do
    try=$((20000 + RANDOM % 30000))
    "$platform_sim" --port "$try" --update-dir "$folder" >"$scratch/sim.log" 2>&1 &
    sim=$!
    for _ in $(seq 50); do
        grep -q listening "$scratch/sim.log" && break
        kill -0 "$sim" 2>/dev/null || break
        sleep 0.1
    done
    if grep -q listening "$scratch/sim.log"; then port=$try; break; fi
    kill "$sim" 2>/dev/null || true
done
[ -n "$port" ] || { echo "the simulator did not start: $(cat "$scratch/sim.log")"; exit 1; }
run="$scratch/run"
mkdir -p "$run/配置文件"
# INI files are GB18030, as the program reads them.
printf '[服务地址]\r\n升级地址=http://127.0.0.1:%s/update/\r\n' "$port" | iconv -f UTF-8 -t GB18030 \
    >"$run/配置文件/默认设置.ini"
if ! "$root/current/bin/orderassistant-cli" --root "$run" update >"$scratch/update.log" 2>&1; then
    echo "the installed program did not update itself:"; cat "$scratch/update.log"; exit 1
fi
[ "$(readlink "$root/current")" = "versions/$newer_build" ] || {
    echo "current is $(readlink "$root/current"), not versions/$newer_build"; cat "$scratch/update.log"; exit 1; }
[ "$("$root/current/bin/orderassistant" --version)" = "$installed" ] || { echo "the updated program does not start"; exit 1; }
# The program's libraries travel with the program tree, where the program looks for them.
for library in browser print sound charts; do
    [ -e "$root/current/lib/orderassistant/liboa-$library.so" ] || { echo "the update lost liboa-$library.so"; exit 1; }
done
# The same offer again: the running build is now the newest, so nothing is installed twice.
"$root/current/bin/orderassistant-cli" --root "$run" update >"$scratch/again.log" 2>&1 || true
grep -q "不需要更新\|不比正在运行" "$scratch/again.log" || { echo "offered twice:"; cat "$scratch/again.log"; exit 1; }
echo "updated in place through current: $running_build -> $newer_build"
