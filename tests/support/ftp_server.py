#!/usr/bin/python3
# A real FTP server for tests (pyftpdlib) on 127.0.0.1:
#   ftp_server.py ROOT PORT USER PASSWORD [CERT KEY]
# With CERT and KEY it offers explicit TLS (AUTH TLS) and demands it for the login and the data.
# Prints "ready" once it listens; stops on SIGTERM.
import sys
import signal
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")

if len(sys.argv) > 6:
    from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler

    # libcurl starts the TLS handshake on the data connection at once; pyftpdlib closes a data
    # connection that becomes readable before a transfer command unless it is still accepting TLS.
    class PatientDTPHandler(TLS_DTPHandler):
        def readable(self):
            if getattr(self, "_ssl_accepting", False):
                return True
            return super().readable()

    handler = TLS_FTPHandler
    handler.certfile = sys.argv[5]
    handler.keyfile = sys.argv[6]
    handler.tls_control_required = True
    handler.tls_data_required = True
    handler.dtp_handler = PatientDTPHandler
else:
    handler = FTPHandler

handler.authorizer = authorizer
handler.passive_ports = list(range(port + 1, port + 40))
handler.permit_foreign_addresses = False
server = FTPServer(("127.0.0.1", port), handler)
signal.signal(signal.SIGTERM, lambda *a: server.close_all() or sys.exit(0))
print("ready", flush=True)
server.serve_forever()
