"""The stand-in's sample company: users, directory, call history, outbound numbers.

Everything is generated from fixed tables and fixed seeds, so every start (and
every test) sees the same data. An entry depends only on its index, which lets
the control interface ask for any number of entries and still get a prefix of
the same list.
"""

import datetime
import random

# Kanji, katakana reading. Some readings start with voiced kana (ガ, ザ, ...) and a
# few names are in Latin letters, so the client's section headings get every case.
FAMILY_NAMES = [
    ("佐藤", "サトウ"), ("鈴木", "スズキ"), ("高橋", "タカハシ"), ("田中", "タナカ"),
    ("伊藤", "イトウ"), ("渡辺", "ワタナベ"), ("山本", "ヤマモト"), ("中村", "ナカムラ"),
    ("小林", "コバヤシ"), ("加藤", "カトウ"), ("吉田", "ヨシダ"), ("山田", "ヤマダ"),
    ("佐々木", "ササキ"), ("山口", "ヤマグチ"), ("松本", "マツモト"), ("井上", "イノウエ"),
    ("木村", "キムラ"), ("林", "ハヤシ"), ("斎藤", "サイトウ"), ("清水", "シミズ"),
    ("山崎", "ヤマザキ"), ("森", "モリ"), ("池田", "イケダ"), ("橋本", "ハシモト"),
    ("阿部", "アベ"), ("石川", "イシカワ"), ("前田", "マエダ"), ("藤田", "フジタ"),
    ("後藤", "ゴトウ"), ("岡田", "オカダ"), ("長谷川", "ハセガワ"), ("村上", "ムラカミ"),
    ("近藤", "コンドウ"), ("坂本", "サカモト"), ("遠藤", "エンドウ"), ("青木", "アオキ"),
    ("藤井", "フジイ"), ("西村", "ニシムラ"), ("福田", "フクダ"), ("太田", "オオタ"),
    ("三浦", "ミウラ"), ("原田", "ハラダ"), ("松田", "マツダ"), ("中川", "ナカガワ"),
    ("野口", "ノグチ"), ("和田", "ワダ"), ("大野", "オオノ"), ("菅原", "スガワラ"),
    ("武田", "タケダ"), ("上田", "ウエダ"), ("杉山", "スギヤマ"), ("千葉", "チバ"),
    ("村井", "ムライ"), ("増田", "マスダ"), ("平野", "ヒラノ"), ("大塚", "オオツカ"),
    ("五十嵐", "イガラシ"), ("権藤", "ゴンドウ"), ("座間", "ザマ"), ("道明寺", "ドウミョウジ"),
    ("馬場", "ババ"), ("別府", "ベップ"), ("Smith", "スミス"), ("Garcia", "ガルシア"),
]
GIVEN_NAMES = [
    ("太郎", "タロウ"), ("花子", "ハナコ"), ("一郎", "イチロウ"), ("健太", "ケンタ"),
    ("翔太", "ショウタ"), ("大輔", "ダイスケ"), ("直樹", "ナオキ"), ("美咲", "ミサキ"),
    ("陽子", "ヨウコ"), ("恵子", "ケイコ"), ("裕子", "ユウコ"), ("真由美", "マユミ"),
    ("誠", "マコト"), ("修", "オサム"), ("学", "マナブ"), ("拓也", "タクヤ"),
    ("彩", "アヤ"), ("愛", "アイ"), ("浩二", "コウジ"), ("洋平", "ヨウヘイ"),
    ("由美", "ユミ"), ("智子", "トモコ"), ("亮", "リョウ"), ("聡", "サトシ"),
    ("優奈", "ユウナ"), ("結衣", "ユイ"), ("蓮", "レン"), ("陸", "リク"),
    ("John", "ジョン"), ("Maria", "マリア"),
]
DEPARTMENTS = ["営業部", "営業企画部", "総務部", "経理部", "人事部", "開発部",
               "カスタマーサポート部", "マーケティング部", "情報システム部", "法務部"]
COMPANIES = ["株式会社青空商事", "山川物産株式会社", "有限会社みどり工房", "東都システム株式会社",
             "株式会社ひかり通信", "北斗運輸株式会社", "株式会社さくら設計", "南風フーズ株式会社",
             "株式会社ことぶき不動産", "銀河電機株式会社", "株式会社はなまる保険", "Acme Japan株式会社"]
STAFF_STATUSES = ["", "", "", "", "", "", "会議中", "外出中", "休憩中", "在宅勤務"]

