#!/usr/bin/env bash
# The printing benchmarks, with a private CUPS server for the comparison with a raw queue.
#   bench/printing/run.sh [BUILD_DIR] [benchmark options...] [-- benchmark options...]
# The options before "--" are for the run with desktrio's wiring, those after it for the run
# of the environment as it comes (which otherwise runs the benchmarks that differ between
# the two), so that an output file or a filter given for one run is not used twice.
# The server runs from a scratch directory of its own, listens only on a socket there, and
# goes when the script ends; the system's CUPS is not touched. Its queue prints raw jobs to a
# file through a minimal pass-through driver (a raw queue without one writes nothing).
set -euo pipefail
build=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build=$1
  shift
fi
wired=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  wired+=("$1")
  shift
done
[ $# -gt 0 ] && shift
bare=(--benchmark_filter='SpoolerPrint16MiB|SpoolerRefill|BM_Floor16|Key|Stalled' "$@")
bin=$build/bench/bench_printing
[ -x "$bin" ] || { echo "run.sh: build the benchmarks first ($bin is missing)" >&2; exit 1; }

work=$(mktemp -d /tmp/desktrio-cups.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work"/{spool,cache,state,log,run,out,ppd,filter}
chmod 0755 "$work"
chmod 0777 "$work/out"  # the job runs as the server's unprivileged user

cat >"$work/cupsd.conf" <<CONF
Listen $work/run/cups.sock
LogLevel ${DESKTRIO_BENCH_CUPS_LOG:-warn}
MaxJobs 0
PreserveJobHistory No
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
cat >"$work/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $work
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/spool
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
CONF
cat >"$work/ppd/passthru.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PASSTHRU.PPD"
*Manufacturer: "desktrio"
*Product: "(pass-through)"
*ModelName: "desktrio pass-through"
*ShortNickName: "desktrio pass-through"
*NickName: "desktrio pass-through"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "application/vnd.cups-raw 0 FILTER"
*OpenUI *PageSize: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
PPD
# The driver's one filter hands the job's bytes on unchanged.
cat >"$work/filter/passthru" <<'FILTER'
#!/bin/sh
# job user title copies options [file]
if [ -n "$6" ]; then exec cat -- "$6"; else exec cat; fi
FILTER
chmod 0755 "$work/filter/passthru"
sed -i "s|FILTER|$work/filter/passthru|" "$work/ppd/passthru.ppd"

cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" &
pid=$!
export CUPS_SERVER="$work/run/cups.sock"
for _ in $(seq 100); do [ -S "$CUPS_SERVER" ] && break; sleep 0.05; done
[ -S "$CUPS_SERVER" ] || { echo "run.sh: the private CUPS server did not start" >&2; cat "$work/log/error_log" >&2 || true; exit 1; }
lpadmin -p desktrio_bench -E -v "file://$work/out/cups.prn" -P "$work/ppd/passthru.ppd"

# Both runs have the server, whichever benchmarks their options choose.
export DESKTRIO_BENCH_CUPS_QUEUE=desktrio_bench DESKTRIO_BENCH_CUPS_OUT="$work/out/cups.prn"
rc=0
echo "== desktrio's wiring"
"$bin" ${wired[@]+"${wired[@]}"} || rc=$?
echo "== the environment as it comes (idle hooks on every pass, no count of printer 0's progress)"
DESKTRIO_BENCH_BARE=1 "$bin" "${bare[@]}" || rc=$?
if [ -n "${DESKTRIO_BENCH_KEEP_LOG:-}" ]; then cat "$work/log/error_log" >&2; fi
exit $rc
