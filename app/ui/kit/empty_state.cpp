/*
 * Stacks a symbol, a title, a message and a button in a centred column, each hidden until its
 * setter gets a non-empty string. One label serves both the emoji and the icon, so the later of
 * those two calls decides what it shows. Presses of the button leave as actionTriggered, whichever
 * caller set it up.
 */
#include "kit/empty_state.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"

EmptyState::EmptyState(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceXxl, AppMetrics::kSpaceXl,
                               AppMetrics::kSpaceXxl);
    layout->setSpacing(AppMetrics::kSpaceS);
    // This stretch and the equal one after the button share the spare height, which keeps the
    // column vertically centred.
    layout->addStretch(1);

    m_symbol = new QLabel(this);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_symbol->setVisible(false);
    layout->addWidget(m_symbol);
    layout->addSpacing(AppMetrics::kSpaceS);

    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setVisible(false);
    AppTheme::applyTextStyle(m_title, TextStyle::TitleLarge);
    layout->addWidget(m_title);

    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setVisible(false);
    AppTheme::applyTextStyle(m_message, TextStyle::BodyMedium);
    AppTheme::setStyleProperty(m_message, "tone", QStringLiteral("muted"));
    layout->addWidget(m_message);

    m_action = new QPushButton(this);
    m_action->setVisible(false);
    m_action->setCursor(Qt::PointingHandCursor);
    connect(m_action, &QPushButton::clicked, this, &EmptyState::actionTriggered);
    layout->addSpacing(AppMetrics::kSpaceM);
    layout->addWidget(m_action, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void EmptyState::setEmoji(const QString &emoji)
{
    QFont font = AppTheme::current().font(48);
    // Families are tried in order: the emoji family comes first so that the symbol takes its glyph
    // from there, and the text family fills in for characters it lacks.
    font.setFamilies({AppTheme::emojiFamily(), AppTheme::fontFamily()});
    m_symbol->setFont(font);
    m_symbol->setText(emoji);
    m_symbol->setVisible(!emoji.isEmpty());
}

void EmptyState::setIconName(const QString &name)
{
    // The device pixel ratio is passed along so that 48 logical pixels stay sharp on a
    // high-density display.
    m_symbol->setPixmap(
        AppIcons::pixmap(name, AppColors::textHint(), 48, AppIcons::Style::Outlined, devicePixelRatioF()));
    m_symbol->setVisible(!name.isEmpty());
}

void EmptyState::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void EmptyState::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

EmptyState *EmptyState::forFailedLoad(const QString &title, QWidget *parent)
{
    auto *state = new EmptyState(parent);
    state->setEmoji(QStringLiteral("⚠️"));
    state->setTitle(title);
    QPushButton *retry = state->setAction(QStringLiteral("Try Again"));
    retry->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::onAccent()));
    return state;
}

QPushButton *EmptyState::setAction(const QString &text, const QString &variant)
{
    m_action->setText(text);
    AppTheme::setStyleProperty(m_action, "variant", variant);
    // An empty text hides the button again. The pointer returned is the same one on each call and
    // stays owned by this widget as its child.
    m_action->setVisible(!text.isEmpty());
    return m_action;
}

QString EmptyState::title() const
{
    return m_title->text();
}

QString EmptyState::message() const
{
    return m_message->text();
}
