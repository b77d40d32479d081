"""A mail server for the tests, on a free loopback port.

Prints "READY <port>" once it accepts connections and runs until its standard input closes.
Every mail it takes is written to OUTDIR as one JSON file, decoded here with Python's own
mail parser so that the tests check our messages against an independent reader.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import ssl
import sys
import threading
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def b64(data):
    return base64.b64encode(data).decode("ascii")


def describe(envelope, login):
    raw = envelope.original_content or envelope.content
    message = email.message_from_bytes(raw, policy=email.policy.default)
    body = None
    attachments = []
    for part in message.walk():
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            attachments.append({"filename": part.get_filename(),
                                "contentType": part.get_content_type(),
                                "data": b64(part.get_payload(decode=True))})
        elif body is None and part.get_content_type() == "text/plain":
            charset = part.get_content_charset() or "us-ascii"
            body = part.get_payload(decode=True).decode(charset)
    return {
        "mailFrom": envelope.mail_from,
        "rcptTos": envelope.rcpt_tos,
        "login": login,
        "headers": [[name, str(value)] for name, value in message.items()],
        "rawHeaderNames": [line.split(b":", 1)[0].decode("ascii", "replace")
                           for line in raw.split(b"\r\n\r\n", 1)[0].split(b"\r\n")
                           if line and line[:1] not in (b" ", b"\t")],
        "body": body,
        "attachments": attachments,
    }


class Sink:
    def __init__(self, outdir, refusal):
        self.outdir = outdir
        self.refusal = refusal
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        if self.refusal:
            return self.refusal
        self.count += 1
        login = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else None
        target = os.path.join(self.outdir, "%03d.json" % self.count)
        with open(target + ".part", "w", encoding="utf-8") as out:
            json.dump(describe(envelope, login), out)
        os.replace(target + ".part", target)
        return "250 Message accepted for delivery"


def main():
    # aiosmtpd warns about its own deprecated fields and about logins without TLS, which the tests
    # use on purpose.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    parser = argparse.ArgumentParser()
    parser.add_argument("--outdir", required=True)
    parser.add_argument("--cert", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--security", choices=["none", "starttls", "tls"], default="none")
    parser.add_argument("--login", help="USER:PASSWORD the server requires")
    parser.add_argument("--refuse", help="reply to every mail's data, e.g. '554 5.7.1 Rejected'")
    args = parser.parse_args()

    context = None
    if args.security != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(*args.cert)

    def authenticate(server, session, envelope, mechanism, data):
        user, password = args.login.split(":", 1)
        ok = isinstance(data, LoginPassword) and data.login.decode() == user \
            and data.password.decode() == password
        return AuthResult(success=ok, handled=False, auth_data=data)

    handler = Sink(args.outdir, args.refuse)
    options = {}
    if args.security == "starttls":
        options.update(tls_context=context, require_starttls=True)
    if args.login:
        # With TLS from the first byte the server does not know the line is secure.
        options.update(authenticator=authenticate, auth_required=True,
                       auth_require_tls=args.security == "starttls")

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(handler, hostname="localhost", **options), "127.0.0.1", 0,
        ssl=context if args.security == "tls" else None))
    print("READY %d" % server.sockets[0].getsockname()[1], flush=True)

    def stop_when_stdin_closes():
        sys.stdin.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
