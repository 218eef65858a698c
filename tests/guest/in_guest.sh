#!/bin/bash
# Runs in the guest (as /share/run.sh): the shipped i686 programs under 32-bit Wine on
# the tree make_tree.sh makes, the same one the host listed. Everything they answer goes
# to /share/out, each program's exit status beside it; the host judges. A step that
# fails does not stop the others.
set -u
echo "booted: the kernel started $(cut -d' ' -f1 /proc/uptime) s ago"
cd /share
out=/share/out
mkdir -p "$out"
# The tree first: the digest cache keeps only files whose last write lies a few seconds
# back, and Wine's start gives it those seconds.
bash /share/make_tree.sh /tmp/tree
tree='Z:\tmp\tree'
shared='Z:\share'
# Programs start from memory: started from the 9p share, tarvelo-cli.exe faults before
# main (on fetching its own TLS callback's first instruction); from /tmp it does not.
cp -r /share/bin /tmp/bin
bin='Z:\tmp\bin'
cp /share/million.xml /tmp/million.xml

# No debugger: a program that crashes ends with its status instead of waiting in winedbg.
export WINEPREFIX=/root/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d'
export DISPLAY=:9
Xvfb :9 -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
wineserver -p
wine wineboot </dev/null >/dev/null 2>&1
echo "Wine started: $(cut -d' ' -f1 /proc/uptime) s after the kernel"

# run NAME COMMAND...: stdout to NAME.out, stderr to NAME.err, the status to NAME.status
# (124 when the command hung).
run() {
  local name=$1 started=$SECONDS
  shift
  timeout 1800 "$@" >"$out/$name.out" 2>"$out/$name.err" </dev/null
  echo $? >"$out/$name.status"
  echo "$name: status $(cat "$out/$name.status"), $((SECONDS - started)) s"
}

# Three sets of steps side by side, each in its own order: the CLI, the library and the
# tool's windows share nothing but the tree, which none of them changes.
cli_steps() {
  local cli=(wine /tmp/bin/tarvelo-cli.exe)
  run version "${cli[@]}" --version
  # Every pass over the 4 GiB file takes a minute under emulation: the XML scan digests
  # the tree and keeps the digests in a cache, from which the other two formats are written.
  for format in xml json csv; do
    run "scan-$format" "${cli[@]}" scan "$tree" --root "$tree" -o "$shared\\out\\list.$format" --quiet \
      --cache 'Z:\tmp\tree.digests' $(cat "/share/scan-$format.args")
  done
  for path in scalar sse2 avx2; do
    run "digest-$path" env TARVELO_MD5=$path "${cli[@]}" digest "$tree\\big\\large.bin" --jobs 2 &
  done
  wait
}

library_steps() {
  # The files in the order of files.txt, as Windows names them.
  local files vf=(wine /tmp/bin/vf_client.exe "$bin\\VF.dll")
  mapfile -t files < <(sed 's|/|\\|g; s|^|Z:\\tmp\\tree\\|' /share/files.txt)
  run vf-verify-good "${vf[@]}" verify "$shared\\signed\\list.xml" "$shared\\signed\\trusted.pub"
  run vf-verify-changed "${vf[@]}" verify "$shared\\signed\\changed.xml" "$shared\\signed\\trusted.pub"
  run vf-digest-ex "${vf[@]}" digest-ex "${files[@]}" &
  run vf-digest-ansi "${vf[@]}" digest-ansi "${files[@]}" &
  wait
}

# The tool: a million rows from its command line, then a processing run through its
# windows and 另存为, then the rows sorted by name and saved again, then 比较列表… of them
# with the million rows.
tool_steps() {
  local driver=(wine /tmp/bin/window_driver.exe)
  wine /tmp/bin/Tarvelo.exe 'Z:\tmp\million.xml' </dev/null >"$out/tool.out" 2>&1 &
  run tool-million "${driver[@]}" status 共有1000000条记录。 1800
  sleep 2 # the rows paint
  xwd -root -silent >"$out/main-window.xwd"
  run tool-process "${driver[@]}" process "$tree" 1200
  run tool-save "${driver[@]}" save "$shared\\out\\tool.xml" 120
  run tool-sort "${driver[@]}" sort 120
  run tool-save-sorted "${driver[@]}" save "$shared\\out\\tool-sorted.xml" 120
  run tool-compare "${driver[@]}" compare 'Z:\tmp\million.xml' 1200
  run tool-close "${driver[@]}" close 60
}

cli_steps &
steps=($!)
library_steps &
steps+=($!)
tool_steps &
steps+=($!)
wait "${steps[@]}" # not Xvfb
wineserver -k
exit 0
