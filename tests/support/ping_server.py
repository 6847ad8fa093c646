#!/usr/bin/python3
# A weblog ping service for tests (Python's own xmlrpc.server) on 127.0.0.1:
#   ping_server.py PORT
# Answers weblogUpdates.ping(name, address) with {flerror: False, message: "Thanks for the ping."}
# and with a fault for an address that does not start with "http"; prints each call as a JSON line.
import json
import sys
from xmlrpc.server import SimpleXMLRPCServer, SimpleXMLRPCRequestHandler
import xmlrpc.client


class Handler(SimpleXMLRPCRequestHandler):
    rpc_paths = ("/rpc2",)

    def log_message(self, *args):
        pass


def ping(name, address):
    print(json.dumps({"name": name, "address": address}), flush=True)
    if not address.startswith("http"):
        raise xmlrpc.client.Fault(32, "Rejected: not a weblog address")
    return {"flerror": False, "message": "Thanks for the ping."}


server = SimpleXMLRPCServer(("127.0.0.1", int(sys.argv[1])), requestHandler=Handler, logRequests=False)
server.register_function(ping, "weblogUpdates.ping")
print("ready", flush=True)
server.serve_forever()
