#!/usr/bin/python3
# A real FTP server for the tests, on 127.0.0.1 at a port the system chooses, which it
# prints as its first line. Arguments: root folder, user, password, idle time-out in
# seconds. It stops when its standard input closes, and after ten minutes at the latest.
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password, timeout = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    authorizer.add_anonymous(root, perm="elr")
    handler = type("Handler", (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.timeout = timeout
    handler.banner = "Tavrolin test server ready"
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)

    def stop_when_stdin_closes():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    threading.Timer(600, lambda: os._exit(0)).start()
    server.serve_forever(timeout=0.2)


main()
