/*
 * Lays a dimmed cover with a spinner, a line of text and a progress bar over a widget while work
 * runs. start() resets the text and the bar, remembers the focused widget and takes the focus;
 * setText() and setProgress() then update what is shown, and stop() hides the cover and gives the
 * focus back. An event filter on the covered widget keeps the cover at its full size.
 */
#include "settings/busy_overlay.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "kit/progress.h"

BusyOverlay::BusyOverlay(const QString &text, QWidget *covered)
    : QWidget(covered)
    , m_idleText(text)
{
    setObjectName(QStringLiteral("busyOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(AppMetrics::kSpaceL);

    m_spinner = new Spinner(40, this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_text = new QLabel(text, this);
    m_text->setAlignment(Qt::AlignCenter);
    AppTheme::applyTextStyle(m_text, TextStyle::TitleMedium);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    m_bar = new LinearProgress(this);
    m_bar->setBarSize(QSize(220, 4));
    m_bar->hide();
    column->addWidget(m_bar, 0, Qt::AlignHCenter);

    covered->installEventFilter(this);
    hide();
}

void BusyOverlay::start()
{
    m_busy = true;
    m_text->setText(m_idleText);
    // Read before setFocus() below, which moves the focus to the overlay and would lose the widget
    // stop() has to return to.
    m_focusBefore = QApplication::focusWidget();
    m_bar->setValue(std::nullopt);
    m_bar->hide();
    setGeometry(parentWidget()->rect());
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
}

void BusyOverlay::stop()
{
    m_busy = false;
    hide();
    // The keyboard carries on where it was, e.g. on "Run Now".
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

QString BusyOverlay::text() const
{
    return m_text->text();
}

void BusyOverlay::setProgress(qint64 done, qint64 total)
{
    // A total of zero or less gives no fraction, so the bar stays as it was. Otherwise 50 of 200
    // gives 0.25, and 210 of 200 is held at 1.0.
    if (total <= 0)
        return;
    m_bar->setValue(std::clamp(double(done) / double(total), 0.0, 1.0));
    m_bar->show();
}

void BusyOverlay::setText(const QString &text)
{
    if (m_busy)
        m_text->setText(text);
}

std::optional<double> BusyOverlay::progress() const
{
    return m_bar->isVisibleTo(this) ? m_bar->value() : std::nullopt;
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::scrim());
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::keyPressEvent(QKeyEvent *event)
{
    // An ignored key event would go on to the covered parent.
    event->accept();
}

bool BusyOverlay::focusNextPrevChild(bool)
{
    // Tab stays here: the controls underneath wait until the work is done.
    return true;
}
