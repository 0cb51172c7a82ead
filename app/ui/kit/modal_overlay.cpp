/*
 * A dialog laid exactly over its host window, painting a dimming scrim and one rounded panel that
 * holds an optional header, a scrolling content box and an optional footer. Setters, resizes and
 * the content's layout requests lead to placePanel, which asks panelGeometry for the target
 * rectangle, shifts it by the opening offset and applies it. m_progress runs from 0 to 1 after a
 * show and drives both that offset and the scrim's strength. When window compositing isn't active,
 * a picture of the host is painted underneath in place of real transparency.
 */
#include "kit/modal_overlay.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "kit/app_theme.h"
#include "kit/window_compositing.h"

RoundedPanel::RoundedPanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void RoundedPanel::setRadius(int radius)
{
    m_radius = radius;
    update();
}

void RoundedPanel::setTopOnly(bool topOnly)
{
    m_topOnly = topOnly;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With m_topOnly the shape runs a full radius past the bottom edge, where the widget clips it:
    // the lower corners and the bottom line fall outside, and the panel meets the edge square.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, m_topOnly ? m_radius : -0.5);
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    painter.setPen(QPen(AppColors::border(), 1));
    painter.setBrush(AppColors::surface());
    painter.drawPath(path);
}

namespace {

// Hidden by the caller, as opposed to not shown yet because its window isn't.
bool isExplicitlyHidden(const QWidget *widget)
{
    // isHidden is also true for a widget that was never shown, so the attribute tells whether
    // someone actually asked for it.
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden();
}

int preferredHeight(const QWidget *widget, int width)
{
    if (widget == nullptr || isExplicitlyHidden(widget)) {
        return 0;
    }
    int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    // A plain widget without a layout hints a height of -1, which the 0 in this list turns into no
    // height at all.
    height = std::max({height, 0, widget->minimumHeight()});
    return std::min(height, widget->maximumHeight());
}

QWidget *hostWindowFor(QWidget *anyWidget)
{
    if (anyWidget != nullptr) {
        return anyWidget->window();
    }
    if (QWidget *active = QApplication::activeWindow()) {
        return active;
    }
    // Reached when no window of the application is active, say while another application has the
    // focus. Dialogs are passed over so that the overlay doesn't attach itself to one of them.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->isWindow() && qobject_cast<QDialog *>(top) == nullptr) {
            return top;
        }
    }
    return nullptr;
}

} // namespace

ModalOverlay::ModalOverlay(QWidget *anyWidgetInWindow)
    : QDialog(hostWindowFor(anyWidgetInWindow), Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_host(parentWidget())
    , m_opaque(!WindowCompositing::isActive())
{
    if (!m_opaque) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // Every pixel is painted: the host's picture, then the scrim.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    setProperty("overlay", true);

    m_panel = new RoundedPanel(this);
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(0);

    m_scroll = new QScrollArea(m_panel);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel is sized from the content's own height; the scroll area's
    // minimum must not take room from the footer when the content is short.
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_contentBox = new QWidget;
    m_contentBox->setAttribute(Qt::WA_TranslucentBackground);
    m_contentLayout = new QVBoxLayout(m_contentBox);
    m_contentLayout->setContentsMargins(AppMetrics::kSpaceXl, 0, AppMetrics::kSpaceXl, AppMetrics::kSpaceXl);
    m_contentLayout->setSpacing(0);
    m_scroll->setWidget(m_contentBox);
    m_contentBox->setAutoFillBackground(false); // setWidget turns it on
    m_contentBox->installEventFilter(this);
    m_panelLayout->addWidget(m_scroll, 1);

    m_opening = new QVariantAnimation(this);
    m_opening->setStartValue(0.0);
    m_opening->setEndValue(1.0);
    m_opening->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_opening, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        placePanel();
        update();
    });

    if (m_host != nullptr) {
        m_host->installEventFilter(this);
    }
}

ModalOverlay::~ModalOverlay() = default;

void ModalOverlay::setContent(QWidget *content)
{
    if (m_content == content) {
        return;
    }
    if (m_content != nullptr) {
        m_contentLayout->removeWidget(m_content);
        // Deleted later rather than at once, because the call may come from a signal handler of
        // the old content itself.
        m_content->deleteLater();
    }
    m_content = content;
    if (m_content != nullptr) {
        m_contentLayout->addWidget(m_content);
    }
    relayout();
}

void ModalOverlay::setContentMargins(const QMargins &margins)
{
    m_contentLayout->setContentsMargins(margins);
    relayout();
}

