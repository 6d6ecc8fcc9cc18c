"""Stand-in identity providers for single sign-on: Google, Microsoft and Apple on one
plain-HTTP listener, under the providers' own paths (the program replaces scheme,
host and port of its configured endpoints with VANTUAI_SSO_BASE).

- Authorization pages (GET): a page with a sign-in button per demo user; the button
  posts to /idp/approve, which redirects to the given redirect URI with a code and
  the state (Google, Microsoft), or, for response_mode=form_post (Apple), answers a
  page whose form posts code and state to the redirect URI (the account server's
  callback page) by itself.
- Token endpoints (POST, form body): authorization_code and refresh_token grants;
  client id and secret must match the configuration (Apple's secret is the one the
  version check hands out).
- Profiles: Google People "/v1/people/me", Microsoft Graph "/v1.0/me" (Bearer token).
- Apple ID tokens (unsigned JWT) with or without the `email` claim (switch).

Every access token and ID token issued here is also registered with the account
server's single sign-on login, so "ssoLogin" accepts it for the same user.
Handlers run on the server's per-connection threads; state lives in ServerState.
"""

import base64
import html
import json
import secrets
import time
import urllib.parse

import company
from routing import Response, Route, html_response, json_response

APPROVE_PATH = "/idp/approve"


class Provider:
    def __init__(self, name, authorize, token, client_id_key, secret_key):
        self.name = name                  # the account server's provider value
        self.authorize = authorize
        self.token = token
        self.client_id_key = client_id_key
        self.secret_key = secret_key      # None: the version check's appleClientSecret


PROVIDERS = {
    "google": Provider("google", "/o/oauth2/auth", "/o/oauth2/token",
                       "GOOGLE_CLIENT_ID", "GOOGLE_CLIENT_SECRET"),
    "microsoft": Provider("microsoft", "/common/oauth2/v2.0/authorize", "/common/oauth2/v2.0/token",
                          "MICROSOFT_CLIENT_ID", "MICROSOFT_CLIENT_SECRET"),
    "apple": Provider("apple", "/auth/authorize", "/auth/token", "APPLE_SERVICES_ID", None),
}
TITLES = {"google": "Google", "microsoft": "Microsoft", "apple": "Apple"}
# Users offered on the authorization pages (all demo users except the refused account).
SIGN_IN_USERS = (1, 2, 3)


def _b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


def _token_error(error, status=400):
    return json_response(status, {"error": error, "error_description": error.replace("_", " ")})


def _page(title, body):
    return html_response(200, (
        "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>%s</title>"
        "<style>body{font-family:sans-serif;margin:24px}button{font-size:15px;margin:6px 0;"
        "padding:8px 14px}</style></head><body>%s</body></html>" % (html.escape(title), body)))


def _hidden(name, value):
    return "<input type=\"hidden\" name=\"%s\" value=\"%s\">" % (html.escape(name), html.escape(value))


