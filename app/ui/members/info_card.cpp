/*
 * Builds a framed card with a heading row above a two-column grid, and rebuilds the grid when the
 * rows change. m_rows keeps the data behind the labels, so setRows() can compare against it and
 * the row lookups never read the widgets back.
 */
#include "members/info_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/app_theme.h"

namespace {
constexpr int kPadding = 20;
constexpr int kLabelWidth = 120;
} // namespace

InfoCard::InfoCard(const QString &heading, QWidget *parent)
    : QFrame(parent)
{
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, 18, kPadding, kPadding);
    column->setSpacing(AppMetrics::kSpaceM);

    m_headingRow = new QHBoxLayout;
    m_headingRow->setSpacing(AppMetrics::kSpaceS);
    m_heading = new QLabel(heading, this);
    m_heading->setObjectName(QStringLiteral("cardHeading"));
    AppTheme::applyTextStyle(m_heading, TextStyle::TitleLarge);
    m_headingRow->addWidget(m_heading, 1);
    column->addLayout(m_headingRow);

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(AppMetrics::kSpaceL);
    m_grid->setVerticalSpacing(AppMetrics::kSpaceM);
    m_grid->setColumnMinimumWidth(0, kLabelWidth);
    m_grid->setColumnStretch(1, 1);
    column->addLayout(m_grid);
}

QString InfoCard::heading() const
{
    return m_heading->text();
}

// The action takes no stretch while the heading takes it all, which pushes it to the right edge;
// the card becomes its parent and so deletes it.
void InfoCard::addHeadingAction(QWidget *action)
{
    action->setParent(this);
    m_headingRow->addWidget(action, 0, Qt::AlignVCenter);
}

void InfoCard::setRows(const QList<Row> &rows)
{
    // Equal rows keep their labels, so text selected with the mouse is not lost when the same data
    // is set again.
    if (rows == m_rows)
        return;
    // takeAt() only detaches the item, and the labels are children of the card, so both have to be
    // deleted here or the old labels would stay on the card.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows = rows;
    int line = 0;
    for (const Row &row : rows) {
        auto *value = new QLabel(row.value, this);
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        // Long unbroken values wrap inside the card instead of widening it.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        value->setMinimumWidth(1);
        if (row.label.isEmpty()) {
            AppTheme::applyTextStyle(value, TextStyle::BodyMedium);
            m_grid->addWidget(value, line, 0, 1, 2);
        } else {
            auto *label = new QLabel(row.label, this);
            AppTheme::applyTextStyle(label, TextStyle::BodyMedium);
            AppTheme::setStyleProperty(label, "tone", QStringLiteral("muted"));
            m_grid->addWidget(label, line, 0, Qt::AlignTop);
            AppTheme::applyTextStyle(value, TextStyle::TitleMedium);
            value->setAlignment(Qt::AlignRight | Qt::AlignTop);
            m_grid->addWidget(value, line, 1);
        }
        ++line;
    }
}

// The first match wins when labels repeat. An empty result can also come from a row with an empty
// value; hasRow() tells the two apart.
QString InfoCard::value(const QString &label) const
{
    for (const Row &row : m_rows) {
        if (row.label == label)
            return row.value;
    }
    return {};
}

bool InfoCard::hasRow(const QString &label) const
{
    for (const Row &row : m_rows) {
        if (row.label == label)
            return true;
    }
    return false;
}
