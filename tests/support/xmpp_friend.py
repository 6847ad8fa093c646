#!/usr/bin/python3
# The friend on the other side of the messaging tests: a slixmpp client that logs in with CRAM-MD5,
# prints what it receives as JSON lines and does what it reads from stdin (JSON lines).
import asyncio, base64, json, os, sys
import slixmpp

jid, password, host, port, cafile = sys.argv[1:6]


def out(**kw):
    sys.stdout.write(json.dumps(kw) + "\n")
    sys.stdout.flush()


class Friend(slixmpp.ClientXMPP):
    def __init__(self):
        super().__init__(jid, password, sasl_mech="CRAM-MD5",
                         plugin_config={"feature_mechanisms": {"unencrypted_cram": True}})
        if cafile:
            self.ca_certs = cafile
        self.auto_authorize = None
        self.auto_subscribe = False
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("failed_auth", lambda e: out(event="failed_auth"))
        self.add_event_handler("message", self.on_message)
        self.add_event_handler("presence_subscribe", lambda p: out(event="subscribe", **{"from": str(p["from"])}))
        self.add_event_handler("presence_subscribed", lambda p: out(event="subscribed", **{"from": str(p["from"])}))
        self.add_event_handler("presence_unsubscribe", lambda p: out(event="unsubscribe", **{"from": str(p["from"])}))
        self.add_event_handler("presence_available", lambda p: out(event="presence", type="available", **{"from": str(p["from"])}))
        self.add_event_handler("presence_unavailable", lambda p: out(event="presence", type="unavailable", **{"from": str(p["from"])}))
        self.add_event_handler("disconnected", lambda e: out(event="disconnected"))

    async def start(self, event):
        self.send_presence()
        await self.get_roster()
        out(event="session_start")
        asyncio.get_event_loop().add_reader(sys.stdin, self.on_stdin)

    def on_message(self, msg):
        out(event="message", type=msg["type"], subject=msg["subject"], body=msg["body"], **{"from": str(msg["from"])})

    def on_stdin(self):
        # Raw reads: a buffered reader would keep lines the event loop is never told about.
        data = os.read(sys.stdin.fileno(), 65536)
        if not data:
            asyncio.get_event_loop().remove_reader(sys.stdin)
            self.disconnect()
            return
        self.pending = getattr(self, "pending", b"") + data
        while b"\n" in self.pending:
            line, self.pending = self.pending.split(b"\n", 1)
            self.do_command(json.loads(line))

    def do_command(self, cmd):
        c = cmd["cmd"]
        if c == "message":
            self.send_message(mto=cmd["to"], msubject=cmd.get("subject") or None, mbody=cmd.get("body"),
                              mtype=cmd.get("type", "normal"))
        elif c == "burst":
            # count messages in a row, their texts numbered and in Base64 as the program sends them
            for i in range(int(cmd["count"])):
                text = "%s %d" % (cmd.get("body", ""), i)
                self.send_message(mto=cmd["to"], mbody=base64.b64encode(text.encode("utf-8")).decode("ascii"),
                                  msubject=base64.b64encode(b"Burst").decode("ascii"), mtype="chat")
        elif c == "raw":
            self.send_raw(cmd["xml"])
        elif c in ("subscribe", "subscribed", "unsubscribe", "unsubscribed"):
            self.send_presence(pto=cmd["to"], ptype=c)
        elif c == "presence":
            self.send_presence()
        out(event="done", cmd=c)


xmpp = Friend()
xmpp.connect((host, int(port)), disable_starttls=not cafile)
xmpp.process(forever=True)
