#!/usr/bin/env python3
"""The test services' peak memory while hostile requests arrive at once.

    bench/hostile-requests.py <build folder> [--counts 1,4,16] [--shapes compressed,soap]
                              [--starve 2,6,16] [--ports 0,0]

For each shape and count, starts korv-testsvc afresh, sends that many requests
of the shape at the same time and, while they are read, a normal call beside
them; prints the server's peak resident memory (VmHWM), how long the hostile
requests took, the slowest normal call and what the hostile requests got.

Shapes:
  compressed  a binary request of 255 KB whose body inflates to 250 MiB
  soap        a SOAP request just under 1 MB of empty elements
  elements    a SOAP request of 4 MB: 999,000 empty elements
  amp         a SOAP request of 50 MB of "&amp;"
  gzip        1 MB sent with "Content-Encoding: gzip" that inflates to 1 GiB
  deflate     611 KB to the chat port with "Content-Encoding: deflate" that
              inflates to 600 MiB
  ranges      GET /updates/Setup.bin with 2,700 ranges "0-"
  docranges   the same on a vehicle document and a vehicle image, in turn

--starve N,...: for each N, N clients post 1 MB SOAP requests back to back
(--starve-shape: "soap" as above, or "text", one base64 text) and, once they
run, one honest 50 MB SOAP request (one base64 text) is sent; prints how long
it took to be answered (at most --starve-cap seconds) and the peak memory.

--hold N,...: for each N, N clients hold connections for --hold-for seconds
(--hold-shape: "trickle", POST /test/trickle and never read the answer; or
"slow-body", a body of 100,000 bytes sent one byte every 5 s, again on a new
connection when cut off) while one client makes normal calls back to back;
prints the slowest and the median normal call and how often the holders
were cut off.

--crowd N,...: for each N, N clients in the --crowd-shape hold the main port
for --hold-for seconds, all from one thread of a process of their own
(event-driven, so thousands are cheap; apart, so their work never delays
the normal calls' timing), from the addresses of --from in turn, while one client makes a
normal call every half second; prints the median and the slowest normal
call, the calls not answered, how often the crowd was cut off, the server's
peak memory (VmHWM) and its resident memory 3 s after the crowd went.
Shapes:
  idle     connect, send nothing, connect again when closed
  stalled  send 1 MB of a declared 2 MB body, then nothing; again when cut off
  big      send 59 MB of a declared 60 MB body, then nothing; again when cut off
  chunked  send a chunked body at 1 MB/s that never ends; again when cut off
  floor    send a body of 60 MB (within the limit) at 20 KiB/s, just above
           the floor rate; again when cut off
  bomb     post, in a loop, a binary message of 61 KB that inflates to
           60 MiB, reading each answer

--long: a Range header of 24 KB to /updates/Setup.bin and a GET of a 40 KB
path under /Documents/Product/, to the services and, with --connector, to
`korv-quickbooks connector`; prints each answer's status and whether the
server still answers.

--views N: N views of the merchant sign-in page (a session ticket each) from
50 kept-alive connections; prints the server's resident memory before and
after and the answers' statuses.

--ports P,Q: the main and chat ports to serve on (0: any free one).
--data DIR: the services' data folder, as `setup.sh run` passes it (default:
none, everything in memory).
"""

import argparse
import collections
import http.client
import multiprocessing
import re
import selectors
import socket
import statistics
import struct
import subprocess
import threading
import time
import zlib


def binary_request(body, compressed):
    header = b"RO107" + bytes([1 if compressed else 0, 0]) + bytes(5) + bytes(16)
    return header + body


def name(text):
    return struct.pack("<i", len(text)) + text


def compressed_bomb(size=250 << 20):
    return binary_request(zlib.compress(bytes(size), 9), True)


def soap(content):
    return (b'<?xml version="1.0" encoding="utf-8"?>'
            b'<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">'
            b'<SOAP-ENV:Body><ns:Echo xmlns:ns="urn:L-Nobody">' + content +
            b'</ns:Echo></SOAP-ENV:Body></SOAP-ENV:Envelope>')


