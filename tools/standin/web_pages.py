"""Server-rendered pages: the detail pages shown in the client's embedded browser
(colleague, outside contact, new contact, call) and Apple's sign-in callback page.

Detail pages need the Basic credential and a live login cookie like the REST
calls; without a cookie they answer the same JSON "Unauthenticated" that the
client reads from a failed page load. The `theme` request header picks the
body's data-theme.
"""

import html
import urllib.parse

import company
from account_api import fail
from routing import Route, html_response

_STYLE = """body{font-family:sans-serif;margin:16px}
body[data-theme=dark]{background:#151D32;color:#D0D2D6}
body[data-theme=light]{background:#fbfbfb;color:#333}
dt{font-size:12px;opacity:.7}dd{margin:0 0 10px 0;font-size:15px}"""


def _page(request, title, rows, extra=""):
    theme = "dark" if request.header("theme") == "dark" else "light"
    items = "".join("<dt>%s</dt><dd>%s</dd>" % (html.escape(k), html.escape(v)) for k, v in rows)
    return html_response(200, (
        "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>%s</title>"
        "<style>%s</style></head><body data-theme=\"%s\"><h1>%s</h1><dl>%s</dl>%s</body></html>"
        % (html.escape(title), _STYLE, theme, html.escape(title), items, extra)))


def _person_rows(entry):
    return [("名前", entry["family_name"] + " " + entry["given_name"]),
            ("フリガナ", entry["family_name_kana"] + " " + entry["given_name_kana"]),
            ("部署" if entry["category"] == "staffs" else "会社", entry["sublabel"]),
            ("電話番号", "、".join(entry["phone_numbers"]))]


class WebPages:
    def __init__(self, state, call_records=None):
        self.state = state
        self.call_records = call_records      # CallRecords of the demo's real calls, or None

    def routes(self):
        return [
            Route("GET", r"/api/mobile/staff/(\d+)", self.staff),
            Route("GET", r"/api/mobile/contact/(\d+)", self.contact),
            Route("GET", r"/api/mobile/callHistory/(\d+)", self.call),
            Route("GET", "/desktop/contact/post", self.new_contact),
            Route("POST", "/api/mobile/oauth-callback", self.oauth_callback,
                  basic=False, session=False),
        ]

    def staff(self, request, session, match):
        index = int(match.group(1)) - 1
        if not 0 <= index < company.DEFAULT_STAFF:
            return fail(404, "Not Found")
        return _page(request, "社員情報", _person_rows(company.staff_entry(index)))

    def contact(self, request, session, match):
        index = int(match.group(1)) - 1
        if not 0 <= index < company.DEFAULT_CONTACTS:
            return fail(404, "Not Found")
        return _page(request, "連絡先情報", _person_rows(company.contact_entry(index)))

    def call(self, request, session, match):
        call_id = int(match.group(1))
        entry = self.call_records.entry(session.user_id, call_id) if self.call_records else None
        if entry is None:
            index = company.history_id_to_index(call_id)
            if index is None or index >= self.state.setting("history")["count"]:
                return fail(404, "Not Found")
            entry = company.history_entry(index)
        return _page(request, "通話詳細", [
            ("相手", entry["main"]), ("詳細", entry["secondary"]),
            ("日時", entry["startAt"]), ("結果", entry["lastAction"]),
            ("方向", "発信" if entry["dialout"] else "着信")])

    def new_contact(self, request, session, match):
        # The form only hands control back to the client (its scheme reloads the
        # address book); the stand-in does not store new contacts.
        form = ("<form onsubmit=\"location.href='devizo://reload_contacts/';return false\">"
                "<p><input name=\"family_name\" placeholder=\"姓\"></p>"
                "<p><input name=\"phone\" placeholder=\"電話番号\"></p>"
                "<button type=\"submit\">保存</button></form>")
        return _page(request, "連絡先の追加", [], form)

    def oauth_callback(self, request, session, match):
        # Apple posts the authorization code as a form; the client's web view reads
        # it from between <code> and </code>.
        form = urllib.parse.parse_qs(request.body.decode("utf-8", errors="replace"))
        code = (form.get("code") or [""])[0]
        return html_response(200, "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                  "<title>Sign in</title></head><body><p>サインイン中...</p>"
                                  "<code>%s</code></body></html>" % html.escape(code))