# Beyond the sample company (entries past the default counts, for --directory-size): more names, the
# departments split into sections, and many more client companies, as in a large firm's directory.
MORE_FAMILY_NAMES = [
    ("石井", "イシイ"), ("小川", "オガワ"), ("岡本", "オカモト"), ("中島", "ナカジマ"),
    ("藤原", "フジワラ"), ("三宅", "ミヤケ"), ("宮崎", "ミヤザキ"), ("内田", "ウチダ"),
    ("高木", "タカギ"), ("安藤", "アンドウ"), ("島田", "シマダ"), ("谷口", "タニグチ"),
    ("大西", "オオニシ"), ("今井", "イマイ"), ("丸山", "マルヤマ"), ("河野", "コウノ"),
    ("北村", "キタムラ"), ("久保", "クボ"), ("土屋", "ツチヤ"), ("根本", "ネモト"),
    ("野村", "ノムラ"), ("新井", "アライ"), ("横山", "ヨコヤマ"), ("竹内", "タケウチ"),
    ("我妻", "ワガツマ"), ("蛭田", "ヒルタ"), ("善場", "ゼンバ"), ("土肥", "ドイ"),
    ("Brown", "ブラウン"), ("Lee", "リー"), ("Nguyen", "グエン"), ("Müller", "ミュラー"),
]
MORE_GIVEN_NAMES = [
    ("大翔", "ヒロト"), ("湊", "ミナト"), ("樹", "イツキ"), ("悠真", "ユウマ"),
    ("陽葵", "ヒマリ"), ("凛", "リン"), ("芽依", "メイ"), ("葵", "アオイ"),
    ("健", "ケン"), ("剛", "ツヨシ"), ("功", "イサオ"), ("勉", "ツトム"),
    ("千尋", "チヒロ"), ("舞", "マイ"), ("純一", "ジュンイチ"), ("晴美", "ハルミ"),
    ("David", "デイビッド"), ("Anna", "アンナ"),
]
SECTIONS = ["第一課", "第二課", "第三課", "企画課", "管理課"]
COMPANY_FORMS = ["株式会社%s", "%s株式会社", "有限会社%s", "%s合同会社"]
COMPANY_STEMS = ["大和", "富士", "光陽", "三つ葉", "青葉", "東西", "朝日", "若葉", "日進", "北辰",
                 "ミライ", "アスカ", "テクノ", "Blue Ocean", "Nexus", "はやぶさ", "葵", "昭和",
                 "ひまわり", "丸八"]
COMPANY_TRADES = ["商事", "工業", "物流", "建設", "製薬", "電子", "食品", "印刷", "ソリューションズ",
                  "ホールディングス"]

DEFAULT_STAFF = 120
DEFAULT_CONTACTS = 180
DEFAULT_DIRECTORY = DEFAULT_STAFF + DEFAULT_CONTACTS
DEFAULT_HISTORY = 97          # five pages of 20, the last one partial
HISTORY_PER_PAGE = 20
HISTORY_NEWEST = datetime.datetime(2024, 3, 5, 9, 7, 2)

OUTBOUND_NUMBERS = ["05055501001", "05055501002", "05055501003", "05055501004"]
SCENARIO_NAMES = ["代表受付", "予約受付", "サポート窓口", "採用窓口"]
DEFAULT_OUTBOUND = 3

LAST_ACTIONS_IN = ["応答", "AI応答", "転送", "留守番電話"]
LAST_ACTIONS_MISSED = ["不在着信", "AI応答後切断", "話中"]
LAST_ACTIONS_OUT = ["発信", "発信（不在）"]


class User:
    """A sign-in account. `staff_index` is its position in the staff part of the directory."""

    def __init__(self, user_id, email, password, name, sip_username, sip_password,
                 forbidden=False):
        self.id = user_id
        self.email = email
        self.password = password
        self.name = name
        self.sip_username = sip_username
        self.sip_password = sip_password
        self.forbidden = forbidden


# SIP user names of at least 11 characters with "_" parts, passwords of one, two
# and exactly one full block, one name too short for a 32-byte key, one refused account.
USERS = [
    User(1, "demo@vantuai.example", "password", "山田 太郎", "demo_vantu_1001", "vantu-sip-1001-secret"),
    User(2, "sato@vantuai.example", "password", "佐藤 花子", "demo_vantu_1002", "vantu-sip-1002-secret"),
    User(3, "suzuki@vantuai.example", "password", "鈴木 一郎", "demo_vantu_1003", "sip1003-16-bytes"),
    User(4, "shortkey@vantuai.example", "password", "高橋 健太", "shortkey04", "vantu-sip-1004"),
    User(5, "stopped@vantuai.example", "password", "田中 美咲", "demo_vantu_1005", "vantu-sip-1005-secret",
         forbidden=True),
]


def find_user_by_email(email):
    for user in USERS:
        if user.email.lower() == email.lower():
            return user
    return None


def find_user(user_id):
    for user in USERS:
        if user.id == user_id:
            return user
    return None


def _digits(rng, count):
    return "".join(str(rng.randrange(10)) for _ in range(count))


def extension(staff_index):
    """The internal number of staff member `staff_index` (1001, 1002, ...)."""
    return "1%03d" % (staff_index + 1)


def extensions():
    """(extension, SIP user name) of every account that can sign in and take calls."""
    return [(extension(i), user.sip_username) for i, user in enumerate(USERS) if not user.forbidden]


def staff_with_extension(number):
    """The staff entry whose extension is `number` within the sample company, or None."""
    if not number.isdigit() or not number.startswith("1") or len(number) != 4:
        return None
    index = int(number[1:]) - 1
    return staff_entry(index) if 0 <= index < DEFAULT_STAFF else None