class IdentityProvider:
    def __init__(self, config, state):
        self.config = config
        self.state = state

    def routes(self):
        routes = [Route("POST", APPROVE_PATH, self.approve, basic=False, session=False),
                  Route("GET", "/v1/people/me", self.google_profile, basic=False, session=False),
                  Route("GET", "/v1.0/me", self.microsoft_profile, basic=False, session=False)]
        for provider in PROVIDERS.values():
            routes.append(Route("GET", provider.authorize, self._authorize_for(provider),
                                basic=False, session=False))
            routes.append(Route("POST", provider.token, self._token_for(provider),
                                basic=False, session=False))
        return routes

    def _client_secret(self, provider):
        if provider.secret_key is None:
            return self.state.setting("version")["appleClientSecret"]
        return self.config.get(provider.secret_key, "")

    # Authorization -------------------------------------------------------------------

    def _authorize_for(self, provider):
        def handler(request, session, match):
            query = {k: request.query_value(k) or "" for k in
                     ("client_id", "redirect_uri", "response_type", "state", "response_mode", "scope")}
            if query["client_id"] != self.config.get(provider.client_id_key) \
                    or query["response_type"] != "code" or not query["redirect_uri"]:
                return html_response(400, "<!DOCTYPE html><p>invalid_request</p>")
            fields = "".join(_hidden(k, query[k]) for k in ("redirect_uri", "state", "response_mode"))
            fields += _hidden("provider", provider.name)
            buttons = "".join(
                "<p><button type=\"submit\" name=\"email\" value=\"%s\" id=\"signin%d\">"
                "%s（%s）でサインイン</button></p>"
                % (html.escape(user.email), user.id, html.escape(user.name), html.escape(user.email))
                for user in (company.find_user(i) for i in SIGN_IN_USERS))
            return _page("%s でサインイン" % TITLES[provider.name],
                         "<h1>%s でサインイン</h1><p>ローカルのデモ用サインイン画面です。</p>"
                         "<form method=\"post\" action=\"%s\">%s%s</form>"
                         % (TITLES[provider.name], APPROVE_PATH, fields, buttons))
        return handler

    def approve(self, request, session, match):
        form = urllib.parse.parse_qs(request.body.decode("utf-8", errors="replace"))
        value = {k: (form.get(k) or [""])[0] for k in
                 ("provider", "redirect_uri", "state", "response_mode", "email")}
        user = company.find_user_by_email(value["email"])
        if value["provider"] not in PROVIDERS or user is None or not value["redirect_uri"]:
            return html_response(400, "<!DOCTYPE html><p>invalid_request</p>")
        # Google's codes contain "/", which arrives percent-encoded in the redirect.
        code = ("4/" if value["provider"] == "google" else "") + secrets.token_urlsafe(24)
        self.state.add_code(code, value["provider"], user.id, value["redirect_uri"])
        if value["response_mode"] == "form_post":
            # As Apple does: the browser posts code and state to the redirect URI.
            return _page("Sign in", (
                "<form id=\"post\" method=\"post\" action=\"%s\">%s%s"
                "<noscript><button type=\"submit\">続ける</button></noscript></form>"
                "<script>document.getElementById('post').submit()</script>"
                % (html.escape(value["redirect_uri"]), _hidden("code", code), _hidden("state", value["state"]))))
        separator = "&" if "?" in value["redirect_uri"] else "?"
        location = value["redirect_uri"] + separator + urllib.parse.urlencode(
            {"code": code, "state": value["state"]})
        return Response(302, b"", "text/plain", headers=[("Location", location)])

    # Tokens --------------------------------------------------------------------------

    def _token_for(self, provider):
        def handler(request, session, match):
            form = {k: v[0] for k, v in urllib.parse.parse_qs(
                request.body.decode("utf-8", errors="replace"), keep_blank_values=True).items()}
            if form.get("client_id") != self.config.get(provider.client_id_key) \
                    or form.get("client_secret") != self._client_secret(provider):
                return _token_error("invalid_client", 401)
            grant = form.get("grant_type")
            if grant == "authorization_code":
                issued = self.state.take_code(form.get("code", ""))
                if issued is None or issued[0] != provider.name or issued[2] != form.get("redirect_uri"):
                    return _token_error("invalid_grant")
                return self._tokens(provider, issued[1], new_refresh=True)
            if grant == "refresh_token":
                holder = self.state.refresh_token_user(provider.name, form.get("refresh_token", ""))
                if holder is None or self.state.setting("identity")["refuse_refresh"]:
                    return _token_error("invalid_grant")
                return self._tokens(provider, holder, new_refresh=False)
            return _token_error("unsupported_grant_type")
        return handler

    def grant(self, provider_name, user_id):
        """Tokens as a code grant would issue them (also for the control interface)."""
        provider = PROVIDERS[provider_name]
        answer = {"access_token": "%s-at-%s" % (provider.name, secrets.token_urlsafe(18)),
                  "token_type": "Bearer", "expires_in": 3600}
        self.state.add_sso_token(provider.name, answer["access_token"], user_id)
        answer["refresh_token"] = "%s-rt-%s" % (provider.name, secrets.token_urlsafe(18))
        self.state.add_refresh_token(provider.name, answer["refresh_token"], user_id)
        if provider.name == "apple":
            answer["id_token"] = self._apple_id_token(user_id)
            self.state.add_sso_token(provider.name, answer["id_token"], user_id)
        return answer

    def _tokens(self, provider, user_id, new_refresh):
        answer = self.grant(provider.name, user_id)
        if not new_refresh:
            # A refresh answers new access (and ID) tokens; the refresh token stays the same.
            del answer["refresh_token"]
        return json_response(200, answer)

    def _apple_id_token(self, user_id):
        user = company.find_user(user_id)
        claims = {"iss": "https://appleid.apple.com", "aud": self.config.get("APPLE_SERVICES_ID"),
                  "sub": "001234.%06d.standin" % user_id, "iat": int(time.time()),
                  "exp": int(time.time()) + 600, "nonce": secrets.token_hex(4)}
        if self.state.setting("identity")["apple_email"]:
            claims["email"] = user.email
        header = {"alg": "none", "kid": "standin"}
        return ".".join([_b64url(json.dumps(header).encode()), _b64url(json.dumps(claims).encode()),
                         _b64url(b"standin-signature")])

    # Profiles ------------------------------------------------------------------------

    def _bearer_user(self, request, provider):
        authorization = request.header("Authorization") or ""
        if not authorization.startswith("Bearer "):
            return None
        user_id = self.state.sso_user(provider, authorization[len("Bearer "):])
        return company.find_user(user_id) if user_id is not None else None

    def google_profile(self, request, session, match):
        user = self._bearer_user(request, "google")
        if user is None:
            return json_response(401, {"error": {"code": 401, "status": "UNAUTHENTICATED"}})
        fields = (request.query_value("personFields") or "").split(",")
        profile = {"resourceName": "people/%d" % user.id}
        if "names" in fields:
            profile["names"] = [{"displayName": user.name}]
        if "emailAddresses" in fields:
            profile["emailAddresses"] = [{"value": user.email}]
        return json_response(200, profile)

    def microsoft_profile(self, request, session, match):
        user = self._bearer_user(request, "microsoft")
        if user is None:
            return json_response(401, {"error": {"code": "InvalidAuthenticationToken"}})
        return json_response(200, {"displayName": user.name, "userPrincipalName": user.email,
                                   "mail": user.email, "id": "%08d" % user.id})
