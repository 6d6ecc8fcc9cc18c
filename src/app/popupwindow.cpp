#include "app/popupwindow.h"

#include "api/settingdata.h"
#include "app/callsoundplayer.h"
#include "app/windowsizememory.h"
#include "platform/screenplacement.h"
#include "sip/keytoneplayer.h"
#include "session/callsession.h"
#include "views/calls/dialerview.h"
#include "views/calls/oncalldialerview.h"
#include "views/calls/oncallview.h"
#include "views/calls/ontransferview.h"
#include "views/calls/transfereaddressview.h"

#include <QCloseEvent>
#include <QCursor>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kSizeName = QStringLiteral("PopupWindow");
constexpr int kDefaultWidth = 270;
constexpr int kDefaultHeight = 480;
// The in-call page refreshes this long after it is brought forward.
constexpr int kOnCallRefreshDelayMs = 50;

// The pages, by name.
const QString kDialer = QStringLiteral("dialer");
const QString kOnCall = QStringLiteral("oncall");
const QString kOnCallDialer = QStringLiteral("oncalldialer");
const QString kTransferAddress = QStringLiteral("transferaddress");
const QString kTransfer = QStringLiteral("transfer");
} // namespace

PopupWindow::PopupWindow(CallSession *calls, SettingData *settings, Directory *directory, QSettings *config,
                         QWidget *parent)
    : QWidget(parent), m_calls(calls), m_settings(settings), m_directory(directory), m_config(config)
{
    for (const char *key : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "star", "0", "pound"})
        m_keyToneFiles << QStringLiteral("./share/sounds/win-dtmf-%1.wav").arg(QLatin1String(key));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    setMinimumSize(kDefaultWidth, kDefaultHeight);
    placeWindow(false);

    m_sounds = new CallSoundPlayer(m_settings, this);
    m_keyTones = new KeyTonePlayer({}, this);
    setWindowTitle(QStringLiteral("ヴァントゥAI"));
    setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
}

PopupWindow::~PopupWindow()
{
    close();
}

QWidget *PopupWindow::page(const QString &name)
{
    QWidget *existing = m_pages.value(name);
    if (existing)
        return existing;
    QWidget *created = nullptr;
    if (name == kDialer)
        created = new DialerView(this, m_calls, m_settings, m_directory, this);
    else if (name == kOnCall)
        created = new OnCallView(this, m_calls, m_settings, this);
    else if (name == kOnCallDialer)
        created = new OnCallDialerView(this, m_calls, this);
    else if (name == kTransferAddress)
        created = new TransfereAddressView(this, m_directory, m_calls, this);
    else if (name == kTransfer)
        created = new OnTransferView(this, m_calls, this);
    else
        return nullptr;
    if (auto *onCall = qobject_cast<OnCallView *>(created))
        connect(this, &PopupWindow::signal_callStateUpdate, onCall, &OnCallView::slot_callStateUpdate);
    created->setObjectName(name);
    m_pages.insert(name, created);
    m_stack->addWidget(created);
    return created;
}

void PopupWindow::showPage(const QString &name)
{
    m_stack->setCurrentWidget(page(name));
}

QWidget *PopupWindow::currentPage() const
{
    return m_stack->currentWidget();
}

QString PopupWindow::currentPageName() const
{
    return currentPage() ? currentPage()->objectName() : QString();
}

DialerView *PopupWindow::dialerView() const
{
    return qobject_cast<DialerView *>(m_pages.value(kDialer));
}

OnCallView *PopupWindow::onCallView() const
{
    return qobject_cast<OnCallView *>(m_pages.value(kOnCall));
}

OnCallDialerView *PopupWindow::onCallDialerView() const
{
    return qobject_cast<OnCallDialerView *>(m_pages.value(kOnCallDialer));
}

void PopupWindow::showDialer()
{
    showPage(kDialer);
    dialerView()->viewWillAppear();
    // Typed digits go to the keypad.
    dialerView()->setFocus(Qt::OtherFocusReason);
}

void PopupWindow::showOnCallDialer()
{
    const bool existed = onCallDialerView() != nullptr;
    showPage(kOnCallDialer);
    if (existed)
        onCallDialerView()->viewWillAppear();
    // The keypad takes the keyboard.
    onCallDialerView()->setFocus(Qt::OtherFocusReason);
}

void PopupWindow::showOnCallView()
{
    showPage(kOnCall);
    QTimer::singleShot(kOnCallRefreshDelayMs, onCallView(), &OnCallView::viewWillAppear);
    // Enter and Escape answer and decline a ringing call.
    onCallView()->setFocus(Qt::OtherFocusReason);
}

TransfereAddressView *PopupWindow::transferAddressView() const
{
    return qobject_cast<TransfereAddressView *>(m_pages.value(kTransferAddress));
}

OnTransferView *PopupWindow::onTransferView() const
{
    return qobject_cast<OnTransferView *>(m_pages.value(kTransfer));
}

void PopupWindow::showTransferView()
{
    // A fresh transfer-in-progress page for every consultation call.
    delete m_pages.take(kTransfer);
    showPage(kTransfer);
    onTransferView()->viewWillAppear();
}

void PopupWindow::showTransferAddressView()
{
    // A fresh picker for every opening (no search or department of an earlier transfer), over the
    // directory held since the sign-in.
    delete m_pages.take(kTransferAddress);
    showPage(kTransferAddress);
    transferAddressView()->viewWillAppear();
}

void PopupWindow::placeWindow(bool center)
{
    const QSize size = WindowSizeMemory::stored(m_config, kSizeName, QSize(kDefaultWidth, kDefaultHeight));
    WindowSizeMemory::placeCentred(this, size, center ? ScreenPlacement::screenUnderCursor().center() : QCursor::pos());
}

void PopupWindow::playKeyTone(const QString &path)
{
    m_keyTones->play(path);
}

void PopupWindow::playKeyToneOf(int index)
{
    playKeyTone(keyToneFile(index));
}

void PopupWindow::stopLoopingSound()
{
    m_sounds->stopLoopingSound();
}

void PopupWindow::setStayOnTop(bool on)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    show();
}

void PopupWindow::refreshOnCallView(int delayMs)
{
    QTimer::singleShot(delayMs, this, [this] { Q_EMIT signal_callStateUpdate(QStringLiteral("refresh")); });
}

void PopupWindow::slot_audio_devices_changed()
{
    m_sounds->rebuild();
}

void PopupWindow::closeEvent(QCloseEvent *event)
{
    WindowSizeMemory::store(m_config, kSizeName, size());
    // Closing ends the call in progress: the transfer page's consultation call if it is still up (the
    // held caller stays held), else the current call, declined while it rings. One page ends the one
    // call: a second hang-up served in a later engine turn would end the held caller too. The transfer
    // page goes first, then the in-call page empties itself.
    const bool hungUp = onTransferView() && onTransferView()->windowClosed();
    if (OnCallView *onCall = onCallView())
        onCall->windowClosed(!hungUp);
    else if (!hungUp && m_calls)
        m_calls->hangUp();
    event->accept();
}