def staff_entry(index):
    user = USERS[index] if index < len(USERS) else None
    rng = random.Random(7000 + index)
    if user is not None:
        family, given = user.name.split(" ")
        family_kana = dict(FAMILY_NAMES)[family]
        given_kana = dict(GIVEN_NAMES)[given]
        family_pair, given_pair = (family, family_kana), (given, given_kana)
        # The extension first: the SIP server routes it to the account of whoever is signed in as
        # this colleague, so picking them in the directory or as transfer target rings them.
        phones = [extension(index), "03" + _digits(rng, 8)]
    elif index < DEFAULT_STAFF:
        family_pair, given_pair = rng.choice(FAMILY_NAMES), rng.choice(GIVEN_NAMES)
        phones = [extension(index)] + (["090" + _digits(rng, 8)] if rng.random() < 0.5 else [])
    else:
        family_pair = rng.choice(FAMILY_NAMES + MORE_FAMILY_NAMES)
        given_pair = rng.choice(GIVEN_NAMES + MORE_GIVEN_NAMES)
        phones = [extension(index)] + (["090" + _digits(rng, 8)] if rng.random() < 0.5 else [])
    return {"id": index + 1, "family_name": family_pair[0], "family_name_kana": family_pair[1],
            "given_name": given_pair[0], "given_name_kana": given_pair[1],
            "phone_numbers": phones, "sublabel": staff_department(index),
            "status": "" if user else rng.choice(STAFF_STATUSES), "category": "staffs"}


def staff_department(index):
    """The sample company's ten departments; past it, their sections (営業部第二課, ...)."""
    department = DEPARTMENTS[index % len(DEPARTMENTS)]
    if index < DEFAULT_STAFF:
        return department
    return department + SECTIONS[(index // len(DEPARTMENTS)) % len(SECTIONS)]


def company_name(index):
    """The twelve sample companies; past them, names made of a form, a stem and a trade."""
    if index < DEFAULT_CONTACTS:
        return COMPANIES[index % len(COMPANIES)]
    rng = random.Random(11000 + index // 4)     # about four contacts per company
    form = rng.choice(COMPANY_FORMS)
    return form % (rng.choice(COMPANY_STEMS) + rng.choice(COMPANY_TRADES))


def contact_entry(index):
    rng = random.Random(9000 + index)
    if index < DEFAULT_CONTACTS:
        family, given = rng.choice(FAMILY_NAMES), rng.choice(GIVEN_NAMES)
    else:
        family, given = rng.choice(FAMILY_NAMES + MORE_FAMILY_NAMES), rng.choice(GIVEN_NAMES + MORE_GIVEN_NAMES)
    phones = ["0" + str(rng.choice([3, 6, 45, 52, 92])) + _digits(rng, 7)]
    if rng.random() < 0.3:
        phones.append("080" + _digits(rng, 8))
    return {"id": index + 1, "family_name": family[0], "family_name_kana": family[1],
            "given_name": given[0], "given_name_kana": given[1],
            "phone_numbers": phones, "sublabel": company_name(index),
            "status": "", "category": "contacts"}


def directory_entry(index):
    """Entry `index` of the directory in server order: staff and contacts interleaved
    (two staff, three contacts). Staff and contacts have separate id ranges that overlap."""
    block, slot = divmod(index, 5)
    if slot < 2:
        return staff_entry(block * 2 + slot)
    return contact_entry(block * 3 + slot - 2)


def directory(count):
    return [directory_entry(i) for i in range(count)]


def history_entry(index):
    """Entry `index` of the call history, newest first."""
    rng = random.Random(5000 + index)
    # Strictly older with every index: 3 hours per step minus up to 170 minutes.
    minutes_back = index * 180 - (rng.randrange(170) if index else 0)
    start = HISTORY_NEWEST - datetime.timedelta(minutes=minutes_back)
    dialout = rng.random() < 0.35
    answered = dialout or rng.random() < 0.7
    contact = contact_entry(rng.randrange(DEFAULT_CONTACTS))
    known = rng.random() < 0.7
    number = contact["phone_numbers"][0]
    if dialout:
        last_action = LAST_ACTIONS_OUT[0 if answered else 1]
    else:
        last_action = rng.choice(LAST_ACTIONS_IN if answered else LAST_ACTIONS_MISSED)
    return {"id": 50000 - index, "answered": answered, "dialout": dialout,
            "main": contact["family_name"] + contact["given_name"] if known else number,
            "secondary": contact["sublabel"] if known else "不明な発信者",
            "startAt": start.strftime("%Y-%m-%d %H:%M:%S"), "lastAction": last_action,
            "isAbleToCreateContact": not known}


def history(count):
    return [history_entry(i) for i in range(count)]


def outbound_numbers(count):
    return [OUTBOUND_NUMBERS[i] if i < len(OUTBOUND_NUMBERS) else "050555%05d" % (1001 + i)
            for i in range(count)]


def scenario_names(count):
    return [SCENARIO_NAMES[i] if i < len(SCENARIO_NAMES) else "シナリオ%d" % (i + 1)
            for i in range(count)]


def history_id_to_index(call_id):
    """Index of the history entry with this id, or None."""
    index = 50000 - call_id
    return index if index >= 0 else None
