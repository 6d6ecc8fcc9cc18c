// The fixed SIP stack functions of src/sip/sipstackpatches.cpp: the dynamic linker binds the stack's
// calls to them, and the stack's own address text (through liblinphone's public address functions,
// which call them) keeps long display names and URIs whole.

#include <QtTest>

#include <belle-sip/belle-sip.h>
#include <dlfcn.h>
#include <linphone/core.h>

struct SalAddress;
struct belle_sip_channel;
extern "C" {
int belle_sip_channel_queue_message(belle_sip_channel *channel, belle_sip_message_t *message);
void belle_sip_provider_dispatch_message(belle_sip_provider_t *provider, belle_sip_message_t *message);
char *sal_address_as_string(const SalAddress *address);
char *sal_address_as_string_uri_only(const SalAddress *address);
char *belle_sip_display_name_to_backslashed_escaped_string(const char *name);
}

namespace {
QString takeString(char *text)
{
    const QString result = QString::fromUtf8(text);
    bctbx_free(text);
    return result;
}

QString repeated(const QString &unit, int bytes)
{
    QString text;
    while (text.toUtf8().size() + unit.toUtf8().size() <= bytes)
        text += unit;
    return text;
}
} // namespace

class TestSipStackPatches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stackCallsBindToTheProgram_data();
    void stackCallsBindToTheProgram();
    void addressTextKeepsLongParts_data();
    void addressTextKeepsLongParts();
    void parameterOverflowStaysInsideTheBuffer();
    void missingChannelIsRefused();
};

void TestSipStackPatches::stackCallsBindToTheProgram_data()
{
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<void *>("ours");
#define SYMBOL_ROW(function) QTest::newRow(#function) << QByteArray(#function) << reinterpret_cast<void *>(&function)
    SYMBOL_ROW(sal_address_as_string);
    SYMBOL_ROW(sal_address_as_string_uri_only);
    SYMBOL_ROW(belle_sip_display_name_to_backslashed_escaped_string);
    SYMBOL_ROW(belle_sip_parameters_marshal);
    SYMBOL_ROW(belle_sip_channel_queue_message);
    SYMBOL_ROW(belle_sip_provider_dispatch_message);
#undef SYMBOL_ROW
}

void TestSipStackPatches::stackCallsBindToTheProgram()
{
    QFETCH(QByteArray, symbol);
    QFETCH(void *, ours);
    // The libraries' calls go through the global lookup, which must find the executable's definition
    // (exported) before the library's own.
    QCOMPARE(dlsym(RTLD_DEFAULT, symbol.constData()), ours);
    void *theirs = dlsym(RTLD_NEXT, symbol.constData());
    QVERIFY2(theirs && theirs != ours, "the stack no longer has this function: drop the fix");
}

void TestSipStackPatches::addressTextKeepsLongParts_data()
{
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("uriParameter");

    QTest::newRow("short name") << QStringLiteral("山田 太郎") << QString();
    QTest::newRow("1 000-byte ASCII name") << repeated(QStringLiteral("abc"), 1000) << QString();
    QTest::newRow("400 kanji") << repeated(QStringLiteral("山"), 1200) << QString();
    QTest::newRow("4 000-byte kanji name with quotes")
        << repeated(QStringLiteral("田\"中\\"), 4000) << QString();
    QTest::newRow("30 000-byte name") << repeated(QStringLiteral("x"), 30000) << QString();
    QTest::newRow("2 000-byte URI parameter") << QString() << repeated(QStringLiteral("p"), 2000);
}

void TestSipStackPatches::addressTextKeepsLongParts()
{
    QFETCH(QString, displayName);
    QFETCH(QString, uriParameter);

    const QString uri = QStringLiteral("sip:0312345678@127.0.0.1:5060")
                        % (uriParameter.isEmpty() ? QString() : QStringLiteral(";x=") % uriParameter);
    LinphoneAddress *address =
        linphone_factory_create_address(linphone_factory_get(), uri.toUtf8().constData());
    QVERIFY(address);
    if (!displayName.isEmpty())
        linphone_address_set_display_name(address, displayName.toUtf8().constData());
    linphone_address_set_param(address, "tag", "abc");

    const QString text = takeString(linphone_address_as_string(address));
    LinphoneAddress *parsed = linphone_factory_create_address(linphone_factory_get(), text.toUtf8().constData());
    QVERIFY2(parsed, qPrintable(text.left(200)));
    QCOMPARE(QString::fromUtf8(linphone_address_get_display_name(parsed)), displayName);
    QCOMPARE(QString::fromUtf8(linphone_address_get_username(parsed)), QStringLiteral("0312345678"));
    QCOMPARE(QString::fromUtf8(linphone_address_get_param(parsed, "tag")), QStringLiteral("abc"));
    QCOMPARE(takeString(linphone_address_as_string_uri_only(address)), uri);

    linphone_address_unref(parsed);
    linphone_address_unref(address);
}

void TestSipStackPatches::parameterOverflowStaysInsideTheBuffer()
{
    belle_sip_parameters_t *parameters = belle_sip_parameters_new();
    belle_sip_parameters_set_parameter(parameters, "charset", "utf-8");
    belle_sip_parameters_set_parameter(parameters, "x", QByteArray(200, 'v').constData());
    char buffer[64];
    size_t offset = 0;
    QCOMPARE(belle_sip_parameters_marshal(parameters, buffer, sizeof buffer, &offset),
             BELLE_SIP_BUFFER_OVERFLOW);
    // Callers terminate the text at the offset.
    QVERIFY(offset < sizeof buffer);
    QCOMPARE(buffer[offset], '\0');

    char fits[512];
    offset = 0;
    QCOMPARE(belle_sip_parameters_marshal(parameters, fits, sizeof fits, &offset), BELLE_SIP_OK);
    QCOMPARE(offset, size_t(strlen(";charset=utf-8;x=") + 200));
    belle_sip_object_unref(parameters);
}

QTEST_GUILESS_MAIN(TestSipStackPatches)
// The stack's own function reads through the channel: a message for no channel crashed it.
void TestSipStackPatches::missingChannelIsRefused()
{
    belle_sip_message_t *message = BELLE_SIP_MESSAGE(belle_sip_request_new());
    belle_sip_object_ref(message);
    QCOMPARE(belle_sip_channel_queue_message(nullptr, message), -1);
    QCOMPARE(belle_sip_channel_queue_message(nullptr, nullptr), -1);
    belle_sip_object_unref(message);
}

#include "tst_sipstackpatches.moc"
