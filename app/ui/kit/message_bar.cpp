/*
 * Shows short messages one at a time in a bar laid over the bottom of a window. The static calls
 * find the window, reuse or create its bar and append to that bar's queue; showNext takes the
 * head, sizes the bar, fades it in and starts the display timer. When that timer fires or the
 * message is dismissed, hideCurrent hides the bar and, if more are waiting, starts a gap timer
 * that leads back to showNext. m_showing and the gap timer together tell whether a new message may
 * start at once.
 */
#include "kit/message_bar.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

#include "kit/app_theme.h"
#include "kit/modal_overlay.h"

namespace {

constexpr int kBottomMargin = 16;
constexpr int kSideMargin = 16;
constexpr int kMinWidth = 320;
constexpr int kPaddingH = 18;
constexpr int kPaddingV = 14;
const char *const kObjectName = "travikMessageBar";

} // namespace

// Climbs from overlay to overlay: for a sheet opened from a dialog that was itself opened from the
// main window, the loop runs twice and ends at the main window. A null argument starts from the
// active window, and the result is null if there is none.
QWidget *MessageBar::hostWindow(QWidget *anyWidgetInWindow)
{
    QWidget *window = anyWidgetInWindow != nullptr ? anyWidgetInWindow->window() : QApplication::activeWindow();
    // Sheets and dialogs are windows of their own over the real one.
    while (auto *overlay = qobject_cast<ModalOverlay *>(window)) {
        if (overlay->host() == nullptr) {
            break;
        }
        window = overlay->host()->window();
    }
    return window;
}

MessageBar *MessageBar::forWindow(QWidget *anyWidgetInWindow)
{
    QWidget *window = hostWindow(anyWidgetInWindow);
    if (window == nullptr) {
        return nullptr;
    }
    // Direct children only, so that a bar belonging to a sheet or dialog opened over this window
    // isn't taken for the window's own.
    return window->findChild<MessageBar *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

MessageBar *MessageBar::barFor(QWidget *anyWidgetInWindow, const QString &text)
{
    MessageBar *bar = forWindow(anyWidgetInWindow);
    if (bar == nullptr) {
        QWidget *window = hostWindow(anyWidgetInWindow);
        if (window == nullptr) {
            qWarning("No window to show the message in: %s", qPrintable(text));
            return nullptr;
        }
        bar = new MessageBar(window);
    }
    return bar;
}

MessageBar *MessageBar::show(QWidget *anyWidgetInWindow, const QString &text, Kind kind, int durationMs)
{
    MessageBar *bar = barFor(anyWidgetInWindow, text);
    if (bar != nullptr)
        bar->enqueue(text, kind, durationMs);
    return bar;
}

MessageBar *MessageBar::showInPlace(QWidget *widgetInSheet, const QString &text, Kind kind, int durationMs)
{
    QWidget *window = widgetInSheet != nullptr ? widgetInSheet->window() : nullptr;
    if (qobject_cast<ModalOverlay *>(window) == nullptr) {
        return show(widgetInSheet, text, kind, durationMs);
    }
    auto *bar = window->findChild<MessageBar *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    if (bar == nullptr) {
        bar = new MessageBar(window);
    }
    bar->enqueue(text, kind, durationMs);
    return bar;
}

MessageBar *MessageBar::showSuccess(QWidget *anyWidgetInWindow, const QString &text, int durationMs)
{
    return show(anyWidgetInWindow, text, Kind::Success, durationMs);
}

MessageBar *MessageBar::showSuccess(QWidget *anyWidgetInWindow, const QString &text, const Action &action,
                                    int durationMs)
{
    MessageBar *bar = barFor(anyWidgetInWindow, text);
    if (bar != nullptr)
        bar->enqueue(text, Kind::Success, durationMs, action);
    return bar;
}

MessageBar *MessageBar::showError(QWidget *anyWidgetInWindow, const QString &text, int durationMs)
{
    return show(anyWidgetInWindow, text, Kind::Error, durationMs);
}

MessageBar *MessageBar::showInfo(QWidget *anyWidgetInWindow, const QString &text, int durationMs)
{
    return show(anyWidgetInWindow, text, Kind::Info, durationMs);
}

MessageBar::MessageBar(QWidget *window)
    : QWidget(window)
{
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_TranslucentBackground);
    // The bar floats over the page, often over its main button: a click goes
    // through to the control under it instead of being swallowed for 4 s.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label, 1);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("messageBarAction"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->hide();
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QPushButton::clicked, this, [this] {
        // Hidden first: the action may open a window over this one.
        const std::function<void()> run = m_current.action.run;
        // dismiss emits messageHidden, and a slot that enqueues a message can replace m_current on
        // the spot; the copy taken above still runs the action that was clicked.
        dismiss();
        if (run)
            run();
    });

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &MessageBar::hideCurrent);
    m_gap = new QTimer(this);
    m_gap->setSingleShot(true);
    connect(m_gap, &QTimer::timeout, this, &MessageBar::showNext);

    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    // The effect is switched on just for the fade, so a bar at rest paints directly instead of
    // through an offscreen pixmap.
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);
    m_entrance = new QVariantAnimation(this);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    m_entrance->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        m_opacity->setOpacity(m_progress);
        reposition();
    });
    connect(m_entrance, &QVariantAnimation::finished, this, [this] { m_opacity->setEnabled(false); });

    window->installEventFilter(this);
    hide();
}

void MessageBar::enqueue(const QString &text, Kind kind, int durationMs, const Action &action)
{
    m_queue.append({text, kind, std::max(0, durationMs), action});
    // While the gap runs nothing is showing, yet showNext is already due; starting here as well
    // would cut the pause short.
    if (!m_showing && !m_gap->isActive()) {
        showNext();
    }
}