def encoded(size, wbits):
    """Zeros of this size in the coding of the window bits (31 gzip, 15 zlib)."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, wbits)
    block = bytes(1 << 20)
    parts = [compressor.compress(block) for _ in range(size >> 20)]
    return b"".join(parts) + compressor.flush()


def many_ranges(count):
    return "bytes=0-" + ",0-" * (count - 1)


class Shape:
    """A request: its method, path, headers and body, to the main or chat port."""

    def __init__(self, body, content_type="text/xml", method="POST", paths=("/BIN",), headers=None, chat=False):
        self.body = body
        self.content_type = content_type
        self.method = method
        self.paths = paths
        self.headers = headers or {}
        self.chat = chat


SHAPES = {
    "compressed": lambda: Shape(compressed_bomb(), "application/octet-stream"),
    "soap": lambda: Shape(soap(b"<a/>" * ((1000 * 1000 - 300) // 4))),
    "elements": lambda: Shape(soap(b"<a/>" * 999000)),
    "amp": lambda: Shape(soap(b"<a>" + b"&amp;" * (10 * 1000 * 1000) + b"</a>")),
    "gzip": lambda: Shape(encoded(1 << 30, 31), "application/octet-stream", headers={"Content-Encoding": "gzip"}),
    "deflate": lambda: Shape(encoded(600 << 20, 15), "application/octet-stream",
                             headers={"Content-Encoding": "deflate"}, chat=True),
    "ranges": lambda: Shape(None, method="GET", paths=("/updates/Setup.bin",),
                            headers={"Range": many_ranges(2700)}),
    "docranges": lambda: Shape(None, method="GET",
                               paths=("/Documents/Vehicle/Hilux-Wiring-Overview.pdf", "/Images/Vehicle/F150-Dash.png"),
                               headers={"Range": many_ranges(2700)}),
}

# A call that is read and answered in full (a fault for an interface the
# server does not have).
NORMAL = binary_request(name(b"Nobody") + name(b"Ping"), False)


def post(port, body, content_type, timeout=300, method="POST", path="/BIN", headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.request(method, path, body, {"Content-Type": content_type, **(headers or {})})
        response = connection.getresponse()
        data = response.read()
        return response.status, data
    except (OSError, http.client.HTTPException) as error:
        return 0, str(error).encode()
    finally:
        connection.close()


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def verdict(status, data):
    text = data.decode("utf-8", "replace")
    match = re.search(r"(larger than|more than|beyond|inflates|busy|Unknown interface|Content-Encoding)[^<\x00]{0,60}",
                      text)
    return f"{status} {len(data)} bytes {match.group(0) if match else text[:60]!r}"


DATA = []
ZEROS = memoryview(bytes(1 << 20))
BOMB_BODY = compressed_bomb(60 << 20)
BOMB_REQUEST = (b"POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                b"Content-Length: %d\r\n\r\n" % len(BOMB_BODY)) + BOMB_BODY


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def start(build, ports):
    server = subprocess.Popen([f"{build}/testsvc/korv-testsvc", "--port", str(ports[0]), "--chat-port", str(ports[1])]
                              + (["--data", DATA[0]] if DATA else []),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
    chat_port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
    return server, port, chat_port


def stop(server):
    server.terminate()
    server.wait()


def run(build, ports, shape, count):
    server, port, chat_port = start(build, ports)
    try:
        results = [None] * count
        def send(i):
            path = shape.paths[i % len(shape.paths)]
            results[i] = post(chat_port if shape.chat else port, shape.body, shape.content_type,
                              method=shape.method, path=path, headers=shape.headers)
        threads = [threading.Thread(target=send, args=(i,)) for i in range(count)]
        begin = time.monotonic()
        for thread in threads:
            thread.start()
        slowest = 0.0
        time.sleep(0.2)
        while True:
            began = time.monotonic()
            status, _ = post(port, NORMAL, "application/octet-stream", timeout=60)
            slowest = max(slowest, time.monotonic() - began)
            if not any(thread.is_alive() for thread in threads):
                break
            time.sleep(0.05)
        for thread in threads:
            thread.join()
        took = time.monotonic() - begin
        return peak_kib(server.pid) // 1024, took, slowest, verdict(*results[0])
    finally:
        stop(server)


def honest_soap(size):
    """A SOAP request of about this size, mostly one base64 text, as a large parameter travels."""
    return soap(b"<Data>" + b"QUJD" * (size // 4) + b"</Data>")


def starve(build, ports, clients, cap, mid):
    server, port, _ = start(build, ports)
    done = threading.Event()
    try:
        counts = [0] * clients
        def hammer(i):
            while not done.is_set():
                post(port, mid, "text/xml", timeout=cap + 60)
                counts[i] += 1
        threads = [threading.Thread(target=hammer, args=(i,)) for i in range(clients)]
        for thread in threads:
            thread.start()
        time.sleep(1.0)
        large = honest_soap(50 * 1000 * 1000)
        result = [None]
        def send():
            result[0] = post(port, large, "text/xml", timeout=cap + 60)
        sender = threading.Thread(target=send)
        begin = time.monotonic()
        sender.start()
        sender.join(cap)
        took = time.monotonic() - begin
        answered = not sender.is_alive()
        done.set()
        peak = peak_kib(server.pid) // 1024
    finally:
        stop(server)
    for thread in threads:
        thread.join()
    sender.join()
    answer = verdict(*result[0]) if answered else "not answered"
    return took, answered, peak, sum(counts), answer


def hold_connection(port, shape, done, cuts):
    """One holder: keeps a connection busy in the shape until done."""
    while not done.is_set():
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if shape == "trickle":
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        try:
            sock.connect(("127.0.0.1", port))
            if shape == "trickle":
                sock.sendall(b"POST /test/trickle HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 7\r\n\r\nrequest")
                done.wait()
            else:
                sock.sendall(b"POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                             b"Content-Length: 100000\r\n\r\n")
                while not done.wait(5.0):
                    sock.sendall(b"x")
                    sock.settimeout(0.0)
                    try:
                        if sock.recv(4096) == b"":
                            raise ConnectionResetError
                    except BlockingIOError:
                        pass
                    sock.settimeout(None)
        except OSError:
            cuts[0] += 1
            time.sleep(0.1)
        finally:
            sock.close()


def hold(build, ports, clients, shape, seconds):
    server, port, _ = start(build, ports)
    done = threading.Event()
    cuts = [0]
    threads = [threading.Thread(target=hold_connection, args=(port, shape, done, cuts)) for _ in range(clients)]
    try:
        for thread in threads:
            thread.start()
        time.sleep(2.0)
        calls = []
        statuses = collections.Counter()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            began = time.monotonic()
            status, _ = post(port, NORMAL, "application/octet-stream", timeout=seconds)
            calls.append(time.monotonic() - began)
            statuses[status] += 1
            time.sleep(0.1)
    finally:
        done.set()
        stop(server)
        for thread in threads:
            thread.join()
    return max(calls), statuses.most_common(1)[0][0], statistics.median(calls), len(calls), cuts[0]


class Crowd:
    """Many hostile connections driven from one thread."""

    def __init__(self, port, count, shape, sources=("127.0.0.1",)):
        self.port = port
        self.shape = shape
        self.sources = sources
        self.made = 0
        self.selector = selectors.DefaultSelector()
        self.cuts = 0
        self.open = 0
        self.done = threading.Event()
        self.count = count

    def connect(self):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setblocking(False)
        sock.bind((self.sources[self.made % len(self.sources)], 0))
        self.made += 1
        try:
            sock.connect(("127.0.0.1", self.port))
        except BlockingIOError:
            pass
        if self.shape == "stalled":
            head = (b"POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                    b"Content-Length: 2000000\r\n\r\n")
            state = {"out": head + bytes(1000000), "pace": 0}
        elif self.shape == "big":
            head = (b"POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                    b"Content-Length: 60000000\r\n\r\n")
            state = {"out": head, "pace": 0, "zeros": 59 * 1000 * 1000}
        elif self.shape == "chunked":
            head = (b"POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                    b"Transfer-Encoding: chunked\r\n\r\n")
            state = {"out": head, "pace": 1 << 20, "chunked": True}
        elif self.shape == "bomb":
            state = {"out": BOMB_REQUEST, "pace": 0, "again": True}
        elif self.shape == "floor":
            head = (b"POST /BIN HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                    b"Content-Length: 60000000\r\n\r\n")
            state = {"out": head, "pace": 20 * 1024}
        else:
            state = {"out": b"", "pace": 0}
        state["sock"] = sock
        state["next"] = time.monotonic()
        self.selector.register(sock, selectors.EVENT_READ, state)
        self.open += 1
        return state

    def drop(self, state):
        self.selector.unregister(state["sock"])
        state["sock"].close()
        self.open -= 1
        self.cuts += 1
        if not self.done.is_set():
            self.states.append(self.connect())

    def run(self):
        self.states = [self.connect() for _ in range(self.count)]
        while not self.done.is_set():
            now = time.monotonic()
            for key, _ in self.selector.select(timeout=0.05):
                state = key.data
                try:
                    data = state["sock"].recv(65536)
                    if data == b"":
                        raise ConnectionResetError
                    if state.get("again"):
                        # an answer came: the next request on the same connection
                        state["answer"] = state.get("answer", b"") + data
                        if b"\r\n\r\n" in state["answer"] and not state["out"]:
                            head, _, rest = state["answer"].partition(b"\r\n\r\n")
                            length = int(re.search(rb"Content-Length: (\d+)", head, re.I).group(1))
                            if len(rest) >= length:
                                state["answer"] = rest[length:]
                                state["out"] = BOMB_REQUEST
                except BlockingIOError:
                    pass
                except OSError:
                    self.drop(state)
            for state in list(self.states):
                if state["sock"].fileno() < 0:
                    self.states.remove(state)
                    continue
                if state["pace"] and now >= state["next"]:
                    # a tenth of a second's bytes every tenth of a second
                    part = bytes(state["pace"] // 10)
                    state["out"] += b"%x\r\n%s\r\n" % (len(part), part) if state.get("chunked") else part
                    state["next"] = now + 0.1
                if state["out"] or state.get("zeros"):
                    try:
                        if state["out"]:
                            sent = state["sock"].send(state["out"])
                            state["out"] = state["out"][sent:]
                        else:
                            state["zeros"] -= state["sock"].send(ZEROS[:min(state["zeros"], len(ZEROS))])
                    except (BlockingIOError, InterruptedError):
                        pass
                    except OSError:
                        self.drop(state)
        for state in self.states:
            if state["sock"].fileno() >= 0:
                state["sock"].close()


def drive(port, clients, shape, sources, done, cuts):
    """The crowd in a process of its own, so that its work never delays the normal calls' timing."""
    held = Crowd(port, clients, shape, sources)
    held.done = done
    try:
        held.run()
    finally:
        cuts.value = held.cuts


