"""A real SMTP server on loopback for the mail tests, built on aiosmtpd.

Every mail it accepts is written to the store folder as mail-N.eml (the bytes received) with
mail-N.json beside it (envelope sender, recipients, whether TLS and authentication were in
force). Prints "ready" once it accepts connections and runs until SIGTERM.
"""
import argparse
import email
import email.policy
import json
import pathlib
import signal
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class StoringHandler:
    def __init__(self, store):
        self.store = pathlib.Path(store)
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            number = self.count
        base = self.store / f"mail-{number}"
        base.with_suffix(".eml").write_bytes(envelope.original_content)
        facts = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "authenticated": bool(session.authenticated),
        }
        facts.update(parse(envelope.original_content))
        # Written under another name and renamed, so a reader never sees half of it.
        partial = base.with_suffix(".part")
        partial.write_text(json.dumps(facts))
        partial.rename(base.with_suffix(".json"))
        return "250 Message accepted"


def parse(raw):
    """The mail as Python's own e-mail package reads it: the test sees what a mail reader sees."""
    message = email.message_from_bytes(raw, policy=email.policy.default)
    parsed = {
        "header_names": [name for name, _ in message.items()],
        "headers": {name: str(value) for name, value in message.items()},
        "content_type": message.get_content_type(),
        "defects": len(message.defects),
        "body": None,
        "body_charset": None,
        "attachments": [],
    }
    for part in message.walk():
        if part.is_multipart():
            continue
        if part.get_filename():
            parsed["attachments"].append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "encoding": part.get("Content-Transfer-Encoding", ""),
                "hex": part.get_payload(decode=True).hex(),
            })
        elif parsed["body"] is None:
            parsed["body"] = part.get_content()
            parsed["body_charset"] = part.get_content_charset()
    return parsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--store", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--auth", help="USER:PASSWORD the server accepts (AUTH LOGIN only)")
    parser.add_argument("--require-starttls", action="store_true")
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    options = {}
    if args.auth:
        user, password = args.auth.split(":", 1)

        def authenticate(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
                  and auth_data.password.decode() == password)
            return AuthResult(success=ok, handled=False)

        options.update(authenticator=authenticate, auth_required=True, auth_require_tls=False,
                       auth_exclude_mechanism=["PLAIN"])
    if args.implicit_tls:
        options["ssl_context"] = context
    elif context is not None:
        options.update(tls_context=context, require_starttls=args.require_starttls)

    controller = Controller(StoringHandler(args.store), hostname="127.0.0.1", port=args.port,
                            server_hostname="127.0.0.1", **options)
    controller.start()
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    print("ready", flush=True)
    stop.wait()
    controller.stop()


if __name__ == "__main__":
    main()
