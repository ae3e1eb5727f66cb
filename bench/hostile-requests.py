#!/usr/bin/env python3
"""The test services' peak memory while hostile remoting requests arrive at once.

    bench/hostile-requests.py <build folder> [--counts 1,4,16] [--shapes compressed,soap]

For each shape and count, starts korv-testsvc afresh, sends that many requests
of the shape at the same time and, while they are read, a normal call beside
them; prints the server's peak resident memory (VmHWM), how long the hostile
requests took, the slowest normal call and what the hostile requests got.

Shapes:
  compressed  a binary request of 255 KB whose body inflates to 250 MiB
  soap        a SOAP request just under 1 MB of empty elements
  elements    a SOAP request of 4 MB: 999,000 empty elements
  amp         a SOAP request of 50 MB of "&amp;"
"""

import argparse
import http.client
import re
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


def compressed_bomb():
    return binary_request(zlib.compress(bytes(250 << 20), 9), True)


def soap(content):
    return (b'<?xml version="1.0" encoding="utf-8"?>'
            b'<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">'
            b'<SOAP-ENV:Body><ns:Echo xmlns:ns="urn:L-Nobody">' + content +
            b'</ns:Echo></SOAP-ENV:Body></SOAP-ENV:Envelope>')


SHAPES = {
    "compressed": compressed_bomb,
    "soap": lambda: soap(b"<a/>" * ((1000 * 1000 - 300) // 4)),
    "elements": lambda: soap(b"<a/>" * 999000),
    "amp": lambda: soap(b"<a>" + b"&amp;" * (10 * 1000 * 1000) + b"</a>"),
}

# A call that is read and answered in full (a fault for an interface the
# server does not have).
NORMAL = binary_request(name(b"Nobody") + name(b"Ping"), False)


def post(port, body, content_type, timeout=300):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.request("POST", "/BIN", body, {"Content-Type": content_type})
        response = connection.getresponse()
        data = response.read()
        return response.status, data
    except OSError as error:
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
    match = re.search(r"(larger than|more than|beyond|inflates|busy|Unknown interface)[^<\x00]{0,60}", text)
    return f"{status} {match.group(0) if match else text[:60]!r}"


def run(build, shape, body, count):
    server = subprocess.Popen([f"{build}/testsvc/korv-testsvc", "--port", "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
        content_type = "text/xml" if shape != "compressed" else "application/octet-stream"
        results = [None] * count
        def send(i):
            results[i] = post(port, body, content_type)
        threads = [threading.Thread(target=send, args=(i,)) for i in range(count)]
        start = time.monotonic()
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
        took = time.monotonic() - start
        return peak_kib(server.pid) // 1024, took, slowest, verdict(*results[0])
    finally:
        server.terminate()
        server.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--counts", default="1,4,16")
    parser.add_argument("--shapes", default="compressed,soap")
    args = parser.parse_args()
    print(f"{'shape':<11} {'at once':>7} {'peak MB':>8} {'took s':>7} {'slowest normal call s':>22}  answer")
    for shape in args.shapes.split(","):
        body = SHAPES[shape]()
        for count in (int(c) for c in args.counts.split(",")):
            peak, took, slowest, answer = run(args.build, shape, body, count)
            print(f"{shape:<11} {count:>7} {peak:>8} {took:>7.2f} {slowest:>22.3f}  {answer}", flush=True)


if __name__ == "__main__":
    main()
