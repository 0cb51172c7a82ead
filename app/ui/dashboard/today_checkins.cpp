/*
 * Shows a count, and below it either a list of tiles or a box with a message. Everything that
 * varies passes through setMembers(), which hands the rows to the model, then sets the count, the
 * list's height and which of the two parts is visible. The constructor calls it with no members to
 * reach a consistent empty state.
 */
#include "dashboard/today_checkins.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dashboard/today_checkins_model.h"
#include "kit/app_theme.h"
#include "kit/tile_delegate.h"
#include "kit/tile_list_view.h"

namespace {
constexpr int kEmptyBoxHeight = 96;
} // namespace

TodayCheckins::TodayCheckins(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("todayCheckins"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppMetrics::kSpaceS);

    auto *header = new QHBoxLayout;
    header->setSpacing(AppMetrics::kSpaceS);
    auto *heading = new QLabel(tr("Today's Check-ins"), this);
    AppTheme::applyTextStyle(heading, TextStyle::TitleLarge);
    header->addWidget(heading, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("checkinsCount"));
    AppTheme::applyTextStyle(m_count, TextStyle::BodyMedium);
    AppTheme::setStyleProperty(m_count, "tone", QStringLiteral("muted"));
    header->addWidget(m_count);
    layout->addLayout(header);

    m_model = new TodayCheckinsModel(this);
    m_list = new TileListView(this);
    m_list->setObjectName(QStringLiteral("checkinsList"));
    m_list->setModel(m_model);
    // setMembers() makes the list tall enough for its rows, so it needs no scroll bar of its own.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Nothing to do on a row: the keyboard passes it by.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setAccessibleName(tr("Today's Check-ins"));
    layout->addWidget(m_list);

    auto *empty = new QFrame(this);
    empty->setObjectName(QStringLiteral("checkinsEmpty"));
    empty->setProperty("card", true);
    empty->setMinimumHeight(kEmptyBoxHeight);
    auto *emptyLayout = new QVBoxLayout(empty);
    auto *emptyText = new QLabel(tr("No check-ins yet today"), empty);
    emptyText->setAlignment(Qt::AlignCenter);
    AppTheme::applyTextStyle(emptyText, TextStyle::BodyMedium);
    AppTheme::setStyleProperty(emptyText, "tone", QStringLiteral("muted"));
    emptyLayout->addWidget(emptyText);
    m_empty = empty;
    layout->addWidget(m_empty);

    // Comes last because setMembers() uses the model, the list, the count label and the empty box.
    setMembers({});
}

void TodayCheckins::setMembers(const QList<Member> &members)
{
    m_model->setMembers(members);
    const int count = static_cast<int>(members.size());
    m_count->setText(QString::number(count) + tr(" present"));
    // The gap is counted once per row, the last included. With tiles of 60 and a gap of 8, three
    // members would give 3 * 68 = 204 pixels.
    const int rowHeight = m_list->tileDelegate()->tileHeight() + TileDelegate::kGap;
    m_list->setFixedHeight(count * rowHeight);
    // The two conditions are opposites, so exactly one of list and box is shown, and a list of
    // height 0 is hidden.
    m_list->setVisible(count > 0);
    m_empty->setVisible(count == 0);
}
