/*
 * Builds a card from top to bottom in its constructor: icon and title in one row, then the
 * description, then the button. The card connects the button to nothing; whoever creates the card
 * gets the button from button() and connects the click.
 */
#include "settings/option_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "settings/icon_tile.h"

OptionCard::OptionCard(const QString &icon, const QColor &accent, const QString &buttonVariant, const QString &title,
                       const QString &description, const QString &buttonLabel, QWidget *parent)
    : QFrame(parent)
{
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);
    column->setSpacing(AppMetrics::kSpaceM);

    auto *top = new QHBoxLayout;
    top->setSpacing(AppMetrics::kSpaceM);
    top->addWidget(new IconTile(icon, accent, 40, this));
    auto *heading = new QLabel(title, this);
    heading->setWordWrap(true);
    AppTheme::applyTextStyle(heading, TextStyle::TitleLarge);
    // The stretch of 1 gives the heading all the width the icon leaves, so a long title wraps
    // there and the icon stays at the left.
    top->addWidget(heading, 1);
    column->addLayout(top);

    auto *about = new QLabel(description, this);
    about->setWordWrap(true);
    AppTheme::applyTextStyle(about, TextStyle::BodySmall);
    column->addWidget(about);

    m_button = new QPushButton(buttonLabel, this);
    m_button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_button, "variant", buttonVariant);
    AppTheme::setStyleProperty(m_button, "buttonSize", QStringLiteral("medium"));
    column->addWidget(m_button);
}
