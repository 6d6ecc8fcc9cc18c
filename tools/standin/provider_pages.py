"""The provider's public pages that the program opens in the system browser: the full
terms of use, the provider's site and its contact page. Their addresses come from
config/service.conf (TERMS_URL, PROVIDER_SITE_URL, PROVIDER_CONTACT_URL); the stand-in
serves each under the configured path on its plain-HTTP listener, and the program reaches
them there when VANTUAI_PROVIDER_BASE names that listener (the demo and the tests).
No credential and no session: these are public pages.
"""

import html
import re
import urllib.parse

from routing import Route, html_response

# Configuration key, page title, body text.
PAGES = (
    ("TERMS_URL", "ヴァントゥAIサービス利用規約",
     "ローカルデモの利用規約ページです。実際のサービスでは提供元の利用規約全文が表示されます。"),
    ("PROVIDER_SITE_URL", "ヴァントゥAI",
     "ローカルデモの提供元サイトです。実際のサービスでは提供元の公式サイトが表示されます。"),
    ("PROVIDER_CONTACT_URL", "お問い合わせ",
     "ローカルデモのお問い合わせページです。実際のサービスでは提供元の窓口が表示されます。"),
)


def _path(address):
    return urllib.parse.urlsplit(address).path or "/"


class ProviderPages:
    def __init__(self, config):
        self.pages = [(_path(config[key]), title, text) for key, title, text in PAGES if config.get(key)]

    def routes(self):
        return [Route("GET", re.escape(path), self._page(title, text), basic=False, session=False)
                for path, title, text in self.pages]

    @staticmethod
    def _page(title, text):
        def handler(request, session, match):
            return html_response(200, (
                "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>%s</title>"
                "</head><body><h1>%s</h1><p>%s</p></body></html>"
                % (html.escape(title), html.escape(title), html.escape(text))))
        return handler
