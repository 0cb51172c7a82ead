/*
 * Builds a row of exclusive type chips with an advanced-filters button, and under it a second row
 * shown while filters are active. Clicks are passed on as signals and no payment is filtered here;
 * the bar is told which state to show through setType() and setFiltersActive(). An entry's
 * position in one constant table doubles as its button id, which is how chips and type keys are
 * matched in both directions.
 */
#include "fees/history_filter_bar.h"

#include <array>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/chip.h"
#include "shell/screen_title_bar.h"

namespace {

struct TypeChoice
{
    const char *type;
    const char *label;
};

// The position here is both the chip's place in the row and its id in m_types, so reordering
// entries moves the two together. Labels hold emoji and go through QString::fromUtf8(); keys must
// stay Latin-1, since they are compared and sent as QLatin1String.
constexpr std::array<TypeChoice, 3> kTypes{{
    {"all", "All"},
    {"monthly", "📅 Monthly"},
    {"joining", "🎟 Joining"},
}};

} // namespace

HistoryFilterBar::HistoryFilterBar(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceS);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(AppMetrics::kSpaceS);
    auto *caption = new QLabel(QStringLiteral("Filter: "), this);
    AppTheme::applyTextStyle(caption, TextStyle::TitleSmall);
    chips->addWidget(caption);
    m_types = new QButtonGroup(this);
    m_types->setExclusive(true);
    for (int i = 0; i < int(kTypes.size()); ++i) {
        const TypeChoice &choice = kTypes.at(std::size_t(i));
        auto *chip = new Chip(QString::fromUtf8(choice.label), this);
        chip->setObjectName(QStringLiteral("typeChip_") + QLatin1String(choice.type));
        chip->setProperty("paymentType", QLatin1String(choice.type));
        m_types->addButton(chip, i);
        chips->addWidget(chip);
    }
    // idClicked comes from a click, not from setChecked(), so setType() can change the chosen chip
    // without sending typeChosen back to its caller.
    connect(m_types, &QButtonGroup::idClicked, this,
            [this](int id) { emit typeChosen(QLatin1String(kTypes.at(std::size_t(id)).type)); });
    chips->addStretch(1);
    m_advanced = ScreenTitleBar::iconButton(QStringLiteral("tune"), QStringLiteral("Advanced Filters"), this);
    m_advanced->setObjectName(QStringLiteral("advancedFiltersButton"));
    connect(m_advanced, &QToolButton::clicked, this, &HistoryFilterBar::advancedRequested);
    chips->addWidget(m_advanced);
    column->addLayout(chips);

    m_activeRow = new QWidget(this);
    auto *active = new QHBoxLayout(m_activeRow);
    active->setContentsMargins(0, 0, 0, 0);
    active->setSpacing(AppMetrics::kSpaceS);
    auto *bolt = new QLabel(m_activeRow);
    bolt->setPixmap(AppIcons::pixmap(QStringLiteral("bolt"), AppColors::amber(), AppMetrics::kIconSize,
                                     AppIcons::Style::Filled, devicePixelRatioF()));
    active->addWidget(bolt);
    auto *note = new QLabel(QStringLiteral("High-efficiency filter active"), m_activeRow);
    AppTheme::applyTextStyle(note, TextStyle::BodySmall);
    AppTheme::setStyleProperty(note, "tone", QStringLiteral("amber"));
    active->addWidget(note);
    active->addStretch(1);
    m_clear = new Chip(QStringLiteral("Clear Filters"), m_activeRow);
    m_clear->setObjectName(QStringLiteral("clearFiltersChip"));
    m_clear->setIconName(QStringLiteral("close"));
    m_clear->setTone(AppColors::error());
    // Drawn in its red tint, as a chosen chip is; a click clears, it never toggles.
    m_clear->setCheckable(true);
    m_clear->setChecked(true);
    connect(m_clear, &Chip::clicked, this, [this] {
        // The click has already unchecked the chip by now, so it is checked again before the
        // signal goes out. setChecked() emits no clicked, so this does not re-enter.
        m_clear->setChecked(true);
        emit clearRequested();
    });
    active->addWidget(m_clear);
    column->addWidget(m_activeRow);
    m_activeRow->setVisible(false);

    // Must come after the widgets above are built, as both calls use them.
    setType(QString::fromLatin1("all"));
    setFiltersActive(false);
}

// The exclusive group unchecks the previous chip. An unknown type matches no entry and leaves the
// choice as it was.
void HistoryFilterBar::setType(const QString &type)
{
    for (int i = 0; i < int(kTypes.size()); ++i) {
        if (type == QLatin1String(kTypes.at(std::size_t(i)).type))
            m_types->button(i)->setChecked(true);
    }
}

QString HistoryFilterBar::type() const
{
    const int id = m_types->checkedId();
    // checkedId() is -1 while no chip is checked, which must not reach the table.
    return id < 0 ? QString() : QString::fromLatin1(kTypes.at(std::size_t(id)).type);
}

void HistoryFilterBar::setFiltersActive(bool active)
{
    m_advanced->setIcon(AppIcons::icon(QStringLiteral("tune"), active ? AppColors::amber() : AppColors::accent()));
    m_activeRow->setVisible(active);
}

// Gives nullptr for a key outside kTypes, so callers have to check.
Chip *HistoryFilterBar::typeChip(const QString &type) const
{
    for (int i = 0; i < int(kTypes.size()); ++i) {
        if (type == QLatin1String(kTypes.at(std::size_t(i)).type))
            return qobject_cast<Chip *>(m_types->button(i));
    }
    return nullptr;
}
