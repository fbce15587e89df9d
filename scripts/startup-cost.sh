#!/usr/bin/env bash
# Start-up of a program that uses one storage component and makes one request, beside curl
# making the same request:
#   bash scripts/startup-cost.sh [BUILD_DIR] [RUNS]
# BUILD_DIR (default build/startup) is configured as a Release build when it holds none and
# the probe (examples/startup/startup_probe.cpp, linked with the main library alone) is built
# in it. Both programs fetch a small file from a loopback HTTP server RUNS times (default 30),
# interleaved; the script prints the CPU time (user + system) of each, minimum and median,
# their ratio, and the count of shared libraries each loads (the loader's "calling init"
# lines, so libraries opened at run time count as well). It fails when the probe loads a
# library of the drawing stack.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/startup}"
runs="${2:-30}"
command -v curl >/dev/null || { echo "curl is needed (Debian package curl)" >&2; exit 2; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNEPHORA_TESTS=OFF \
    -DNEPHORA_EXAMPLES=ON >/dev/null
fi
cmake --build "$build" --target nephora_startup_probe nephora_drawing >/dev/null
probe="$build/examples/nephora_startup_probe"

python3 - "$probe" "$(command -v curl)" "$runs" <<'EOF'
import http.server, os, re, statistics, subprocess, sys, threading

probe, curl, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
body = b"x" * 4096

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = "http://127.0.0.1:%d/file.bin" % server.server_address[1]
commands = {
    "nephora": [probe, url],
    "curl": [curl, "-s", "-o", "/dev/null", url],
}

def cpu_seconds(cmd, env=None):
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    if status != 0:
        sys.exit("%s failed (status %d): %s" % (cmd[0], status, err))
    return usage.ru_utime + usage.ru_stime, err

def libraries(cmd):
    env = dict(os.environ, LD_DEBUG="files")
    _, err = cpu_seconds(cmd, env)
    return len(set(re.findall(r"calling init: (\S+)", err)))

check = subprocess.run([probe, "--check", url], capture_output=True, text=True)
print(check.stdout.strip())
if check.returncode != 0:
    sys.exit("the probe loads the drawing stack or failed: " + check.stderr.strip())

for cmd in commands.values():  # warm the page cache
    cpu_seconds(cmd)
times = {name: [] for name in commands}
for _ in range(runs):
    for name, cmd in commands.items():
        times[name].append(cpu_seconds(cmd)[0])
counts = {name: libraries(cmd) for name, cmd in commands.items()}
server.shutdown()

print("%-8s %12s %12s %10s" % ("program", "min CPU ms", "median ms", "libraries"))
for name in commands:
    t = times[name]
    print("%-8s %12.2f %12.2f %10d" % (name, min(t) * 1e3, statistics.median(t) * 1e3, counts[name]))
ratio_min = min(times["nephora"]) / max(min(times["curl"]), 1e-6)
ratio_median = statistics.median(times["nephora"]) / max(statistics.median(times["curl"]), 1e-6)
print("CPU ratio nephora/curl: %.2f (min), %.2f (median); goal at most 2" % (ratio_min, ratio_median))
EOF
