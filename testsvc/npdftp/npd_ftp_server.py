#!/usr/bin/env python3
"""The weekly sales report's FTP test server: one account whose home holds a
"data.in" folder, on 127.0.0.1. Prints the port it listens on, then serves
until killed.

    npd_ftp_server.py --root DIR --user NAME --password TEXT [--port N] [--no-data-in]

Port 0 (the default) takes a free port. Exit code 3 when pyftpdlib is missing.
"""
import argparse
import os
import sys

try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    print("pyftpdlib is not installed (Debian: python3-pyftpdlib)", file=sys.stderr)
    sys.exit(3)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--no-data-in", action="store_true")
    args = parser.parse_args()

    os.makedirs(args.root, exist_ok=True)
    if not args.no_data_in:
        os.makedirs(os.path.join(args.root, "data.in"), exist_ok=True)
    authorizer = DummyAuthorizer()
    # Listing, reading, storing and deleting; no renaming or folders.
    authorizer.add_user(args.user, args.password, args.root, perm="elrdw")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = "korv weekly report test server"
    server = FTPServer(("127.0.0.1", args.port), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.WARNING)
    main()