def crowd(build, ports, clients, shape, seconds, sources):
    server, port, _ = start(build, ports)
    done = multiprocessing.Event()
    cuts = multiprocessing.Value("q", 0)
    driver = multiprocessing.Process(target=drive, args=(port, clients, shape, sources, done, cuts))
    calls = []
    failed = 0
    try:
        driver.start()
        time.sleep(3.0)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            began = time.monotonic()
            status, _ = post(port, NORMAL, "application/octet-stream", timeout=min(seconds, 60))
            took = time.monotonic() - began
            if status == 500:
                calls.append(took)
            else:
                failed += 1
            time.sleep(max(0.0, 0.5 - took))
        done.set()
        driver.join()
        time.sleep(3.0)
        # The highest ever, read once the crowd has gone: it may grow until then.
        peak = peak_kib(server.pid) // 1024
        after = resident_kib(server.pid) // 1024
    finally:
        done.set()
        driver.join()
        stop(server)
    median = statistics.median(calls) if calls else float("nan")
    slowest = max(calls) if calls else float("nan")
    return median, slowest, len(calls), failed, cuts.value, peak, after


def long_heads(build, ports, connector):
    """The long Range header and the long path, each on a server of its own."""
    sends = [("services", "Range 24 KB", "GET", "/updates/Setup.bin", {"Range": "bytes=0-0" + ",0-0" * 6000}),
             ("services", "path 40 KB", "GET", "/Documents/Product/" + "a" * 40000, {})]
    if connector:
        sends += [("connector", "Range 24 KB", "GET", "/qbxml", {"Range": "bytes=0-0" + ",0-0" * 6000}),
                  ("connector", "path 40 KB", "POST", "/" + "a" * 40000, {})]
    for where, what, method, path, headers in sends:
        if where == "services":
            server, port, _ = start(build, ports)
        else:
            server = subprocess.Popen([connector, "connector", "--file", "none.qbw", "--user", "u", "--password", "p",
                                       "--port", str(ports[0])], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                      text=True)
            port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
        try:
            status, data = post(port, b"x" if method == "POST" else None, "text/plain", timeout=10, method=method,
                                path=path, headers=headers)
            time.sleep(0.5)
            alive = server.poll() is None
            after, _ = post(port, NORMAL, "application/octet-stream", timeout=10) if alive else (0, b"")
            print(f"{where:<10} {what:<12} answer {status} {data[:70]!r}; server "
                  f"{'alive, next call ' + str(after) if alive else 'ended with ' + str(server.returncode)}",
                  flush=True)
        finally:
            if server.poll() is None:
                stop(server)


