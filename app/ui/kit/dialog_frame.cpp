/*
 * Builds a header row, a button row and content margins around the caller's content and hands them
 * to the modal overlay it derives from. The title icon, the close button and the button row are
 * created at once but stay hidden until asked for, so the pointers to them are set from
 * construction on. Changes that can alter the panel's size end in relayout(), and panelGeometry()
 * gives the resulting rectangle.
 */
#include "kit/dialog_frame.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "kit/app_icons.h"
#include "kit/app_theme.h"

DialogFrame::DialogFrame(QWidget *anyWidgetInWindow, const QString &title)
    : ModalOverlay(anyWidgetInWindow)
    , m_maxWidth(AppMetrics::kDialogMaxWidth)
{
    setObjectName(QStringLiteral("dialogFrame"));
    panel()->setRadius(AppMetrics::kRadiusDialog);

    auto *header = new QWidget(panel());
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(AppMetrics::kSpaceXl, 22, AppMetrics::kSpaceL, AppMetrics::kSpaceM);
    headerLayout->setSpacing(AppMetrics::kSpaceS);
    m_titleIcon = new QLabel(header);
    m_titleIcon->setVisible(false);
    headerLayout->addWidget(m_titleIcon, 0, Qt::AlignVCenter);
    m_title = new QLabel(title, header);
    m_title->setWordWrap(true);
    AppTheme::applyTextStyle(m_title, TextStyle::HeadlineSmall);
    headerLayout->addWidget(m_title, 1);
    m_close = new QToolButton(header);
    m_close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::textMuted()));
    m_close->setToolTip(tr("Close"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setVisible(false);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    headerLayout->addWidget(m_close, 0, Qt::AlignTop);
    setHeader(header);

    m_buttons = new QWidget(panel());
    m_buttonLayout = new QHBoxLayout(m_buttons);
    m_buttonLayout->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceM, AppMetrics::kSpaceXl, 20);
    m_buttonLayout->setSpacing(AppMetrics::kSpaceS);
    // Takes up the spare width, which keeps the buttons added after it at the right.
    m_buttonLayout->addStretch(1);
    m_buttons->setVisible(false);
    setFooter(m_buttons);

    setContentMargins(QMargins(AppMetrics::kSpaceXl, 0, AppMetrics::kSpaceXl, AppMetrics::kSpaceS));
}

void DialogFrame::setTitle(const QString &title)
{
    m_title->setText(title);
    // The title wraps, so a new text can need another number of lines and a different height.
    relayout();
}

QString DialogFrame::title() const
{
    return m_title->text();
}

void DialogFrame::setTitleIcon(const QString &iconName, const QColor &color)
{
    if (iconName.isEmpty()) {
        m_titleIcon->clear();
        m_titleIcon->setVisible(false);
    } else {
        // Rendered at the widget's device pixel ratio to stay sharp on high-density screens.
        m_titleIcon->setPixmap(
            AppIcons::pixmap(iconName, color, AppMetrics::kIconSize, AppIcons::Style::Outlined, devicePixelRatioF()));
        m_titleIcon->setVisible(true);
    }
    relayout();
}

void DialogFrame::setCloseButtonVisible(bool visible)
{
    m_close->setVisible(visible);
    relayout();
}

void DialogFrame::addTitleWidget(QWidget *widget)
{
    auto *row = qobject_cast<QHBoxLayout *>(m_title->parentWidget()->layout());
    widget->setParent(m_title->parentWidget());
    // Inserting at the close button's index puts each new widget after the earlier ones and before
    // the X, even while the X is hidden.
    row->insertWidget(row->indexOf(m_close), widget, 0, Qt::AlignVCenter);
    relayout();
}

void DialogFrame::setMaxDialogWidth(int width)
{
    m_maxWidth = std::max(1, width);
    relayout();
}

QPushButton *DialogFrame::addButton(const QString &text, const QString &variant, std::optional<int> resultCode)
{
    auto *button = new QPushButton(text, m_buttons);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then click
    // one that nobody chose.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(button, "variant", variant);
    m_buttonLayout->addWidget(button);
    if (resultCode.has_value()) {
        // Copied into the lambda, which runs long after the parameter is gone. Without a code the
        // click closes nothing until the caller connects it.
        const int code = *resultCode;
        connect(button, &QPushButton::clicked, this, [this, code] { done(code); });
    }
    m_buttons->setVisible(true);
    relayout();
    return button;
}

QPushButton *DialogFrame::addAcceptButton(const QString &text, const QString &variant)
{
    QPushButton *button = addButton(text, variant);
    // No result code is passed above, so accept() is the one closing action on this button.
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    return button;
}

QPushButton *DialogFrame::addRejectButton(const QString &text, const QString &variant)
{
    QPushButton *button = addButton(text, variant);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

QRect DialogFrame::panelGeometry(const QRect &area) const
{
    const int margin = AppMetrics::kSpaceXl;
    // The width comes first because the preferred height depends on it. If the margin is 24, an
    // area 400 wide gives min(560, 352) = 352 with 24 px left on each side; an area smaller than
    // its margins still gives 1.
    const int width = std::max(1, std::min(m_maxWidth, area.width() - 2 * margin));
    const int height = std::max(1, std::min(preferredPanelHeight(width), area.height() - 2 * margin));
    return QRect(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width, height);
}
