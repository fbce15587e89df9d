"""Starts a single-node OpenStack Swift on 127.0.0.1 for the storage tests.

Usage: swift-peer.py FOLDER. FOLDER holds cert.pem and key.pem (the proxy's HTTPS certificate)
and ca.pem (its issuer); the rings, configurations, data and logs are written there. Started:
memcached, the account, container and object servers and the proxy with tempauth (user
test:tester, password testing), one replica, the container listing limit 3. Every process
runs in a session of its own with its output in FOLDER, so this script ends while they run.

Prints one line, then exits:
  "OK <storage url> <token> <pid> ..."  the peer is ready; the caller stops the PIDs
  "SKIP <reason>"                       the machine cannot run it (no extended attributes)
  "FAIL <reason>"                       anything else; nothing is left running
"""
import os
import pwd
import signal
import socket
import ssl
import subprocess
import sys
import time
import urllib.request

DEADLINE = 40  # seconds; the caller's own bound is longer

# Each server runs in this interpreter with the constraints of FOLDER/swift.conf (the path
# /etc/swift/swift.conf is fixed in Swift; the listing limit must come from our own file).
LAUNCH = """
import sys
from swift.common import utils
utils.SWIFT_CONF_FILE = sys.argv[1]
from swift.common import constraints
constraints.reload_constraints()
from swift.common.wsgi import run_wsgi
sys.exit(run_wsgi(sys.argv[2], sys.argv[3]))
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def main():
    folder = os.path.abspath(sys.argv[1])
    try:
        from swift.common.ring import RingBuilder
    except ImportError:
        print("FAIL Swift is not installed (Debian packages swift swift-proxy swift-account "
              "swift-container swift-object memcached)")
        return 1
    if not os.path.exists("/usr/bin/memcached"):
        print("FAIL memcached is not installed (Debian package memcached)")
        return 1

    devices = os.path.join(folder, "srv")
    os.makedirs(os.path.join(devices, "d1"), exist_ok=True)
    try:
        os.setxattr(os.path.join(devices, "d1"), "user.nephora", b"1")
    except OSError as e:
        print("SKIP the data folder has no extended attributes (%s), which Swift needs" % e)
        return 0

    ports = {kind: free_port() for kind in ("account", "container", "object", "proxy", "memcache")}
    for kind in ("account", "container", "object"):
        builder = RingBuilder(8, 1, 1)
        builder.add_dev({"id": 0, "region": 1, "zone": 1, "ip": "127.0.0.1",
                         "port": ports[kind], "device": "d1", "weight": 100})
        builder.rebalance()
        builder.get_ring().save(os.path.join(folder, kind + ".ring.gz"))

    swift_conf = os.path.join(folder, "swift.conf")
    write(swift_conf, "[swift-hash]\nswift_hash_path_suffix = nephora\n"
          "swift_hash_path_prefix = nephora\n\n[storage-policy:0]\nname = Policy-0\n"
          "default = yes\n\n[swift-constraints]\ncontainer_listing_limit = 3\n")
    user = pwd.getpwuid(os.getuid()).pw_name
    common = ("[DEFAULT]\nbind_ip = 127.0.0.1\nbind_port = %d\ndevices = " + devices +
              "\nmount_check = false\nswift_dir = " + folder + "\nworkers = 0\nuser = " + user +
              "\nlog_level = WARNING\n")
    for kind in ("account", "container", "object"):
        write(os.path.join(folder, kind + "-server.conf"),
              common % ports[kind] + "\n[pipeline:main]\npipeline = %s-server\n\n"
              "[app:%s-server]\nuse = egg:swift#%s\n" % (kind, kind, kind))
    filters = ["catch_errors", "gatekeeper", "healthcheck", "proxy_logging", "memcache",
               "listing_formats", "tempauth", "copy", "dlo", "slo"]
    proxy = (common % ports["proxy"] +
             "cert_file = %s\nkey_file = %s\n\n[pipeline:main]\npipeline = catch_errors "
             "gatekeeper healthcheck proxy-logging cache listing_formats tempauth copy dlo slo "
             "proxy-logging proxy-server\n\n[app:proxy-server]\nuse = egg:swift#proxy\n"
             "account_autocreate = true\n" % (os.path.join(folder, "cert.pem"),
                                              os.path.join(folder, "key.pem")))
    for f in filters:
        name = {"proxy_logging": "proxy-logging", "memcache": "cache"}.get(f, f)
        proxy += "\n[filter:%s]\nuse = egg:swift#%s\n" % (name, f)
    proxy = proxy.replace("[filter:cache]\nuse = egg:swift#memcache\n",
                          "[filter:cache]\nuse = egg:swift#memcache\nmemcache_servers = "
                          "127.0.0.1:%d\n" % ports["memcache"])
    proxy = proxy.replace("[filter:tempauth]\nuse = egg:swift#tempauth\n",
                          "[filter:tempauth]\nuse = egg:swift#tempauth\nuser_test_tester = "
                          "testing .admin\nstorage_url_scheme = https\n")
    write(os.path.join(folder, "proxy-server.conf"), proxy)

    procs = []

    def start(name, args):
        log = open(os.path.join(folder, name + ".log"), "wb")
        procs.append((name, subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log,
                                             stderr=subprocess.STDOUT,
                                             start_new_session=True)))

    def stop_all():
        for _, p in procs:
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
        for _, p in procs:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

    def fail(reason):
        stop_all()
        print("FAIL " + reason.replace("\n", " | "))
        return 1

    memcached = ["/usr/bin/memcached", "-l", "127.0.0.1", "-p", str(ports["memcache"]),
                 "-U", "0", "-m", "16"]
    if os.getuid() == 0:
        memcached += ["-u", "nobody"]
    start("memcached", memcached)
    for kind in ("account", "container", "object", "proxy"):
        start(kind, ["/usr/bin/python3", "-c", LAUNCH, swift_conf,
                     os.path.join(folder, kind + "-server.conf"),
                     "proxy-server" if kind == "proxy" else kind + "-server"])

    context = ssl.create_default_context(cafile=os.path.join(folder, "ca.pem"))
    base = "https://127.0.0.1:%d" % ports["proxy"]
    deadline = time.monotonic() + DEADLINE
    last = ""
    while time.monotonic() < deadline:
        for name, p in procs:
            if p.poll() is not None:
                with open(os.path.join(folder, name + ".log"), errors="replace") as f:
                    tail = f.read()[-600:]
                return fail("%s exited with status %s: %s" % (name, p.returncode, tail))
        try:
            req = urllib.request.Request(base + "/auth/v1.0", headers={
                "X-Storage-User": "test:tester", "X-Storage-Pass": "testing"})
            with urllib.request.urlopen(req, context=context, timeout=5) as r:
                url, token = r.headers["X-Storage-Url"], r.headers["X-Auth-Token"]
            # Ready once a container and an object can be written: all four servers answer.
            for path, method in (("/nephora-probe", "PUT"), ("/nephora-probe/p", "PUT"),
                                 ("/nephora-probe/p", "DELETE"), ("/nephora-probe", "DELETE")):
                req = urllib.request.Request(url + path, data=b"" if method == "PUT" else None,
                                             method=method, headers={"X-Auth-Token": token})
                urllib.request.urlopen(req, context=context, timeout=5).close()
            print("OK %s %s %s" % (url, token, " ".join(str(p.pid) for _, p in procs)))
            return 0
        except Exception as e:  # not ready yet
            last = repr(e)
            time.sleep(0.3)
    return fail("not ready within %d s: %s" % (DEADLINE, last))


if __name__ == "__main__":
    sys.exit(main())
