"""Checks the OAuth 1.0a signatures of recorded requests with python3-oauthlib: the oracle
of the fake services.

Reads a JSON list of requests from the file named by the first argument; each request has
"method", "uri" (the full address as sent, query included), "authorization" (the header's
value, or ""), "body" (a form body, or "" for none or any other body), "client_secret",
"token_secret" and, optionally, "fields": [name, value] pairs that the signature covers
besides those (the text fields of a multipart body, as they travel). Writes one JSON object
per request on its own line: {"ok": whether exactly one signature came and it is the one
oauthlib computes, "base": oauthlib's signature base string, "oauth": the oauth_* parameters
sent, decoded}.
"""
import json
import sys

from oauthlib.oauth1.rfc5849 import signature
from urllib.parse import urlparse


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        requests = json.load(f)
    for r in requests:
        headers = {"Authorization": r["authorization"]} if r["authorization"] else {}
        query = urlparse(r["uri"]).query
        body = r["body"] or None
        fields = [(name, value) for name, value in r.get("fields", [])]
        try:
            sent = signature.collect_parameters(
                uri_query=query, body=body, headers=headers, exclude_oauth_signature=False)
            params = signature.collect_parameters(
                uri_query=query, body=body, headers=headers, exclude_oauth_signature=True) + fields
        except ValueError as e:
            print(json.dumps({"ok": False, "base": "not parsed: %s" % e, "oauth": {}}))
            continue
        base = signature.signature_base_string(
            r["method"], signature.base_string_uri(r["uri"]),
            signature.normalize_parameters(params))
        expected = signature.sign_hmac_sha1(base, r["client_secret"], r["token_secret"])
        signatures = [v for k, v in sent if k == "oauth_signature"]
        ok = len(signatures) == 1 and signature.safe_string_equals(signatures[0], expected)
        oauth = {k: v for k, v in sent if k.startswith("oauth_")}
        print(json.dumps({"ok": ok, "base": base, "oauth": oauth}))


main()
