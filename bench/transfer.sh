#!/usr/bin/env bash
# Uploading 1,000 files of 4 KB in 50 folders over one connection, as the remote-folder component
# does (bench_transfer), against the real tools on the same servers on loopback, started as the
# tests start them: OpenSSH's `sftp -b` for SFTP (sshd with a configuration of its own) and one
# `curl --ftp-create-dirs` process for FTP (pyftpdlib), every file in one run. Prints the median seconds of
# each side and the ratios (targets: at most 1.5 for both).
#
#   bench/transfer.sh [RUNS]        (default 3)
#
# QM_BENCH_BUILD_DIR names the build to measure; by default build/ beside this folder.
set -euo pipefail
source "$(dirname "$0")/../tools/common.sh"

runs=${1:-3}
build=${QM_BENCH_BUILD_DIR:-$QM_ROOT/build}
QM_BUILD_DIR=$build qm_build --target bench_transfer >/dev/null
bench=$build/bin/bench_transfer

work=$(mktemp -d /tmp/qm_transfer.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home
mkdir -p "$HOME/.ssh"

# The files: 50 folders of 20 files of 4 KB each.
/usr/bin/python3 - "$work/files" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(50):
    folder = os.path.join(root, 'dir%02d' % d)
    os.makedirs(folder)
    for f in range(20):
        with open(os.path.join(folder, 'file%02d.php' % f), 'wb') as out:
            out.write(os.urandom(4096))
PY

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s.%N; }

# FTP: pyftpdlib over a folder of its own.
mkdir -p "$work/ftproot"
/usr/bin/python3 "$QM_ROOT/tests/integration/remotefolders/ftp_server.py" "$work/ftproot" bench benchpw > "$work/ftp.out" &
pids+=($!)
for _ in $(seq 100); do grep -q PORT "$work/ftp.out" 2>/dev/null && break; sleep 0.1; done
ftp_port=$(awk '/PORT/ {print $2}' "$work/ftp.out")

# SFTP: sshd with its own host key, the client's key authorised.
mkdir -p "$work/ssh" /run/sshd
ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/host"
ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/client"
cp "$work/ssh/client.pub" "$work/ssh/authorized_keys"
sftp_port=$(free_port)
cat > "$work/ssh/sshd_config" <<CONF
Port $sftp_port
ListenAddress 127.0.0.1
HostKey $work/ssh/host
AuthorizedKeysFile $work/ssh/authorized_keys
PidFile $work/ssh/sshd.pid
UsePAM no
StrictModes no
PermitRootLogin yes
LogLevel ERROR
Subsystem sftp internal-sftp
CONF
/usr/sbin/sshd -D -e -f "$work/ssh/sshd_config" -p "$sftp_port" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do (echo > /dev/tcp/127.0.0.1/$sftp_port) 2>/dev/null && break; sleep 0.1; done
echo "[127.0.0.1]:$sftp_port $(cat "$work/ssh/host.pub" | cut -d' ' -f1,2)" > "$HOME/.ssh/known_hosts"
user=$(id -un)
mkdir -p "$work/sftproot"

# The yardsticks' commands: sftp's batch makes each folder and puts its files; curl gets every
# path in one glob and makes the folders as it goes.
{
  for d in "$work"/files/*/; do
    name=$(basename "$d")
    echo "-mkdir $work/sftproot/RUN/$name"
    echo "put $d* $work/sftproot/RUN/$name/"
  done
} > "$work/sftp.batch.in"
# One curl process for every file (its "{...}" glob would drop the folders from the remote
# names): a config of upload-file and url pairs, which curl sends over one connection.
files=$(cd "$work/files" && find . -type f | sed 's|^\./||' | sort)

ours_sftp=(); tool_sftp=(); ours_ftp=(); tool_ftp=()
for run in $(seq "$runs"); do
  t=$("$bench" sftp 127.0.0.1 "$sftp_port" "$user" "" "$work/ssh/client" "$work/files" "$work/sftproot/ours$run")
  ours_sftp+=("$t")
  mkdir -p "$work/sftproot/tool$run"
  sed "s|RUN|tool$run|g" "$work/sftp.batch.in" > "$work/sftp.batch"
  start=$(now)
  sftp -q -b "$work/sftp.batch" -i "$work/ssh/client" -P "$sftp_port" -o UserKnownHostsFile="$HOME/.ssh/known_hosts" \
    "$user@127.0.0.1" > /dev/null
  tool_sftp+=("$(echo "$(now) - $start" | bc)")

  t=$("$bench" ftp 127.0.0.1 "$ftp_port" bench benchpw "" "$work/files" "/ours$run")
  ours_ftp+=("$t")
  for f in $files; do
    printf 'upload-file = "%s"\nurl = "ftp://127.0.0.1:%s/tool%s/%s"\n' "$f" "$ftp_port" "$run" "$f"
  done > "$work/curl.config"
  start=$(now)
  (cd "$work/files" && curl -s --ftp-create-dirs -u bench:benchpw -K "$work/curl.config")
  tool_ftp+=("$(echo "$(now) - $start" | bc)")
done

# Both sides sent every file.
for run in $(seq "$runs"); do
  for side in ours tool; do
    n=$(find "$work/sftproot/$side$run" -type f | wc -l); [ "$n" -eq 1000 ] || { echo "sftp $side$run: $n files" >&2; exit 1; }
    n=$(find "$work/ftproot/$side$run" -type f | wc -l); [ "$n" -eq 1000 ] || { echo "ftp $side$run: $n files" >&2; exit 1; }
  done
done

ms=$(printf '%s\n' "${ours_sftp[@]}" | median); ts=$(printf '%s\n' "${tool_sftp[@]}" | median)
mf=$(printf '%s\n' "${ours_ftp[@]}" | median); tf=$(printf '%s\n' "${tool_ftp[@]}" | median)
printf 'SFTP upload, 1,000 files of 4 KB in 50 folders: ours %.2f s, sftp -b %.2f s, ratio %.2f (target <= 1.5)\n' \
  "$ms" "$ts" "$(echo "$ms / $ts" | bc -l)"
printf 'FTP upload, 1,000 files of 4 KB in 50 folders: ours %.2f s, curl %.2f s, ratio %.2f (target <= 1.5)\n' \
  "$mf" "$tf" "$(echo "$mf / $tf" | bc -l)"