def views(build, ports, count, path="/j/qbn/sdkapp/sessionauth2?serviceid=1002&appid=", clients=50):
    server, port, _ = start(build, ports)
    statuses = collections.Counter()
    def view(n):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        for _ in range(n):
            try:
                connection.request("GET", path)
                response = connection.getresponse()
                response.read()
                statuses[response.status] += 1
            except (OSError, http.client.HTTPException):
                # the server ended a kept-alive connection: again on a new one
                connection.close()
                statuses["again"] += 1
        connection.close()
    try:
        view(1)
        before = resident_kib(server.pid)
        began = time.monotonic()
        threads = [threading.Thread(target=view, args=(count // clients + (i < count % clients),)) for i in range(clients)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        took = time.monotonic() - began
        after = resident_kib(server.pid)
    finally:
        stop(server)
    statuses[200] -= 1
    return before, after, took, statuses


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--counts", default="1,4,16")
    parser.add_argument("--shapes", default="compressed,soap")
    parser.add_argument("--starve", default="")
    parser.add_argument("--starve-cap", type=float, default=60.0)
    parser.add_argument("--starve-shape", default="soap", choices=["soap", "text"])
    parser.add_argument("--hold", default="")
    parser.add_argument("--hold-shape", default="trickle", choices=["trickle", "slow-body"])
    parser.add_argument("--hold-for", type=float, default=40.0)
    parser.add_argument("--crowd", default="")
    parser.add_argument("--crowd-shape", default="idle", choices=["idle", "stalled", "big", "chunked", "floor", "bomb"])
    parser.add_argument("--from", dest="sources", default="127.0.0.1")
    parser.add_argument("--long", action="store_true")
    parser.add_argument("--connector", default="")
    parser.add_argument("--views", type=int, default=0)
    parser.add_argument("--ports", default="0,0")
    parser.add_argument("--data", default="")
    args = parser.parse_args()
    ports = [int(p) for p in args.ports.split(",")]
    if args.data:
        DATA.append(args.data)
    if args.hold:
        print(f"{'shape':<10} {'clients':>7} {'slowest normal s':>17} {'median s':>9} {'calls':>6} {'status':>6} "
              f"{'cut off':>8}")
        for clients in (int(c) for c in args.hold.split(",")):
            slowest, status, median, calls, cuts = hold(args.build, ports, clients, args.hold_shape, args.hold_for)
            print(f"{args.hold_shape:<10} {clients:>7} {slowest:>17.2f} {median:>9.3f} {calls:>6} {status:>6} {cuts:>8}",
                  flush=True)
        return
    if args.long:
        long_heads(args.build, ports, args.connector)
        return
    if args.crowd:
        print(f"{'shape':<8} {'clients':>7} {'median s':>9} {'slowest s':>10} {'answered':>9} {'failed':>7} "
              f"{'cut off':>8} {'peak MB':>8} {'after MB':>9}")
        for clients in (int(c) for c in args.crowd.split(",")):
            median, slowest, answered, failed, cuts, peak, after = crowd(
                args.build, ports, clients, args.crowd_shape, args.hold_for, args.sources.split(","))
            print(f"{args.crowd_shape:<8} {clients:>7} {median:>9.3f} {slowest:>10.3f} {answered:>9} {failed:>7} "
                  f"{cuts:>8} {peak:>8} {after:>9}", flush=True)
        return
    if args.views:
        before, after, took, statuses = views(args.build, ports, args.views)
        print(f"{args.views} views of the sign-in page in {took:.1f} s: resident {before // 1024} MB -> "
              f"{after / 1024:.1f} MB ({(after - before) / 1024:+.1f} MB); answers {dict(statuses)}")
        return
    if args.starve:
        print(f"{'clients':>7} {'50 MB took s':>13} {'peak MB':>8} {'1 MB answered':>14}  answer")
        for clients in (int(c) for c in args.starve.split(",")):
            mid = SHAPES["soap"]().body if args.starve_shape == "soap" else honest_soap(1000 * 1000)
            took, answered, peak, count, answer = starve(args.build, ports, clients, args.starve_cap, mid)
            shown = f"{took:.2f}" if answered else f"> {args.starve_cap:.0f}"
            print(f"{clients:>7} {shown:>13} {peak:>8} {count:>14}  {answer}", flush=True)
        return
    print(f"{'shape':<11} {'at once':>7} {'peak MB':>8} {'took s':>7} {'slowest normal call s':>22}  answer")
    for name in args.shapes.split(","):
        shape = SHAPES[name]()
        for count in (int(c) for c in args.counts.split(",")):
            peak, took, slowest, answer = run(args.build, ports, shape, count)
            print(f"{name:<11} {count:>7} {peak:>8} {took:>7.2f} {slowest:>22.3f}  {answer}", flush=True)


if __name__ == "__main__":
    main()
