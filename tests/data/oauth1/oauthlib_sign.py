"""Signs OAuth 1.0a requests with python3-oauthlib, as an independent check of the library.

Reads a JSON list of requests from the file named by the first argument; each request has
"method", "uri", "params" (pairs of name and value, unencoded: the OAuth parameters and the
form-body parameters), "client_secret" and "token_secret". Writes one JSON object per
request on its own line: {"base": signature base string, "signature": base64 signature}.
"""
import json
import sys
from urllib.parse import urlparse

from oauthlib.oauth1.rfc5849 import signature


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        requests = json.load(f)
    for r in requests:
        query = urlparse(r["uri"]).query
        params = signature.collect_parameters(uri_query=query, body=[tuple(p) for p in r["params"]])
        normalized = signature.normalize_parameters(params)
        base = signature.signature_base_string(
            r["method"], signature.base_string_uri(r["uri"]), normalized)
        sig = signature.sign_hmac_sha1(base, r["client_secret"], r["token_secret"])
        print(json.dumps({"base": base, "signature": sig}))


main()
