#!/usr/bin/env python3
"""The weekly sales report's FTP test server: one account whose home holds a
"data.in" folder, on 127.0.0.1. Prints the port it listens on, then serves
until killed.

    npd_ftp_server.py --root DIR --user NAME --password TEXT [--port N] [--no-data-in]
                      [--listing trickle|endless|bursts]

Port 0 (the default) takes a free port. Exit code 3 when pyftpdlib is missing,
4 when the port cannot be had (one in use is never shared).
"--listing" makes every NLST answer without end, to show how a client bears
a hostile server: "trickle" sends two bytes a second, "endless" sends as fast
as it can, "bursts" sends 6,000 bytes every 6 seconds (fast for a moment,
slow on average). Each stops when the client closes the data connection.
"""
import argparse
import errno
import os
import sys
import time

try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer, ThreadedFTPServer
except ImportError:
    print("pyftpdlib is not installed (Debian: python3-pyftpdlib)", file=sys.stderr)
    sys.exit(3)


class EndlessListing:
    """A producer of listing bytes that never runs out."""

    def __init__(self, mode):
        self.mode = mode
        self.started = False

    def more(self):
        if self.mode == "trickle":
            time.sleep(0.5)
            return b"x"
        if self.mode == "bursts":
            if self.started:
                time.sleep(6)
            self.started = True
            return b"x" * 6000
        return b"SALE0000.zip\r\n" * 4096


def hostile_handler(mode):
    class HostileListingHandler(FTPHandler):
        def ftp_NLST(self, path):
            self.push_dtp_data(EndlessListing(mode), isproducer=True, cmd="NLST")
            return path

    return HostileListingHandler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--no-data-in", action="store_true")
    parser.add_argument("--listing", choices=["trickle", "endless", "bursts"])
    args = parser.parse_args()

    os.makedirs(args.root, exist_ok=True)
    if not args.no_data_in:
        os.makedirs(os.path.join(args.root, "data.in"), exist_ok=True)
    authorizer = DummyAuthorizer()
    # Listing, reading, storing and deleting; no renaming or folders.
    authorizer.add_user(args.user, args.password, args.root, perm="elrdw")
    handler = hostile_handler(args.listing) if args.listing else FTPHandler
    handler.authorizer = authorizer
    handler.banner = "korv weekly report test server"
    # A trickle sleeps between its bytes: a thread per client keeps that
    # from holding up the server.
    server_class = ThreadedFTPServer if args.listing else FTPServer
    try:
        server = server_class(("127.0.0.1", args.port), handler)
    except OSError as error:
        # pyftpdlib wraps the socket's error in one of its own.
        while error.errno is None and error.args and isinstance(error.args[0], OSError):
            error = error.args[0]
        # Never shared: a port in use belongs to the server already there.
        if error.errno == errno.EADDRINUSE:
            print(f"Port 127.0.0.1:{args.port} is in use, perhaps by another copy of the FTP test server: "
                  "this copy does not start.", file=sys.stderr)
        else:
            print(f"The FTP test server cannot listen on 127.0.0.1:{args.port}: {error.strerror}.", file=sys.stderr)
        sys.exit(4)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.WARNING)
    main()