void ModalOverlay::setHeader(QWidget *header)
{
    m_header = header;
    // Index 0 keeps the header above the scroll area whatever order the setters are called in.
    m_panelLayout->insertWidget(0, header);
    relayout();
}

void ModalOverlay::setFooter(QWidget *footer)
{
    m_footer = footer;
    m_panelLayout->addWidget(footer);
    relayout();
}

int ModalOverlay::preferredPanelHeight(int width) const
{
    const QMargins m = m_panelLayout->contentsMargins();
    const int inner = width - m.left() - m.right();
    int height = m.top() + m.bottom();
    int parts = 0;
    for (const QWidget *w : {m_header, m_contentBox, m_footer}) {
        if (w != nullptr && !isExplicitlyHidden(w)) {
            height += preferredHeight(w, inner);
            ++parts;
        }
    }
    // Spacing goes between the parts, not around them: three visible parts get two gaps, and no
    // part at all gives 0 rather than a negative count.
    return height + std::max(0, parts - 1) * m_panelLayout->spacing();
}

QPoint ModalOverlay::openingOffset(double progress) const
{
    // The panel starts 24 px below its place and rises into it; at 0.5 it is 12 px down.
    return QPoint(0, static_cast<int>((1.0 - progress) * 24));
}

bool ModalOverlay::isContentScrolling() const
{
    return preferredHeight(m_contentBox, m_scroll->viewport()->width()) > m_scroll->viewport()->height();
}

void ModalOverlay::relayout()
{
    placePanel();
    update();
}

void ModalOverlay::placePanel()
{
    QRect geometry = panelGeometry(rect());
    // A scroll bar shown once narrows the content, whose wrapped text then
    // grows taller and keeps the bar: show it only when the content does not fit.
    const bool fits = preferredPanelHeight(geometry.width()) <= geometry.height();
    m_scroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    geometry.translate(openingOffset(m_progress));
    m_panel->setGeometry(geometry);
}

void ModalOverlay::syncToHost()
{
    QRect area;
    if (m_host != nullptr) {
        area = QRect(m_host->mapToGlobal(QPoint(0, 0)), m_host->size());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        area = QRect(0, 0, 1024, 720);
    }
    setGeometry(area);
    takeBackdrop();
}

void ModalOverlay::takeBackdrop()
{
    if (!m_opaque) {
        return;
    }
    // grab renders the host widget itself, not the screen, so the overlay doesn't appear in its
    // own backdrop.
    m_backdrop = m_host != nullptr ? m_host->grab() : QPixmap();
    update();
}

void ModalOverlay::showEvent(QShowEvent *event)
{
    // QDialog's own showEvent positions a dialog relative to its parent unless it was already
    // moved; setting the geometry first prevents that.
    syncToHost();
    QDialog::showEvent(event);
    const int duration = AppMotion::duration(AppMotion::kMedium);
    m_opening->stop();
    if (duration > 0) {
        m_progress = 0.0;
        m_opening->setDuration(duration);
        m_opening->start();
    } else {
        m_progress = 1.0;
    }
    relayout();
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor scrim = AppColors::scrim();
    scrim.setAlphaF(static_cast<float>(scrim.alphaF() * m_progress));
    if (m_opaque) {
        painter.fillRect(rect(), AppColors::background());
        if (!m_backdrop.isNull()) {
            painter.drawPixmap(0, 0, m_backdrop);
        }
        painter.fillRect(rect(), scrim);
        return;
    }
    // Source mode writes the scrim's colour and alpha straight into the window instead of blending
    // them with what the buffer holds.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), scrim);
}

void ModalOverlay::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placePanel();
}

// A click dismisses the dialog just when both its press and its release land on the scrim, so a
// press begun on the panel and let go outside leaves it open.
void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    m_pressOnScrim = !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void ModalOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onScrim = !m_panel->geometry().contains(event->position().toPoint());
    if (m_pressOnScrim && onScrim && m_barrierDismissible) {
        reject();
    }
    m_pressOnScrim = false;
    event->accept();
}

void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    // QDialog closes on Escape by itself, so the key is consumed here even when it may not dismiss
    // the dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_barrierDismissible) {
            reject();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A moved or resized host takes the overlay along; while hidden nothing is done, since
    // showEvent syncs again.
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible()) {
        syncToHost();
    } else if (watched == m_contentBox && event->type() == QEvent::LayoutRequest) {
        // The content box gets a LayoutRequest when something in it wants another size, such as a
        // label whose text grew, and the panel's height follows.
        relayout();
    }
    return QDialog::eventFilter(watched, event);
}