QString MessageBar::currentText() const
{
    return m_showing ? m_current.text : QString();
}

// Unlike the text, the kind of the last message stays readable after it is hidden; before the
// first one it is Info.
MessageBar::Kind MessageBar::currentKind() const
{
    return m_current.kind;
}

QStringList MessageBar::pendingTexts() const
{
    QStringList texts;
    for (const Message &message : m_queue) {
        texts << message.text;
    }
    return texts;
}

void MessageBar::dismiss()
{
    if (m_showing) {
        m_timer->stop();
        hideCurrent();
    }
}

void MessageBar::clear()
{
    // The queue is emptied before dismiss, otherwise hideCurrent would find messages waiting and
    // start the gap timer again.
    m_queue.clear();
    m_gap->stop();
    dismiss();
}

QColor MessageBar::backgroundColor(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return AppColors::accent();
    case Kind::Error:
        return AppColors::error();
    case Kind::Info:
        break;
    }
    return AppColors::surface();
}

QColor MessageBar::textColor(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return AppColors::onAccent();
    case Kind::Error:
        return AppColors::onError();
    case Kind::Info:
        break;
    }
    return AppColors::textPrimary();
}

void MessageBar::showNext()
{
    if (m_queue.isEmpty()) {
        return;
    }
    m_current = m_queue.takeFirst();
    m_showing = true;
    m_label->setText(m_current.text);
    const AppTheme &theme = AppTheme::current();
    QFont font = theme.font(TextStyle::BodyMedium);
    font.setWeight(QFont::Medium);
    font.setFamilies(AppTheme::fontFamilies(QFont::Medium));
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(textColor(m_current.kind))));
    const bool hasAction = m_current.action.run && !m_current.action.label.isEmpty();
    m_button->setVisible(hasAction);
    m_button->setText(m_current.action.label);
    m_button->setFont(font);
    m_button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                           " border-radius: 8px; padding: 2px 12px; min-height: 24px; }")
                                .arg(AppColors::css(textColor(m_current.kind))));
    // Lifts the constructor's click-through for as long as this message shows, since a transparent
    // bar would keep clicks from its button as well.
    setAttribute(Qt::WA_TransparentForMouseEvents, !hasAction);
    const int marginV = hasAction ? kPaddingV / 2 : kPaddingV;
    layout()->setContentsMargins(kPaddingH, marginV, kPaddingH, marginV);

    const int duration = AppMotion::duration(AppMotion::kMedium);
    m_entrance->stop();
    // A duration of 0 means no animation: the progress jumps to 1.0, the effect stays off and the
    // bar lands in its final place. Otherwise the progress starts at 0.0, so reposition puts the
    // bar at the start of its slide before it is first seen.
    m_progress = duration > 0 ? 0.0 : 1.0;
    m_opacity->setEnabled(duration > 0);
    m_opacity->setOpacity(m_progress);
    reposition();
    raise();
    // Qualified because the static show of this class hides the inherited one.
    QWidget::show();
    if (duration > 0) {
        m_entrance->setDuration(duration);
        m_entrance->start();
    }
    m_timer->start(m_current.durationMs);
    emit messageShown(m_current.text, m_current.kind);
}

void MessageBar::hideCurrent()
{
    if (!m_showing) {
        return;
    }
    m_entrance->stop();
    m_showing = false;
    hide();
    const QString text = m_current.text;
    emit messageHidden(text);
    if (!m_queue.isEmpty()) {
        m_gap->start(AppMotion::duration(AppMotion::kShort));
    }
}

void MessageBar::reposition()
{
    const QWidget *window = parentWidget();
    if (window == nullptr) {
        return;
    }
    const int room = std::max(1, window->width() - 2 * kSideMargin);
    // isVisibleTo rather than isVisible: the bar is measured before it is shown, when its children
    // don't count as visible yet.
    const int buttonWidth = m_button->isVisibleTo(this) ? m_button->sizeHint().width() + layout()->spacing() : 0;
    const int textWidth = m_label->fontMetrics().horizontalAdvance(m_label->text()) + 2 * kPaddingH + 2 + buttonWidth;
    // In a 1000-px window without a button, text 200 px wide gives 238 and is raised to 320, while
    // 900 px gives 938, is cut to 640 and wraps. In a 300-px window the room of 268 wins over the
    // minimum.
    const int width = std::min(room, std::clamp(textWidth, kMinWidth, kMaxWidth + buttonWidth));
    const int buttonHeight = m_button->isVisibleTo(this) ? m_button->sizeHint().height() + 2 * (kPaddingV / 2) : 0;
    // The label is asked for its height at the width left to the text, so a long message wraps and
    // the bar grows upwards from the bottom margin; 48 is the floor.
    const int height =
        std::max({48, m_label->heightForWidth(width - 2 * kPaddingH - buttonWidth) + 2 * kPaddingV, buttonHeight});
    // The bar starts 16 px low and rises as the progress nears 1: at 0.25 it is still 12 px down.
    const int slide = static_cast<int>((1.0 - m_progress) * 16);
    setGeometry((window->width() - width) / 2, window->height() - kBottomMargin - height + slide, width, height);
}

void MessageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(backgroundColor(m_current.kind));
    if (m_current.kind == Kind::Info) {
        painter.setPen(QPen(AppColors::border(), 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    const int r = AppMetrics::kRadiusMessageBar;
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

// A hidden bar ignores both events, since showNext places and raises it anyway. The raise waits
// for a turn of the event loop because ChildAdded can arrive while the new child is still being
// constructed.
bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize && m_showing) {
            reposition();
        } else if (event->type() == QEvent::ChildAdded && m_showing) {
            // Stay above pages pushed onto the window after the bar showed.
            QTimer::singleShot(0, this, [this] { raise(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}
