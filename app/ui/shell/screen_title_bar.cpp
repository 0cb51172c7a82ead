/*
 * Lays out a fixed-height line with back button, title and actions, and an optional row beneath
 * it. The title stretches over whatever the buttons leave, so centring it on the bar needs
 * padding, which balanceTitle() works out again on each resize and each setTitleCentred() call.
 */
#include "shell/screen_title_bar.h"

#include "kit/app_icons.h"
#include "kit/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ScreenTitleBar::ScreenTitleBar(const QString &title, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("screenTitleBar"));
    setProperty("bar", true);
    // The selector names this object, so the border stays off child frames such as the title, a
    // QLabel being a QFrame too. It must match the object name set above.
    setStyleSheet(QStringLiteral("QFrame#screenTitleBar { border-bottom: 1px solid %1; }")
                      .arg(AppColors::css(AppColors::border())));

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *line = new QWidget(this);
    line->setFixedHeight(AppMetrics::kAppBarHeight);
    m_row = new QHBoxLayout(line);
    m_row->setContentsMargins(AppMetrics::kSpaceS, 0, AppMetrics::kSpaceM, 0);
    m_row->setSpacing(AppMetrics::kSpaceXs);

    m_back = iconButton(QStringLiteral("arrow_back"), tr("Back (Esc)"), line);
    m_back->setObjectName(QStringLiteral("backButton"));
    // Stays hidden until ScreenScaffold::setShownAsPage() shows it.
    m_back->hide();
    m_row->addWidget(m_back);
    m_row->addSpacing(AppMetrics::kSpaceS);

    m_title = new QLabel(title, line);
    m_title->setObjectName(QStringLiteral("screenTitle"));
    AppTheme::applyTextStyle(m_title, TextStyle::HeadlineSmall);
    // A title holding markup characters is shown as written.
    m_title->setTextFormat(Qt::PlainText);
    m_row->addWidget(m_title, 1);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(AppMetrics::kSpaceXs);
    m_refresh = iconButton(QStringLiteral("refresh"), tr("Refresh (F5)"), line);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_settings = iconButton(QStringLiteral("settings"), tr("Settings"), line);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    m_actions->addWidget(m_refresh);
    m_actions->addWidget(m_settings);
    m_row->addLayout(m_actions);

    m_column->addWidget(line);
}

QString ScreenTitleBar::title() const
{
    return m_title->text();
}

void ScreenTitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

void ScreenTitleBar::setTitleCentred(bool centred)
{
    m_centred = centred;
    m_title->setAlignment(centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    balanceTitle();
}

void ScreenTitleBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    balanceTitle();
}

void ScreenTitleBar::balanceTitle()
{
    // Centred on the bar, not on the room the buttons leave: pad the side
    // with less beside it.
    if (!m_centred) {
        m_title->setContentsMargins(0, 0, 0, 0);
        return;
    }
    // Showing or hiding a button only marks the layout as outdated; without this the geometry read
    // next could be the old one.
    m_title->parentWidget()->layout()->activate();
    const QRect title = m_title->geometry();
    const int left = title.left();
    const int right = m_title->parentWidget()->width() - title.right() - 1;
    // QRect::right() is the last pixel inside, hence the - 1 above. On a 400-pixel line with the
    // title over pixels 48 to 303, left is 48, right is 96 and imbalance is -48. A left margin of
    // 48 then centres the text at 200.
    const int imbalance = left - right;
    m_title->setContentsMargins(imbalance < 0 ? -imbalance : 0, 0, imbalance > 0 ? imbalance : 0, 0);
}

void ScreenTitleBar::addAction(QWidget *action)
{
    action->setParent(m_title->parentWidget());
    // m_ownActions is the next free place before the refresh button: the first action goes to 0,
    // the second to 1.
    m_actions->insertWidget(m_ownActions++, action);
}

void ScreenTitleBar::addActionBeforeSettings(QWidget *action)
{
    action->setParent(m_title->parentWidget());
    // The position is looked up because added actions shift it. m_ownActions stays as it is, so
    // later addAction() calls still land before the refresh button.
    m_actions->insertWidget(m_actions->indexOf(m_settings), action);
}

void ScreenTitleBar::setBottom(QWidget *bottom)
{
    // Deleting the old row also takes it out of the layout; passing null just removes it.
    delete m_bottom;
    m_bottom = bottom;
    if (bottom != nullptr)
        m_column->addWidget(bottom);
}

QToolButton *ScreenTitleBar::iconButton(const QString &icon, const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(AppIcons::icon(icon, AppColors::textMuted()));
    button->setIconSize(QSize(AppMetrics::kIconSize, AppMetrics::kIconSize));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}
