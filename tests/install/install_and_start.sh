#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the installed program as a seller would: it must find
# its shipped files, seed its run directory in the user's data folder and keep running.
#   install_and_start.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log"
for file in bin/orderassistant bin/orderassistant-updater share/orderassistant/配置文件/Database.db \
    share/orderassistant/配置文件/拿货单.grf share/orderassistant/快递模板/快递公司.ini \
    share/applications/orderassistant.desktop share/icons/hicolor/256x256/apps/orderassistant.png; do
    [ -e "$scratch/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
grep -qx 'Name=Ordivo订单助理' "$scratch/prefix/share/applications/orderassistant.desktop" || {
    echo "the launcher lacks its Chinese name"; exit 1; }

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
echo "installed and started: $installed, run directory $run_dir"
